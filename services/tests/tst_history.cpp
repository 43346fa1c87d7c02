// Sites' past ranks (/history), asked of a stand-in for the list provider's archive.

#include "ArchiveServer.h"
#include "ServiceHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace
{

const QByteArray kList = "1,example.com\n2,blog.example.org\n3,shop.example.co.uk\n";

// A body that is not a JSON object gives an empty object, so value() then yields empty strings and
// failed comparisons rather than a crash.
QJsonObject jsonOf(const HttpReply &reply)
{
    return QJsonDocument::fromJson(reply.body).object();
}

// Sends every request at once, each from a client of its own (a client opens no more than six
// connections to a server), and waits for all the answers.
QList<HttpReply> getAll(const ServiceHarness &service, const QStringList &paths)
{
    // Each manager stays alive in this vector until the function returns, so no pending reply
    // loses its manager.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    QList<QNetworkReply *> replies;
    for (const QString &path : paths) {
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        replies << clients.back()->get(QNetworkRequest(QUrl(service.base() + path)));
    }
    QList<HttpReply> answers;
    for (QNetworkReply *reply : replies) {
        // Replies are awaited in the order sent, up to 30 seconds each; a reply already finished
        // is read at once, since a spy made after finished() was emitted would wait in vain.
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(30000);
        // Status, content type and body, in HttpReply's field order.
        answers.append({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                        reply->readAll()});
        // Deleted here, before its manager, which the vector destroys on return.
        delete reply;
    }
    return answers;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void domainAsked_data();
    void domainAsked();
    void daysOldestFirst();
    void failures_data();
    void failures();
    void deadAndSilentArchives_data();
    void deadAndSilentArchives();
    void offWithoutAnArchive();
    void pacedAcrossClients();
    void sameDayAnsweredFromMemory();
    void tooLongAWaitIsBusy();
    void tooManyWaitingIsBusy();
    void stoppingWhileClientsWait();
};

// site is what the client sends as url; asked is the domain the archive must receive, reduced to
// the registrable domain unless the list holds a longer name, as blog.example.org shows.
void TestHistory::domainAsked_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("asked"); // empty: no query, the service answers unknown domain
    QTest::newRow("registrable domain") << "http://www.example.com/page?a=1"
                                        << "example.com";
    QTest::newRow("name the list holds") << "blog.example.org/x"
                                         << "blog.example.org";
    QTest::newRow("not in the list") << "https://a.b.example.net/"
                                     << "example.net";
    QTest::newRow("two-label suffix") << "www.shop.example.co.uk"
                                      << "shop.example.co.uk";
    QTest::newRow("percent-encoded") << "http%3A%2F%2Fwww.example.com%2F"
                                     << "example.com";
    QTest::newRow("no host") << "http://"
                             << "";
}

void TestHistory::domainAsked()
{
    QFETCH(QString, site);
    QFETCH(QString, asked);
    ArchiveServer archive;
    ServiceHarness service(kList);
    QVERIFY(archive.ok() && service.ok());
    // A 10 ms first setting, the gap kept between archive queries, keeps this test from waiting on
    // the pace.
    service.setArchive(QUrl(archive.base()), {10ms, 10s, 15s});
    const HttpReply reply = service.get(QStringLiteral("/history?url=") + site);
    QCOMPARE(reply.contentType, QByteArray("application/json"));
    // A url with no host must be refused before any query reaches the archive.
    if (asked.isEmpty()) {
        QCOMPARE(reply.status, 400);
        QCOMPARE(jsonOf(reply).value("error").toString(), QStringLiteral("unknown domain"));
        QVERIFY(archive.queries().isEmpty());
        return;
    }
    QCOMPARE(reply.status, 200);
    QCOMPARE(jsonOf(reply).value("domain").toString(), asked);
    // Exactly one query, carrying the reduced domain.
    QCOMPARE(archive.queries().size(), 1);
    QCOMPARE(archive.queries().constFirst().domain, asked);
}

// history("2026-12-12", 30, 100) ranks the last day 100 and each earlier day one more, so the 30
// days start on 2026-11-13 at 100 + 29 = 129, and the service must list them oldest first.
void TestHistory::daysOldestFirst()
{
    ArchiveServer archive;
    archive.publish("example.com", ArchiveServer::history("2026-12-12", 30, 100));
    ServiceHarness service(kList);
    QVERIFY(archive.ok() && service.ok());
    service.setArchive(QUrl(archive.base()));
    const HttpReply reply = service.get(QStringLiteral("/history?url=example.com"));
    QCOMPARE(reply.status, 200);
    const QJsonArray ranks = jsonOf(reply).value("ranks").toArray();
    QCOMPARE(ranks.size(), 30);
    QCOMPARE(ranks.first().toObject(), (QJsonObject{{"date", "2026-11-13"}, {"rank", 129}}));
    QCOMPARE(ranks.last().toObject(), (QJsonObject{{"date", "2026-12-12"}, {"rank", 100}}));
}

