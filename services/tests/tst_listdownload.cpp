// Keeping the list current from a publisher's address: formats, refusals and the timer.

#include "ArchiveBytes.h"
#include "ListRefresher.h"
#include "ListServer.h"
#include "ServiceHarness.h"
#include "StreamServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Registering these types lets refusesHostileDownload keep a StreamServer::Body and a ListLimits
// in its data table and read them back with QFETCH.
Q_DECLARE_METATYPE(StreamServer::Body)
Q_DECLARE_METATYPE(services::ListLimits)

namespace
{

// A list of lines domains, ranked from first, such as "1,site1.com".
QByteArray listOf(int lines, int first = 1)
{
    // Only the ranks shift with first; the names always start at site1. For example, listOf(2, 11)
    // gives "11,site1.com\n12,site2.com\n".
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray::number(first + i) + ",site" + QByteArray::number(i + 1) + ".com\n";
    return text;
}

// Asks the service for a rank of site and returns the first number inside TEXT="…". When no such
// text comes back, the empty capture turns into 0.
int rankOf(ServiceHarness &service, const QString &site)
{
    const QByteArray body = service.get(QStringLiteral("/data?cli=10&url=") + site).body;
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression rank(QStringLiteral("TEXT=\"(\\d+)\""));
    return rank.match(QString::fromUtf8(body)).captured(1).toInt();
}

// An unreadable or missing file yields an empty array, so it never equals an expected list.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files in the list's folder: nothing is left behind beside the list.
QStringList folderFiles(const ServiceHarness &service)
{
    // Hidden files are listed too, so a leftover dot-file from a download would make the
    // comparison with the single list name fail.
    return QFileInfo(service.listPath()).dir().entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Each test builds its own service and publisher, so no state carries from one row or test to the
// next.
class TestListDownload : public QObject
{
    Q_OBJECT

private slots:
    void installsDownload_data();
    void installsDownload();
    void keepsListOnFailure_data();
    void keepsListOnFailure();
    void refusesHostileDownload_data();
    void refusesHostileDownload();
    void downloadsAtStartWhenDue_data();
    void downloadsAtStartWhenDue();
    void downloadsAgainEveryInterval();
};

void TestListDownload::installsDownload_data()
{
    QTest::addColumn<QByteArray>("served");

    // The service starts with ranks from 1 and the download with ranks from 11, so the rank of
    // site1.com shows which list is being served.
    const QByteArray list = listOf(1000, 11);
    QTest::newRow("CSV") << list;
    QTest::newRow("zip") << ArchiveBytes::zip({{"top-1m.csv", list}});
    QTest::newRow("zip with a folder first")
        << ArchiveBytes::zip({{"lists/", {}}, {"lists/top-1m.csv", list}});
    QTest::newRow("gz") << ArchiveBytes::gzip(list);
}

void TestListDownload::installsDownload()
{
    QFETCH(QByteArray, served);

    ServiceHarness service(listOf(1000));
    QVERIFY(service.ok());
    ListServer publisher;
    QVERIFY(publisher.ok());
    publisher.publish(QStringLiteral("top-1m"), served);

    // The one-hour interval never comes round during the test, so refreshNow alone starts the
    // download.
    services::ListRefresher refresher(service.ranks(), publisher.url(QStringLiteral("top-1m")), 1h);
    QSignalSpy refreshed(&refresher, &services::ListRefresher::refreshed);
    QSignalSpy reloaded(&service.ranks(), &services::RankListFile::reloaded);
    refresher.refreshNow();
    QVERIFY(refreshed.wait());
    // The refreshed signal's first argument is the number of domains installed: 1000 here.
    QCOMPARE(refreshed.first().first().value<qsizetype>(), 1000);
    QCOMPARE(fileBytes(service.listPath()), listOf(1000, 11));
    QCOMPARE(folderFiles(service), QStringList{QFileInfo(service.listPath()).fileName()});

    // The file is already replaced when refreshed fires, but answers change only once the rank
    // list has reloaded, so rank 11 is checked after this wait.
    QVERIFY(reloaded.wait());
    QCOMPARE(rankOf(service, QStringLiteral("site1.com")), 11);
}

void TestListDownload::keepsListOnFailure_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");

    const QByteArray zip = ArchiveBytes::zip({{"top-1m.csv", listOf(1000, 5)}});
    const QByteArray gz = ArchiveBytes::gzip(listOf(1000, 5));
    // Cutting each archive in half must fail on its format, with "ZIP" or "runcated" appearing in
    // the reason.
    QTest::newRow("truncated zip") << zip.left(zip.size() / 2) << 200 << "ZIP";
    QTest::newRow("truncated gz") << gz.left(gz.size() / 2) << 200 << "runcated";
    QTest::newRow("empty zip") << ArchiveBytes::zip({}) << 200 << "no file";
    QTest::newRow("HTTP error") << QByteArray("gone") << 404 << "Not Found";
    QTest::newRow("server error") << QByteArray("down") << 500 << "Internal Server Error";
    // The current list holds 1000 domains, and a download of fewer than half of that is refused.
    // 499 is one short of 500, so that row is refused too.
    QTest::newRow("ten lines for a thousand")
        << listOf(10) << 200 << "holds 10 domains, fewer than half of the 1000";
    QTest::newRow("499 for a thousand") << listOf(499) << 200 << "fewer than half";
    QTest::newRow("no domains") << QByteArray("<html>sign in</html>\n") << 200 << "no domains";
}

void TestListDownload::keepsListOnFailure()
{
    QFETCH(QByteArray, served);
    QFETCH(int, status);
    QFETCH(QString, reason);

    const QByteArray before = listOf(1000);
    ServiceHarness service(before);
    QVERIFY(service.ok());
    ListServer publisher;
    QVERIFY(publisher.ok());
    publisher.publish(QStringLiteral("list"), served, status);

    services::ListRefresher refresher(service.ranks(), publisher.url(QStringLiteral("list")), 1h);
    QSignalSpy failed(&refresher, &services::ListRefresher::refreshFailed);
    // The expected warning must hold "list download from … failed:" followed by the escaped
    // reason, and the same reason must appear in the signal's text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("list download from .* "
                                                                         "failed: .*") +
                                                          QRegularExpression::escape(reason)));
    refresher.refreshNow();
    QVERIFY(failed.wait());
    QVERIFY2(failed.first().first().toString().contains(reason),
             qPrintable(failed.first().first().toString()));
    // After the failure, the old bytes stay in place, no stray file is left in the folder, and the
    // old rank 1 is still served.
    QCOMPARE(fileBytes(service.listPath()), before);
    QCOMPARE(folderFiles(service), QStringList{QFileInfo(service.listPath()).fileName()});
    QCOMPARE(rankOf(service, QStringLiteral("site1.com")), 1);
}

