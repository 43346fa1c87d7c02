#include "AppFixture.h"
#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "menus/Hint2.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"
#include "tracking/RankReply.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace
{
// The three sites of the fixture category, by the rank each held before today.
const QByteArray kSiteA = "a.example";
const QByteArray kSiteB = "http://b.example/path";
const QByteArray kSiteC = "c.example/x y?p=1&q=2:3";
} // namespace

Q_DECLARE_METATYPE(ScriptedHttpServer::Reply)

class TestUpdateRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fullRun();
    void requestBytes_data();
    void requestBytes();
    void repliesWithoutRank_data();
    void repliesWithoutRank();
    void sameDayKeepsOneRow();
    void updateOneSite();
    void updateOneSiteAnsweredNo();
    void updateOneSiteIsForTheSiteAskedAbout();
    void updateOneSiteThatGetsNoReply();
    void firstRunOfACategorySetsNoMarkers();
    void updatePressedAgainRestarts();
    void updateOneSiteDuringRunEndsIt();
    void noReplyInTime();
    void refusedConnection();
    void replyForARowThatChanged();
    void firstRunAdvancesHints();
    void emptyListHasNothingToUpdate();
    void writeLockStopsTheRun();
    void readOnlyDatabaseShowsNothingSaved();
    void failedSaveInSingleSiteUpdate();
    void failedCategoryStamp();
    void sitesDeletedDuringARun_data();
    void sitesDeletedDuringARun();
    void siteDeletedBeforeItsSingleUpdate();
    void statusOfARun_data();
    void statusOfARun();
    void statusBelongsToTheShownCategory();
    void statusOfASingleSiteUpdate_data();
    void statusOfASingleSiteUpdate();
    void statusSaysWhereRanksComeFrom_data();
    void statusSaysWhereRanksComeFrom();

private:
    void answerRanks(QHash<QByteArray, qint64> ranks);
    void waitForIdle();
    QStringList column(int column) const;
    QString statusText() const;

    std::unique_ptr<AppFixture> m_fixture;
    TestEnvironment *m_env = nullptr;
    ScriptedHttpServer *m_server = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestUpdateRun::initTestCase()
{
    // A save that meets another program's lock fails quickly.
    SqlConnection::setDefaultBusyTimeout(50);
}

void TestUpdateRun::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    m_env = m_fixture->environment();
    m_server = m_fixture->server();
    Endpoints::setRankService(m_server->base());

    TestEnvironment::execute({
        "Insert into Category (ID, Name, LastUpdate) values (6, 'Run', '2013-03-04')",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values (201, 'A', '" + kSiteA +
            "', '2013-03-04', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values (202, 'C', '" + kSiteC +
            "', '2013-03-04', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values (203, 'B', '" + kSiteB +
            "', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 10, 1, 201)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 30, 3, 202)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 20, 20, 203)",
    });

    m_main = SingleInstance<Main>::get();
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("Run"));
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
    QVERIFY(m_main->pbUpdate()->isEnabled());
}

void TestUpdateRun::cleanup()
{
    m_main = nullptr;
    m_fixture.reset();
}

// The domain the service names in its reply.
static QByteArray domainOf(const QByteArray &site)
{
    return QUrl::fromUserInput(QString::fromUtf8(site)).host().toUtf8();
}

void TestUpdateRun::answerRanks(QHash<QByteArray, qint64> ranks)
{
    m_server->setScript(
        [this, ranks](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
            const QByteArray site = RankReplies::siteOf(target);
            if (!ranks.contains(site))
                return ScriptedHttpServer::Reply{200, "text/xml",
                                                 RankReplies::unknownRoot(domainOf(site))};
            return ScriptedHttpServer::Reply{200, "text/xml",
                                             RankReplies::known(domainOf(site), ranks.value(site))};
        });
}

void TestUpdateRun::waitForIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_main->SiteList()->isEnabled(), 10000);
}

QStringList TestUpdateRun::column(int column) const
{
    return AppFixture::column(*m_main, column);
}

QString TestUpdateRun::statusText() const
{
    const auto *status = m_main->statusBar()->findChild<QLabel *>("stStatus");
    return status ? status->text() : QStringLiteral("(no status)");
}

