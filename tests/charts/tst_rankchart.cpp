/*
 * Tests the Graph command and the parts behind it. RankChart builds the chart request URL from a
 * site's dates and ranks and decides whether there is anything to chart. ChartReply turns the
 * service's reply into a picture. The main window posts the request and opens one chart window per
 * usable reply. init runs before every test and builds a fresh AppFixture, seeded with the history
 * fixture, whose scripted HTTP server answers each request with a 500 by 250 PNG. The first slots
 * call RankChart and ChartReply directly, while the rest press Graph and check the request, the
 * platform's messages and beeps, the open chart windows and the folder.
 */
#include "AppFixture.h"
#include "HistoryFixture.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "charts/AlexaChart.h"
#include "charts/ChartReply.h"
#include "charts/RankChart.h"
#include "mainwindow/Main.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

namespace
{
// The single message shown for any reply that isn't a usable picture, whatever its status.
const QString kServiceError =
    QStringLiteral("Sorry, couldn't make the graph. Got an error from the Google Chart API.");

// Counts only visible chart windows, so a window that was created but is hidden doesn't pass as
// opened.
QList<AlexaChart *> chartWindows()
{
    QList<AlexaChart *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *chart = qobject_cast<AlexaChart *>(window); chart && chart->isVisible())
            windows << chart;
    }
    return windows;
}
} // namespace

class TestRankChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestOfThreeDays();
    void lastHundredDaysOfALongHistory();
    void title_data();
    void title();
    void verdict_data();
    void verdict();
    void replyIntoPicture_data();
    void replyIntoPicture();
    void plantedFilesAreLeftAlone_data();
    void plantedFilesAreLeftAlone();

    void init();
    void cleanup();
    void graphPostsTheRequest();
    void ampersandArrivesAsOneTitle();
    void nothingToChart_data();
    void nothingToChart();
    void twoPressesOpenTwoWindows();
    void unusableReplyOpensNoWindow_data();
    void unusableReplyOpensNoWindow();
    void noPageTellsWhy_data();
    void noPageTellsWhy();
    void redirectElsewhereFails();
    void replySizeCap_data();
    void replySizeCap();

private:
    QByteArray pressGraph(const char *siteId);

    std::unique_ptr<AppFixture> m_fixture;
    TestEnvironment *m_env = nullptr;
    ScriptedHttpServer *m_server = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestRankChart::requestOfThreeDays()
{
    // chds gives the highest rank, then the lowest: 120 and 90. The y axis has six labels from 120
    // down to 90 in steps of (120 - 90) / 5 = 6. The x axis shows only the first and last dates,
    // and chd lists the ranks in logging order.
    QCOMPARE(RankChart::url("http://chart.test", "Example Site",
                            {"2013-03-03", "2013-03-04", "2013-03-05"}, {100, 120, 90}),
             QStringLiteral("http://chart.test/chart?cht=lc&chtt=Example+Site&chts=000000,12"
                            "&chxt=x,y&chs=500x250&chma=40,5,10,15&chco=00FF00&chds=120,90"
                            "&chxl=0:|2013-03-03|2013-03-05|1:|120|114|108|102|96|90"
                            "&chxs=1N*sz0*,000000,11,0,lt&chd=t:100,120,90"));
}

void TestRankChart::lastHundredDaysOfALongHistory()
{
    QStringList dates;
    QList<qint32> ranks;
    for (int day = 0; day < HistoryFixture::kLongDays; ++day) {
        dates << HistoryFixture::longDate(day);
        ranks << 1000 + day;
    }
    // Of 150 days the request keeps the last 100, which are days 50 to 149 with ranks 1050 to
    // 1149. The axis steps by (1149 - 1050) / 5 = 19.8, and each label is rounded to a whole
    // number: 1129.2 becomes 1129 and 1089.6 becomes 1090.
    const QUrlQuery query(QUrl(RankChart::url("http://chart.test", "Long", dates, ranks)));
    QCOMPARE(query.queryItemValue("chxl"),
             "0:|" + dates.at(50) + "|" + dates.at(149) + "|1:|1149|1129|1109|1090|1070|1050");
    QCOMPARE(query.queryItemValue("chds"), QStringLiteral("1149,1050"));
    // mid(2) drops the t: prefix before the ranks are split.
    const QStringList data = query.queryItemValue("chd").mid(2).split(',');
    QCOMPARE(data.size(), 100);
    QCOMPARE(data.constFirst(), QStringLiteral("1050"));
    QCOMPARE(data.constLast(), QStringLiteral("1149"));
}

