/*
 * Tests how RankLog saves a site's rank for the day and a category's date, and the markers it
 * computes, each time on a newly created database. init() builds the database through
 * TestEnvironment and opens m_db on it. Other connections from connect() act as other programs:
 * they hold locks, or change rows from a second thread. Triggers added with
 * TestEnvironment::execute make chosen statements fail. Each save is judged by its Outcome, the
 * Log rows and the site's LastUpdate read back through m_db, and fileIsFree(), which shows that no
 * transaction was left open.
 */
#include "TestEnvironment.h"
#include "platform/Clock.h"
#include "platform/Code.h"
#include "platform/SqlConnection.h"
#include "tracking/RankLog.h"
#include "tracking/RankReply.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <atomic>

class TestRankLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstObservationOfTheDay();
    void secondObservationKeepsFirstChange();
    void noRankIsNeverLogged();
    void nextDayAddsARow();
    void dayWithTwoRowsUpdatesTheFirst();
    void categoryDate();
    void failedStatementSavesNothing_data();
    void failedStatementSavesNothing();
    void lockHeldPastBusyTimeout_data();
    void lockHeldPastBusyTimeout();
    void readOnlyFile();
    void failedCategoryDate();
    void secondProgramWaitsAndUpdates();
    void siteDeletedByAnotherProgram_data();
    void siteDeletedByAnotherProgram();
    void jumpMarkers_data();
    void jumpMarkers();

private:
    RecordSet logRows();
    // 5000 ms by default, so a connection waits out locks that another thread holds for a short
    // time.
    static std::unique_ptr<SqlConnection> connect(int busyTimeout = 5000);
    static bool fileIsFree();
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SqlConnection> m_db;
};

void TestRankLog::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->createDatabase();
    m_db = std::make_unique<SqlConnection>();
    m_db->setDatabaseFile(code::fGlobalDB);
    QVERIFY(m_db->databaseConnect());
}

void TestRankLog::cleanup()
{
    // The connection is closed before the environment removes the folder that holds its file.
    m_db.reset();
    m_env.reset();
}

RecordSet TestRankLog::logRows()
{
    // Ordered by ID, so index 0 is the row with the lowest ID.
    return *m_db->select("Select * from Log order by ID");
}

void TestRankLog::firstObservationOfTheDay()
{
    // Rank, change and site ID are passed as text; the row is dated with the fixed day,
    // 2013-03-05.
    RankLog::SaveRank(*m_db, "1200", "-300", "3");
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.text(0, "LogDate"), QStringLiteral("2013-03-05"));
    QCOMPARE(rows.integer(0, "Rank"), 1200);
    QCOMPARE(rows.integer(0, "MyDelta"), -300);
    QCOMPARE(rows.integer(0, "SiteID"), 3);
    QCOMPARE(m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate"),
             QStringLiteral("2013-03-05"));
    // Only site 3 is stamped; the other 23 seeded sites still have no date.
    QCOMPARE(
        m_db->select("Select count(*) as n from Site where LastUpdate is null")->integer(0, "n"),
        23);
}

void TestRankLog::secondObservationKeepsFirstChange()
{
    RankLog::SaveRank(*m_db, "1200", "-300", "3");
    SqlConnection other;
    other.setDatabaseFile(code::fGlobalDB);
    QVERIFY(other.databaseConnect());
    // A marker committed by another connection shows whether the second save rewrites
    // Site.LastUpdate.
    QVERIFY(other.execute("Update Site Set LastUpdate='marker' where ID=3"));
    QVERIFY(other.commit());
    RankLog::SaveRank(*m_db, "1100", "-100", "3");
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.integer(0, "Rank"), 1100);
    // The rank is replaced, but the day's first change is kept: -300, not -100.
    QCOMPARE(rows.integer(0, "MyDelta"), -300);
    // Site.LastUpdate is written only with a new day's row.
    QCOMPARE(m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate"),
             QStringLiteral("marker"));
}