void TestUpdateRun::fullRun()
{
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    QList<int> selectedAtRequest;
    QList<bool> lockedAtRequest;
    connect(m_server, &ScriptedHttpServer::requestArrived, this, [&] {
        selectedAtRequest << m_main->SiteList()->selectedRow();
        lockedAtRequest << !m_main->pmCategory()->isEnabled();
    });
    // A sort by another column beforehand does not change the order of the run.
    m_main->SiteList()->setSortColumn(code::kSiteName);
    m_main->SiteList()->sortRows();
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    QVERIFY(!m_main->SiteList()->isEnabled());
    waitForIdle();

    QCOMPARE(m_server->targets.size(), 3);
    QCOMPARE(RankReplies::siteOf(m_server->targets.at(0)), kSiteA);
    QCOMPARE(RankReplies::siteOf(m_server->targets.at(1)), kSiteB);
    QCOMPARE(RankReplies::siteOf(m_server->targets.at(2)), kSiteC);
    QCOMPARE(selectedAtRequest, (QList<int>{0, 1, 2}));
    QCOMPARE(lockedAtRequest, (QList<bool>{true, true, true}));

    // Sorted by the new ranks: 10, 25, 35; the overtaken row is red, the overtaking one blue.
    QCOMPARE(column(code::kSiteName), (QStringList{"A", "C", "B"}));
    QCOMPARE(column(code::kRankDisplay), (QStringList{"10", "25", "35"}));
    QCOMPARE(column(code::kRank), (QStringList{"10", "25", "35"}));
    QCOMPARE(column(code::kDeltaDisplay), (QStringList{"", "-5", "15"}));
    QCOMPARE(column(code::kDelta), (QStringList{"0", "-5", "15"}));
    QCOMPARE(column(code::kLastUpdate), (QStringList{"2013-03-05", "2013-03-05", "2013-03-05"}));
    QCOMPARE(column(100), (QStringList{"", "blue", "red"}));
    QCOMPARE(m_main->SiteList()->selectedRow(), 0);
    QVERIFY(!m_main->pbUpdate()->isEnabled());
    QVERIFY(m_main->pmCategory()->isEnabled());
    QVERIFY(m_main->SiteList()->isEnabled());

    const RecordSet log =
        TestEnvironment::select("Select * from Log where LogDate='2013-03-05' order by ID");
    QCOMPARE(log.count(), 3);
    QCOMPARE(log.integer(0, "SiteID"), 201);
    QCOMPARE(log.integer(0, "MyDelta"), 0);
    QCOMPARE(log.integer(1, "SiteID"), 203);
    QCOMPARE(log.integer(1, "Rank"), 35);
    QCOMPARE(log.integer(1, "MyDelta"), 15);
    QCOMPARE(log.integer(2, "Rank"), 25);
    QCOMPARE(log.integer(2, "MyDelta"), -5);
    QCOMPARE(TestEnvironment::select("Select * from Site where LastUpdate='2013-03-05'").count(),
             3);
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-05"));
    QVERIFY(!code::FirstRun);
}

void TestUpdateRun::requestBytes_data()
{
    QTest::addColumn<QString>("siteUrl");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::newRow("scheme and path")
        << "https://www.example.com/a/b/"
        << QByteArray("GET /data?cli=10&url=https://www.example.com/a/b/ HTTP/1.1");
    QTest::newRow("query characters")
        << "shop.example/?a=1;b=2:3,c=@"
        << QByteArray("GET /data?cli=10&url=shop.example/?a=1;b=2:3,c=@ HTTP/1.1");
    QTest::newRow("space") << "my site.example"
                           << QByteArray("GET /data?cli=10&url=my%20site.example HTTP/1.1");
    // Characters that would end the site or change it on the way are encoded.
    QTest::newRow("ampersand") << "shop.example/?a=1&b=2"
                               << QByteArray(
                                      "GET /data?cli=10&url=shop.example/?a=1%26b=2 HTTP/1.1");
    QTest::newRow("hash") << "a.example/#top"
                          << QByteArray("GET /data?cli=10&url=a.example/%23top HTTP/1.1");
    QTest::newRow("plus") << "c++.example"
                          << QByteArray("GET /data?cli=10&url=c%2B%2B.example HTTP/1.1");
    QTest::newRow("percent") << "a.example/100%25"
                             << QByteArray("GET /data?cli=10&url=a.example/100%2525 HTTP/1.1");
    QTest::newRow("outside ASCII") << QString::fromUtf8("caf\u00e9.example")
                                   << QByteArray("GET /data?cli=10&url=caf%C3%A9.example HTTP/1.1");
    QTest::newRow("credentials") << "http://user:s3cret@creds.example/"
                                 << QByteArray(
                                        "GET /data?cli=10&url=http://creds.example/ HTTP/1.1");
}