void TestListDownload::refusesHostileDownload_data()
{
    QTest::addColumn<StreamServer::Body>("body");
    QTest::addColumn<services::ListLimits>("limits");
    QTest::addColumn<QString>("reason");

    using Pace = StreamServer::Pace;
    const services::ListLimits defaults;
    QByteArray duplicates;
    // 200000 copies of one line make a large list that holds a single distinct domain.
    for (int i = 0; i < 200000; ++i)
        duplicates += "1,example.com\n";
    // Eight MiB of newlines compress to a small download but unpack to lines that hold no domain.
    QTest::newRow("gzip of newlines")
        << StreamServer::Body{ArchiveBytes::gzip(QByteArray(8 << 20, '\n'))} << defaults
        << "lines hold no domain";
    QTest::newRow("one domain over and over")
        << StreamServer::Body{duplicates} << defaults << "are duplicates";

    services::ListLimits small = defaults;
    // With a 4 MB download cap and a 1 MB list cap, listOf(100000) unpacks to roughly 2 MB of
    // lines, yet its gzip stays well under 4 MB, so only the list limit trips.
    small.maxDownloadBytes = 4 << 20;
    small.maxListBytes = 1 << 20;
    QTest::newRow("endless body") << StreamServer::Body{{}, Pace::Endless} << small
                                  << "the download is larger than 4 MB";
    QTest::newRow("list larger unpacked") << StreamServer::Body{ArchiveBytes::gzip(listOf(100000))}
                                          << small << "the list is larger than 1 MB";

    services::ListLimits quick = defaults;
    quick.totalTimeout = 2s;
    // A byte keeps arriving, so the idle limit never fires and only the two-second total limit
    // ends the download.
    QTest::newRow("a byte every 100 ms") << StreamServer::Body{"1,exa", Pace::Dripping} << quick
                                         << "the download took longer than 2 seconds";
    // quick is reused: a one-second idle limit and a one-hour total limit leave only silence to
    // end this row.
    quick.idleTimeout = 1s;
    quick.totalTimeout = 1h;
    QTest::newRow("silence") << StreamServer::Body{"1,exa", Pace::Dripping, 200, 3600 * 1000}
                             << quick << "nothing arrived for a second";
}