void TestRankLog::noRankIsNeverLogged()
{
    // kNoRank as the rank writes nothing, not even the site's date.
    RankLog::SaveRank(*m_db, QString::number(code::kNoRank), "5", "3");
    QVERIFY(logRows().isEmpty());
    QVERIFY(
        m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate").isEmpty());
}

void TestRankLog::nextDayAddsARow()
{
    RankLog::SaveRank(*m_db, "1200", "0", "3");
    // Moving the clock on by a day makes the second save write a new day's row.
    Clock::setFixedDate(QDate(2013, 3, 6));
    RankLog::SaveRank(*m_db, "1000", "-200", "3");
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 2);
    QCOMPARE(rows.text(1, "LogDate"), QStringLiteral("2013-03-06"));
    // The last rank up to 2013-03-06 is that day's row, with its change of -200.
    QCOMPARE(RankLog::FetchLastRank(*m_db, 3, "2013-03-06").delta, -200);
}

void TestRankLog::dayWithTwoRowsUpdatesTheFirst()
{
    // Two rows of one day, as a file written before the one-row rule may hold.
    TestEnvironment::execute(
        {"Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-05', 900, 1, 3)",
         "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-05', 800, 2, 3)"});
    // Only the row with the lower ID, rank 900, becomes 700; the second row keeps 800.
    QCOMPARE(RankLog::SaveRank(*m_db, "700", "-5", "3"), RankLog::Outcome::Saved);
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 2);
    QCOMPARE(rows.integer(0, "Rank"), 700);
    QCOMPARE(rows.integer(1, "Rank"), 800);
    QCOMPARE(RankLog::FetchLastRank(*m_db, 3, "2013-03-05").rank, 700);
    // The first row's change of 1 stays, as with any update on the same day.
    QCOMPARE(RankLog::FetchLastRank(*m_db, 3, "2013-03-05").delta, 1);
}

void TestRankLog::categoryDate()
{
    RankLog::SaveCategoryDate(*m_db, "4");
    QCOMPARE(m_db->select("Select LastUpdate from Category where ID=4")->text(0, "LastUpdate"),
             QStringLiteral("2013-03-05"));
    // Only category 4 gets the date; category 3 stays without one.
    QVERIFY(m_db->select("Select LastUpdate from Category where ID=3")
                ->text(0, "LastUpdate")
                .isEmpty());
}

std::unique_ptr<SqlConnection> TestRankLog::connect(int busyTimeout)
{
    auto db = std::make_unique<SqlConnection>();
    db->setBusyTimeout(busyTimeout);
    db->setDatabaseFile(code::fGlobalDB);
    if (!db->databaseConnect())
        return nullptr;
    return db;
}

// True when another connection can take the write lock at once: no failed save left its
// transaction open.
bool TestRankLog::fileIsFree()
{
    // A busy timeout of 0 makes beginWrite() fail at once if the lock is held, instead of waiting
    // for it.
    const auto other = connect(0);
    const bool free = other && other->beginWrite();
    if (other)
        other->rollback();
    return free;
}

void TestRankLog::failedStatementSavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("loggedBefore");
    // Each trigger aborts one statement with a message the test looks for in the error;
    // loggedBefore saves a row for today first, so the second save updates rather than inserts.
    QTest::newRow("new day's row")
        << "BEFORE INSERT ON Log BEGIN SELECT RAISE(ABORT, 'disk is full'); END" << false;
    // The Log row is written, then the site's date fails: the row goes with it.
    QTest::newRow("site's date")
        << "BEFORE UPDATE ON Site BEGIN SELECT RAISE(ABORT, 'disk is full'); END" << false;
    QTest::newRow("same day's rank")
        << "BEFORE UPDATE ON Log BEGIN SELECT RAISE(ABORT, 'disk is full'); END" << true;
}

void TestRankLog::failedStatementSavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(bool, loggedBefore);
    if (loggedBefore)
        QCOMPARE(RankLog::SaveRank(*m_db, "1200", "-300", "3"), RankLog::Outcome::Saved);
    TestEnvironment::execute({"CREATE TRIGGER fails " + trigger});
    const auto db = connect();
    // The failing save runs on a new connection, so m_db stays free to read the result.
    QCOMPARE(RankLog::SaveRank(*db, "1100", "-100", "3"), RankLog::Outcome::Failed);
    QVERIFY2(db->errorMessage().contains("disk is full"), qPrintable(db->errorMessage()));

    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), loggedBefore ? 1 : 0);
    if (loggedBefore)
        QCOMPARE(rows.integer(0, "Rank"), 1200);
    QCOMPARE(m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate"),
             loggedBefore ? QStringLiteral("2013-03-05") : QString());
    // The failed save must have ended its transaction; otherwise another connection could not
    // write.
    QVERIFY(fileIsFree());
}