void TestUpdateRun::requestBytes()
{
    QFETCH(QString, siteUrl);
    QFETCH(QByteArray, requestLine);
    answerRanks({});
    m_main->siteModel()->setCell(0, code::kSiteURL, siteUrl);
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(true);
    QVERIFY(m_main->_mUpdateOneSite_Action());
    waitForIdle();
    QCOMPARE(m_server->requestHeads.size(), 1);
    const QByteArray head = m_server->requestHeads.constFirst();
    QCOMPARE(head.left(head.indexOf("\r\n")), requestLine);
    QVERIFY(head.contains("\r\nHost: 127.0.0.1:"));
}

void TestUpdateRun::repliesWithoutRank_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("unknown root") << 200 << RankReplies::unknownRoot("b.example");
    QTest::newRow("unknown 404 line") << 200 << RankReplies::unknown404();
    QTest::newRow("Okay") << 200 << QByteArray("Okay");
    QTest::newRow("HTML 404") << 404 << QByteArray("<html><title>404</title></html>");
    QTest::newRow("empty body") << 200 << QByteArray();
    QTest::newRow("malformed XML") << 200 << QByteArray("<ALEXA><SD><POPULARITY TEXT=\"5\"></SD>");
    QTest::newRow("SD without popularity")
        << 200 << QByteArray("<ALEXA VER=\"0.9\" URL=\"x/\"><SD><REACH RANK=\"5\"/></SD></ALEXA>");
    QTest::newRow("deep nesting below the size limit")
        << 200
        << "<ALEXA><SD>" + QByteArray("<N>").repeated(9000) + QByteArray("</N>").repeated(9000) +
               "</SD></ALEXA>";
    // A rank reply made longer than any rank reply can be is not read at all.
    const QByteArray padded = RankReplies::known("b.example", 42);
    QTest::newRow("past the size limit")
        << 200
        << padded.left(padded.indexOf("<ALEXA")) + "<!--" + QByteArray(64 * 1024, 'x') + "-->" +
               padded.mid(padded.indexOf("<ALEXA"));
}

void TestUpdateRun::repliesWithoutRank()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server->setScript([&](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
        const QByteArray site = RankReplies::siteOf(target);
        if (site == kSiteB)
            return ScriptedHttpServer::Reply{status, "text/xml", body};
        return ScriptedHttpServer::Reply{
            200, "text/xml", RankReplies::known(domainOf(site), site == kSiteA ? 11 : 31)};
    });
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_server->targets.size(), 3); // the run went on past the site
    QCOMPARE(column(code::kSiteName), (QStringList{"A", "C", "B"}));
    QCOMPARE(m_main->siteModel()->cell(2, code::kRankDisplay), QStringLiteral("999,999,999"));
    QCOMPARE(m_main->siteModel()->cell(2, code::kDelta), QString::number(999999999 - 20));
    QCOMPARE(TestEnvironment::select("Select * from Log where SiteID=203").count(),
             1); // yesterday's only
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Site where ID=203").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));
    QCOMPARE(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").count(), 2);
}

void TestUpdateRun::sameDayKeepsOneRow()
{
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    answerRanks({{kSiteB, 40}});
    m_main->SiteList()->setSelectedRow(2); // B
    m_platform->answerNext(true);
    m_main->_mUpdateOneSite_Action();
    waitForIdle();
    const RecordSet log =
        TestEnvironment::select("Select * from Log where SiteID=203 and LogDate='2013-03-05'");
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.integer(0, "Rank"), 40);
    QCOMPARE(log.integer(0, "MyDelta"), 15);
}

void TestUpdateRun::updateOneSite()
{
    // B held 20 with a change of 20; its new rank is 15.
    answerRanks({{kSiteB, 15}});
    const QStringList order = column(code::kSiteName);
    m_main->SiteList()->setSelectedRow(1);
    QCOMPARE(m_main->siteModel()->cell(1, code::kSiteName), QStringLiteral("B"));
    m_platform->answerNext(true);
    QVERIFY(m_main->_mUpdateOneSite_Action());
    QCOMPARE(m_platform->questions, QStringList{"Are you sure that you want to update B?"});
    QCOMPARE(m_platform->questionDefaults, QList<bool>{false});
    QVERIFY(!m_main->SiteList()->isEnabled());
    QVERIFY(m_main->updateOne());
    waitForIdle();
    QCOMPARE(column(code::kSiteName), order);
    QCOMPARE(m_main->siteModel()->cell(1, code::kRankDisplay), QStringLiteral("15"));
    QCOMPARE(m_main->siteModel()->cell(1, code::kRank), QStringLiteral("15"));
    QCOMPARE(m_main->siteModel()->cell(1, code::kDeltaDisplay), QStringLiteral("20"));
    QCOMPARE(m_main->siteModel()->cell(1, code::kDelta), QStringLiteral("20"));
    QCOMPARE(m_main->siteModel()->cell(1, code::kLastUpdate), QStringLiteral("2013-03-05"));
    QCOMPARE(m_main->SiteList()->selectedRow(), 1);
    const RecordSet log = TestEnvironment::select("Select * from Log where LogDate='2013-03-05'");
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.integer(0, "Rank"), 15);
    QCOMPARE(log.integer(0, "MyDelta"), 20);
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QVERIFY(TestEnvironment::select("Select LastUpdate from Category where ID=6")
                .text(0, "LastUpdate") == "2013-03-04");
}

