// The service program's command line, run as its own process.

#include "ServiceServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace
{

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr
};

Run runService(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(SERVICES_EXE), arguments);
    if (!process.waitForFinished())
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpPrintsUsage_data();
    void helpPrintsUsage();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void servesDemoList();
    void listeningAddressIsUrl_data();
    void listeningAddressIsUrl();
};

void TestCommandLine::helpPrintsUsage_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    QTest::newRow("--help-all") << "--help-all";
}

void TestCommandLine::helpPrintsUsage()
{
    QFETCH(QString, option);

    const Run run = runService({option});
    QCOMPARE(run.exitCode, 0);
    for (const char *option : {"--list", "--port", "--bind"})
        QVERIFY2(run.output.contains(QLatin1String(option)), qPrintable(run.output));
}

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
    QTest::newRow("list missing") << QStringList{"--list", "/nonexistent/top-1m.csv"}
                                  << "can't read /nonexistent/top-1m.csv";
}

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
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(SERVICES_EXE),
                  {"--list", QStringLiteral(DEMO_LIST), "--port", "0"});
    static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QString log;
    QRegularExpressionMatch match;
    while (!(match = listening.match(log)).hasMatch() && process.waitForReadyRead())
        log += QString::fromLocal8Bit(process.readAll());
    QVERIFY2(match.hasMatch(), qPrintable(log));
    QVERIFY(log.contains(QLatin1String("skipped 0 lines")));
    QVERIFY(match.captured(1).startsWith(QLatin1String("http://127.0.0.1:")));

    QNetworkAccessManager client;
    QNetworkReply *reply =
        client.get(QNetworkRequest(QUrl(match.captured(1) + "/data?cli=10&url=www.seomoz.org/")));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QVERIFY(reply->readAll().contains("URL=\"seomoz.org/\""));
    delete reply;

    process.terminate();
    QVERIFY(process.waitForFinished());
}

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

void TestCommandLine::listeningAddressIsUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, url);

    // The log line's address, built without binding to it.
    QCOMPARE(services::ServiceServer::baseUrl(QHostAddress(address), 8780), url);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