void TestRankLog::lockHeldPastBusyTimeout_data()
{
    QTest::addColumn<QString>("held");
    // Another program writing: the save cannot even begin.
    QTest::newRow("write lock") << "Update Site Set Notes='busy' where ID=1";
    // Another program reading: the save is written but cannot be committed.
    QTest::newRow("read lock") << "Select * from Site";
}

void TestRankLog::lockHeldPastBusyTimeout()
{
    QFETCH(QString, held);
    // A 100 ms busy timeout, so the save gives up soon against the holder's lock.
    const auto db = connect(100);
    const auto holder = connect();
    // The holder's statement is not committed, so its transaction stays open and keeps its lock
    // until the rollback.
    QVERIFY(holder->execute(held));

    QCOMPARE(RankLog::SaveRank(*db, "1200", "-300", "3"), RankLog::Outcome::Failed);
    QVERIFY2(db->errorMessage().contains("locked"), qPrintable(db->errorMessage()));
    holder->rollback();
    QVERIFY(logRows().isEmpty());
    QVERIFY(
        m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate").isEmpty());

    // Once the lock is gone the same connection saves.
    QCOMPARE(RankLog::SaveRank(*db, "1200", "-300", "3"), RankLog::Outcome::Saved);
    QCOMPARE(logRows().count(), 1);
}

void TestRankLog::readOnlyFile()
{
    // m_db is closed before the header is rewritten, so no connection is open on the file during
    // the change.
    m_db.reset();
    TestEnvironment::makeReadOnly(code::fGlobalDB);
    const auto db = connect();
    QVERIFY(db);
    QCOMPARE(RankLog::SaveRank(*db, "1200", "-300", "3"), RankLog::Outcome::Failed);
    QVERIFY2(db->errorMessage().contains("readonly"), qPrintable(db->errorMessage()));
    // A failed category date is returned as false.
    QVERIFY(!RankLog::SaveCategoryDate(*db, "4"));
    QVERIFY(db->select("Select * from Log")->isEmpty());
    QVERIFY(db->select("Select * from Category where LastUpdate is not null")->isEmpty());
}

void TestRankLog::failedCategoryDate()
{
    TestEnvironment::execute({"CREATE TRIGGER fails BEFORE UPDATE ON Category BEGIN SELECT "
                              "RAISE(ABORT, 'no stamp'); END"});
    QVERIFY(!RankLog::SaveCategoryDate(*m_db, "4"));
    QVERIFY(m_db->errorMessage().contains("no stamp"));
    QVERIFY(m_db->select("Select LastUpdate from Category where ID=4")
                ->text(0, "LastUpdate")
                .isEmpty());
    // The failed date update left no lock behind.
    QVERIFY(fileIsFree());
}

void TestRankLog::secondProgramWaitsAndUpdates()
{
    // Another program is between its check (no row for today) and its insert, holding the
    // write lock it took before the check.
    std::atomic<bool> checked = false;
    std::atomic<bool> inserted = false;
    // The thread takes the write lock, checks for today's row and then holds the lock for 300 ms,
    // so the main thread's save arrives while it is held.
    const std::unique_ptr<QThread> other(QThread::create([&] {
        const auto db = connect();
        if (!db || !db->beginWrite())
            return;
        const auto rows = db->select("Select * from Log where LogDate='2013-03-05' and SiteID=3");
        // Tells the main thread that the lock is taken and the check is done.
        checked = true;
        QThread::msleep(300);
        inserted =
            rows && rows->isEmpty() &&
            db->insertRecord(
                "Log", {{"LogDate", "2013-03-05"}, {"Rank", 500}, {"MyDelta", 7}, {"SiteID", 3}}) &&
            db->execute("Update Site Set LastUpdate='2013-03-05' where ID=3") && db->commit();
    }));
    other->start();
    QTRY_VERIFY(checked);

    // This program waits for the lock, then finds the other's row and updates it.
    QCOMPARE(RankLog::SaveRank(*m_db, "400", "-1", "3"), RankLog::Outcome::Saved);
    QVERIFY(other->wait(10000));
    QVERIFY(inserted);
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.integer(0, "Rank"), 400);
    // The rank becomes 400, while the other program's change of 7 stays as the day's first change.
    QCOMPARE(rows.integer(0, "MyDelta"), 7);
}