void TestUpdateRun::updateOneSiteAnsweredNo()
{
    answerRanks({});
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(false);
    QVERIFY(m_main->_mUpdateOneSite_Action());
    QVERIFY(m_main->SiteList()->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->targets.isEmpty());
}

void TestUpdateRun::updateOneSiteIsForTheSiteAskedAbout()
{
    answerRanks({{kSiteB, 15}});
    m_main->SiteList()->setSelectedRow(1); // B
    // While the question is open the list changes under it, as a run's replies would do.
    m_platform->whileAsking = [this] {
        m_main->siteModel()->sort(code::kSiteURL, Qt::DescendingOrder);
        m_main->SiteList()->setSelectedRow(0);
    };
    m_platform->answerNext(true);
    m_main->_mUpdateOneSite_Action();
    QCOMPARE(m_platform->questions, QStringList{"Are you sure that you want to update B?"});
    waitForIdle();
    QCOMPARE(m_server->targets.size(), 1);
    QCOMPARE(RankReplies::siteOf(m_server->targets.constFirst()), kSiteB);
    const int row = m_main->SiteList()->selectedRow();
    QCOMPARE(m_main->siteModel()->cell(row, code::kSiteName), QStringLiteral("B"));
    QCOMPARE(m_main->siteModel()->cell(row, code::kRank), QStringLiteral("15"));
}

void TestUpdateRun::updateOneSiteThatGetsNoReply()
{
    m_server->setScript([](const QByteArray &) { return std::nullopt; });
    m_main->AlexaAPI()->setTimeout(200);
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(true);
    m_platform->expectMessage("Couldn't get the rank of a.example from the rank service.\n\n"
                              "No reply came within 0.2 seconds.");
    m_main->_mUpdateOneSite_Action();
    waitForIdle();
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(m_main->pmCategory()->isEnabled());
    QCOMPARE(m_main->siteModel()->cell(0, code::kRank), QStringLiteral("10"));
    QVERIFY(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").isEmpty());
}

void TestUpdateRun::firstRunOfACategorySetsNoMarkers()
{
    TestEnvironment::execute({"Update Category Set LastUpdate=NULL where ID=6"});
    m_main->pmCategory()->setCurrentIndex(0);
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("Run"));
    QVERIFY(m_main->newCategory());
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(column(code::kSiteName), (QStringList{"A", "C", "B"}));
    QCOMPARE(column(100), (QStringList{"", "", ""}));
    QCOMPARE(m_main->SiteList()->selectedRow(), 0);
    QVERIFY(!m_main->pbUpdate()->isEnabled());
}

void TestUpdateRun::updatePressedAgainRestarts()
{
    int requestsForB = 0;
    m_server->setScript([&](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
        const QByteArray site = RankReplies::siteOf(target);
        if (site == kSiteB && ++requestsForB == 1)
            return std::nullopt; // held: the run waits here
        const qint64 rank = site == kSiteA ? 10 : site == kSiteB ? 35 : 25;
        return ScriptedHttpServer::Reply{200, "text/xml", RankReplies::known(domainOf(site), rank)};
    });
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    QTRY_COMPARE(m_server->heldCount(), 1);
    QCOMPARE(m_main->SiteList()->selectedRow(), 1);
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    m_server->release({200, "text/xml", RankReplies::known(kSiteB, 99)}); // abandoned: never read
    QTest::qWait(50);
    QList<QByteArray> sites;
    for (const QByteArray &target : m_server->targets)
        sites << RankReplies::siteOf(target);
    QCOMPARE(sites, (QList<QByteArray>{kSiteA, kSiteB, kSiteA, kSiteB, kSiteC}));
    QCOMPARE(column(code::kRank), (QStringList{"10", "25", "35"}));
    // A's second fetch shows no change against the rank fetched moments before; its Log row
    // keeps the change first stored today.
    QCOMPARE(m_main->siteModel()->cell(0, code::kDelta), QStringLiteral("0"));
    QCOMPARE(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").count(), 3);
    QVERIFY(!m_main->pbUpdate()->isEnabled());
}

void TestUpdateRun::updateOneSiteDuringRunEndsIt()
{
    int requestsForB = 0;
    m_server->setScript([&](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
        const QByteArray site = RankReplies::siteOf(target);
        if (site == kSiteB && ++requestsForB == 1)
            return std::nullopt;
        return ScriptedHttpServer::Reply{
            200, "text/xml", RankReplies::known(domainOf(site), site == kSiteA ? 12 : 5)};
    });
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    QTRY_COMPARE(m_server->heldCount(), 1);
    m_platform->answerNext(true);
    m_main->_mUpdateOneSite_Action();
    waitForIdle();
    QCOMPARE(m_server->targets.size(), 3);
    QCOMPARE(column(code::kSiteName), (QStringList{"A", "B", "C"})); // not re-sorted
    QCOMPARE(column(code::kRank), (QStringList{"12", "5", "30"}));
    QCOMPARE(column(100), (QStringList{"", "", ""}));
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));
}

