/*
 * Qt Test suite for the main window's site list: the cells its model holds for each site, numeric
 * and text sorting, row text colours, menu-item enabling and the last-rank lookup in the log.
 * Before each test, init installs a scripted platform, builds a test database and an App, then
 * seeds category 6 with five sites and their log rows; cleanup releases them after each test. Most
 * tests call openFixture to get the single Main window with Fixture chosen, then read whole
 * columns through column(). The rowColour and enabling tests are data-driven, with each _data slot
 * supplying rows that the matching slot reads with QFETCH.
 */
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "mainwindow/RowColour.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "menus/About.h"
#include "menus/MenuBar.h"
#include "platform/Code.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"
#include "tracking/RankLog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>

// A category "Fixture" (ID 6) with five sites and their logged days.
class TestSiteList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test slot, so each test starts from the same seeded rows. Site 102 has no
    // LastUpdate and no Log row, 104's only day is 2013-03-03, and 101 has two days; the tests
    // expect the 2013-03-04 values for it.
    void init();
    void cleanup();
    void cellsOfEveryRow();
    void sortsRanksNumerically();
    void sortsTextColumnsAsText();
    void equalRanksKeepTheirOrder();
    void hiddenCellsTravelWithTheirRow();
    void firstRunKeepsIdOrder();
    void emptyCategory();
    void rowColour_data();
    void rowColour();
    void rowBeingFetchedIsBlue();
    void enabling_data();
    void enabling();
    void fetchLastRank();

private:
    // Non-owning helpers; m_main stays null until openFixture runs.
    Main *openFixture();
    QStringList column(int column) const;

    // Recreated by init for every test.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<App> m_app;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

// The platform is installed first, then the database is created, and only then is the App built on
// the environment's folder and the rows inserted.
void TestSiteList::init()
{
    m_platform = ScriptedPlatform::install();
    m_env = std::make_unique<TestEnvironment>();
    m_env->createDatabase();
    m_app = std::make_unique<App>(m_env->folder());
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Fixture')",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID, Notes, Halo) values "
        "(101, 'Big', 'http://big.example/', '2013-03-04', 6, 'a note', '255,0,0')",
        "Insert into Site (ID, Name, URL, CategoryID) values (102, 'New', 'new.example', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(103, 'Hundred', 'c.example', '2013-03-04', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(104, 'Nine', 'b.example', '2013-03-03', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(105, 'Ten', 'a.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 1235801, 5, 101)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 1234567, -1234, "
        "101)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 100, 0, 103)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 9, 2, 104)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 10, -3, 105)",
    });
}

// m_main is only forgotten here, not deleted, and the next openFixture fetches it again.
void TestSiteList::cleanup()
{
    m_main = nullptr;
    m_env.reset();
    m_app.reset();
    ScriptedPlatform::uninstall();
}

// Choosing the Fixture entry in the category combo is what fills the site list that the tests then
// read.
Main *TestSiteList::openFixture()
{
    m_main = SingleInstance<Main>::get();
    const int fixture = m_main->pmCategory()->findText("Fixture");
    m_main->pmCategory()->setCurrentIndex(fixture);
    return m_main;
}

// Reads one column in the model's current row order, so after a sort it shows the sorted order.
// Hidden columns such as 96 to 100 can be read the same way.
QStringList TestSiteList::column(int column) const
{
    QStringList cells;
    for (int row = 0; row < m_main->siteModel()->rowCount(); ++row)
        cells << m_main->siteModel()->cell(row, column);
    return cells;
}

