/*
 * Tests how a site's missing log days are filled from past ranks, both through the main window and
 * through HistoryFill directly. Each test starts from an AppFixture with an extra category, Fill,
 * that holds site 101 and two logged days, plus a local ArchiveServer. startService() then starts
 * a ServiceHarness that serves kList, sends its history questions to a given archive base, and
 * becomes the program's rank service. The tests start a fill from the context menu, a dropped link
 * or the Add Site dialog. They wait for the status bar text and compare the Log rows, read through
 * logOf(), with the rows they expect.
 */
#include "AppFixture.h"
#include "ArchiveServer.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "ServiceHarness.h"
#include "TestEnvironment.h"
#include "dialogs/NewSite.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"
#include "tracking/HistoryFill.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace
{
// The rank list the service answers from.
const QByteArray kList = "1,example.com\n2,example.org\n3,example.net\n";
// A month of days before the fixed today (2013-03-05), with today itself: ranks 100 (today)
// to 130 (a month ago).
const QByteArray kMonth = ArchiveServer::history("2013-03-05", 31, 100);
// Up to 20 s for each wait on a fill, well beyond the 5 s that QTRY waits by default.
constexpr int kWait = 20000;
} // namespace

// A site's past ranks filled into its log, from the local service asking a stand-in for the
// list provider's archive, or from a rank service that answers the program directly.
class TestHistoryFill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void filledAfterAnAdd_data();
    void filledAfterAnAdd();
    void fillMissingDaysKeepsLoggedDays();
    void nothingFilled_data();
    void nothingFilled();
    void hostileAnswers_data();
    void hostileAnswers();
    void pacedAndKeptForTheDay();
    void daysWaitWhileTheFileIsBusy();

private:
    void startService(const QString &archiveBase);
    void fillMissingDays(qint64 siteId);
    QString statusText() const;
    static QStringList logOf(qint64 siteId);

    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<ArchiveServer> m_archive;
    std::unique_ptr<ServiceHarness> m_service;
    Main *m_main = nullptr;
};

void TestHistoryFill::init()
{
    m_fixture = std::make_unique<AppFixture>();
    // Site 101 has a row for yesterday and one for 2013-02-20; these are the days a fill must
    // leave as they are.
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Fill')",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(101, 'Org', 'https://www.example.org/', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 2, 0, 101)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-02-20', 9, 9, 101)",
    });
    m_archive = std::make_unique<ArchiveServer>();
    QVERIFY(m_archive->ok());
    m_main = SingleInstance<Main>::get();
    // Choosing the Fill category puts site 101 into the visible list that fillMissingDays()
    // selects in.
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("Fill"));
}

void TestHistoryFill::cleanup()
{
    // The fixture and its program go before the service and the archive they talk to.
    m_main = nullptr;
    m_fixture.reset();
    m_service.reset();
    m_archive.reset();
}

void TestHistoryFill::startService(const QString &archiveBase)
{
    // A new harness for each test, answering from the three domains of kList and sending history
    // questions to archiveBase; Endpoints then sends the program's rank requests to it.
    m_service = std::make_unique<ServiceHarness>(kList);
    QVERIFY(m_service->ok());
    m_service->setArchive(QUrl(archiveBase));
    Endpoints::setRankService(m_service->base());
}

void TestHistoryFill::fillMissingDays(qint64 siteId)
{
    // From the site list's context menu, asked for with the Menu key.
    SiteListView *list = m_main->SiteList();
    list->setSelectedRow(m_main->siteModel()->rowOfSite(QString::number(siteId)));
    list->setFocus();
    // The Menu key opens the focused list's context menu without a mouse position.
    QTest::keyClick(list, Qt::Key_Menu);
    // Waits until a QMenu is the active popup; only then can its actions be read.
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    const QList<QAction *> actions = menu->actions();
    const auto command = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
        return action->text() == QStringLiteral("Fill Missing Days");
    });
    QVERIFY(command != actions.cend());
    // trigger() does nothing on a disabled action, so the test checks for that first.
    QVERIFY((*command)->isEnabled());
    (*command)->trigger();
    // trigger() does not close the menu as a click would, so it is closed here.
    menu->close();
}