void TestRankChart::title_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parameter");
    // Letters, digits and - . _ ~ / pass unchanged, and a space becomes +. Every other character
    // is percent-encoded, including &, #, %, +, = and control characters, and characters outside
    // ASCII are encoded as their UTF-8 bytes.
    QTest::newRow("plain") << "example.com/a_b-c~d"
                           << "example.com/a_b-c~d";
    QTest::newRow("spaces") << "My Best  Site"
                            << "My+Best++Site";
    QTest::newRow("ampersand") << "AT&T"
                               << "AT%26T";
    QTest::newRow("parameter characters") << "a#b%c+d=e"
                                          << "a%23b%25c%2Bd%3De";
    QTest::newRow("outside ASCII")
        << QString::fromUtf8("Caf\u00e9 \u65e5") << "Caf%C3%A9+%E6%97%A5";
    QTest::newRow("control characters") << "a\tb\x7f"
                                        << "a%09b%7F";
}

void TestRankChart::title()
{
    QFETCH(QString, name);
    QFETCH(QString, parameter);
    QCOMPARE(RankChart::title(name), parameter);
}

void TestRankChart::verdict_data()
{
    QTest::addColumn<QList<qint32>>("ranks");
    QTest::addColumn<RankChart::Verdict>("verdict");
    // Holds kMaxPoints + 1 equal ranks except the first. That one differing rank falls outside the
    // last kMaxPoints ranks that get checked, so the verdict is NoChange.
    QList<qint32> changedOnlyBeforeTheWindow(RankChart::kMaxPoints + 1, 7);
    changedOnlyBeforeTheWindow[0] = 8;
    // No ranks, one rank and two equal ranks each get their own verdict; only ranks that differ
    // inside the window are chartable.
    QTest::newRow("none") << QList<qint32>() << RankChart::Verdict::NoRows;
    QTest::newRow("one") << QList<qint32>{5} << RankChart::Verdict::TooFew;
    QTest::newRow("two equal") << QList<qint32>{5, 5} << RankChart::Verdict::NoChange;
    QTest::newRow("two") << QList<qint32>{5, 6} << RankChart::Verdict::Chartable;
    QTest::newRow("change before the window")
        << changedOnlyBeforeTheWindow << RankChart::Verdict::NoChange;
}

void TestRankChart::verdict()
{
    QFETCH(QList<qint32>, ranks);
    QFETCH(RankChart::Verdict, verdict);
    QCOMPARE(RankChart::check(ranks), verdict);
}

void TestRankChart::replyIntoPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("folder"); // "fresh": a new empty folder
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("beep");
    // An HTML error page from the service rather than a picture.
    const QByteArray errorPage = "<html><head><TITLE>Error 400 (Bad Request)</title>";
    QTest::newRow("picture") << HistoryFixture::png() << "fresh" << QString() << false;
    QTest::newRow("error page") << errorPage << "fresh" << kServiceError << false;
    QTest::newRow("no picture") << QByteArray("<html>busy</html>") << "fresh" << kServiceError
                                << false;
    // A null folder gives no place for the temporary file, and this is the only row that also
    // beeps.
    QTest::newRow("no folder") << HistoryFixture::png() << QString()
                               << "Couldn't create temporary chart file in application data folder."
                               << true;
    // No file can be made in /proc, not even by root.
    QTest::newRow("file can't be made") << HistoryFixture::png() << "/proc"
                                        << "FetchChart.PageReceived couldn't open file." << false;
}