void TestUpdateRun::noReplyInTime()
{
    m_server->setScript([&](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
        const QByteArray site = RankReplies::siteOf(target);
        if (site == kSiteB)
            return std::nullopt; // never answers
        return ScriptedHttpServer::Reply{200, "text/xml", RankReplies::known(domainOf(site), 11)};
    });
    m_main->AlexaAPI()->setTimeout(300);
    const QString message = "Couldn't get the rank of " + QString::fromUtf8(kSiteB) +
                            " from the rank service.\n\nNo reply came within 0.3 seconds.";
    m_platform->expectMessage(message);
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_platform->messages, QStringList{message});
    QVERIFY(m_main->pmCategory()->isEnabled());
    QCOMPARE(m_main->SiteList()->selectedRow(), 1);
    QCOMPARE(statusText(),
             QStringLiteral("Updated 1 of 3 sites; stopped at B: no reply from the rank service"));
    QCOMPARE(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").count(),
             1); // A stays logged
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));

    // Update starts again from the first row.
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(RankReplies::siteOf(m_server->targets.at(2)), kSiteA);
    QCOMPARE(m_server->targets.size(), 5);
    QVERIFY(!m_main->pbUpdate()->isEnabled());
    QCOMPARE(statusText(), QStringLiteral("Updated 3 sites"));
}

void TestUpdateRun::refusedConnection()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    Endpoints::setRankService(QStringLiteral("http://127.0.0.1:%1").arg(port));
    // Nothing listens: the user learns how to start the service.
    const QString refused = "Couldn't get the rank of a.example from the rank service.\n\n"
                            "Connection refused\n\nStart Tallyhawk from its launcher, which "
                            "starts the rank service, or start tallyhawk-services.";
    m_platform->expectMessage(refused);
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_platform->messages, QStringList{refused});
    QVERIFY(m_main->pmCategory()->isEnabled());
    QCOMPARE(statusText(),
             QStringLiteral("Updated 0 of 3 sites; stopped at A: no reply from the rank service"));
    QVERIFY(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").isEmpty());
}