QString TestHistoryFill::statusText() const
{
    return m_main->statusBar()->findChild<QLabel *>("stStatus")->text();
}

// The site's log rows as date=rank=change, by date.
QStringList TestHistoryFill::logOf(qint64 siteId)
{
    // Read through a connection of its own, so it sees what the program has committed; for
    // example, site 101's row for yesterday comes out as 2013-03-04=2=0.
    const RecordSet rows = TestEnvironment::select(
        QStringLiteral("Select LogDate, Rank, MyDelta from Log where SiteID=%1 order by LogDate")
            .arg(siteId));
    QStringList log;
    for (qsizetype i = 0; i < rows.count(); ++i)
        log << rows.text(i, "LogDate") + "=" + rows.text(i, "Rank") + "=" + rows.text(i, "MyDelta");
    return log;
}

void TestHistoryFill::filledAfterAnAdd_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("name");
    // Both ways end with a site of the row's name: typed as My Example, or, for a dropped link,
    // the name the drop gives, Example.
    QTest::newRow("Add Site") << false << "My Example";
    QTest::newRow("a dropped link") << true << "Example";
}

void TestHistoryFill::filledAfterAnAdd()
{
    QFETCH(bool, dropped);
    QFETCH(QString, name);
    // The month of history is published for example.com, the domain both ways add.
    m_archive->publish("example.com", kMonth);
    startService(m_archive->base());
    if (dropped) {
        m_main->SiteList_DropObject("http://www.example.com/");
    } else {
        m_main->handleMenuCommand("mAddSite");
        NewSite *dialog = SingleInstance<NewSite>::existing();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->tfName(), name);
        QTest::keyClicks(dialog->tfURL(), "http://www.example.com/");
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    }
    // 30 days, not 31: today's row comes from the update, so only the 30 earlier days are filled.
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), "Filled 30 days of history for " + name, kWait);
    const qint64 id = TestEnvironment::select("Select ID from Site where URL like '%example.com%'")
                          .integer(0, "ID");
    const QStringList log = logOf(id);
    QCOMPARE(log.size(), 31);
    // 31 days ending 2013-03-05 start on 2013-02-03, the day of rank 130; with no day before it,
    // its change is the rank itself.
    QCOMPARE(log.first(), QStringLiteral("2013-02-03=130=130")); // the first day logged
    QCOMPARE(log.at(1), QStringLiteral("2013-02-04=129=-1"));    // each change from the day before
    QCOMPARE(log.at(29), QStringLiteral("2013-03-04=101=-1"));
    QCOMPARE(log.last(), QStringLiteral("2013-03-05=1=0")); // today's row is the update's
    // The list row shows what the update set.
    const int row = m_main->siteModel()->rowOfSite(QString::number(id));
    QCOMPARE(m_main->siteModel()->cell(row, code::kRankDisplay), QStringLiteral("1"));
    QCOMPARE(m_main->siteModel()->cell(row, code::kLastUpdate), QStringLiteral("2013-03-05"));
    QCOMPARE(m_main->siteModel()->cell(row, code::kDelta), QStringLiteral("0"));
    QCOMPARE(m_archive->queries().size(), 1);
    QCOMPARE(m_archive->queries().constFirst().domain, QStringLiteral("example.com"));
}

void TestHistoryFill::fillMissingDaysKeepsLoggedDays()
{
    // Days 2013-02-20 and 2013-03-04 are logged with ranks of their own.
    m_archive->publish("example.org", ArchiveServer::history("2013-03-04", 14, 50));
    startService(m_archive->base());
    fillMissingDays(101);
    // The window is not held while the service is asked.
    QVERIFY(m_main->SiteList()->isEnabled());
    QVERIFY(m_main->pmCategory()->isEnabled());
    // Checked at once rather than with QTRY: the status shows the question before any answer
    // comes.
    QCOMPARE(statusText(), QStringLiteral("Asking for the past ranks of Org"));
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("Filled 12 days of history for Org"),
                              kWait);
    const QStringList log = logOf(101);
    QCOMPARE(log.size(), 14);
    QCOMPARE(log.first(), QStringLiteral("2013-02-19=63=63"));
    QCOMPARE(log.at(1), QStringLiteral("2013-02-20=9=9")); // kept
    // The change is counted from the kept day before: 61 - 9 = 52.
    QCOMPARE(log.at(2), QStringLiteral("2013-02-21=61=52"));
    QCOMPARE(log.at(12), QStringLiteral("2013-03-03=51=-1"));
    QCOMPARE(log.last(), QStringLiteral("2013-03-04=2=0")); // kept
}