void TestRankChart::replyIntoPicture()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, folder);
    QFETCH(QString, failure);
    QFETCH(bool, beep);
    // Created for every row, so the last check can show that read leaves nothing behind in a fresh
    // folder it was given.
    QTemporaryDir fresh;
    const ChartReply::Result reply =
        ChartReply::read(content, folder == "fresh" ? fresh.path() : folder);
    QCOMPARE(reply.failure, failure);
    QCOMPARE(reply.beep, beep);
    // A picture comes back exactly when there is no failure text.
    QCOMPARE(reply.picture.isNull(), !failure.isEmpty());
    if (failure.isEmpty())
        QCOMPARE(reply.picture.size(), QSize(500, 250));
    // Whatever file read used along the way is gone afterwards.
    QCOMPARE(QDir(fresh.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestRankChart::plantedFilesAreLeftAlone_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file elsewhere") << true << true;
    QTest::newRow("link to no file yet") << true << false;
    QTest::newRow("another copy's picture") << false << true;
}

// Whatever stands in the folder under the name the picture once had is neither followed nor
// overwritten.
void TestRankChart::plantedFilesAreLeftAlone()
{
    QFETCH(bool, link);
    QFETCH(bool, targetExists);
    // read writes into folder, while elsewhere holds the target of a planted link, outside that
    // folder.
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString planted = QDir(folder.path()).filePath("temp.png");
    // With a link, the planted name points at a file in the other folder; without one, the planted
    // name is the file itself.
    const QString target = link ? QDir(elsewhere.path()).filePath("precious") : planted;
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // Planted as a symbolic link named temp.png; in the row with no target it points at nothing.
    if (link)
        QVERIFY(QFile::link(target, planted));

    // read still succeeds even though something already stands at the planted name.
    const ChartReply::Result reply = ChartReply::read(HistoryFixture::png(), folder.path());
    QVERIFY(reply.failure.isEmpty());
    QCOMPARE(reply.picture.size(), QSize(500, 250));
    // System is listed so a dangling link shows up too, and nothing besides the planted entry may
    // remain.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{"temp.png"});
    // The planted entry is left as it was, still a link if it was one.
    QCOMPARE(QFileInfo(planted).isSymLink(), link);
    QFile file(target);
    QCOMPARE(file.exists(), targetExists);
    if (targetExists) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The target's contents are unchanged, and a missing target was not created through the
        // link.
        QCOMPARE(file.readAll(), QByteArray("precious"));
    }
}

void TestRankChart::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    m_env = m_fixture->environment();
    m_server = m_fixture->server();
    // By default every request gets a 200 reply carrying a PNG of the default size; tests replace
    // the script where they need other replies.
    m_server->setScript([](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({200, "image/png", HistoryFixture::png()});
    });
    // Points the chart service at this server, so each press sends its request here.
    Endpoints::setChartService(m_server->base());
    HistoryFixture::insert();
    m_main = HistoryFixture::open();
}

void TestRankChart::cleanup()
{
    m_main = nullptr;
    m_fixture.reset();
}

// Presses Graph with a site selected and waits for the request; returns its head.
QByteArray TestRankChart::pressGraph(const char *siteId)
{
    // Counts the requests seen before the press, so one left over from an earlier press isn't
    // taken for this one.
    const qsizetype before = m_server->requestHeads.size();
    HistoryFixture::select(m_main, siteId);
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);
    // Returns an empty head if no request arrives within qWaitFor's default timeout, and callers
    // check for that.
    if (!QTest::qWaitFor([&] { return m_server->requestHeads.size() > before; }))
        return {};
    return m_server->requestHeads.constLast();
}

void TestRankChart::graphPostsTheRequest()
{
    const QByteArray head = pressGraph(HistoryFixture::kThreeDays);
    // The request line is everything before the first CRLF: the method, the target and the
    // version.
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    QVERIFY2(requestLine.startsWith("POST /chart?"), requestLine);
    // The target is percent-decoded before the comparison, so how characters such as | were
    // encoded doesn't matter.
    QCOMPARE(QUrl::fromPercentEncoding(requestLine.split(' ').value(1)),
             QStringLiteral("/chart?cht=lc&chtt=Example+Site&chts=000000,12&chxt=x,y&chs=500x250"
                            "&chma=40,5,10,15&chco=00FF00&chds=120,90"
                            "&chxl=0:|2013-03-03|2013-03-05|1:|120|114|108|102|96|90"
                            "&chxs=1N*sz0*,000000,11,0,lt&chd=t:100,120,90"));
    // The parameters travel in the URL, and the POST body is empty.
    QVERIFY(head.contains("\r\nContent-Length: 0"));
    QVERIFY(m_main->dateArray().isEmpty());
    QVERIFY(m_main->rankArray().isEmpty());

    QTRY_COMPARE(chartWindows().size(), 1);
    AlexaChart *chart = chartWindows().constFirst();
    QCOMPARE(chart->windowTitle(), QStringLiteral("Chart"));
    // The window and its label both take the picture's 500 by 250 size, with the label at the
    // window's origin.
    QCOMPARE(chart->size(), QSize(500, 250));
    QCOMPARE(chart->cvChart()->geometry(), QRect(0, 0, 500, 250));
    QCOMPARE(chart->cvChart()->pixmap().size(), QSize(500, 250));
    // The picture file used while loading is removed once the picture is shown.
    QCOMPARE(QDir(m_env->folder()).entryList({"*.png"}, QDir::Files), QStringList());
    QVERIFY(m_platform->messages.isEmpty());
}

