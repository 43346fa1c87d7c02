/*
 * Qt Test cases for opening and seeding the tracker's SQLite file, and for the SqlConnection and
 * store routines beneath it. Each case builds a fresh TestEnvironment and may first shape the file
 * by hand through its own SqlConnection. It then calls TrackerDatabase::OpenDB or a store routine
 * and checks the file's schema, rows or raw bytes, and the messages the ScriptedPlatform recorded.
 * init installs the scripted platform before every case and cleanup removes it after, so any
 * message a case did not expect fails that case. Several cases also read code:: globals that
 * OpenDB is expected to set.
 */
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "WriteLock.h"
#include "platform/Code.h"
#include "platform/RecordSet.h"
#include "platform/SqlConnection.h"
#include "store/CategoryRecords.h"
#include "store/TrackerDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <optional>

class TestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The double is handed to Platform::install, so m_platform does not own it and is only valid
    // until cleanup runs.
    void init() { m_platform = ScriptedPlatform::install(); }
    void cleanup() { ScriptedPlatform::uninstall(); }
    void firstLaunchCreatesAndSeeds_data();
    void firstLaunchCreatesAndSeeds();
    void fileWithTablesOfItsOwnIsLeftAlone();
    void setupThatCannotCommitLeavesNothing();
    void secondLaunchOpensExisting();
    void dayIndexAddedToAnOlderFile_data();
    void dayIndexAddedToAnOlderFile();
    void categoryRemovalTakesEverySite_data();
    void categoryRemovalTakesEverySite();
    void newCategoryGetsNextId();
    void notADatabaseIsLeftAlone();
    void folderThatCannotBeWritten();
    void noLocation_data();
    void noLocation();
    void twoConnectionsShareTheFile();
    void failedCommitIsRetried();

private:
    ScriptedPlatform *m_platform = nullptr;
};

// Each row lists SQL to run on a zero-byte file before the launch; the single entry "none" means
// no file is made at all.
void TestStore::firstLaunchCreatesAndSeeds_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::newRow("no file") << QStringList{"none"};
    // What a launch leaves that stops before its setup is committed.
    QTest::newRow("zero-byte file") << QStringList{};
    // Setting user_version writes a database header but creates no table, so the file is a valid
    // database that still counts as empty.
    QTest::newRow("database holding nothing") << QStringList{"PRAGMA user_version=7"};
}

