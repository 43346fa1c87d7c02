/*
 * Tests SiteHistory::read, which turns the rank service's HTTP status and JSON body into past
 * days, a failure text, or a sign that no history is offered. It also tests RankLog::FillDays,
 * which writes such days into the Log table for one site. Each test gets its own database through
 * init and cleanup, with m_db connected to the global database file. Filling rows are seeded by
 * SQL, FillDays runs on site 3, and Log is read back by date to check which days were added and
 * how their changes were computed. Two more tests check that a deleted site or a failing insert
 * leaves Log empty.
 */
#include "TestEnvironment.h"
#include "platform/Code.h"
#include "platform/RecordSet.h"
#include "platform/SqlConnection.h"
#include "tracking/RankLog.h"
#include "tracking/SiteHistory.h"

#include <QApplication>
#include <QTest>

// Lets Outcome values sit in a test data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(SiteHistory::Outcome)

namespace
{
// The day passed to read as today; only days before it are kept.
const QDate kToday(2013, 3, 5);

// Wraps comma-separated day entries in the answer shape the service sends for a domain; an empty
// argument gives an empty ranks array.
QByteArray answerOf(const QByteArray &entries)
{
    return R"({"domain":"example.com","ranks":[)" + entries + "]}";
}
} // namespace

// A site's past ranks: the service's answer read strictly, and the days its log misses filled.
class TestSiteHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void reading_data();
    void reading();
    void filling_data();
    void filling();
    void deletedSiteGetsNothing();
    void failedWriteSavesNothing();

private:
    // Reset in cleanup after m_db, so the connection is closed before its environment goes.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SqlConnection> m_db;
};

void TestSiteHistory::init()
{
    // Each test builds its own environment and database, so rows from one test do not reach the
    // next.
    m_env = std::make_unique<TestEnvironment>();
    m_env->createDatabase();
    m_db = std::make_unique<SqlConnection>();
    // FillDays writes through this connection, while seeding and checking go through
    // TestEnvironment's static helpers.
    m_db->setDatabaseFile(code::fGlobalDB);
    QVERIFY(m_db->databaseConnect());
}

void TestSiteHistory::cleanup()
{
    m_db.reset();
    m_env.reset();
}