void TestListDownload::refusesHostileDownload()
{
    QFETCH(StreamServer::Body, body);
    QFETCH(services::ListLimits, limits);
    QFETCH(QString, reason);

    const QByteArray before = listOf(1000);
    ServiceHarness service(before);
    QVERIFY(service.ok());
    StreamServer publisher;
    QVERIFY(publisher.ok());
    publisher.serve(body);

    services::ListRefresher refresher(service.ranks(), publisher.url(QStringLiteral("list")), 1h,
                                      limits);
    QSignalSpy failed(&refresher, &services::ListRefresher::refreshFailed);
    const QRegularExpression warning(QStringLiteral("list download from .* failed: .*") +
                                     QRegularExpression::escape(reason));
    QTest::ignoreMessage(QtWarningMsg, warning);
    refresher.refreshNow();
    // The timeouts under test take seconds, so the wait is longer than QSignalSpy's default.
    QVERIFY(failed.wait(30000));
    QVERIFY2(failed.first().first().toString().contains(reason),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(fileBytes(service.listPath()), before);
    QCOMPARE(folderFiles(service), QStringList{QFileInfo(service.listPath()).fileName()});

    // The failed download has ended: a later one is not held up by it.
    QTest::ignoreMessage(QtWarningMsg, warning);
    // A second refresh reaching the publisher, counted as two requests, shows the first download
    // no longer blocks a new one.
    refresher.refreshNow();
    QVERIFY(failed.wait(30000));
    QCOMPARE(publisher.requests(), 2);
    QCOMPARE(rankOf(service, QStringLiteral("site1.com")), 1);
}

void TestListDownload::downloadsAtStartWhenDue_data()
{
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<int>("requests");

    // With a 24-hour interval, a file 23 hours old is not yet due and one 25 hours old is.
    QTest::newRow("fresh file") << 0 << 0;
    QTest::newRow("file 23 hours old") << 23 << 0;
    QTest::newRow("file 25 hours old") << 25 << 1;
}

void TestListDownload::downloadsAtStartWhenDue()
{
    QFETCH(int, ageHours);
    QFETCH(int, requests);

    ServiceHarness service(listOf(10));
    QVERIFY(service.ok());
    {
        // The scoped block closes the file after moving its modification time back ageHours,
        // before the refresher reads that time.
        QFile file(service.listPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * ageHours),
                                 QFileDevice::FileModificationTime));
    }
    ListServer publisher;
    QVERIFY(publisher.ok());
    publisher.publish(QStringLiteral("list"), listOf(10, 3));

    services::ListRefresher refresher(service.ranks(), publisher.url(QStringLiteral("list")), 24h);
    QSignalSpy refreshed(&refresher, &services::ListRefresher::refreshed);
    refresher.start();
    // When no download is expected, a short wait gives a wrongly started one time to reach the
    // publisher.
    if (requests > 0)
        QVERIFY(refreshed.wait());
    else
        QTest::qWait(200);
    QCOMPARE(publisher.requests(), requests);
}

void TestListDownload::downloadsAgainEveryInterval()
{
    ServiceHarness service(listOf(10));
    QVERIFY(service.ok());
    ListServer publisher;
    QVERIFY(publisher.ok());
    publisher.publish(QStringLiteral("list"), listOf(10, 100));

    // Longer than a reload takes, so that each download is loaded before the next.
    const auto interval = std::chrono::milliseconds(services::RankListFile::kSettleMs * 3);
    services::ListRefresher refresher(service.ranks(), publisher.url(QStringLiteral("list")),
                                      interval);
    QSignalSpy refreshed(&refresher, &services::ListRefresher::refreshed);
    QSignalSpy reloaded(&service.ranks(), &services::RankListFile::reloaded);
    // The file is fresh: the first download waits a whole interval.
    refresher.start();
    // Halfway through the first interval nothing has been fetched yet, because a fresh file delays
    // the first download.
    QTest::qWait(interval.count() / 2);
    QCOMPARE(publisher.requests(), 0);
    QVERIFY(refreshed.wait());
    QVERIFY(reloaded.wait());
    QCOMPARE(rankOf(service, QStringLiteral("site1.com")), 100);

    // The next interval's download picks up the republished ranks from 200, making two requests in
    // all.
    publisher.publish(QStringLiteral("list"), listOf(10, 200));
    QVERIFY(refreshed.wait());
    QVERIFY(reloaded.wait());
    QCOMPARE(rankOf(service, QStringLiteral("site1.com")), 200);
    QCOMPARE(publisher.requests(), 2);
}

// Runs the tests under a core application without a GUI, whose event loop drives the timers,
// sockets and signal spies.
QTEST_GUILESS_MAIN(TestListDownload)
#include "tst_listdownload.moc"
