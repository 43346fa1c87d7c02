/*
 * Tests the View Site Data menu command, which opens a new window listing a site's logged dates
 * and ranks through SiteDataModel in logging order. Display and sorting are checked on the Year
 * End site. init builds a fresh AppFixture seeded with the history fixture for every test, and
 * cleanup destroys it. viewData selects the site, dispatches the command and finds the window it
 * added by comparing the visible data windows before and after. Column 0 holds the date and column
 * 1 the rank grouped by thousands, while column 99 gives the raw rank.
 */
#include "AppFixture.h"
#include "HistoryFixture.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "charts/SiteData.h"
#include "charts/SiteDataModel.h"
#include "mainwindow/Main.h"
#include "menus/MenuBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

namespace
{
// Counts only visible data windows.
QList<SiteData *> dataWindows()
{
    QList<SiteData *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *data = qobject_cast<SiteData *>(window); data && data->isVisible())
            windows << data;
    }
    return windows;
}

// Reads one column through the model's cell accessor, one entry per row in the model's current
// order.
QStringList column(const SiteData *window, int column)
{
    QStringList cells;
    for (int row = 0; row < window->model()->rowCount(); ++row)
        cells << window->model()->cell(row, column);
    return cells;
}
} // namespace

class TestSiteData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsInLoggingOrder();
    void sorting_data();
    void sorting();
    void twoCommandsOpenTwoWindows();
    void nothingLogged();
    void noHeadingOrCellCut();

private:
    SiteData *viewData(const char *siteId);

    std::unique_ptr<AppFixture> m_fixture;
    TestEnvironment *m_env = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestSiteData::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    m_env = m_fixture->environment();
    HistoryFixture::insert();
    m_main = HistoryFixture::open();
}

void TestSiteData::cleanup()
{
    m_main = nullptr;
    m_fixture.reset();
}

// Chooses View Site Data for a site; the window it opened, or nullptr.
SiteData *TestSiteData::viewData(const char *siteId)
{
    // Takes a snapshot before the command, so a window left from an earlier command isn't
    // returned.
    const QList<SiteData *> before = dataWindows();
    HistoryFixture::select(m_main, siteId);
    // If the command wasn't dispatched, no window was opened.
    if (!m_main->menuBar1()->dispatch(QStringLiteral("mViewData"), m_main))
        return nullptr;
    for (SiteData *window : dataWindows()) {
        if (!before.contains(window))
            return window;
    }
    return nullptr;
}

void TestSiteData::rowsInLoggingOrder()
{
    SiteData *window = viewData(HistoryFixture::kYearEnd);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Year End"));
    // The design's 240 by 400, wider by what the columns need in this font (noHeadingOrCellCut).
    const int wider = window->width() - 240;
    QVERIFY(wider >= 0);
    QCOMPARE(window->height(), 400);
    // The list sits 20 from the left and 14 from the top and leaves 20 at the right and bottom.
    // That makes it 240 - 40 = 200 wide and 400 - 34 = 366 high.
    QCOMPARE(window->SiteList()->geometry(), QRect(20, 14, 200 + wider, 366));
    window->resize(300 + wider, 500);
    // After resizing to 300 by 500 the margins are kept, giving 300 - 40 = 260 and 500 - 34 = 466.
    // QTRY is used because the layout follows the resize event.
    QTRY_COMPARE(window->SiteList()->geometry(), QRect(20, 14, 260 + wider, 466));

    const SiteDataModel *model = window->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Date");
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Alexa Rank");
    for (int section : {0, 1}) {
        // Each column is at least 90 wide, can't be resized by the user and shows its text
        // centred.
        QVERIFY(window->SiteList()->header()->sectionSize(section) >= 90);
        QCOMPARE(window->SiteList()->header()->sectionResizeMode(section), QHeaderView::Fixed);
        QCOMPARE(model->index(0, section).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignHCenter | Qt::AlignVCenter);
    }
    QCOMPARE(column(window, 0),
             QStringList({"2012-12-30", "2012-12-31", "2013-01-01", "2013-01-02"}));
    // Ranks are shown with thousands separators, and the NULL rank shows as an empty cell.
    QCOMPARE(column(window, 1), QStringList({"20,000", "1,234,567", "950", ""}));
    // The hidden column holds the ungrouped rank for the same rows.
    QCOMPARE(column(window, 99), QStringList({"20000", "1234567", "950", ""}));
    // Accessibility tools get the same grouped text that is displayed.
    QCOMPARE(model->index(1, 1).data(Qt::AccessibleTextRole).toString(), "1,234,567");
    QCOMPARE(window->SiteList()->selectionModel()->selectedRows().size(), 1);
    // The first row starts out selected.
    QCOMPARE(window->SiteList()->selectionModel()->selectedRows().constFirst().row(), 0);
    QVERIFY(!window->SiteList()->accessibleName().isEmpty());
}