void TestStore::firstLaunchCreatesAndSeeds()
{
    QFETCH(QStringList, before);
    TestEnvironment env;
    // For every row but "none", the file is first created empty and then opened as a database; an
    // empty list leaves just the zero-byte file.
    if (before != QStringList{"none"}) {
        QFile file(env.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SqlConnection db;
        db.setDatabaseFile(env.databaseFile());
        QVERIFY(db.databaseConnect());
        for (const QString &statement : before)
            QVERIFY(db.select(statement));
    }
    // A first launch must report Opened, set FirstRun, start HintCounter at 1 and record the path
    // it used in fGlobalDB.
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Opened);
    QVERIFY(code::FirstRun);
    QCOMPARE(code::HintCounter, 1);
    QCOMPARE(code::fGlobalDB, env.databaseFile());

    SqlConnection db;
    db.setDatabaseFile(env.databaseFile());
    QVERIFY(db.databaseConnect());
    // Ordering by rowid lists schema entries in the order they were created, which the expected
    // list follows.
    const auto master =
        db.select(QStringLiteral("Select type, name, sql from sqlite_master order by rowid"));
    QVERIFY(master);
    const QStringList expected = {
        "CREATE TABLE Settings (ID integer PRIMARY KEY,MainTop integer, MainLeft integer, "
        "MainHeight integer, MainWidth integer)",
        "CREATE TABLE Category (ID integer PRIMARY KEY,Name varchar, LastUpdate varchar)",
        "CREATE TABLE Site (ID integer PRIMARY KEY,Name varchar,URL varchar, LastUpdate varchar, "
        "CategoryID integer, Notes varchar, Halo varchar)",
        "CREATE TABLE Log (ID integer PRIMARY KEY,LogDate varchar,Rank integer,MyDelta "
        "integer,SiteID integer)",
        "CREATE INDEX SiteCategoryID ON Site(CategoryID)",
        "CREATE INDEX LogSiteID ON Log(SiteID)",
        // Besides the file's own two: finds a site's row of one day.
        "CREATE INDEX LogDateSiteID ON Log(LogDate, SiteID)",
    };
    // The count is compared first, so a missing or extra table or index fails before the per-row
    // comparison.
    QCOMPARE(master->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(master->text(i, "sql"), expected.at(i));

    // One settings row with ID 1 holds the default window geometry.
    const auto settings = db.select(QStringLiteral("Select * from Settings"));
    QCOMPARE(settings->count(), 1);
    QCOMPARE(settings->integer(0, "ID"), 1);
    QCOMPARE(settings->integer(0, "MainTop"), 100);
    QCOMPARE(settings->integer(0, "MainLeft"), 100);
    QCOMPARE(settings->integer(0, "MainHeight"), 600);
    QCOMPARE(settings->integer(0, "MainWidth"), 915);

    // Five seeded categories, numbered 1 to 5 in this order.
    const auto categories = db.select(QStringLiteral("Select * from Category order by ID"));
    const QStringList names = {"SEO", "Investing", "Shopping", "Social Networks", "News"};
    QCOMPARE(categories->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(categories->integer(i, "ID"), i + 1);
        QCOMPARE(categories->text(i, "Name"), names.at(i));
        QVERIFY(categories->text(i, "LastUpdate").isEmpty());
    }

    const auto sites = db.select(QStringLiteral("Select * from Site order by ID"));
    QCOMPARE(sites->count(), 24);
    const QStringList siteNames = {"SEOmoz",
                                   "SEO Book",
                                   "Warrior Forum",
                                   "Conversion Scientist",
                                   "Search Engine Land",
                                   "Business Insider",
                                   "Seeking Alpha",
                                   "Calculated Risk",
                                   "The Motley Fool",
                                   "Amazon",
                                   "PC Connection",
                                   "Best Buy",
                                   "Walmart",
                                   "The Nerds",
                                   "Facebook",
                                   "LinkedIn",
                                   "Twitter",
                                   "BlackPlanet",
                                   "Diaspora",
                                   "CNN",
                                   "Fox",
                                   "HuffPo",
                                   "New York Times",
                                   "The Telegraph"};
    for (int i = 0; i < siteNames.size(); ++i)
        QCOMPARE(sites->text(i, "Name"), siteNames.at(i));
    QCOMPARE(sites->text(0, "URL"), QStringLiteral("https://moz.com/"));
    QCOMPARE(sites->text(23, "URL"), QStringLiteral("https://www.telegraph.co.uk/"));
    // Columns the seed leaves out are NULL, not empty text.
    QCOMPARE(db.select("Select count(*) as n from Site where LastUpdate is null and Notes is null "
                       "and Halo is null")
                 ->integer(0, "n"),
             24);
    QCOMPARE(
        db.select("Select count(*) as n from Category where LastUpdate is null")->integer(0, "n"),
        5);
    // Sites are seeded category by category with consecutive IDs: 5+4+5+5+5 = 24, so row 9 (ID 10)
    // is the first site of category 3.
    const QList<int> perCategory = {5, 4, 5, 5, 5};
    int row = 0;
    for (int c = 0; c < perCategory.size(); ++c) {
        for (int s = 0; s < perCategory.at(c); ++s, ++row) {
            QCOMPARE(sites->integer(row, "ID"), row + 1);
            QCOMPARE(sites->integer(row, "CategoryID"), c + 1);
            QVERIFY(sites->text(row, "URL").startsWith("https://"));
            // text() of a NULL column reads as empty, which agrees with the NULL counts checked
            // above.
            QVERIFY(sites->text(row, "LastUpdate").isEmpty());
            QVERIFY(sites->text(row, "Notes").isEmpty());
            QVERIFY(sites->text(row, "Halo").isEmpty());
        }
    }
    QVERIFY(db.select(QStringLiteral("Select * from Log"))->isEmpty());
    QVERIFY(m_platform->messages.isEmpty());
}

// A file holding any table of its own, even one unrelated to the tracker, counts as an existing
// database: OpenDB must open it without setting FirstRun and without changing one byte.
void TestStore::fileWithTablesOfItsOwnIsLeftAlone()
{
    TestEnvironment env;
    {
        // The inner scope closes this connection before the file's bytes are captured; the commit
        // is needed because writes stay in an open transaction until then.
        SqlConnection db;
        db.setDatabaseFile(env.databaseFile());
        QVERIFY(db.createDatabaseFile());
        QVERIFY(db.execute("CREATE TABLE Notes (Body varchar)"));
        QVERIFY(db.execute("INSERT INTO Notes VALUES ('mine')"));
        QVERIFY(db.commit());
    }
    QFile file(env.databaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Opened);
    QVERIFY(!code::FirstRun);
    QVERIFY(m_platform->messages.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestStore::setupThatCannotCommitLeavesNothing()
{
    TestEnvironment env;
    QFile file(env.databaseFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Another program reads the file throughout: the setup is written but cannot be committed.
    SqlConnection reader;
    reader.setDatabaseFile(env.databaseFile());
    QVERIFY(reader.databaseConnect());
    // Unlike select, execute keeps this read transaction open until the rollback below, so the
    // reader's lock stops OpenDB from committing.
    QVERIFY(reader.execute("SELECT count(*) FROM sqlite_master"));
    m_platform->expectMessage("Can't create database file. Make sure you have the program "
                              "installed in a folder where files can be created.");
    // The launch must quit with status 0 after showing exactly the expected message.
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::QuitDone);
    QCOMPARE(m_platform->quitStatus, 0);
    // After the rollback the reader sees a fresh snapshot; zero schema rows shows that OpenDB's
    // uncommitted setup was discarded.
    reader.rollback();
    QCOMPARE(reader.select("SELECT count(*) AS n FROM sqlite_master")->integer(0, "n"), 0);

    // The next launch finds the file as empty as it was, and sets it up.
    m_platform->messages.clear();
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Opened);
    QVERIFY(code::FirstRun);
    QCOMPARE(reader.select("SELECT count(*) AS n FROM Site")->integer(0, "n"), 24);
    QVERIFY(m_platform->messages.isEmpty());
}

void TestStore::secondLaunchOpensExisting()
{
    TestEnvironment env;
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Opened);
    // The globals are reset so that anything the second launch sets would show: it must leave
    // FirstRun false and HintCounter at 0.
    code::FirstRun = false;
    code::HintCounter = 0;
    QFile file(env.databaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Opened);
    QVERIFY(!code::FirstRun);
    QCOMPARE(code::HintCounter, 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// The second column is the number of indexes expected afterwards: 3 when the day index can be
// added, 2 when another program's lock or a read-only file stops it.
void TestStore::dayIndexAddedToAnOlderFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("indexes");
    QTest::newRow("writable") << "writable" << 3;
    QTest::newRow("locked by another program") << "locked" << 2;
    QTest::newRow("read-only") << "read-only" << 2;
}

void TestStore::dayIndexAddedToAnOlderFile()
{
    QFETCH(QString, file);
    QFETCH(int, indexes);
    TestEnvironment env;
    // Dropping the index from a seeded file imitates an older file, and the Log row makes the
    // index build run over existing data and shows that rows survive.
    env.createDatabase();
    // A file made before the index existed.
    TestEnvironment::execute({"DROP INDEX LogDateSiteID",
                              "Insert into Log (LogDate, Rank, MyDelta, SiteID) values "
                              "('2013-03-04', 10, 0, 1)"});
    const QString names =
        QStringLiteral("Select name from sqlite_master where type='index' order by name");
    // Opening leaves it to the main window, which adds the index behind its list.
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Opened);
    // Two indexes after a successful open show that OpenDB itself adds none.
    QCOMPARE(TestEnvironment::select(names).count(), 2);

    // The lock is taken only for the locked row and released at lock.reset() before the final
    // reads.
    std::optional<WriteLock> lock;
    if (file == "locked")
        lock.emplace();
    if (file == "read-only")
        TestEnvironment::makeReadOnly(env.databaseFile());
    SqlConnection db;
    // A short busy timeout keeps the locked case from waiting long before addReadingIndexes gives
    // up.
    db.setBusyTimeout(50);
    db.setDatabaseFile(env.databaseFile());
    QVERIFY(db.databaseConnect());
    QVERIFY(TrackerDatabase::readingIndexesMissing(db));
    // addReadingIndexes returns true only when the index was created; when it fails,
    // readingIndexesMissing still reports the index as missing.
    QCOMPARE(TrackerDatabase::addReadingIndexes(db), indexes == 3);
    QCOMPARE(TrackerDatabase::readingIndexesMissing(db), indexes != 3);
    lock.reset();
    const RecordSet after = TestEnvironment::select(names);
    QCOMPARE(after.count(), indexes);
    // Ordered by name, LogDateSiteID sorts ahead of LogSiteID and SiteCategoryID.
    if (indexes == 3)
        QCOMPARE(after.text(0, "name"), QStringLiteral("LogDateSiteID"));
    // The rows and the tables stay as they were.
    QCOMPARE(TestEnvironment::select("Select count(*) as n from Log").integer(0, "n"), 1);
    QCOMPARE(TestEnvironment::select("Select count(*) as n from sqlite_master where type='table'")
                 .integer(0, "n"),
             4);
    QVERIFY(m_platform->messages.isEmpty());
}

// stopAt is the progress report on which the callback returns false, 0 meaning never; reports are
// the done counts expected. With 2,500 sites the reports come at 1000, 2000 and 2500.
void TestStore::categoryRemovalTakesEverySite_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QList<int>>("reports");
    const QList<int> all{1000, 2000, 2500};
    QTest::newRow("whole") << 0 << all;
    QTest::newRow("stopped after the first batch") << 1 << QList<int>{1000};
    // Stopping at the last report still removes nothing, so the whole removal is undone as one
    // unit.
    QTest::newRow("stopped after the last batch") << 3 << all;
}