void TestUpdateRun::replyForARowThatChanged()
{
    answerRanks({});
    m_server->setScript([](const QByteArray &) { return std::nullopt; });
    m_main->SiteList()->setSelectedRow(1);
    m_platform->answerNext(true);
    m_main->_mUpdateOneSite_Action();
    QTRY_COMPARE(m_server->heldCount(), 1);
    // The site is deleted while its request is in flight; another site is selected in its place.
    m_main->siteModel()->removeRow(1);
    m_main->SiteList()->setSelectedRow(1);
    m_server->release({200, "text/xml", RankReplies::known("b.example", 7)});
    waitForIdle();
    QCOMPARE(column(code::kRank), (QStringList{"10", "30"}));
    QVERIFY(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").isEmpty());
}

void TestUpdateRun::firstRunAdvancesHints()
{
    code::FirstRun = true;
    code::HintCounter = 1;
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    QCOMPARE(code::HintCounter, 2);
    QVERIFY(code::Hint2Open);
    QCOMPARE(m_server->targets.size(), 0); // the run is under way, its first request sent
    waitForIdle();
    code::FirstRun = false;
}

void TestUpdateRun::emptyListHasNothingToUpdate()
{
    code::FirstRun = true;
    code::HintCounter = 1;
    m_main->siteModel()->setRows({});
    m_platform->expectMessage("No sites to update. Please add some.");
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(code::HintCounter, 1);
    QVERIFY(!m_main->AlexaAPI()->isBusy());
    code::FirstRun = false;
}

void TestUpdateRun::writeLockStopsTheRun()
{
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    // Another program takes the write lock once A is saved, and keeps it past the busy timeout.
    SqlConnection other;
    other.setDatabaseFile(code::fGlobalDB);
    QVERIFY(other.databaseConnect());
    bool locked = false;
    connect(m_server, &ScriptedHttpServer::requestArrived, this, [&](const QByteArray &target) {
        if (!locked && RankReplies::siteOf(target) == kSiteB)
            locked = other.execute("Update Site Set Notes='busy' where ID=1");
    });
    m_platform->expectMessage("Couldn't save the rank of " + kSiteB +
                              ": database is locked Unable to fetch row");
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_main->SiteList()->isEnabled(), 20000);
    QVERIFY(locked);

    // The run stopped at B, which shows again what the database holds.
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(m_server->targets.size(), 2);
    QCOMPARE(column(code::kSiteName), (QStringList{"A", "B", "C"}));
    QCOMPARE(m_main->SiteList()->selectedRow(), 1);
    QCOMPARE(column(code::kRankDisplay), (QStringList{"10", "20", "30"}));
    QCOMPARE(column(code::kLastUpdate), (QStringList{"2013-03-05", "2013-03-04", "2013-03-04"}));
    QCOMPARE(m_main->siteModel()->cell(1, code::kDelta), QStringLiteral("20"));
    QVERIFY(m_main->pmCategory()->isEnabled());
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QCOMPARE(statusText(),
             QStringLiteral("Updated 1 of 3 sites; stopped at B: its rank could not be saved"));
    other.rollback();
    QCOMPARE(TestEnvironment::select("Select SiteID from Log where LogDate='2013-03-05'").count(),
             1);
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Site where ID=203").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));

    // With the lock gone, Update runs through and stamps the category.
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").count(), 3);
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-05"));
    QVERIFY(!m_main->pbUpdate()->isEnabled());
    QCOMPARE(statusText(), QStringLiteral("Updated 3 sites"));
}