// The archive's 429 becomes 503 busy, its 500 becomes 502 unreachable, a malformed 200 becomes 502
// bad reply, and an empty history is a plain 200 with no days.
void TestHistory::failures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("upstreamStatus");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // empty: answered with the days
    const QByteArray day = R"({"date":"2026-12-01","rank":5})";
    QTest::newRow("empty history") << QByteArray(R"({"ranks":[]})") << 200 << 200 << "";
    QTest::newRow("429") << QByteArray(R"({"message":"slow down"})") << 429 << 503 << "busy";
    QTest::newRow("500") << QByteArray("oops") << 500 << 502 << "unreachable";
    QTest::newRow("not JSON") << QByteArray("{\"ranks\":[") << 200 << 502 << "bad reply";
    QTest::newRow("no ranks") << QByteArray(R"({"rank":[]})") << 200 << 502 << "bad reply";
    QTest::newRow("duplicate day")
        << "{\"ranks\":[" + day + "," + day + "]}" << 200 << 502 << "bad reply";
    // Each of these ranks is rejected: zero, negative, fractional, quoted, 3000000000, which is
    // past a 32-bit int, and null.
    for (const char *rank : {"0", "-3", "1.5", "\"7\"", "3000000000", "null"}) {
        QTest::addRow("rank %s", rank)
            << "{\"ranks\":[{\"date\":\"2026-12-01\",\"rank\":" + QByteArray(rank) + "}]}" << 200
            << 502 << "bad reply";
    }
    // Only zero-padded YYYY-MM-DD with a real month is expected to pass; each of these dates
    // breaks that.
    for (const char *date : {"2026-13-01", "2026-1-01", "01/12/2026", "", "20261201"}) {
        QTest::addRow("date '%s'", date)
            << "{\"ranks\":[{\"date\":\"" + QByteArray(date) + "\",\"rank\":4}]}" << 200 << 502
            << "bad reply";
    }
    // A day is 30 bytes, so 3001 days with their commas and the wrapper come to about 93,000
    // bytes, more than 64 KiB.
    QTest::newRow("over 64 KiB") << "{\"ranks\":[" + (day + ",").repeated(3000) + day + "]}" << 200
                                 << 502 << "bad reply";
}

void TestHistory::failures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, upstreamStatus);
    QFETCH(int, status);
    QFETCH(QString, error);
    ArchiveServer archive;
    archive.publish("example.com", body, upstreamStatus);
    ServiceHarness service(kList);
    QVERIFY(archive.ok() && service.ok());
    service.setArchive(QUrl(archive.base()));
    const HttpReply reply = service.get(QStringLiteral("/history?url=example.com"));
    QCOMPARE(reply.status, status);
    const QJsonObject json = jsonOf(reply);
    QCOMPARE(json.value("error").toString(), error);
    if (error.isEmpty())
        QCOMPARE(json.value("ranks").toArray(), QJsonArray());
    else
        QVERIFY(json.value("message").toString().contains("127.0.0.1"));
}

void TestHistory::deadAndSilentArchives_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("nothing listens") << false;
    QTest::newRow("listens, never answers") << true;
}

// The port is taken from a server that listened; in the first row it is closed again so
// connections are refused, in the second they are taken but never answered and the 500 ms second
// setting ends the wait; both must give 502 unreachable.
void TestHistory::deadAndSilentArchives()
{
    QFETCH(bool, listening);
    QTcpServer silent; // accepts connections into its queue and never reads them
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 port = silent.serverPort();
    if (!listening)
        silent.close();
    ServiceHarness service(kList);
    QVERIFY(service.ok());
    service.setArchive(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), {1s, 500ms, 15s});
    const HttpReply reply = service.get(QStringLiteral("/history?url=example.com"));
    QCOMPARE(reply.status, 502);
    QCOMPARE(jsonOf(reply).value("error").toString(), QStringLiteral("unreachable"));
}

// With no archive set, /history answers 404 off, and the rank endpoint still answers 200.
void TestHistory::offWithoutAnArchive()
{
    ServiceHarness service(kList);
    QVERIFY(service.ok());
    const HttpReply reply = service.get(QStringLiteral("/history?url=example.com"));
    QCOMPARE(reply.status, 404);
    QCOMPARE(jsonOf(reply).value("error").toString(), QStringLiteral("off"));
    // The rank endpoint is as it was.
    QCOMPARE(service.get(QStringLiteral("/data?cli=10&url=example.com")).status, 200);
}

