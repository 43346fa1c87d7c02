#include "TestEnvironment.h"
#include "app/Code.h"
#include "platform/Clock.h"
#include "platform/SqlConnection.h"
#include "tracking/RankLog.h"
#include "tracking/RankReply.h"

#include <QApplication>
#include <QTest>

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
    void categoryDate();
    void jumpMarkers_data();
    void jumpMarkers();

private:
    RecordSet logRows();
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
    m_db.reset();
    m_env.reset();
}

RecordSet TestRankLog::logRows()
{
    return *m_db->select("Select * from Log order by ID");
}

void TestRankLog::firstObservationOfTheDay()
{
    RankLog::SaveRank(*m_db, "1200", "-300", "3");
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.text(0, "LogDate"), QStringLiteral("2013-03-05"));
    QCOMPARE(rows.integer(0, "Rank"), 1200);
    QCOMPARE(rows.integer(0, "MyDelta"), -300);
    QCOMPARE(rows.integer(0, "SiteID"), 3);
    QCOMPARE(m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate"),
             QStringLiteral("2013-03-05"));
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
    QVERIFY(other.execute("Update Site Set LastUpdate='marker' where ID=3"));
    QVERIFY(other.commit());
    RankLog::SaveRank(*m_db, "1100", "-100", "3");
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.integer(0, "Rank"), 1100);
    QCOMPARE(rows.integer(0, "MyDelta"), -300);
    // Site.LastUpdate is written only with a new day's row.
    QCOMPARE(m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate"),
             QStringLiteral("marker"));
}

void TestRankLog::noRankIsNeverLogged()
{
    RankLog::SaveRank(*m_db, QString::number(code::kNoRank), "5", "3");
    QVERIFY(logRows().isEmpty());
    QVERIFY(
        m_db->select("Select LastUpdate from Site where ID=3")->text(0, "LastUpdate").isEmpty());
}

void TestRankLog::nextDayAddsARow()
{
    RankLog::SaveRank(*m_db, "1200", "0", "3");
    Clock::setFixedDate(QDate(2013, 3, 6));
    RankLog::SaveRank(*m_db, "1000", "-200", "3");
    const RecordSet rows = logRows();
    QCOMPARE(rows.count(), 2);
    QCOMPARE(rows.text(1, "LogDate"), QStringLiteral("2013-03-06"));
    QCOMPARE(RankLog::FetchLastRank(*m_db, 3, "2013-03-06").delta, -200);
}

void TestRankLog::categoryDate()
{
    RankLog::SaveCategoryDate(*m_db, "4");
    QCOMPARE(m_db->select("Select LastUpdate from Category where ID=4")->text(0, "LastUpdate"),
             QStringLiteral("2013-03-05"));
    QVERIFY(m_db->select("Select LastUpdate from Category where ID=3")
                ->text(0, "LastUpdate")
                .isEmpty());
}

void TestRankLog::jumpMarkers_data()
{
    QTest::addColumn<QList<qint64>>("ranks");
    QTest::addColumn<QStringList>("markers");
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