void TestRankLog::siteDeletedByAnotherProgram_data()
{
    QTest::addColumn<QString>("rank");
    QTest::addColumn<bool>("whileWaiting");
    QTest::newRow("rank") << "1200" << false;
    QTest::newRow("no rank") << QString::number(code::kNoRank) << false;
    // The other program deletes the site while this one waits for the write lock.
    QTest::newRow("rank, deleted while waiting") << "1200" << true;
}

// Another program deleted the site, its Log rows with it: no rank is logged for it.
void TestRankLog::siteDeletedByAnotherProgram()
{
    QFETCH(QString, rank);
    QFETCH(bool, whileWaiting);
    // The first save gives site 3 a Log row for the deletion to remove.
    QCOMPARE(RankLog::SaveRank(*m_db, "1300", "0", "3"), RankLog::Outcome::Saved);
    const QStringList deletion = {"Delete from Log where SiteID=3", "Delete from Site where ID=3"};
    std::atomic<bool> deleting = false;
    std::atomic<bool> deleted = false;
    const std::unique_ptr<QThread> other(QThread::create([&] {
        const auto db = connect();
        if (!db || !db->beginWrite())
            return;
        // Tells the main thread that the deleting thread holds the write lock.
        deleting = true;
        QThread::msleep(300);
        deleted = db->execute(deletion.at(0)) && db->execute(deletion.at(1)) && db->commit();
    }));
    if (whileWaiting) {
        other->start();
        QTRY_VERIFY(deleting);
    } else {
        TestEnvironment::execute(deletion);
    }

    // SiteGone whether the rank is real or kNoRank, and whether the site went before the call or
    // while it waited for the lock.
    QCOMPARE(RankLog::SaveRank(*m_db, rank, "-100", "3"), RankLog::Outcome::SiteGone);
    if (whileWaiting) {
        QVERIFY(other->wait(10000));
        QVERIFY(deleted);
    }
    // Nothing is written back for the deleted site.
    QVERIFY(logRows().isEmpty());
    QVERIFY(m_db->select("Select * from Site where ID=3")->isEmpty());
    // The save that found the site gone left no transaction open.
    QVERIFY(fileIsFree());
}

void TestRankLog::jumpMarkers_data()
{
    QTest::addColumn<QList<qint64>>("ranks");
    QTest::addColumn<QStringList>("markers");
    // Each row gives ranks in order and the marker expected for each; an empty string means no
    // marker.
    QTest::newRow("10 20 30 become 10 35 25")
        << QList<qint64>{10, 35, 25} << QStringList{"", "red", "blue"};
    QTest::newRow("single row") << QList<qint64>{5} << QStringList{""};
    QTest::newRow("order kept") << QList<qint64>{5, 8} << QStringList{"", ""};
    QTest::newRow("equal ranks mark nothing") << QList<qint64>{7, 7, 7} << QStringList{"", "", ""};
    QTest::newRow("blue wins over red")
        << QList<qint64>{50, 40, 30} << QStringList{"red", "blue", "blue"};
    QTest::newRow("no-rank value takes part")
        << QList<qint64>{999999999, 20} << QStringList{"red", "blue"};
}

void TestRankLog::jumpMarkers()
{
    QFETCH(QList<qint64>, ranks);
    QFETCH(QStringList, markers);
    QCOMPARE(RankLog::JumpMarkers(ranks), markers);
}

TALLYHAWK_TEST_MAIN(TestRankLog)
#include "tst_ranklog.moc"
