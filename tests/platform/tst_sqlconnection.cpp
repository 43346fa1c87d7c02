/*
 * Tests SqlConnection on a fresh test database per test, above all statements prepared with
 * Prepared::Kept, which a connection holds to run again with new bound values. Each test opens
 * connections through connect, which points them at the test file and stops the run if that fails.
 * A second connection acts as another program that changes the schema or data between runs. The
 * checks are that a kept statement gives the same results as one prepared once, picks up other
 * connections' schema changes and new columns, leaves no lock behind, is prepared again after a
 * failure and takes no values from an earlier run.
 */
#include "TestEnvironment.h"
#include "platform/SqlConnection.h"

#include <QApplication>
#include <QTest>

namespace
{
constexpr auto kKept = SqlConnection::Prepared::Kept;
} // namespace

// A connection keeps statements prepared on request; reusing one must never change a result.
class TestSqlConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fieldsByIndexAndByName();
    void keptStatementTakesNewValues();
    void keptStatementOutlivesAnotherConnectionsSchemaChange();
    void keptStatementReadsTheColumnsOfEachRun();
    void keptQueryValues_data();
    void keptQueryValues();
    void keptStatementHoldsNoLock();
    void statementRunsAgainAfterFailing();
    void wrongNumberOfValuesFails();
    void moreStatementsThanKept();

private:
    SqlConnection &connect(SqlConnection &db) const;
    std::unique_ptr<TestEnvironment> m_env;
};

void TestSqlConnection::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->createDatabase();
}

void TestSqlConnection::cleanup()
{
    m_env.reset();
}

// qFatal ends the whole test run, since no test here can go on without a connection.
SqlConnection &TestSqlConnection::connect(SqlConnection &db) const
{
    db.setDatabaseFile(m_env->databaseFile());
    if (!db.databaseConnect())
        qFatal("no connection");
    return db;
}

void TestSqlConnection::fieldsByIndexAndByName()
{
    SqlConnection db;
    const auto rows = connect(db).select(
        "Select ID, Name, Notes, CategoryID from Site where ID in (1, 6) order by ID");
    QVERIFY(rows);
    QCOMPARE(rows->count(), 2);
    // Column lookup ignores case, so "categoryid" and "NAME" find their columns; an unknown name
    // gives -1.
    QCOMPARE(rows->column("Name"), 1);
    QCOMPARE(rows->column("categoryid"), 3);
    QCOMPARE(rows->column("Halo"), -1);
    QCOMPARE(rows->text(1, 1), QStringLiteral("Business Insider"));
    QCOMPARE(rows->text(1, "NAME"), QStringLiteral("Business Insider"));
    QCOMPARE(rows->integer(1, 3), 2);
    // NULL and a column the query does not have read as nothing.
    QCOMPARE(rows->text(0, 2), QString());
    QCOMPARE(rows->integer(0, 2), 0);
    QCOMPARE(rows->text(0, "Halo"), QString());
    QCOMPARE(rows->integer(0, 9), 0);
}

void TestSqlConnection::keptStatementTakesNewValues()
{
    SqlConnection db;
    connect(db);
    const QString sql = QStringLiteral("Select Name from Site where CategoryID=? order by ID");
    const QStringList expected = {"Amazon", "Facebook", "CNN"};
    // Two rounds over categories 3 to 5 reuse the kept statement with a new value each time; a
    // value left from the run before would give the wrong name.
    for (int round = 0; round < 2; ++round) {
        for (int category = 3; category <= 5; ++category) {
            const auto rows = db.select(sql, {category}, kKept);
            QVERIFY(rows);
            QCOMPARE(rows->text(0, 0), expected.at(category - 3));
        }
    }
    QVERIFY(db.insertRecord("Category", {{"Name", "a"}}));
    // The fresh database holds 5 categories, so the first insert gets row ID 6 and the next 7.
    QCOMPARE(db.lastRowId(), 6);
    QVERIFY(db.insertRecord("Category", {{"Name", "b"}}));
    QCOMPARE(db.lastRowId(), 7);
    QVERIFY(db.commit());
    QCOMPARE(db.select("Select Name from Category where ID=?", {7}, kKept)->text(0, 0), "b");
}