void TestSiteList::cellsOfEveryRow()
{
    openFixture();
    // Columns 0 to 5 are the visible cells and 96 to 100 are hidden ones. The expected rows show
    // 96 as raw delta, 97 as raw rank, 98 as halo and 99 as site ID, while 100 starts empty for
    // every site.
    const QList<int> columns = {0, 1, 2, 3, 4, 5, 96, 97, 98, 99, 100};
    // Default order is ascending raw rank: New has no log row, so its raw rank is 0 and it comes
    // first. The display columns add thousands separators (1234567 becomes "1,234,567"), and a
    // zero or missing value shows as blank while the raw column holds "0".
    const QList<QStringList> expected = {
        {"New", "new.example", "", "", "", "", "0", "0", "", "102", ""},
        {"Nine", "b.example", "9", "2", "2013-03-03", "", "2", "9", "", "104", ""},
        {"Ten", "a.example", "10", "-3", "2013-03-04", "", "-3", "10", "", "105", ""},
        {"Hundred", "c.example", "100", "", "2013-03-04", "", "0", "100", "", "103", ""},
        {"Big", "http://big.example/", "1,234,567", "-1,234", "2013-03-04", "a note", "-1234",
         "1234567", "255,0,0", "101", ""},
    };
    QCOMPARE(m_main->siteModel()->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QStringList cells;
        for (int c : columns)
            cells << m_main->siteModel()->cell(row, c);
        QCOMPARE(cells, expected.at(row));
    }
    // The list shows the display cells; a screen reader reads the same text.
    const QModelIndex big = m_main->siteModel()->index(4, code::kRankDisplay);
    QCOMPARE(big.data(Qt::DisplayRole).toString(), QStringLiteral("1,234,567"));
    QCOMPARE(big.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    // Opening a category leaves no row selected.
    QCOMPARE(m_main->SiteList()->selectedRow(), -1);
}

// Ranks sort by the raw number. As text, "1,234,567" would come before "10", because ',' sorts
// below '0'.
void TestSiteList::sortsRanksNumerically()
{
    openFixture();
    QCOMPARE(column(code::kRank), (QStringList{"0", "9", "10", "100", "1234567"}));
    m_main->SiteList()->header()->setSortIndicator(code::kRankDisplay, Qt::DescendingOrder);
    QCOMPARE(column(code::kRank), (QStringList{"1234567", "100", "10", "9", "0"}));
    m_main->SiteList()->header()->setSortIndicator(code::kDeltaDisplay, Qt::AscendingOrder);
    // New and Hundred both have delta 0, and it is the raw column that orders them as numbers.
    QCOMPARE(column(code::kDelta), (QStringList{"-1234", "-3", "0", "0", "2"}));
}

void TestSiteList::sortsTextColumnsAsText()
{
    openFixture();
    m_main->SiteList()->header()->setSortIndicator(code::kSiteURL, Qt::AscendingOrder);
    QCOMPARE(column(code::kSiteURL), (QStringList{"a.example", "b.example", "c.example",
                                                  "http://big.example/", "new.example"}));
}

// SortKey gives the number a display column sorts by, taken from the raw cell. "100 and more"
// yields its leading 100, "none" yields 0, and a text column such as the name yields no key.
void TestSiteList::equalRanksKeepTheirOrder()
{
    openFixture();
    SiteListModel *model = m_main->siteModel();
    // New (row 0) and Ten (row 2) now rank alike.
    model->setCell(0, code::kRank, "10");
    QCOMPARE(m_main->SiteList_SortKey(0, code::kRankDisplay), 10);
    QCOMPARE(m_main->SiteList_SortKey(1, code::kDeltaDisplay), 2);
    QCOMPARE(m_main->SiteList_SortKey(0, code::kSiteName), std::nullopt);
    model->setCell(3, code::kRank, "100 and more");
    QCOMPARE(m_main->SiteList_SortKey(3, code::kRankDisplay), 100);
    model->setCell(3, code::kRank, "none");
    QCOMPARE(m_main->SiteList_SortKey(3, code::kRankDisplay), 0);
    // Restores Hundred's rank before the sorts below.
    model->setCell(3, code::kRank, "100");

    QHeaderView *header = m_main->SiteList()->header();
    // New and Ten now both rank 10. In both directions New stays ahead of Ten, so tied rows keep
    // their current relative order.
    header->setSortIndicator(code::kRankDisplay, Qt::DescendingOrder);
    QCOMPARE(column(code::kSiteName), (QStringList{"Big", "Hundred", "New", "Ten", "Nine"}));
    header->setSortIndicator(code::kRankDisplay, Qt::AscendingOrder);
    QCOMPARE(column(code::kSiteName), (QStringList{"Nine", "New", "Ten", "Hundred", "Big"}));
}

// Sets a hidden cell and the selection on Nine (row 1), then sorts. Nine moves to row 3 in
// descending rank order, and its hidden cell and the selection move with it.
void TestSiteList::hiddenCellsTravelWithTheirRow()
{
    openFixture();
    SiteListModel *model = m_main->siteModel();
    model->setCell(1, 100, "blue");
    m_main->SiteList()->setSelectedRow(1);
    m_main->SiteList()->header()->setSortIndicator(code::kRankDisplay, Qt::DescendingOrder);
    QCOMPARE(column(100), (QStringList{"", "", "", "blue", ""}));
    QCOMPARE(model->cell(3, code::kSiteName), QStringLiteral("Nine"));
    QCOMPARE(m_main->SiteList()->selectedRow(), 3);
    // Removing the row also drops its hidden cell and its site ID 104.
    model->removeRow(3);
    QCOMPARE(column(100), (QStringList{"", "", "", ""}));
    QVERIFY(!column(code::kSiteID).contains("104"));
}

// With code::FirstRun set, the list opens in site ID order instead of rank order. The flag is
// global, so it is cleared again at the end.
void TestSiteList::firstRunKeepsIdOrder()
{
    code::FirstRun = true;
    openFixture();
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103", "104", "105"}));
    code::FirstRun = false;
}

// Sites are deleted before the category is opened, so the list loads empty and nothing is
// selected.
void TestSiteList::emptyCategory()
{
    TestEnvironment::execute({"Delete from Site where CategoryID=6"});
    openFixture();
    QCOMPARE(m_main->siteModel()->rowCount(), 0);
    QCOMPARE(m_main->SiteList()->selectedRow(), -1);
}

namespace
{
// Passed to RowTextColour as the palette's text colour.
const QColor kOrdinary(230, 230, 230); // a dark palette's text colour
} // namespace

// From these rows, a "red" or "blue" jump marker wins over everything. Otherwise a three-part halo
// gives its colour, and "0,0,0" gives the ordinary colour even while fetching. A two-piece halo
// such as "12,200" is ignored, so a disabled, selected (fetching) row falls back to blue, and any
// other case gives no colour.
void TestSiteList::rowColour_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("halo");
    QTest::addColumn<QString>("jump");
    QTest::addColumn<QColor>("colour"); // invalid: the ordinary colour
    const QColor blue(0, 0, 255), red(255, 0, 0);
    QTest::newRow("plain") << true << false << ""
                           << "" << QColor();
    QTest::newRow("selected, enabled") << true << true << ""
                                       << "" << QColor();
    QTest::newRow("fetching") << false << true << ""
                              << "" << blue;
    QTest::newRow("disabled, not selected") << false << false << ""
                                            << "" << QColor();
    QTest::newRow("halo red") << true << false << "255,0,0"
                              << "" << red;
    // The halo 0,0,0 means "no colour": the palette's text colour, here a light grey.
    QTest::newRow("halo black") << true << false << "0,0,0"
                                << "" << kOrdinary;
    QTest::newRow("halo black over fetching") << false << true << "0,0,0"
                                              << "" << kOrdinary;
    QTest::newRow("halo over fetching") << false << true << "0,128,0"
                                        << "" << QColor(0, 128, 0);
    QTest::newRow("two-piece halo") << true << false << "12,200"
                                    << "" << QColor();
    QTest::newRow("two-piece halo, fetching") << false << true << "12,200"
                                              << "" << blue;
    QTest::newRow("red marker over halo") << true << false << "0,128,0"
                                          << "red" << red;
    QTest::newRow("blue marker over halo") << true << false << "0,128,0"
                                           << "blue" << blue;
    QTest::newRow("marker over fetching") << false << true << ""
                                          << "red" << red;
}