void TestUpdateRun::readOnlyDatabaseShowsNothingSaved()
{
    answerRanks({{kSiteA, 11}, {kSiteB, 35}, {kSiteC, 25}});
    TestEnvironment::makeReadOnly(code::fGlobalDB);
    m_platform->expectMessage("Couldn't save the rank of " + kSiteA +
                              ": attempt to write a readonly database Unable to fetch row");
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(m_server->targets.size(), 1);
    QCOMPARE(m_main->SiteList()->selectedRow(), 0);
    QCOMPARE(m_main->siteModel()->cell(0, code::kRankDisplay), QStringLiteral("10"));
    QCOMPARE(m_main->siteModel()->cell(0, code::kRank), QStringLiteral("10"));
    QCOMPARE(m_main->siteModel()->cell(0, code::kDeltaDisplay), QStringLiteral("1"));
    QCOMPARE(m_main->siteModel()->cell(0, code::kLastUpdate), QStringLiteral("2013-03-04"));
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QCOMPARE(statusText(),
             QStringLiteral("Updated 0 of 3 sites; stopped at A: its rank could not be saved"));
    QVERIFY(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").isEmpty());
}

void TestUpdateRun::failedSaveInSingleSiteUpdate()
{
    TestEnvironment::execute({"CREATE TRIGGER fails BEFORE INSERT ON Log BEGIN SELECT "
                              "RAISE(ABORT, 'disk is full'); END"});
    answerRanks({{kSiteB, 15}});
    m_main->SiteList()->setSelectedRow(1); // B
    m_platform->answerNext(true);
    m_platform->expectMessage("Couldn't save the rank of " + kSiteB +
                              ": disk is full Unable to fetch row");
    QVERIFY(m_main->_mUpdateOneSite_Action());
    waitForIdle();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(m_main->siteModel()->cell(1, code::kRankDisplay), QStringLiteral("20"));
    QCOMPARE(m_main->siteModel()->cell(1, code::kLastUpdate), QStringLiteral("2013-03-04"));
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Site where ID=203").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QCOMPARE(statusText(), QStringLiteral("Couldn't update B: its rank could not be saved"));
}

void TestUpdateRun::failedCategoryStamp()
{
    TestEnvironment::execute({"CREATE TRIGGER fails BEFORE UPDATE ON Category BEGIN SELECT "
                              "RAISE(ABORT, 'no room'); END"});
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    // The last site of the run is C: its rank is saved, the category's date is not.
    m_platform->expectMessage("Couldn't save the rank of " + kSiteC +
                              ": no room Unable to fetch row");
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(column(code::kSiteName), (QStringList{"A", "C", "B"}));
    QCOMPARE(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").count(), 3);
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-04"));
    QVERIFY(m_main->pbUpdate()->isEnabled());
    QVERIFY(m_main->pmCategory()->isEnabled());
    QCOMPARE(statusText(),
             QStringLiteral("Updated 3 sites; the category's date could not be saved"));
}

void TestUpdateRun::sitesDeletedDuringARun_data()
{
    QTest::addColumn<QStringList>("deleted"); // by another copy, as their requests arrive
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("ended");
    QTest::newRow("first") << QStringList{"A"} << QStringList{"C", "B"}
                           << "Updated 2 sites; A no longer exists";
    QTest::newRow("middle") << QStringList{"B"} << QStringList{"A", "C"}
                            << "Updated 2 sites; B no longer exists";
    QTest::newRow("last") << QStringList{"C"} << QStringList{"A", "B"}
                          << "Updated 2 sites; C no longer exists";
    QTest::newRow("first and last")
        << QStringList{"A", "C"} << QStringList{"B"} << "Updated 1 site; A, C no longer exist";
    QTest::newRow("all") << QStringList{"A", "B", "C"} << QStringList()
                         << "Updated 0 sites; A, B, C no longer exist";
}

// Another copy of the program deletes sites while this one updates them: no rank is logged for
// them, the list lets them go, and the run goes on and names them.
void TestUpdateRun::sitesDeletedDuringARun()
{
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, left);
    QFETCH(QString, ended);
    answerRanks({{kSiteA, 10}, {kSiteB, 35}, {kSiteC, 25}});
    const QHash<QByteArray, QString> ids{{kSiteA, "201"}, {kSiteB, "203"}, {kSiteC, "202"}};
    const QHash<QByteArray, QString> names{{kSiteA, "A"}, {kSiteB, "B"}, {kSiteC, "C"}};
    QStringList during;
    connect(m_server, &ScriptedHttpServer::requestArrived, this, [&](const QByteArray &target) {
        during << statusText();
        const QByteArray site = RankReplies::siteOf(target);
        if (deleted.contains(names.value(site))) {
            const QString id = ids.value(site);
            TestEnvironment::execute(
                {"Delete from Log where SiteID=" + id, "Delete from Site where ID=" + id});
        }
    });
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(during,
             (QStringList{"Updating 1 of 3: A", "Updating 2 of 3: B", "Updating 3 of 3: C"}));
    QCOMPARE(statusText(), ended);
    QCOMPARE(column(code::kSiteName), left);
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(TestEnvironment::select("Select * from Log where LogDate='2013-03-05'").count(),
             left.size());
    QVERIFY(TestEnvironment::select("Select * from Log where SiteID not in (Select ID from Site)")
                .isEmpty());
    QCOMPARE(
        TestEnvironment::select("Select LastUpdate from Category where ID=6").text(0, "LastUpdate"),
        QStringLiteral("2013-03-05"));
}

void TestUpdateRun::siteDeletedBeforeItsSingleUpdate()
{
    answerRanks({{kSiteB, 35}});
    connect(m_server, &ScriptedHttpServer::requestArrived, this, [] {
        TestEnvironment::execute(
            {"Delete from Log where SiteID=203", "Delete from Site where ID=203"});
    });
    m_main->SiteList()->setSelectedRow(m_main->siteModel()->rowOfSite("203"));
    m_platform->answerNext(true);
    QVERIFY(m_main->_mUpdateOneSite_Action());
    waitForIdle();
    QCOMPARE(statusText(), QStringLiteral("Couldn't update B: it no longer exists"));
    QCOMPARE(m_main->siteModel()->rowOfSite("203"), -1);
    QCOMPARE(m_main->siteModel()->rowCount(), 2);
    QVERIFY(TestEnvironment::select("Select * from Log where SiteID=203").isEmpty());
    QVERIFY(m_platform->messages.isEmpty());
}

void TestUpdateRun::statusOfARun_data()
{
    QTest::addColumn<bool>("bHasRank");
    QTest::addColumn<QString>("ended");
    QTest::newRow("every site ranked") << true << "Updated 3 sites";
    QTest::newRow("one without a rank") << false << "Updated 3 sites; 1 without a rank";
}

void TestUpdateRun::statusOfARun()
{
    QFETCH(bool, bHasRank);
    QFETCH(QString, ended);
    QHash<QByteArray, qint64> ranks{{kSiteA, 10}, {kSiteC, 25}};
    if (bHasRank)
        ranks.insert(kSiteB, 35);
    answerRanks(ranks);
    QStringList during;
    connect(m_server, &ScriptedHttpServer::requestArrived, this, [&] { during << statusText(); });
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(during,
             (QStringList{"Updating 1 of 3: A", "Updating 2 of 3: B", "Updating 3 of 3: C"}));
    QCOMPARE(statusText(), ended);
}

void TestUpdateRun::statusBelongsToTheShownCategory()
{
    answerRanks({{kSiteA, 10}, {kSiteB, 20}, {kSiteC, 30}});
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QVERIFY(statusText().startsWith("Updated 3 sites"));
    // A screen reader reads the status itself.
    auto *status = m_main->statusBar()->findChild<QLabel *>("stStatus");
    QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), statusText());
    QComboBox *categories = m_main->pmCategory();
    categories->setCurrentIndex(categories->currentIndex() == 0 ? 1 : 0);
    QCOMPARE(statusText(), QString());
}