void TestHistoryFill::nothingFilled_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty history") << QByteArray(R"({"ranks":[]})") << 200
                                   << "No history for Org: the archive has no past ranks for it";
    QTest::newRow("429") << QByteArray("{}") << 429
                         << "No history for Org: 127.0.0.1 asks to slow down (HTTP 429); try "
                            "again later";
    // Status 0 marks this row: nothing is published, and the service is pointed at a port that
    // refuses connections.
    QTest::newRow("dead archive") << QByteArray() << 0
                                  << "No history for Org: 127.0.0.1 can't be reached: Connection "
                                     "refused";
    // A rank of 0 is not taken as a rank, so the whole reply counts as unreadable.
    QTest::newRow("malformed") << QByteArray(R"({"ranks":[{"date":"2013-03-01","rank":0}]})") << 200
                               << "No history for Org: the reply of 127.0.0.1 can't be read: the "
                                  "reply holds an entry that is not a date and a rank";
}

void TestHistoryFill::nothingFilled()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, said);
    QString base = m_archive->base();
    if (status == 0) {
        // Port 0 lets the system pick a free port; the server is destroyed at the end of this
        // block, and from then on that port refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    } else {
        m_archive->publish("example.org", body, status);
    }
    startService(base);
    const QStringList before = logOf(101);
    fillMissingDays(101);
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), said, kWait);
    // After a failed fill every row is as it was, the two logged days included.
    QCOMPARE(logOf(101), before);
}

void TestHistoryFill::hostileAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("said");
    const QByteArray day = R"({"date":"2013-03-01","rank":5})";
    const QString prefix = QStringLiteral("No history for Org: ");
    // 3000 copies of the 31-byte day and its comma come to about 93,000 bytes, over 64 KiB.
    QTest::newRow("over 64 KiB") << "{\"ranks\":[" + (day + ",").repeated(3000) + day + "]}"
                                 << prefix + "the rank service's answer is larger than 64 KiB";
    QTest::newRow("malformed JSON")
        << QByteArray("{\"ranks\":[" + day) << prefix + "the rank service has no past ranks";
    QTest::newRow("out of order")
        << QByteArray(
               R"({"ranks":[{"date":"2013-03-02","rank":5},{"date":"2013-03-01","rank":5}]})")
        << prefix + "the rank service's answer gives its days out of order";
    // Days must rise strictly, so a day given twice is out of order too.
    QTest::newRow("a day twice") << "{\"ranks\":[" + day + "," + day + "]}"
                                 << prefix +
                                        "the rank service's answer gives its days out of order";
    QTest::newRow("days to come")
        << QByteArray(
               R"({"ranks":[{"date":"2013-03-01","rank":5},{"date":"2014-03-01","rank":5}]})")
        << prefix + "the rank service's answer gives days to come";
    // Zero, a negative, a fraction and a quoted number are each refused as a rank.
    for (const char *rank : {"0", "-1", "1.5", "\"5\""}) {
        QTest::addRow("rank %s", rank)
            << R"({"ranks":[{"date":"2013-03-01","rank":)" + QByteArray(rank) + "}]}"
            << prefix + "the rank service's answer holds a day that is not a date and a rank";
    }
    // An empty expected text marks the row with no service listening; hostileAnswers() fills in
    // the text for that case.
    QTest::newRow("no rank service") << QByteArray() << QString();
}