void TestRankChart::ampersandArrivesAsOneTitle()
{
    const QByteArray head = pressGraph(HistoryFixture::kTwoDays);
    const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    // There are eleven items, as in the three-day request, so the & in the name didn't split the
    // title into an extra parameter.
    QCOMPARE(query.queryItems().size(), 11);
    // Fully decoding the chtt value gives the site's name back.
    QCOMPARE(query.queryItemValue("chtt", QUrl::FullyDecoded), QStringLiteral("AT&T"));
    QCOMPARE(query.queryItemValue("chd"), QStringLiteral("t:1234,1201"));
    QTRY_COMPARE(chartWindows().size(), 1);
}

void TestRankChart::nothingToChart_data()
{
    QTest::addColumn<QString>("siteId");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("beeps");
    // A site with no rows only beeps and shows no message; each other case shows a message without
    // a beep.
    QTest::newRow("nothing logged") << HistoryFixture::kNever << QString() << 1;
    QTest::newRow("one day") << HistoryFixture::kOnce << "No data to graph." << 0;
    QTest::newRow("no change") << HistoryFixture::kFlat
                               << "This site's rank has not changed. So, there is nothing to graph."
                               << 0;
    // An empty ID is meant to leave no site selected when Graph is pressed.
    QTest::newRow("no site selected") << QString() << "Please select a website first." << 0;
}

void TestRankChart::nothingToChart()
{
    QFETCH(QString, siteId);
    QFETCH(QString, message);
    QFETCH(int, beeps);
    if (!message.isEmpty())
        m_platform->expectMessage(message);
    HistoryFixture::select(m_main, qPrintable(siteId));
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);
    QCOMPARE(m_platform->messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_platform->beeps, beeps);
    // The fetcher is already idle right after a press it refused.
    QVERIFY(!m_main->FetchChart()->isBusy());
    // A short wait lets any request that would have been sent asynchronously reach the server
    // before the check that none came.
    QTest::qWait(50);
    QVERIFY(m_server->requestHeads.isEmpty());
    QVERIFY(chartWindows().isEmpty());
}

void TestRankChart::twoPressesOpenTwoWindows()
{
    QVERIFY(!pressGraph(HistoryFixture::kThreeDays).isEmpty());
    QTRY_COMPARE(chartWindows().size(), 1);
    QVERIFY(!pressGraph(HistoryFixture::kLong).isEmpty());
    QTRY_COMPARE(chartWindows().size(), 2);
    QCOMPARE(QDir(m_env->folder()).entryList({"*.png"}, QDir::Files), QStringList());
    // The second request carries the second site's title, ended by the & of the next parameter.
    QVERIFY(m_server->targets.at(1).contains("chtt=Long&"));
}

void TestRankChart::unusableReplyOpensNoWindow_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("error page") << 400
                                << QByteArray("<!DOCTYPE html>\n<html><head><title>Error 400 (Bad "
                                              "Request)</title></head></html>");
    // Starts like a PNG but ends before any image data.
    QTest::newRow("not a picture") << 200 << QByteArray("\x89PNG\r\n\x1a\n cut short");
}

void TestRankChart::unusableReplyOpensNoWindow()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server->setScript([&](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({status, "text/html", body});
    });
    m_platform->expectMessage(kServiceError);
    QVERIFY(!pressGraph(HistoryFixture::kThreeDays).isEmpty());
    QTRY_COMPARE(m_platform->messages, QStringList{kServiceError});
    QVERIFY(chartWindows().isEmpty());
    // No picture file is left behind after a failed decode either.
    QCOMPARE(QDir(m_env->folder()).entryList({"*.png"}, QDir::Files), QStringList());
}