void TestSiteHistory::reading_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<SiteHistory::Outcome>("outcome");
    QTest::addColumn<QString>("days"); // date=rank, or the failure for Failed
    using O = SiteHistory::Outcome;
    // Days come back in order as date=rank; an entry for today or the next day is dropped, while
    // one further ahead fails the whole answer.
    QTest::newRow("days before today")
        << 200 << answerOf(R"({"date":"2013-03-03","rank":9},{"date":"2013-03-04","rank":7})")
        << O::Days << "2013-03-03=9 2013-03-04=7";
    QTest::newRow("today and tomorrow left out")
        << 200
        << answerOf(R"({"date":"2013-03-04","rank":7},{"date":"2013-03-05","rank":6},)"
                    R"({"date":"2013-03-06","rank":5})")
        << O::Days << "2013-03-04=7";
    QTest::newRow("no days") << 200 << answerOf("") << O::Days << "";
    // A JSON error object gives Failed, with its message as the failure or, without a message, the
    // error code itself.
    QTest::newRow("the service's failure")
        << 503 << QByteArray(R"({"error":"busy","message":"tranco-list.eu asks to slow down"})")
        << O::Failed << "tranco-list.eu asks to slow down";
    QTest::newRow("a failure without words")
        << 404 << QByteArray(R"({"error":"off"})") << O::Failed << "off";
    // A body that is no JSON, or JSON of another shape, means the service offers no history rather
    // than that it failed; a domain object without ranks does fail.
    QTest::newRow("404 page of a service without history")
        << 404 << QByteArray("<html>Not Found</html>") << O::NotOffered << "";
    QTest::newRow("a rank reply") << 200 << QByteArray("<ALEXA VER=\"0.9\" URL=\"404\"/>")
                                  << O::NotOffered << "";
    QTest::newRow("malformed JSON")
        << 200 << QByteArray(R"({"ranks":[{"date":)") << O::NotOffered << "";
    const QString unusable =
        QStringLiteral("the rank service's answer holds a day that is not a date and a rank");
    QTest::newRow("no ranks") << 200 << QByteArray(R"({"domain":"example.com"})") << O::Failed
                              << "the rank service's answer holds no days";
    // Dates must rise strictly, so a repeated day is treated like one out of order.
    QTest::newRow("out of order")
        << 200 << answerOf(R"({"date":"2013-03-04","rank":7},{"date":"2013-03-03","rank":9})")
        << O::Failed << "the rank service's answer gives its days out of order";
    QTest::newRow("a day twice")
        << 200 << answerOf(R"({"date":"2013-03-03","rank":7},{"date":"2013-03-03","rank":9})")
        << O::Failed << "the rank service's answer gives its days out of order";
    QTest::newRow("days to come")
        << 200 << answerOf(R"({"date":"2013-03-01","rank":7},{"date":"2013-03-07","rank":9})")
        << O::Failed << "the rank service's answer gives days to come";
    // Each rank must be a positive whole number that fits in 32 bits; 0, a negative, a fraction,
    // text, null or a boolean makes the answer unusable.
    for (const char *rank : {"0", "-4", "2.5", "\"12\"", "2147483648", "1e40", "null", "true"}) {
        QTest::addRow("rank %s", rank)
            << 200 << answerOf(R"({"date":"2013-03-01","rank":)" + QByteArray(rank) + "}")
            << O::Failed << unusable;
    }
    // Dates must be real calendar days written as four-digit year, two-digit month and two-digit
    // day, with nothing more.
    for (const char *date : {"2013-02-30", "2013-3-01", "03/01/2013", "2013-03-01T00:00", ""}) {
        QTest::addRow("date '%s'", date)
            << 200 << answerOf(R"({"date":")" + QByteArray(date) + R"(","rank":4})") << O::Failed
            << unusable;
    }
    QTest::newRow("an entry that is no object")
        << 200 << answerOf("[\"2013-03-01\",4]") << O::Failed << unusable;
}

void TestSiteHistory::reading()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(SiteHistory::Outcome, outcome);
    QFETCH(QString, days);
    const SiteHistory::Reading reading = SiteHistory::read(status, answer, kToday);
    QCOMPARE(reading.outcome, outcome);
    // A failure leaves days empty, and its text is compared with the days column.
    if (outcome == SiteHistory::Outcome::Failed) {
        QCOMPARE(reading.failure, days);
        QVERIFY(reading.days.isEmpty());
        return;
    }
    QStringList read;
    for (const RankLog::Day &day : reading.days)
        read << day.date + "=" + QString::number(day.rank);
    QCOMPARE(read.join(' '), days);
}

void TestSiteHistory::filling_data()
{
    QTest::addColumn<QStringList>("logged"); // date=rank=change rows already there
    QTest::addColumn<QString>("history");    // date=rank days the archive gives
    QTest::addColumn<int>("filled");
    QTest::addColumn<QStringList>("log"); // date=rank=change, by date

    // A filled day's change is its rank minus that of the day before it in the log, or the rank
    // itself when nothing comes before: 80 gives 80, then 60 gives -20 and 70 gives 10, while the
    // logged row after them keeps its 0.
    QTest::newRow("a new site: today's row, a month before it")
        << QStringList{"2013-03-05=50=0"} << "2013-03-02=80 2013-03-03=60 2013-03-04=70" << 3
        << QStringList{"2013-03-02=80=80", "2013-03-03=60=-20", "2013-03-04=70=10",
                       "2013-03-05=50=0"};
    // Archive days already logged are skipped and left out of filled, so their logged rank and
    // change stay; a filled day between them takes its change from the logged day before, 7 minus
    // 5 giving 2.
    QTest::newRow("logged days kept as they are")
        << QStringList{"2013-03-01=5=1", "2013-03-03=9=4"}
        << "2013-03-01=100 2013-03-02=7 2013-03-03=100 2013-03-04=12" << 2
        << QStringList{"2013-03-01=5=1", "2013-03-02=7=2", "2013-03-03=9=4", "2013-03-04=12=3"};
    QTest::newRow("nothing missing")
        << QStringList{"2013-03-04=5=1"} << "2013-03-04=9" << 0 << QStringList{"2013-03-04=5=1"};
    // Days missing from the archive are not invented: the second day's change spans the gap, 30
    // minus 10 giving 20.
    QTest::newRow("a gap stays a gap") << QStringList{} << "2013-02-01=10 2013-02-11=30" << 2
                                       << QStringList{"2013-02-01=10=10", "2013-02-11=30=20"};
}