void TestStore::categoryRemovalTakesEverySite()
{
    QFETCH(int, stopAt);
    QFETCH(QList<int>, reports);
    TestEnvironment env;
    env.createDatabase();
    // 2,500 sites of category 6 with two days each, and a site of another category.
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Big')",
        "With n(i) As (Select 1 Union All Select i + 1 From n Where i < 2500) Insert into Site "
        "(ID, Name, URL, CategoryID) Select 100 + i, 'S' || i, 's' || i || '.example', 6 From n",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) Select '2013-03-03', 5, 0, ID From Site",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) Select '2013-03-04', 4, 1, ID From Site",
    });
    const auto count = [](const char *sql) {
        return TestEnvironment::select(QString::fromLatin1(sql)).integer(0, 0);
    };
    // Totals include the 24 seeded sites, so expectations are relative: a full removal takes 2,500
    // sites and their 5,000 log rows, two days each.
    const qint64 sitesBefore = count("Select count(*) from Site");
    const qint64 logBefore = count("Select count(*) from Log");

    SqlConnection db;
    db.setDatabaseFile(env.databaseFile());
    QVERIFY(db.databaseConnect());
    QList<int> heard;
    // The callback also returns false whenever total is not 2500, which checks that total counts
    // every site of the category.
    const bool removed = CategoryRecords::remove(db, 6, [&](int done, int total) {
        heard << done;
        return total == 2500 && heard.size() != stopAt;
    });
    QCOMPARE(removed, stopAt == 0);
    QCOMPARE(heard, reports);
    QCOMPARE(count("Select count(*) from Category where ID=6"), stopAt == 0 ? 0 : 1);
    QCOMPARE(count("Select count(*) from Site"), stopAt == 0 ? sitesBefore - 2500 : sitesBefore);
    QCOMPARE(count("Select count(*) from Log"), stopAt == 0 ? logBefore - 5000 : logBefore);
    // Whether the removal finishes or stops, no log row is left pointing at a missing site.
    QCOMPARE(count("Select count(*) from Log where SiteID not in (Select ID from Site)"), 0);
    // The connection is free for the next write: nothing of a stopped removal lands with it.
    QVERIFY(db.execute("Update Settings Set MainTop=1") && db.commit());
    QCOMPARE(count("Select count(*) from Site"), stopAt == 0 ? sitesBefore - 2500 : sitesBefore);
}

