/*
 * Tests CategorySites::read for one category against a fixture that covers the edge cases of the
 * Log table. Each test gets a fresh database: init builds it through TestEnvironment, inserts
 * category 6's sites 201 to 209 with their Log rows, and then opens an SqlConnection on
 * code::fGlobalDB. agreesWithFetchLastRank checks every column of every row against a SiteRow
 * built from RankLog::FetchLastRank, so the one-statement loader and the per-site lookup must
 * agree. The other tests pin the exact rank and change texts, the ID order and the empty result.
 */
#include "TestEnvironment.h"
#include "mainwindow/CategorySites.h"
#include "platform/Code.h"
#include "platform/SqlConnection.h"
#include "tracking/RankLog.h"

#include <QApplication>
#include <QTest>

// The list loader reads every site's last rank in one statement; it must agree with
// FetchLastRank site by site.
class TestCategorySites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void agreesWithFetchLastRank();
    void lastRanks();
    void onlyTheCategorysSitesInIdOrder();
    void emptyCategory();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SqlConnection> m_db;
};

void TestCategorySites::init()
{
    // A new environment per test, and its database is created before the inserts below, which need
    // its tables.
    m_env = std::make_unique<TestEnvironment>();
    m_env->createDatabase();
    // Category 6, sites 201 to 209; site 301 in category 7 shares a day with them.
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Fixture')",
        "Insert into Category (ID, Name) values (7, 'Other')",
        // Logged on its LastUpdate day, with days before and after.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID, Notes, Halo) values "
        "(201, 'Logged', 'http://logged.example/', '2013-03-04', 6, 'a note', '0,128,0')",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 900, 7, 201)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 850, -50, 201)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-05', 800, -50, 201)",
        // Never logged.
        "Insert into Site (ID, Name, URL, CategoryID) values (202, 'New', 'new.example', 6)",
        // A LastUpdate day without a Log row, though other days have one.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(203, 'Gap', 'gap.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 40, 1, 203)",
        // Two rows of one day: the first logged wins, though the second ranks better.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(204, 'Twice', 'twice.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 5000, 12, 204)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 4000, -1000, 204)",
        // A LastUpdate day whose only row belongs to a site of another category.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(205, 'Borrowed', 'borrowed.example', '2013-03-02', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(301, 'Elsewhere', 'elsewhere.example', '2013-03-02', 7)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-02', 77, 3, 301)",
        // A row without a rank or change.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(206, 'Blank', 'blank.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, SiteID) values ('2013-03-04', 206)",
        // An empty LastUpdate text, not NULL, and a row logged under the empty date.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(207, 'Empty', 'empty.example', '', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('', 66, 6, 207)",
        // A NULL LastUpdate beside rows of a NULL date.
        "Insert into Site (ID, Name, URL, CategoryID) values (208, 'Null', 'null.example', 6)",
        "Insert into Log (Rank, MyDelta, SiteID) values (88, 8, 208)",
        // The extremes of a 32-bit rank and change.
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(209, 'Extreme', 'extreme.example', '2013-03-01', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values "
        "('2013-03-01', 2147483647, -2147483648, 209)",
    });
    // The connection is opened only after the fixture rows are written, and a failed connect fails
    // init itself.
    m_db = std::make_unique<SqlConnection>();
    m_db->setDatabaseFile(code::fGlobalDB);
    QVERIFY(m_db->databaseConnect());
}

void TestCategorySites::cleanup()
{
    // Teardown runs in the reverse of init's order: the connection is closed first, then the
    // environment it points into is dropped.
    m_db.reset();
    m_env.reset();
}

void TestCategorySites::agreesWithFetchLastRank()
{
    // The category is passed as text, and an empty optional means the read failed.
    const auto rows = CategorySites::read(*m_db, "6");
    QVERIFY(rows);
    const RecordSet sites =
        TestEnvironment::select("Select * from Site where CategoryID=6 order by ID");
    // The counts must match exactly, and rows are paired by index, so this also requires read to
    // return the sites in ID order.
    QCOMPARE(rows->size(), sites.count());
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const SiteRow &row = rows->at(i);
        const qint64 id = sites.integer(i, "ID");
        const QString lastUpdate = sites.text(i, "LastUpdate");
        // Each site's own LastUpdate text is passed through, including the empty text of 207 and
        // the NULL of 208, so the expected values follow the same date rules as the loader.
        const RankLog::Observation last = RankLog::FetchLastRank(*m_db, qint32(id), lastUpdate);
        const SiteRow expected = SiteRow::fromSite(
            sites.text(i, "Name"), sites.text(i, "URL"), lastUpdate, sites.text(i, "Notes"),
            sites.text(i, "Halo"), id, last.rank, last.delta);
        // The ten columns compared, and the failure message names the site and column that differ.
        for (int column : {code::kSiteName, code::kSiteURL, code::kRankDisplay, code::kDeltaDisplay,
                           code::kLastUpdate, code::kNotes, code::kDelta, code::kRank, code::kHalo,
                           code::kSiteID}) {
            QVERIFY2(row.cell(column) == expected.cell(column),
                     qPrintable(QStringLiteral("site %1, column %2: \"%3\", expected \"%4\"")
                                    .arg(id)
                                    .arg(column)
                                    .arg(row.cell(column), expected.cell(column))));
        }
    }
}

void TestCategorySites::lastRanks()
{
    const auto rows = CategorySites::read(*m_db, "6");
    QVERIFY(rows);
    QStringList ranks;
    QStringList deltas;
    for (const SiteRow &row : *rows) {
        ranks << row.rank;
        deltas << row.delta;
    }
    // Traced by site: 201 takes its LastUpdate day (850, not the later 800); 202 has no rows and
    // 203 has no row on its day, so both give "0"; 204 keeps the first row of the day (5000); 205
    // does not borrow site 301's 77; 206's blank row gives "0"; 207's empty date matches its empty
    // LogDate (66); 208's NULL date matches nothing; 209 keeps the 32-bit extremes.
    QCOMPARE(ranks, (QStringList{"850", "0", "0", "5000", "0", "0", "66", "0", "2147483647"}));
    QCOMPARE(deltas, (QStringList{"-50", "0", "0", "12", "0", "0", "6", "0", "-2147483648"}));
    // Besides the rank, the display column, the notes and the halo text must come through
    // unchanged.
    QCOMPARE(rows->at(0).cell(code::kRankDisplay), QStringLiteral("850"));
    QCOMPARE(rows->at(0).cell(code::kNotes), QStringLiteral("a note"));
    QCOMPARE(rows->at(0).halo, QStringLiteral("0,128,0"));
}

void TestCategorySites::onlyTheCategorysSitesInIdOrder()
{
    // Site 1 comes from the created database. Moving it into category 6 checks that the category
    // filter picks it up and that it sorts ahead of 201.
    TestEnvironment::execute({"Update Site Set CategoryID=6 where ID=1"});
    const auto rows = CategorySites::read(*m_db, "6");
    QVERIFY(rows);
    QStringList ids;
    for (const SiteRow &row : *rows)
        ids << row.siteId;
    // IDs compare as text but must come in ascending numeric order.
    QCOMPARE(ids,
             (QStringList{"1", "201", "202", "203", "204", "205", "206", "207", "208", "209"}));
}

void TestCategorySites::emptyCategory()
{
    // An unknown category must still give a successful read; only the list is empty.
    const auto rows = CategorySites::read(*m_db, "7000");
    QVERIFY(rows);
    QVERIFY(rows->isEmpty());
}

TALLYHAWK_TEST_MAIN(TestCategorySites)
#include "tst_categorysites.moc"