void TestSiteList::rowColour()
{
    QFETCH(bool, enabled);
    QFETCH(bool, selected);
    QFETCH(QString, halo);
    QFETCH(QString, jump);
    QFETCH(QColor, colour);
    // An empty result means the row keeps the default colour, which the expected data writes as an
    // invalid QColor.
    const auto result = code::RowTextColour(enabled, selected, halo, jump, kOrdinary);
    QCOMPARE(result.has_value(), colour.isValid());
    if (colour.isValid())
        QCOMPARE(*result, colour);
}

// While the window is enabled, the selected row gets no paint colour. After DisableWindow it
// paints blue, Big keeps its red halo, and Ten, which has neither, stays uncoloured.
void TestSiteList::rowBeingFetchedIsBlue()
{
    openFixture();
    m_main->SiteList()->setSelectedRow(1);
    QVERIFY(!m_main->SiteList_CellTextPaint(1));
    m_main->DisableWindow();
    QCOMPARE(m_main->siteModel()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
             QColor(0, 0, 255));
    QCOMPARE(*m_main->SiteList_CellTextPaint(4), QColor(255, 0, 0)); // its halo
    QVERIFY(!m_main->SiteList_CellTextPaint(2));
}

// The columns are: any categories exist, a site is selected, the About window is in front instead
// of Main, and the window is disabled.
void TestSiteList::enabling_data()
{
    QTest::addColumn<bool>("categories");
    QTest::addColumn<bool>("siteSelected");
    QTest::addColumn<bool>("aboutInFront");
    QTest::addColumn<bool>("locked");
    QTest::newRow("no selection") << true << false << false << false;
    QTest::newRow("site selected") << true << true << false << false;
    QTest::newRow("site selected, list locked") << true << true << false << true;
    QTest::newRow("no categories") << false << false << false << false;
    QTest::newRow("About in front") << true << true << true << false;
}