// Three different domains asked at once from three clients must reach the archive at least 1000 ms
// apart, measured by the archive's own arrival times, under the default settings.
void TestHistory::pacedAcrossClients()
{
    ArchiveServer archive;
    ServiceHarness service(kList);
    QVERIFY(archive.ok() && service.ok());
    service.setArchive(QUrl(archive.base()));
    const QList<HttpReply> replies =
        getAll(service, {"/history?url=example.com", "/history?url=example.net",
                         "/history?url=example.org"});
    for (const HttpReply &reply : replies)
        QCOMPARE(reply.status, 200);
    const QList<ArchiveServer::Query> &queries = archive.queries();
    QCOMPARE(queries.size(), 3);
    for (qsizetype i = 1; i < queries.size(); ++i)
        QVERIFY2(queries.at(i).atMs - queries.at(i - 1).atMs >= 1000,
                 qPrintable(QString::number(queries.at(i).atMs - queries.at(i - 1).atMs)));
}

// Two more sites reduce to example.com; both must get bodies equal to the first answer's, and the
// archive must see only one query.
void TestHistory::sameDayAnsweredFromMemory()
{
    ArchiveServer archive;
    archive.publish("example.com", ArchiveServer::history("2026-12-12", 3, 7));
    ServiceHarness service(kList);
    QVERIFY(archive.ok() && service.ok());
    service.setArchive(QUrl(archive.base()));
    const HttpReply first = service.get(QStringLiteral("/history?url=example.com"));
    // Another site of the same domain, while the first is still waited on and after.
    const QList<HttpReply> more =
        getAll(service, {"/history?url=www.example.com/a", "/history?url=http://example.com/b"});
    QCOMPARE(first.status, 200);
    QCOMPARE(more.at(0).body, first.body);
    QCOMPARE(more.at(1).body, first.body);
    QCOMPARE(archive.queries().size(), 1);
}

void TestHistory::tooLongAWaitIsBusy()
{
    ArchiveServer server;
    QVERIFY(server.ok());
    // The second domain waits a second for its turn, more than it may.
    services::RankArchive archive(QUrl(server.base()), {1s, 10s, 300ms});
    QHash<QByteArray, int> statuses;
    for (const QByteArray domain : {"example.com", "example.net"}) {
        archive.lookup(domain, this, [&statuses, domain](const services::ServiceReply &reply) {
            statuses.insert(domain, reply.status);
        });
    }
    // Runs the event loop until both callbacks have run, up to QTRY's default of five seconds.
    QTRY_COMPARE(statuses.size(), 2);
    QCOMPARE(statuses.value("example.com"), 200);
    QCOMPARE(statuses.value("example.net"), 503);
    QCOMPARE(server.queries().size(), 1);
}

// The silent server holds the first query for ever, so of kMaxWaitingDomains + 3 domains one is
// under way, kMaxWaitingDomains wait, and 3 - 1 = 2 get 503 inside lookup itself, before this
// check.
void TestHistory::tooManyWaitingIsBusy()
{
    QTcpServer silent; // takes the first query and never answers it
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    services::RankArchive archive(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    QList<int> statuses;
    const int asked = services::RankArchive::kMaxWaitingDomains + 3;
    for (int i = 0; i < asked; ++i) {
        archive.lookup("site" + QByteArray::number(i) + ".example", this,
                       [&](const services::ServiceReply &reply) { statuses << reply.status; });
    }
    // One query under way, the most allowed waiting, the rest turned away at once.
    QCOMPARE(statuses, QList<int>(asked - 1 - services::RankArchive::kMaxWaitingDomains, 503));
    // Another site of a domain already waited for waits with it.
    archive.lookup("site3.example", this,
                   [&](const services::ServiceReply &reply) { statuses << reply.status; });
    // site3.example is already waiting, so the new lookup joins it and no answer comes back yet:
    // the count stays at the 2 refusals.
    QCOMPARE(statuses.size(), 2);
}

// Destroys the service while its client waits on a query the silent server never answers; within
// 10 seconds the client must get 503 or a network error rather than hang.
void TestHistory::stoppingWhileClientsWait()
{
    QTcpServer silent; // takes the query and never answers it
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    auto service = std::make_unique<ServiceHarness>(kList);
    QVERIFY(service->ok());
    service->setArchive(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    QNetworkAccessManager client;
    std::unique_ptr<QNetworkReply> reply(
        client.get(QNetworkRequest(QUrl(service->base() + "/history?url=example.com"))));
    // Waits until the archive's connection is queued, so the client is surely waiting on it when
    // the service is destroyed.
    QTRY_VERIFY(silent.hasPendingConnections()); // the client waits on the archive
    // The service stops at once, its waiting client answered or let go, nothing left behind.
    service.reset();
    if (!reply->isFinished())
        QVERIFY(QSignalSpy(reply.get(), &QNetworkReply::finished).wait(10000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QVERIFY2(status == 503 || reply->error() != QNetworkReply::NoError,
             qPrintable(QString::number(status)));
}

// The tests need an event loop for sockets but no window system.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