void TestSqlConnection::keptStatementOutlivesAnotherConnectionsSchemaChange()
{
    SqlConnection db;
    connect(db);
    const QString sql = QStringLiteral("Select ID, Name from Category where ID=?");
    QCOMPARE(db.select(sql, {1}, kKept)->text(0, 1), QStringLiteral("SEO"));
    SqlConnection other;
    // The other connection changes the table and its indexes after db kept the statement; db must
    // still run it and read the name updated alongside.
    QVERIFY(connect(other).execute("Alter table Category add column Extra varchar"));
    QVERIFY(other.execute("Create index CategoryName on Category(Name)"));
    QVERIFY(other.execute("Update Category Set Name='Search', Extra='x' where ID=1"));
    QVERIFY(other.commit());
    const auto rows = db.select(sql, {1}, kKept);
    QVERIFY(rows);
    QCOMPARE(rows->text(0, 1), QStringLiteral("Search"));
    QCOMPARE(db.select("Select * from Category where ID=?", {1})->text(0, "Extra"), "x");
}

void TestSqlConnection::keptStatementReadsTheColumnsOfEachRun()
{
    SqlConnection db;
    connect(db);
    const QString sql = QStringLiteral("Select * from Category where ID=?");
    // Select * is kept before the column exists, so the later run must report the columns it
    // really returns, with Extra at index 3.
    QCOMPARE(db.select(sql, {2}, kKept)->column("Extra"), -1);
    SqlConnection other;
    QVERIFY(connect(other).execute("Alter table Category add column Extra varchar"));
    QVERIFY(other.execute("Update Category Set Extra='y' where ID=2"));
    QVERIFY(other.commit());
    const auto rows = db.select(sql, {2}, kKept);
    QVERIFY(rows);
    QCOMPARE(rows->text(0, "Name"), QStringLiteral("Investing"));
    QCOMPARE(rows->text(0, "Extra"), QStringLiteral("y"));
    QCOMPARE(rows->column("Extra"), 3);
}

void TestSqlConnection::keptQueryValues_data()
{
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::newRow("text") << QVariant("a note") << "a note" << qint64(0);
    QTest::newRow("empty text") << QVariant("") << "" << qint64(0);
    // A null QString and an invalid QVariant are both bound as NULL and read back as empty text
    // and 0, while an empty string stays text, not NULL.
    QTest::newRow("null text is NULL") << QVariant(QString()) << "" << qint64(0);
    QTest::newRow("invalid is NULL") << QVariant() << "" << qint64(0);
    QTest::newRow("integer") << QVariant(qint64(-1234567890123)) << "-1234567890123"
                             << qint64(-1234567890123);
    QTest::newRow("int") << QVariant(42) << "42" << qint64(42);
    // Text of digits reads back unchanged as text and as the integer 17.
    QTest::newRow("text of digits") << QVariant("0017") << "0017" << qint64(17);
}

void TestSqlConnection::keptQueryValues()
{
    QFETCH(QVariant, bound);
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    SqlConnection db;
    connect(db);
    QVERIFY(db.execute("Update Site Set Notes=? where ID=1", {bound}));
    QVERIFY(db.commit());
    // Each value is read through a statement prepared once and then through a kept one, and both
    // must agree.
    for (const auto prepared : {SqlConnection::Prepared::Once, kKept}) {
        const auto rows =
            db.select("Select Notes, Notes is null as Missing from Site where ID=?", {1}, prepared);
        QVERIFY2(rows, qPrintable(db.errorMessage()));
        QCOMPARE(rows->text(0, 0), text);
        QCOMPARE(rows->integer(0, 0), integer);
        // Missing is 1 exactly for the rows bound as NULL.
        QCOMPARE(rows->integer(0, "Missing"),
                 qint64(!bound.isValid() || bound.isNull() || bound.toString().isNull()));
    }
    // The same value bound to a kept query finds the row.
    if (!text.isEmpty())
        QCOMPARE(db.select("Select ID from Site where Notes=?", {bound}, kKept)->integer(0, 0), 1);
}

