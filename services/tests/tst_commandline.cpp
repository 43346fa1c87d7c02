// The service program's command line, run as its own process.

#include "ArchiveBytes.h"
#include "ArchiveServer.h"
#include "ListServer.h"
#include "ServiceProcess.h"
#include "ServiceServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// What one run of the service program left behind: its exit code, or -1 when it did not exit
// normally, and everything it printed on either channel, in the order it was written.
struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr
};

// Starts the service executable and blocks until it ends or until waitForFinished's default of 30
// seconds runs out; a run that outlasts that, such as a service that went on to listen instead of
// refusing its arguments, is killed so the test goes on.
Run runService(const QStringList &arguments)
{
    QProcess process;
    // The channels are merged so a check can find a message whether the program writes it to
    // stdout or to stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(SERVICES_EXE), arguments);
    if (!process.waitForFinished())
        process.kill();
    // exitCode() means nothing after a crash, so an abnormal exit becomes -1, which fails both the
    // exitCode == 0 check for help and the exitCode > 0 check for refusals.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

// Each test runs the executable as a process of its own, through runService or ServiceProcess,
// except listeningAddressIsUrl, which calls the server's URL builder directly.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpPrintsUsage_data();
    void helpPrintsUsage();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void servesDemoList();
    void downloadsMissingList();
    void historyFromTheArchive_data();
    void historyFromTheArchive();
    void listeningAddressIsUrl_data();
    void listeningAddressIsUrl();
};

// The three spellings of the help option, all expected to behave alike.
void TestCommandLine::helpPrintsUsage_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    QTest::newRow("--help-all") << "--help-all";
}

// Help must exit with 0 and name every option below; an option the program gains is checked only
// once it is added to this list.
void TestCommandLine::helpPrintsUsage()
{
    QFETCH(QString, option);

    const Run run = runService({option});
    QCOMPARE(run.exitCode, 0);
    for (const char *option :
         {"--list", "--fallback-list", "--list-url", "--refresh-hours", "--history-url", "--port",
          "--bind", "--max-connections", "--idle-timeout", "--request-timeout", "--workers"})
        QVERIFY2(run.output.contains(QLatin1String(option)), qPrintable(run.output));
}

// Each row pairs arguments the program must refuse with a piece of the message it must print;
// DEMO_LIST supplies a readable list, so only the argument under test is wrong.
void TestCommandLine::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString list = QStringLiteral(DEMO_LIST);
    QTest::newRow("no list") << QStringList() << "Missing --list";
    QTest::newRow("unknown option") << QStringList{"--list", list, "--colour"} << "colour";
    QTest::newRow("port not a number")
        << QStringList{"--list", list, "--port", "http"} << "Bad --port";
    QTest::newRow("port too large")
        << QStringList{"--list", list, "--port", "70000"} << "Bad --port";
    QTest::newRow("bind not an address")
        << QStringList{"--list", list, "--bind", "home"} << "Bad --bind";
    // With no --list-url to fall back on, a list that can't be read is an error.
    QTest::newRow("list missing") << QStringList{"--list", "/nonexistent/top-1m.csv"}
                                  << "can't read /nonexistent/top-1m.csv";
    QTest::newRow("list URL not http")
        << QStringList{"--list", list, "--list-url", "ftp://example.com/top.csv"}
        << "Bad --list-url";
    QTest::newRow("list URL without host")
        << QStringList{"--list", list, "--list-url", "http:///top.csv"} << "Bad --list-url";
    QTest::newRow("history URL not http")
        << QStringList{"--list", list, "--history-url", "file:///tmp/x"} << "Bad --history-url";
    // --refresh-hours is refused without a --list-url to refresh from, and in the next row a
    // period of 0 is refused even with one.
    QTest::newRow("refresh without URL") << QStringList{"--list", list, "--refresh-hours", "6"}
                                         << "--refresh-hours needs --list-url";
    QTest::newRow("refresh of 0 hours")
        << QStringList{"--list",          list, "--list-url", "http://127.0.0.1:9/l.csv",
                       "--refresh-hours", "0"}
        << "Bad --refresh-hours";
    QTest::newRow("no connections")
        << QStringList{"--list", list, "--max-connections", "0"} << "Bad --max-connections";
    QTest::newRow("idle timeout not a number")
        << QStringList{"--list", list, "--idle-timeout", "soon"} << "Bad --idle-timeout";
    QTest::newRow("request timeout of 0")
        << QStringList{"--list", list, "--request-timeout", "0"} << "Bad --request-timeout";
    QTest::newRow("no workers") << QStringList{"--list", list, "--workers", "0"} << "Bad --workers";
    // Here the list is missing and the download from the given URL must fail; the message must
    // name the list's path and the failure together.
    QTest::newRow("missing list, download fails")
        << QStringList{"--list", "/nonexistent/top-1m.csv", "--list-url",
                       "http://127.0.0.1:9/top-1m.csv"}
        << "no list at /nonexistent/top-1m.csv, and downloading it failed";
}

// Any positive exit code counts as a refusal; -1 from runService, a crash or a kill, fails.
void TestCommandLine::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Run run = runService(arguments);
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