void TestHistoryFill::hostileAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, said);
    ScriptedHttpServer *server = m_fixture->server();
    // The fixture's server answers every request with the row's body, standing in for the rank
    // service's reply.
    server->setSideScript([answer](const QByteArray &) {
        return ScriptedHttpServer::Reply{200, "application/json", answer};
    });
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    if (said.isEmpty()) {
        // Closing the listener frees its port, so the address refuses connections.
        closed.close();
        Endpoints::setRankService(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        said = QStringLiteral("No history for Org: the rank service gave no answer (Connection "
                              "refused)");
    } else {
        Endpoints::setRankService(server->base());
    }
    const QStringList before = logOf(101);
    fillMissingDays(101);
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), said, kWait);
    QCOMPARE(logOf(101), before);
}

void TestHistoryFill::pacedAndKeptForTheDay()
{
    m_archive->publish("example.com", kMonth);
    m_archive->publish("example.net", kMonth);
    startService(m_archive->base());
    // Two sites added back to back, each as soon as the window takes a drop again.
    m_main->SiteList_DropObject("http://example.com/");
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
    m_main->SiteList_DropObject("http://example.net/");
    // Both dropped sites are named Example, so this text matches either fill; the query count
    // below shows that both fills ran.
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("Filled 30 days of history for Example"),
                              kWait);
    QTRY_COMPARE(m_archive->queries().size(), 2);
    // The gap is measured only once the fill is idle, so the two queries are final.
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->historyFill()->isBusy(), kWait);
    // The queries must be at least a second apart, although the sites were added one right after
    // the other.
    const qint64 gap = m_archive->queries().at(1).atMs - m_archive->queries().at(0).atMs;
    QVERIFY2(gap >= 1000, qPrintable(QString::number(gap)));

    // Asked again the same day, the service answers from memory; every day is logged already.
    const qint64 id = TestEnvironment::select("Select ID from Site where URL like '%example.net%'")
                          .integer(0, "ID");
    // 31 rows: 30 filled days plus today's row from the update.
    QCOMPARE(logOf(id).size(), 31);
    fillMissingDays(id);
    QTRY_COMPARE_WITH_TIMEOUT(
        statusText(),
        QStringLiteral("No history for Example: every day the archive gives is logged already"),
        kWait);
    // Still two queries, so the archive was not asked again.
    QCOMPARE(m_archive->queries().size(), 2);
    QCOMPARE(logOf(id).size(), 31);
}

void TestHistoryFill::daysWaitWhileTheFileIsBusy()
{
    ScriptedHttpServer *server = m_fixture->server();
    server->setSideScript([](const QByteArray &) {
        return ScriptedHttpServer::Reply{200, "application/json",
                                         R"({"ranks":[{"date":"2013-03-01","rank":5}]})"};
    });
    Endpoints::setRankService(server->base());
    SqlConnection db;
    db.setDatabaseFile(code::fGlobalDB);
    QVERIFY(db.databaseConnect());
    // HistoryFill is used directly, on a connection of its own, so that a write gate can be given
    // to it.
    HistoryFill fill(db);
    bool fileBusy = true;
    // While the gate returns false, an answer that has arrived is held and not written.
    fill.setWriteGate([&fileBusy] { return !fileBusy; });
    QStringList said;
    connect(&fill, &HistoryFill::finished, this, [&said](const QString &text) { said << text; });
    const QStringList before = logOf(101);
    // A fill of site 101 under the name Org, the name the status text then uses.
    fill.fill({101, "https://www.example.org/", "Org", false});
    // The answer has come, and waits for the file.
    QTRY_COMPARE(server->sideTargets.size(), 1);
    HttpClient *client = fill.findChild<HttpClient *>();
    // The HTTP client is idle while the fill is still busy, so the answer is held by the gate, not
    // by the network.
    QTRY_VERIFY(!client->isBusy());
    QVERIFY(fill.isBusy());
    QCOMPARE(logOf(101), before);
    QVERIFY(said.isEmpty());
    // Opening the gate lets the held day be written; QTRY waits for the finished signal.
    fileBusy = false;
    QTRY_COMPARE(said, QStringList{"Filled 1 day of history for Org"});
    // 2013-03-01 was not logged before, so the log gains exactly one row.
    QCOMPARE(logOf(101).size(), before.size() + 1);
    QVERIFY(!fill.isBusy());
}

TALLYHAWK_TEST_MAIN(TestHistoryFill)
#include "tst_historyfill.moc"
