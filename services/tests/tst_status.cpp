// Where ranks come from: the service started without its list file answers at once from the
// fallback list, says so in /status, and takes the downloaded list over without a restart.

#include "ArchiveBytes.h"
#include "DownloadStatus.h"
#include "ServiceProcess.h"
#include "StreamServer.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Uses a new client per call; the spy is connected before isFinished is checked, so a finish in
// between is not missed; a wait that times out returns whatever was read, possibly nothing.
QByteArray fetch(const QString &url)
{
    QNetworkAccessManager client;
    QNetworkReply *reply = client.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

QJsonObject statusOf(const QString &base)
{
    // A body that is not JSON gives an empty object, so every value read from it is empty.
    return QJsonDocument::fromJson(fetch(base + QStringLiteral("/status"))).object();
}

int rankOf(const QString &base, const QString &site)
{
    static const QRegularExpression rank(QStringLiteral("TEXT=\"(\\d+)\""));
    const QByteArray body = fetch(base + QStringLiteral("/data?cli=10&url=") + site);
    return rank.match(QString::fromUtf8(body)).captured(1).toInt();
}

// Three domains, so the downloaded list reports 3 and ranks newcomer.example 2.
const QByteArray kNewList =
    QByteArrayLiteral("1,example.com\n2,newcomer.example\n3,another.example\n");

} // namespace

class TestStatus : public QObject
{
    Q_OBJECT

private slots:
    void fallbackUntilDownloaded();
    void fallbackAfterFailure_data();
    void fallbackAfterFailure();
    void listKeptByOthers();
    void providerOfAddress_data();
    void providerOfAddress();
};

void TestStatus::fallbackUntilDownloaded()
{
    // The publisher sends half of the list and pauses; the service answers meanwhile.
    StreamServer publisher;
    QVERIFY(publisher.ok());
    publisher.serve(
        {ArchiveBytes::zip({{"top-1m.csv", kNewList}}), StreamServer::Pace::Paused, 200, 3000});
    QTemporaryDir dir;
    // The list path lies in an empty temporary directory, so the service starts without its file
    // and answers from the fallback list.
    ServiceProcess service(QStringLiteral(SERVICES_EXE),
                           {"--list", dir.filePath(QStringLiteral("top-1m.csv")), "--fallback-list",
                            QStringLiteral(DEMO_LIST), "--list-url",
                            publisher.url(QStringLiteral("top-1m.csv.zip"))});
    const QString base = service.waitForAddress(10000);
    QVERIFY2(!base.isEmpty(), qPrintable(service.log()));
    QVERIFY(rankOf(base, QStringLiteral("seomoz.org")) > 0);
    const QJsonObject pending = statusOf(base);
    QCOMPARE(pending.value("list").toString(), QStringLiteral("demo"));
    QCOMPARE(pending.value("download").toString(), QStringLiteral("pending"));
    // No date is reported while the demo list is in use.
    QVERIFY(!pending.contains("date"));
    QVERIFY(pending.value("domains").toInt() > 50);

    QTRY_COMPARE_WITH_TIMEOUT(statusOf(base).value("list").toString(), QStringLiteral("downloaded"),
                              30000);
    const QJsonObject done = statusOf(base);
    QCOMPARE(done.value("download").toString(), QStringLiteral("ok"));
    QCOMPARE(done.value("domains").toInt(), 3);
    // A downloaded list is dated with the current UTC day.
    QCOMPARE(done.value("date").toString(),
             QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
    QVERIFY(!done.contains("provider")); // a loopback address names no publisher
    QVERIFY(!done.contains("error"));
    QCOMPARE(rankOf(base, QStringLiteral("newcomer.example")), 2);
    // One request shows the paused transfer was resumed and finished, not requested again.
    QCOMPARE(publisher.requests(), 1);
}

void TestStatus::fallbackAfterFailure_data()
{
    QTest::addColumn<int>("status"); // 0: nothing listens
    QTest::addColumn<QString>("reason");

    QTest::newRow("publisher refuses") << 404 << "Failed";
    QTest::newRow("nothing listens") << 0 << "refused";
}

void TestStatus::fallbackAfterFailure()
{
    QFETCH(int, status);
    QFETCH(QString, reason);

    StreamServer publisher;
    QVERIFY(publisher.ok());
    publisher.serve({"gone", StreamServer::Pace::Whole, status});
    // Port 9 (discard) has no listener on a test machine.
    const QString url = status == 0 ? QStringLiteral("http://127.0.0.1:9/top-1m.csv.zip")
                                    : publisher.url(QStringLiteral("top-1m.csv.zip"));
    QTemporaryDir dir;
    ServiceProcess service(QStringLiteral(SERVICES_EXE),
                           {"--list", dir.filePath(QStringLiteral("top-1m.csv")), "--fallback-list",
                            QStringLiteral(DEMO_LIST), "--list-url", url});
    const QString base = service.waitForAddress(10000);
    QVERIFY2(!base.isEmpty(), qPrintable(service.log()));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(base).value("download").toString(), QStringLiteral("failed"),
                              30000);
    const QJsonObject failed = statusOf(base);
    QCOMPARE(failed.value("list").toString(), QStringLiteral("demo"));
    // The error text must hold the row's reason: "Failed" for a refused status, "refused" for a
    // refused connection.
    QVERIFY2(failed.value("error").toString().contains(reason),
             qPrintable(failed.value("error").toString()));
    QVERIFY(rankOf(base, QStringLiteral("seomoz.org")) > 0);
}

void TestStatus::listKeptByOthers()
{
    // Without --list-url no download is attempted, so the status reports "off" and dates the list
    // by its file's modification time in UTC.
    ServiceProcess service(QStringLiteral(SERVICES_EXE), {"--list", QStringLiteral(DEMO_LIST)});
    const QString base = service.waitForAddress(10000);
    QVERIFY2(!base.isEmpty(), qPrintable(service.log()));
    const QJsonObject status = statusOf(base);
    QCOMPARE(status.value("list").toString(), QStringLiteral("file"));
    QCOMPARE(status.value("download").toString(), QStringLiteral("off"));
    QCOMPARE(
        status.value("date").toString(),
        QFileInfo(QStringLiteral(DEMO_LIST)).lastModified().toUTC().date().toString(Qt::ISODate));
    QVERIFY(!status.contains("provider"));
}

void TestStatus::providerOfAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("provider");

    QTest::newRow("Tranco") << "https://tranco-list.eu/top-1m.csv.zip"
                            << "Tranco";
    QTest::newRow("Tranco, by a subdomain") << "https://www.tranco-list.eu/download/X/1000000"
                                            << "Tranco";
    QTest::newRow("Cisco Umbrella")
        << "https://s3-us-west-1.amazonaws.com/umbrella-static/top-1m.csv.zip"
        << "Cisco Umbrella";
    QTest::newRow("Majestic") << "https://downloads.majestic.com/majestic_million.csv"
                              << "Majestic";
    QTest::newRow("a look-alike host") << "https://nottranco-list.eu/top-1m.csv.zip"
                                       << "";
    QTest::newRow("loopback") << "http://127.0.0.1:8000/top-1m.csv.zip"
                              << "";
}

void TestStatus::providerOfAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, provider);

    // A subdomain of a known host still maps to its provider; a look-alike host or a loopback
    // address gives an empty name.
    QCOMPARE(services::DownloadStatus::providerOf(QUrl(url)), provider);
}

QTEST_GUILESS_MAIN(TestStatus)
#include "tst_status.moc"