void TestSiteList::enabling()
{
    QFETCH(bool, categories);
    QFETCH(bool, siteSelected);
    QFETCH(bool, aboutInFront);
    QFETCH(bool, locked);
    // Deleting every category before opening leaves nothing for openFixture to find.
    if (!categories)
        TestEnvironment::execute({"Delete from Category"});
    openFixture();
    if (siteSelected)
        m_main->SiteList()->setSelectedRow(0);
    if (locked)
        m_main->DisableWindow();
    QWidget *front = m_main;
    if (aboutInFront)
        front = SingleInstance<About>::get();

    MenuBar *bar = m_main->menuBar1();
    // Items are enabled according to whichever window is passed as the front one.
    bar->enableItems(front);
    const bool mainInFront = !aboutInFront;
    auto enabled = [&](const char *item) {
        return bar->item(QString::fromLatin1(item))->isEnabled();
    };
    // These four items stay enabled in every row.
    for (const char *item : {"mAbout", "mPrefs", "mHomePage", "FileQuit"})
        QVERIFY2(enabled(item), item);
    // "Open main window" is enabled only when another window is in front.
    QCOMPARE(enabled("mOpenMain"), !mainInFront);
    // Site items need Main in front and a selection. The locked row expects them enabled, so
    // DisableWindow alone does not turn them off.
    for (const char *item : {"mEditSite", "mDeleteSite", "mViewData", "mExport", "mUpdateOneSite"})
        QVERIFY2(enabled(item) == (mainInFront && siteSelected), item);
    for (const char *item : {"mChangeCategory", "mDeleteCategory", "mAddSite"})
        QVERIFY2(enabled(item) == (mainInFront && categories), item);
    // Add Category belongs to the application object: enabled whichever window is in front.
    QVERIFY(enabled("mNewCategory"));
}

// Queries the global database directly, without the main window. Site 101 on 2013-03-04 returns
// that day's row (1234567, -1234). Site 102 has no log rows, so both fields come back 0. On
// 2013-03-05, a day with no log row, the rank is 0, not the earlier 1234567.
void TestSiteList::fetchLastRank()
{
    SqlConnection db;
    db.setDatabaseFile(code::fGlobalDB);
    QVERIFY(db.databaseConnect());
    const RankLog::Observation logged = RankLog::FetchLastRank(db, 101, "2013-03-04");
    QCOMPARE(logged.rank, 1234567);
    QCOMPARE(logged.delta, -1234);
    const RankLog::Observation none = RankLog::FetchLastRank(db, 102, QString());
    QCOMPARE(none.rank, 0);
    QCOMPARE(none.delta, 0);
    QCOMPARE(RankLog::FetchLastRank(db, 101, "2013-03-05").rank, 0);
}

TALLYHAWK_TEST_MAIN(TestSiteList)
#include "tst_sitelist.moc"