void TestRankChart::noPageTellsWhy_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("connection refused") << true;
    QTest::newRow("no reply in time") << false;
}

void TestRankChart::noPageTellsWhy()
{
    QFETCH(bool, refused);
    if (refused) {
        // Bound only to get a free local port. It is destroyed at the end of this block, so the
        // press finds nothing listening there and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        Endpoints::setChartService(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    } else {
        m_server->setScript([](const QByteArray &) { return std::nullopt; }); // held
        // A 200 ms timeout, which the message states as 0.2 seconds.
        m_main->FetchChart()->setTimeout(200);
    }
    HistoryFixture::select(m_main, HistoryFixture::kThreeDays);
    const QString prefix = QStringLiteral("Couldn't get the graph from the chart service.\n\n");
    const QString error = refused ? QStringLiteral("Connection refused")
                                  : QStringLiteral("No reply came within 0.2 seconds.");
    m_platform->expectMessage(prefix + error);
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);
    // Exactly one message is shown for either kind of failure.
    QTRY_COMPARE(m_platform->messages.size(), 1);
    QCOMPARE(m_platform->messages.constFirst(), prefix + error);
    QVERIFY(chartWindows().isEmpty());
}

// The chart service sends the request on to another host: nothing is asked there.
void TestRankChart::redirectElsewhereFails()
{
    // Points the redirect at the same server under another host name, so if it were followed a
    // second request would arrive here.
    const QByteArray elsewhere =
        "http://localhost:" + QByteArray::number(QUrl(m_server->base()).port()) + "/chart";
    m_server->setScript([&](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>(
            {307, "text/html", "moved", {{"Location", elsewhere}}});
    });
    const QString prefix = QStringLiteral("Couldn't get the graph from the chart service.\n\n");
    // Only the prefix is fixed; the error text after it isn't checked.
    m_platform->expectMessageStarting(prefix);
    QVERIFY(!pressGraph(HistoryFixture::kThreeDays).isEmpty());
    QTRY_COMPARE(m_platform->messages.size(), 1);
    QVERIFY(m_platform->messages.constFirst().startsWith(prefix));
    // Only one request arrived, so the redirect target was never asked.
    QCOMPARE(m_server->targets.size(), 1);
    QVERIFY(chartWindows().isEmpty());
    QVERIFY(!m_main->FetchChart()->isBusy());
}

void TestRankChart::replySizeCap_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("shown");
    // A reply of exactly kMaxReplySize bytes is still shown, and one byte more is refused.
    QTest::newRow("at the cap") << ChartReply::kMaxReplySize << true;
    QTest::newRow("one byte past") << ChartReply::kMaxReplySize + 1 << false;
    QTest::newRow("far past") << 64 * ChartReply::kMaxReplySize << false;
}

// A picture padded with bytes it ignores: readable, whatever its length.
void TestRankChart::replySizeCap()
{
    QFETCH(qint64, size);
    QFETCH(bool, shown);
    QByteArray body = HistoryFixture::png();
    // Pads the PNG with zero bytes after its end. The picture still decodes, so only the length
    // decides the outcome.
    body.resize(size, '\0');
    m_server->setScript([&](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({200, "image/png", body});
    });
    if (!shown)
        m_platform->expectMessage(kServiceError);
    QVERIFY(!pressGraph(HistoryFixture::kThreeDays).isEmpty());
    if (shown) {
        QTRY_COMPARE(chartWindows().size(), 1);
        QVERIFY(m_platform->messages.isEmpty());
    } else {
        QTRY_COMPARE(m_platform->messages, QStringList{kServiceError});
        QVERIFY(chartWindows().isEmpty());
    }
    QVERIFY(!m_main->FetchChart()->isBusy());
    // Whether the picture was shown or refused, no picture file or link stays in the folder.
    QCOMPARE(QDir(m_env->folder()).entryList({"*.png"}, QDir::Files | QDir::System), QStringList());
}

TALLYHAWK_TEST_MAIN(TestRankChart)
#include "tst_rankchart.moc"