void TestSiteData::sorting_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("dates");
    // Ascending by rank gives the NULL rank first, then 950, 20000 and 1234567, which is numeric
    // order. Sorting the grouped text would put 1,234,567 before 20,000.
    QTest::newRow("rank ascending")
        << 1 << Qt::AscendingOrder
        << QStringList{"2013-01-02", "2013-01-01", "2012-12-30", "2012-12-31"};
    QTest::newRow("rank descending")
        << 1 << Qt::DescendingOrder
        << QStringList{"2012-12-31", "2012-12-30", "2013-01-01", "2013-01-02"};
    QTest::newRow("date descending")
        << 0 << Qt::DescendingOrder
        << QStringList{"2013-01-02", "2013-01-01", "2012-12-31", "2012-12-30"};
}

void TestSiteData::sorting()
{
    QFETCH(int, section);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, dates);
    SiteData *window = viewData(HistoryFixture::kYearEnd);
    QVERIFY(window);
    // Changing the sort indicator resorts the rows, just as a click on the heading would.
    window->SiteList()->header()->setSortIndicator(section, order);
    QCOMPARE(column(window, 0), dates);
    // The hidden cell moves with its row.
    QCOMPARE(window->model()->cell(dates.indexOf("2012-12-31"), 99), QStringLiteral("1234567"));

    // Back to date order by a click on the date heading.
    window->SiteList()->header()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(column(window, 0),
             QStringList({"2012-12-30", "2012-12-31", "2013-01-01", "2013-01-02"}));
}

void TestSiteData::twoCommandsOpenTwoWindows()
{
    SiteData *first = viewData(HistoryFixture::kThreeDays);
    SiteData *second = viewData(HistoryFixture::kThreeDays);
    QVERIFY(first && second && first != second);
    QCOMPARE(dataWindows().size(), 2);
    QCOMPARE(column(second, 1), column(first, 1));
    // Both windows read the same rows.
    QCOMPARE(column(first, 1), QStringList({"100", "120", "90"}));

    // A window is a snapshot: later changes to the log leave it as it was.
    TestEnvironment::execute({"Delete from Log where SiteID=101"});
    QCOMPARE(column(first, 1), QStringList({"100", "120", "90"}));
    first->close();
    // The closed window goes through a deferred delete. Flushing those events leaves only the
    // second window in the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(dataWindows(), QList<SiteData *>{second});
}

void TestSiteData::nothingLogged()
{
    m_platform->expectMessage("Please click on a site that has some historical data.");
    // No window is returned, since the command opens none for a site with no rows.
    QVERIFY(!viewData(HistoryFixture::kNever));
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(dataWindows().isEmpty());
}

void TestSiteData::noHeadingOrCellCut()
{
    // Adds a distant date and a nine-digit rank to the site with one logged day, making
    // 999,999,999 the widest cell text.
    TestEnvironment::execute({"Insert into Log (LogDate, Rank, MyDelta, SiteID) values "
                              "('2028-08-28', 999999999, 0, 104)"});
    SiteData *window = viewData(HistoryFixture::kOnce);
    QVERIFY(window);
    // Column widths are only final once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(column(window, SiteDataModel::kRankDisplay).constLast(),
             QStringLiteral("999,999,999"));
    QHeaderView *header = window->SiteList()->header();
    // QTreeView declares sizeHintForColumn protected, but through the base class it is public.
    const auto *view = static_cast<const QAbstractItemView *>(window->SiteList());
    for (int column : {SiteDataModel::kDate, SiteDataModel::kRankDisplay}) {
        // Whichever column is sorted shows the indicator beside its heading.
        header->setSortIndicator(column, Qt::AscendingOrder);
        // Both the heading text with its sort indicator and the column's widest cell must fit
        // within the section.
        QVERIFY(header->sectionSizeHint(column) <= header->sectionSize(column));
        QVERIFY(view->sizeHintForColumn(column) <= header->sectionSize(column));
    }
    // The window is wide enough for both columns beside the scroll bar.
    QVERIFY(header->length() <= window->SiteList()->viewport()->width());
}

TALLYHAWK_TEST_MAIN(TestSiteData)
#include "tst_sitedata.moc"