void TestSqlConnection::keptStatementHoldsNoLock()
{
    SqlConnection reader;
    SqlConnection writer;
    connect(reader);
    // With a 100 ms busy timeout, a read lock still held by the reader's kept statement would make
    // the writer's update fail quickly instead of waiting.
    connect(writer).setBusyTimeout(100);
    // Rows left unread by a kept statement would hold a read lock on the file.
    QCOMPARE(reader.select("Select ID from Site", {}, kKept)->count(), 24);
    QVERIFY(writer.execute("Update Site Set Notes='n'"));
    QVERIFY(writer.commit());
    // The reader then writes through a kept statement, and the writer must see the change once it
    // is committed.
    QVERIFY(reader.execute("Update Site Set Notes=? where ID=1", {"m"}, kKept));
    QVERIFY(reader.commit());
    QCOMPARE(writer.select("Select Notes from Site where ID=1")->text(0, 0), "m");
    QCOMPARE(reader.select("Select ID from Site", {}, kKept)->count(), 24);
    QCOMPARE(reader.select("Select Notes from Site where ID=2")->text(0, 0), "n");
}

void TestSqlConnection::statementRunsAgainAfterFailing()
{
    SqlConnection db;
    connect(db);
    const QString sql = QStringLiteral("Select Name from Extra where ID=?");
    // Preparing against a missing table fails and sets error; the next run must prepare again
    // rather than reuse the failure.
    QVERIFY(!db.select(sql, {1}, kKept));
    QVERIFY(db.error());
    SqlConnection other;
    QVERIFY(connect(other).execute("Create table Extra (ID integer PRIMARY KEY, Name varchar)"));
    QVERIFY(other.execute("Insert into Extra (ID, Name) values (1, 'one')"));
    QVERIFY(other.commit());
    // Once the other connection has created the table, the same SQL succeeds and error is cleared.
    const auto rows = db.select(sql, {1}, kKept);
    QVERIFY(rows);
    QVERIFY(!db.error());
    QCOMPARE(rows->text(0, 0), QStringLiteral("one"));
}

void TestSqlConnection::wrongNumberOfValuesFails()
{
    SqlConnection db;
    connect(db);
    const QString sql = QStringLiteral("Select ID from Site where CategoryID=? and Name=?");
    QCOMPARE(db.select(sql, {1, "SEO Book"}, kKept)->integer(0, 0), 2);
    // The values of the run before are not taken for the missing one.
    const auto rows = db.select(sql, {1}, kKept);
    // Either a failed select or an empty result passes.
    QVERIFY(!rows || rows->isEmpty());
    // The statement still works afterwards when given both values.
    QCOMPARE(db.select(sql, {1, "SEOmoz"}, kKept)->integer(0, 0), 1);
}

void TestSqlConnection::moreStatementsThanKept()
{
    SqlConnection db;
    connect(db);
    // Each round keeps 24 distinct statement texts plus one bound statement, and the second round
    // runs them all again; each must return its own ID whether the connection reuses it or
    // prepares it anew.
    for (int round = 0; round < 2; ++round) {
        for (int id = 1; id <= 24; ++id) {
            const auto byText = db.select(QStringLiteral("Select ID from Site where ID=%1 and "
                                                         "CategoryID > 0")
                                              .arg(id),
                                          {}, kKept);
            QVERIFY(byText);
            QCOMPARE(byText->integer(0, 0), id);
            const auto byValue = db.select("Select ID from Site where ID=?", {id}, kKept);
            QCOMPARE(byValue->integer(0, 0), id);
        }
    }
}

TALLYHAWK_TEST_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