void TestCommandLine::servesDemoList()
{
    ServiceProcess service(QStringLiteral(SERVICES_EXE), {"--list", QStringLiteral(DEMO_LIST)});
    const QString address = service.waitForAddress(30000);
    QVERIFY2(!address.isEmpty(), qPrintable(service.log()));
    QVERIFY(service.log().contains(QLatin1String("skipped 0 lines")));
    QVERIFY(address.startsWith(QLatin1String("http://127.0.0.1:")));

    QNetworkAccessManager client;
    QNetworkReply *reply =
        client.get(QNetworkRequest(QUrl(address + "/data?cli=10&url=www.seomoz.org/")));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // finished.wait() runs the event loop, up to QSignalSpy's default of five seconds, so the
    // reply can arrive.
    QVERIFY(finished.wait());
    QVERIFY(reply->readAll().contains("URL=\"seomoz.org/\""));
    delete reply;

    // stop() must report that the process ended as expected, or the test fails.
    QVERIFY(service.stop());
}

// With no list file and a --list-url, the service must fetch a zip archive from the local
// publisher, read the two domains in it and answer a lookup from them.
void TestCommandLine::downloadsMissingList()
{
    // The publisher answers from this process's event loop: nothing here may block it.
    ListServer publisher;
    QVERIFY(publisher.ok());
    publisher.publish(QStringLiteral("top-1m.csv.zip"),
                      ArchiveBytes::zip({{"top-1m.csv", "1,example.com\n2,example.org\n"}}));
    // The list path lies in a fresh temporary directory, so no file is there at start and nothing
    // is left behind.
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("top-sites.csv"));
    ServiceProcess service(
        QStringLiteral(SERVICES_EXE),
        {"--list", list, "--list-url", publisher.url(QStringLiteral("top-1m.csv.zip"))});
    const QString address = service.waitForAddress(10000);
    QVERIFY2(!address.isEmpty(), qPrintable(service.log()));
    QVERIFY2(service.log().contains(QLatin1String("downloaded 2 domains")),
             qPrintable(service.log()));
    // By the time the address is logged, the publisher has had exactly one request.
    QCOMPARE(publisher.requests(), 1);

    QNetworkAccessManager client;
    QNetworkReply *reply =
        client.get(QNetworkRequest(QUrl(address + "/data?cli=10&url=example.org")));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    // example.org is second in the published list, so its rank text is 2.
    QVERIFY(reply->readAll().contains("TEXT=\"2\""));
    delete reply;

    QVERIFY(service.stop());
}

// One row passes the archive's address, the other an empty --history-url, which turns /history
// off.
void TestCommandLine::historyFromTheArchive_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("--history-url ADDRESS") << true;
    QTest::newRow("--history-url \"\"") << false;
}

void TestCommandLine::historyFromTheArchive()
{
    QFETCH(bool, on);
    // The archive answers from this process's event loop: nothing here may block it.
    ArchiveServer archive;
    QVERIFY(archive.ok());
    archive.publish(QStringLiteral("seomoz.org"), ArchiveServer::history("2026-12-12", 2, 300));
    ServiceProcess service(
        QStringLiteral(SERVICES_EXE),
        {"--list", QStringLiteral(DEMO_LIST), "--history-url", on ? archive.base() : QString()});
    const QString address = service.waitForAddress(10000);
    QVERIFY2(!address.isEmpty(), qPrintable(service.log()));

    QNetworkAccessManager client;
    QNetworkReply *reply =
        client.get(QNetworkRequest(QUrl(address + "/history?url=www.seomoz.org/")));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), on ? 200 : 404);
    const QByteArray body = reply->readAll();
    // history(end, 2, 300) ranks the end day 300 and each earlier day one more, so the day before,
    // 2026-12-11, is ranked 301; with the archive off the service answers 404 with error off.
    QVERIFY2(body.contains(on ? R"({"date":"2026-12-11","rank":301})" : R"("error":"off")"),
             body.constData());
    // Turned off, the service must not contact the archive at all.
    QCOMPARE(archive.queries().size(), on ? 1 : 0);
    delete reply;

    QVERIFY(service.stop());
}

// Each host address with the URL the log line should show; IPv6 addresses are bracketed so the
// colon before the port stays unambiguous.
void TestCommandLine::listeningAddressIsUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");

    QTest::newRow("IPv4 loopback") << "127.0.0.1"
                                   << "http://127.0.0.1:8780";
    QTest::newRow("IPv4 any") << "0.0.0.0"
                              << "http://0.0.0.0:8780";
    QTest::newRow("IPv6 loopback") << "::1"
                                   << "http://[::1]:8780";
    QTest::newRow("IPv6 any") << "::"
                              << "http://[::]:8780";
}

// baseUrl binds nothing, so these rows pass even on a machine where ::1 or :: could not be bound.
void TestCommandLine::listeningAddressIsUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, url);

    // The log line's address, built without binding to it.
    QCOMPARE(services::ServiceServer::baseUrl(QHostAddress(address), 8780), url);
}

// The tests need an event loop for sockets and processes but no window system.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