void TestUpdateRun::statusOfASingleSiteUpdate_data()
{
    QTest::addColumn<bool>("bHasRank");
    QTest::addColumn<QString>("ended");
    QTest::newRow("ranked") << true << "Updated C";
    QTest::newRow("without a rank") << false << "Updated C; without a rank";
}

void TestUpdateRun::statusOfASingleSiteUpdate()
{
    QFETCH(bool, bHasRank);
    QFETCH(QString, ended);
    answerRanks(bHasRank ? QHash<QByteArray, qint64>{{kSiteC, 28}} : QHash<QByteArray, qint64>{});
    m_main->SiteList()->setSelectedRow(m_main->siteModel()->rowOfSite("202"));
    m_platform->answerNext(true);
    QVERIFY(m_main->_mUpdateOneSite_Action());
    QCOMPARE(statusText(), QStringLiteral("Updating C"));
    waitForIdle();
    QCOMPARE(statusText(), ended);
}

void TestUpdateRun::statusSaysWhereRanksComeFrom_data()
{
    QTest::addColumn<ScriptedHttpServer::Reply>("status");
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("tip");
    const QString tranco =
        QStringLiteral("Ranks from the Tranco list of 12 Dec 2026, 1,000,000 sites");
    QTest::newRow("real list")
        << ScriptedHttpServer::Reply{200, "application/json",
                                     R"({"list":"downloaded","provider":"Tranco",)"
                                     R"("date":"2026-12-12","domains":1000000,"download":"ok"})"}
        << "Updated 3 sites; 1 site is not in the top 1,000,000. " + tranco << tranco;
    const QString demo =
        QStringLiteral("Ranks from the demo list, 57 sites: the last download failed: timed out");
    QTest::newRow("demo list after a failed download")
        << ScriptedHttpServer::Reply{200, "application/json",
                                     R"({"list":"demo","domains":57,"download":"failed",)"
                                     R"("error":"timed out"})"}
        << "Updated 3 sites; 1 site is not in the demo list. " + demo << demo;
    QTest::newRow("garbage") << ScriptedHttpServer::Reply{200, "application/json", "{\"list\":"}
                             << "Updated 3 sites; 1 without a rank" << QString();
    QTest::newRow("server error")
        << ScriptedHttpServer::Reply{500, "application/json",
                                     R"({"list":"demo","domains":57,"download":"never"})"}
        << "Updated 3 sites; 1 without a rank" << QString();
}

void TestUpdateRun::statusSaysWhereRanksComeFrom()
{
    QFETCH(ScriptedHttpServer::Reply, status);
    QFETCH(QString, ended);
    QFETCH(QString, tip);
    answerRanks({{kSiteA, 10}, {kSiteC, 25}});
    m_server->setSideScript([status](const QByteArray &) { return status; });
    QTest::mouseClick(m_main->pbUpdate(), Qt::LeftButton);
    waitForIdle();
    QTRY_COMPARE(m_server->sideTargets, QList<QByteArray>{"/status"});
    // Once every request of the window has ended, the status has its last text.
    const auto idle = [this] {
        const QList<HttpClient *> clients = m_main->findChildren<HttpClient *>();
        return std::none_of(clients.cbegin(), clients.cend(),
                            [](const HttpClient *client) { return client->isBusy(); });
    };
    QTRY_VERIFY(idle());
    QCOMPARE(statusText(), ended);
    const auto *label = m_main->statusBar()->findChild<QLabel *>("stStatus");
    QCOMPARE(label->toolTip(), tip);
    QCOMPARE(m_server->targets.size(), 3);
}

TALLYHAWK_TEST_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