// The five seeded categories take IDs 1 to 5, so an insert without an ID must get rowid 6.
void TestStore::newCategoryGetsNextId()
{
    TestEnvironment env;
    env.createDatabase();
    SqlConnection db;
    db.setDatabaseFile(env.databaseFile());
    QVERIFY(db.databaseConnect());
    QVERIFY(db.insertRecord("Category", {{"Name", "aaa"}}));
    QCOMPARE(db.lastRowId(), 6);
    QVERIFY(db.commit());
}

void TestStore::notADatabaseIsLeftAlone()
{
    TestEnvironment env;
    // 200 copies of a 34-byte line give 6,800 bytes of plain text.
    const QByteArray garbage = QByteArray("This is a letter, not a database.\n").repeated(200);
    QFile file(env.databaseFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();

    // Failed comes without any message, and the file must still hold exactly the text written.
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::Failed);
    QVERIFY(m_platform->messages.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

void TestStore::folderThatCannotBeWritten()
{
    TestEnvironment env;
    // No one, root included, can create a file here.
    code::AppDataFolder = QStringLiteral("/proc/self");
    m_platform->expectMessage("Can't create database file. Make sure you have the program "
                              "installed in a folder where files can be created.");
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::QuitDone);
    QCOMPARE(m_platform->quitStatus, 0);
    QCOMPARE(m_platform->messages.size(), 1);
}

// An empty folder and a folder that does not exist both end with the cannot-access message, not
// the cannot-create one.
void TestStore::noLocation_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("no folder") << QString();
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/tallyhawk/folder");
}