void TestSiteHistory::filling()
{
    QFETCH(QStringList, logged);
    QFETCH(QString, history);
    QFETCH(int, filled);
    QFETCH(QStringList, log);
    QStringList statements;
    // Each row is split on '=' into date, rank and change and inserted for site 3.
    for (const QString &row : logged) {
        const QStringList cells = row.split('=');
        statements << QStringLiteral("Insert into Log (LogDate, Rank, MyDelta, SiteID) values "
                                     "('%1', %2, %3, 3)")
                          .arg(cells.at(0), cells.at(1), cells.at(2));
    }
    if (!statements.isEmpty())
        TestEnvironment::execute(statements);
    QList<RankLog::Day> days;
    for (const QString &day : history.split(' ', Qt::SkipEmptyParts))
        days.append({day.section('=', 0, 0), day.section('=', 1).toInt()});

    // Starts at -1 so the check shows that FillDays set the count.
    int count = -1;
    QCOMPARE(RankLog::FillDays(*m_db, 3, days, &count), RankLog::Outcome::Saved);
    QCOMPARE(count, filled);
    const RecordSet rows =
        TestEnvironment::select("Select LogDate, Rank, MyDelta, SiteID from Log order by LogDate");
    QStringList read;
    for (qsizetype i = 0; i < rows.count(); ++i) {
        // Every row read back must belong to site 3.
        QCOMPARE(rows.integer(i, "SiteID"), 3);
        read << rows.text(i, "LogDate") + "=" + rows.text(i, "Rank") + "=" +
                    rows.text(i, "MyDelta");
    }
    QCOMPARE(read, log);
    // The site's list row and date are the update's alone.
    QVERIFY(TestEnvironment::select("Select LastUpdate from Site where ID=3")
                .text(0, "LastUpdate")
                .isEmpty());
}

void TestSiteHistory::deletedSiteGetsNothing()
{
    // With the site row gone, FillDays must report SiteGone, count 0 and add no Log row.
    TestEnvironment::execute({"Delete from Site where ID=3"});
    int count = -1;
    QCOMPARE(RankLog::FillDays(*m_db, 3, {{"2013-03-01", 5}}, &count), RankLog::Outcome::SiteGone);
    QCOMPARE(count, 0);
    QVERIFY(TestEnvironment::select("Select * from Log").isEmpty());
}

void TestSiteHistory::failedWriteSavesNothing()
{
    // The second row fails: the first is not kept either.
    TestEnvironment::execute({"CREATE TRIGGER fails BEFORE INSERT ON Log WHEN "
                              "NEW.LogDate='2013-03-02' BEGIN SELECT RAISE(ABORT, 'no day'); END"});
    // FillDays must report Failed, set the count to 0 and leave the trigger's message in the
    // connection's error text.
    int count = -1;
    QCOMPARE(RankLog::FillDays(*m_db, 3, {{"2013-03-01", 5}, {"2013-03-02", 6}}, &count),
             RankLog::Outcome::Failed);
    QCOMPARE(count, 0);
    QVERIFY(m_db->errorMessage().contains("no day"));
    QVERIFY(TestEnvironment::select("Select * from Log").isEmpty());
}

TALLYHAWK_TEST_MAIN(TestSiteHistory)
#include "tst_sitehistory.moc"