void TestStore::noLocation()
{
    QFETCH(QString, folder);
    TestEnvironment env;
    code::AppDataFolder = folder;
    m_platform->expectMessage("Can't access Tallyhawk.sqlite database file.");
    QCOMPARE(TrackerDatabase::OpenDB(), TrackerDatabase::OpenResult::QuitDone);
    QCOMPARE(m_platform->quitStatus, 0);
    QCOMPARE(m_platform->messages.size(), 1);
}

void TestStore::twoConnectionsShareTheFile()
{
    TestEnvironment env;
    env.createDatabase();
    SqlConnection first;
    SqlConnection second;
    first.setDatabaseFile(env.databaseFile());
    second.setDatabaseFile(env.databaseFile());
    QVERIFY(first.databaseConnect());
    QVERIFY(second.databaseConnect());
    // A read leaves no lock behind: the other connection can write at once.
    QVERIFY(first.select("Select * from Site"));
    QVERIFY(second.execute("Update Site Set Notes='x' where ID=1"));
    QVERIFY(second.commit());
    QVERIFY(first.execute("Update Site Set Notes='y' where ID=2"));
    QVERIFY(first.commit());
    // second sees first's committed write because its own commit left it with no open transaction.
    QCOMPARE(second.select("Select Notes from Site where ID=2")->text(0, "Notes"), "y");
}

void TestStore::failedCommitIsRetried()
{
    TestEnvironment env;
    env.createDatabase();
    SqlConnection writer;
    // The busy timeout bounds how long the writer's commit waits on the reader before it fails.
    writer.setBusyTimeout(100);
    writer.setDatabaseFile(env.databaseFile());
    QVERIFY(writer.databaseConnect());
    SqlConnection reader;
    reader.setDatabaseFile(env.databaseFile());
    QVERIFY(reader.databaseConnect());

    // The reader holds the file inside a transaction: the writer cannot commit.
    QVERIFY(reader.execute("Select * from Site"));
    QVERIFY(writer.execute("Update Site Set Notes='first' where ID=1"));
    // The commit fails and error() reports it, but the transaction stays open, so the next update
    // joins the same transaction.
    QVERIFY(!writer.commit());
    QVERIFY(writer.error());
    QVERIFY(writer.execute("Update Site Set Notes='second' where ID=2"));
    // Ending the reader's transaction releases its lock, so the retried commit can succeed.
    reader.rollback();
    // The writes made since stay in the one transaction, and land together.
    QVERIFY(writer.commit());
    // Both notes being present shows that the write made before the failed commit was kept.
    const auto notes = reader.select("Select Notes from Site where ID in (1, 2) order by ID");
    QCOMPARE(notes->text(0, "Notes"), QStringLiteral("first"));
    QCOMPARE(notes->text(1, "Notes"), QStringLiteral("second"));
}

TALLYHAWK_TEST_MAIN(TestStore)
#include "tst_store.moc"
