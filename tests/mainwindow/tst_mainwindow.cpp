#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "mainwindow/Main.h"
#include "mainwindow/MainGeometry.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "menus/Hint1.h"
#include "platform/Clock.h"
#include "platform/Code.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = ScriptedPlatform::install(); }
    void cleanup() { ScriptedPlatform::uninstall(); }
    void design();
    void placement_data();
    void placement();
    void fitOnScreen_data();
    void fitOnScreen();
    void closeSaves_data();
    void closeSaves();
    void categoriesInByteOrder();
    void updateButton_data();
    void updateButton();
    void updateButtonAfterDateChanges();
    void emptyDatabase();
    void failedConnectionLeavesEmptyWindow();
    void disableAndEnable();
    void olderFileIsIndexedBehindTheList_data();
    void olderFileIsIndexedBehindTheList();
    void listWithoutTheIndex_data();
    void listWithoutTheIndex();
    void statusBarBelowTheDesign();
    void updateButtonTip();
    void f5PressesUpdate();
    void noHeadingOrCellCut();

private:
    ScriptedPlatform *m_platform = nullptr;
};

void TestMainWindow::design()
{
    TestEnvironment env;
    env.createDatabase();
    Main *main = SingleInstance<Main>::get();
    QCOMPARE(main->windowTitle(), QStringLiteral("Tallyhawk"));
    QCOMPARE(main->minimumSize(), QSize(907, 200));
    QWidget *panel = main->centralWidget();
    const QList<QPair<QString, QRect>> controls = {
        {"pmCategory", {20, 16, 158, 20}}, {"pbUpdate", {190, 14, 80, 22}},
        {"pbGraph", {608, 14, 88, 22}},    {"pbGoAlexa", {702, 14, 91, 22}},
        {"pbGoToSite", {799, 14, 88, 22}}, {"SiteList", {20, 48, 867, 332}}};
    main->show();
    panel->resize(907, 400);
    for (const auto &[name, rect] : controls) {
        QWidget *control = panel->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), rect);
    }
    // Right-anchored buttons keep their distance to the right edge; the list grows.
    panel->resize(1007, 500);
    QCOMPARE(panel->findChild<QWidget *>("pbGoToSite")->geometry(), QRect(899, 14, 88, 22));
    QCOMPARE(panel->findChild<QWidget *>("pmCategory")->geometry(), QRect(20, 16, 158, 20));
    QCOMPARE(panel->findChild<QWidget *>("SiteList")->geometry(), QRect(20, 48, 967, 432));

    QCOMPARE(panel->findChild<QWidget *>("pbGraph")->toolTip(),
             QStringLiteral("Graph the rank trend for the selected website."));
    QCOMPARE(main->pmCategory()->toolTip(), QStringLiteral("Category List"));
    QVERIFY(main->pmCategory()->font().bold());
    QWidget *next = main->pmCategory();
    for (const char *name : {"pbUpdate", "pbGraph", "pbGoAlexa", "pbGoToSite", "SiteList"}) {
        next = next->nextInFocusChain();
        while (!next->objectName().startsWith("pb") && next->objectName() != "SiteList")
            next = next->nextInFocusChain();
        QCOMPARE(next->objectName(), QString::fromLatin1(name));
    }
    // Every control is exposed to assistive technology by a name.
    for (const auto &[name, rect] : controls) {
        QAccessibleInterface *face =
            QAccessible::queryAccessibleInterface(panel->findChild<QWidget *>(name));
        QVERIFY(!face->text(QAccessible::Name).isEmpty());
    }
    QCOMPARE(
        main->SiteList()->siteModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
        QStringLiteral("Alexa Rank"));
}

void TestMainWindow::placement_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("seeded") << 100 << 100 << 600 << 915 << QRect(100, 100, 915, 600);
    QTest::newRow("zero top and left") << 0 << 0 << 600 << 915 << QRect(0, 70, 915, 600);
    QTest::newRow("negative") << -3 << -5 << 600 << 915 << QRect(50, 70, 915, 600);
    QTest::newRow("too small") << 100 << 100 << 150 << 800 << QRect(100, 100, 907, 200);
    // The test's screen is 1920 by 1200.
    QTest::newRow("off the screen") << 5000 << 9000 << 300 << 1000 << QRect(920, 900, 1000, 300);
}

void TestMainWindow::placement()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, height);
    QFETCH(int, width);
    QFETCH(QRect, geometry);
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute(
        {QStringLiteral("Update Settings Set MainTop=%1, MainLeft=%2, MainHeight=%3, MainWidth=%4")
             .arg(top)
             .arg(left)
             .arg(height)
             .arg(width)});
    Main *main = SingleInstance<Main>::get();
    QCOMPARE(main->geometry(), geometry);
}

void TestMainWindow::fitOnScreen_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<int>("titleBar");
    QTest::addColumn<QRect>("restored");
    // A screen of 1280 by 800 with a panel along its top.
    const QList<QRect> screen{QRect(0, 30, 1280, 770)};
    QTest::newRow("inside") << QRect(100, 100, 915, 600) << screen << 0
                            << QRect(100, 100, 915, 600);
    QTest::newRow("partly off to the right")
        << QRect(600, 100, 915, 600) << screen << 0 << QRect(365, 100, 915, 600);
    QTest::newRow("partly off below")
        << QRect(100, 500, 915, 600) << screen << 0 << QRect(100, 200, 915, 600);
    QTest::newRow("under the panel")
        << QRect(100, 10, 915, 600) << screen << 0 << QRect(100, 30, 915, 600);
    QTest::newRow("wholly off") << QRect(9000, 5000, 1000, 300) << screen << 0
                                << QRect(280, 500, 1000, 300);
    QTest::newRow("larger than the screen")
        << QRect(50, 70, 2000, 1200) << screen << 0 << QRect(0, 30, 1280, 770);
    // The title bar, above the window's inside, stays on the screen too.
    QTest::newRow("title bar under the panel")
        << QRect(100, 40, 915, 600) << screen << 20 << QRect(100, 50, 915, 600);
    QTest::newRow("larger than the screen, with its title bar")
        << QRect(50, 70, 2000, 1200) << screen << 20 << QRect(0, 50, 1280, 750);
    QTest::newRow("inside, with its title bar")
        << QRect(100, 100, 915, 600) << screen << 20 << QRect(100, 100, 915, 600);
    // 1280 by 1024 at scale 2: narrower than the window's minimum width, which it keeps.
    QTest::newRow("screen below the minimum")
        << QRect(100, 100, 915, 600) << QList<QRect>{QRect(0, 0, 640, 512)} << 0
        << QRect(0, 0, 907, 512);
    const QList<QRect> two{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    QTest::newRow("on the second screen")
        << QRect(1500, 100, 915, 600) << two << 0 << QRect(1500, 100, 915, 600);
    QTest::newRow("mostly on the second screen")
        << QRect(1000, 100, 915, 600) << two << 0 << QRect(1280, 100, 915, 600);
    QTest::newRow("second screen unplugged")
        << QRect(2500, 100, 915, 600) << QList<QRect>{two.constFirst()} << 0
        << QRect(365, 100, 915, 600);
}

void TestMainWindow::fitOnScreen()
{
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, areas);
    QFETCH(int, titleBar);
    QFETCH(QRect, restored);
    QCOMPARE(code::FitOnScreen(saved, areas, QSize(907, 200), titleBar), restored);
}

void TestMainWindow::closeSaves_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("saved");
    QTest::newRow("positive") << QRect(30, 40, 950, 500) << true;
    QTest::newRow("left 0") << QRect(0, 40, 950, 500) << false;
    QTest::newRow("top 0") << QRect(30, 0, 950, 500) << false;
}

void TestMainWindow::closeSaves()
{
    QFETCH(QRect, geometry);
    QFETCH(bool, saved);
    TestEnvironment env;
    env.createDatabase();
    Main *main = SingleInstance<Main>::get();
    main->setGeometry(geometry);
    main->close();
    const RecordSet settings = TestEnvironment::select("Select * from Settings");
    const QRect stored(settings.integer(0, "MainLeft"), settings.integer(0, "MainTop"),
                       settings.integer(0, "MainWidth"), settings.integer(0, "MainHeight"));
    QCOMPARE(stored, saved ? geometry : QRect(100, 100, 915, 600));
}

void TestMainWindow::categoriesInByteOrder()
{
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute({"Insert into Category (Name) values ('apple')",
                              "Insert into Category (Name) values ('Zebra')"});
    Main *main = SingleInstance<Main>::get();
    QStringList names;
    for (int i = 0; i < main->pmCategory()->count(); ++i)
        names << main->pmCategory()->itemText(i);
    QCOMPARE(names, (QStringList{"Investing", "News", "SEO", "Shopping", "Social Networks", "Zebra",
                                 "apple"}));
    QCOMPARE(main->pmCategory()->itemData(5).toString(), QStringLiteral("7"));
    QCOMPARE(main->pmCategory()->currentIndex(), 0);
    QCOMPARE(main->siteModel()->rowCount(), 4); // Investing
}

void TestMainWindow::updateButton_data()
{
    QTest::addColumn<QString>("lastUpdate");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("newCategory");
    QTest::newRow("today") << "2013-03-05" << false << false;
    QTest::newRow("earlier day") << "2013-03-04" << true << false;
    QTest::newRow("never") << QString() << true << true;
}

void TestMainWindow::updateButton()
{
    QFETCH(QString, lastUpdate);
    QFETCH(bool, enabled);
    QFETCH(bool, newCategory);
    TestEnvironment env;
    env.createDatabase();
    if (!lastUpdate.isNull())
        TestEnvironment::execute(
            {"Update Category Set LastUpdate='" + lastUpdate + "' where ID=2"});
    Main *main = SingleInstance<Main>::get();
    QCOMPARE(main->pmCategory()->currentText(), QStringLiteral("Investing"));
    QCOMPARE(main->pbUpdate()->isEnabled(), enabled);
    QCOMPARE(main->newCategory(), newCategory);
}

void TestMainWindow::updateButtonAfterDateChanges()
{
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute({"Update Category Set LastUpdate='2013-03-05' where ID=2"});
    Main *main = SingleInstance<Main>::get();
    QVERIFY(!main->pbUpdate()->isEnabled());
    main->pmCategory()->setCurrentIndex(1);
    QVERIFY(main->pbUpdate()->isEnabled());
    QVERIFY(main->newCategory());
    Clock::setFixedDate(QDate(2013, 3, 6));
    main->pmCategory()->setCurrentIndex(0);
    QVERIFY(main->pbUpdate()->isEnabled());
    QVERIFY(!main->newCategory());
}

void TestMainWindow::emptyDatabase()
{
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute({"Delete from Site", "Delete from Category"});
    Main *main = SingleInstance<Main>::get();
    QCOMPARE(main->pmCategory()->count(), 0);
    QCOMPARE(main->pmCategory()->currentIndex(), -1);
    QCOMPARE(main->siteModel()->rowCount(), 0);
    QVERIFY(!main->pbUpdate()->isEnabled());
}

void TestMainWindow::failedConnectionLeavesEmptyWindow()
{
    TestEnvironment env;
    env.createDatabase();
    code::fGlobalDB = env.folder() + "/missing.sqlite";
    m_platform->expectMessage("Can't open Tallyhawk.sqlite database file.");
    Main *main = SingleInstance<Main>::get();
    QCOMPARE(m_platform->messages, QStringList{"Can't open Tallyhawk.sqlite database file."});
    QCOMPARE(main->pmCategory()->count(), 0);
    QVERIFY(!main->pbUpdate()->isEnabled());
    main->close();
    QVERIFY(!QFile::exists(code::fGlobalDB));
}

void TestMainWindow::disableAndEnable()
{
    TestEnvironment env;
    env.createDatabase();
    Main *main = SingleInstance<Main>::get();
    main->pmCategory()->setCurrentIndex(1);
    QVERIFY(main->pbUpdate()->isEnabled());
    main->DisableWindow();
    QVERIFY(!main->pmCategory()->isEnabled());
    QVERIFY(!main->SiteList()->isEnabled());
    QVERIFY(main->pbUpdate()->isEnabled());
    main->EnableWindow();
    QVERIFY(main->pmCategory()->isEnabled());
    QVERIFY(main->SiteList()->isEnabled());
}

void TestMainWindow::olderFileIsIndexedBehindTheList_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << true;
    QTest::newRow("read-only") << false;
}

void TestMainWindow::olderFileIsIndexedBehindTheList()
{
    QFETCH(bool, writable);
    TestEnvironment env;
    env.createDatabase();
    // A file made before the reading index existed.
    TestEnvironment::execute({"DROP INDEX LogDateSiteID"});
    if (!writable)
        TestEnvironment::makeReadOnly(env.databaseFile());
    Main *main = SingleInstance<Main>::get();
    auto *status = main->findChild<QLabel *>("stStatus");
    // The list is there at once; the index is built behind it.
    QVERIFY(main->siteModel()->rowCount() > 0);
    QVERIFY(main->isWorking());
    QVERIFY(status->text().startsWith("Indexing the history"));
    QTRY_VERIFY_WITH_TIMEOUT(!main->isWorking(), 30000);
    QVERIFY(main->pmCategory()->isEnabled());
    const qsizetype indexes =
        TestEnvironment::select("Select * from sqlite_master where name='LogDateSiteID'").count();
    QCOMPARE(indexes, writable ? 1 : 0);
    if (writable) {
        QVERIFY(status->text().isEmpty());
    } else {
        // Said once, in the status bar; the file is used as it is.
        QVERIFY2(status->text().startsWith("The history couldn't be indexed (") &&
                     status->text().endsWith("): large categories will load slowly."),
                 qPrintable(status->text()));
        main->pmCategory()->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(main->siteModel()->rowCount() > 0, 30000);
    }
    QVERIFY(m_platform->messages.isEmpty());
}

void TestMainWindow::listWithoutTheIndex_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::newRow("one choice") << QList<int>{1};
    QTest::newRow("back to the first") << QList<int>{1, 0};
    QTest::newRow("a newer choice during a load") << QList<int>{1, 0, 1};
}

void TestMainWindow::listWithoutTheIndex()
{
    QFETCH(QList<int>, choices);
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute({"DROP INDEX LogDateSiteID"});
    TestEnvironment::makeReadOnly(env.databaseFile());
    Main *main = SingleInstance<Main>::get();
    QTRY_VERIFY_WITH_TIMEOUT(!main->isWorking(), 30000);
    auto *status = main->findChild<QLabel *>("stStatus");
    // Each choice is made before the load of the one before could report.
    for (int choice : choices)
        main->pmCategory()->setCurrentIndex(choice);
    const QString shown = main->pmCategory()->currentText();
    QVERIFY(main->isLoadingSites());
    QCOMPARE(status->text(), QStringLiteral("Loading the sites of %1...").arg(shown));
    // The list is being read: a command that needs it waits.
    main->pbUpdate_Action();
    QCOMPARE(status->text(), QStringLiteral("Loading the sites of %1...").arg(shown));
    QTRY_VERIFY_WITH_TIMEOUT(!main->isLoadingSites(), 30000);
    QVERIFY(status->text().isEmpty());
    // The rows are the chosen category's, every one of them, ranks included.
    const RecordSet expected = TestEnvironment::select(
        "Select Site.ID, Log.Rank From Site Left Join Log On Log.SiteID = Site.ID And "
        "Log.LogDate = Site.LastUpdate Where CategoryID = " +
        main->pmCategory()->currentData().toString() + " Order by Site.ID");
    QVERIFY(expected.count() > 0);
    QCOMPARE(main->siteModel()->rowCount(), expected.count());
    for (qsizetype i = 0; i < expected.count(); ++i) {
        const int row = main->siteModel()->rowOfSite(expected.text(i, 0));
        QVERIFY2(row >= 0, qPrintable(expected.text(i, 0)));
        QCOMPARE(main->siteModel()->cell(row, code::kRank).toLongLong(), expected.integer(i, 1));
    }
    QVERIFY(m_platform->messages.isEmpty());
}

void TestMainWindow::statusBarBelowTheDesign()
{
    TestEnvironment env;
    env.createDatabase();
    Main *main = SingleInstance<Main>::get();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The status bar lies below the content area, outside the design.
    QVERIFY(main->statusBar()->isVisible());
    QCOMPARE(main->statusBar()->geometry().top(), main->centralWidget()->geometry().bottom() + 1);
    auto *status = main->statusBar()->findChild<QLabel *>("stStatus");
    QVERIFY(status);
    // The text is what a screen reader reads: no fixed name stands in front of it.
    QVERIFY(status->accessibleName().isEmpty());
}

void TestMainWindow::updateButtonTip()
{
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute({"Update Category Set LastUpdate='2013-03-05' where ID=2"});
    Main *main = SingleInstance<Main>::get();
    QVERIFY(!main->pbUpdate()->isEnabled());
    QCOMPARE(main->pbUpdate()->toolTip(),
             QStringLiteral("Updated today; available again tomorrow"));
    main->pmCategory()->setCurrentIndex(1);
    QVERIFY(main->pbUpdate()->isEnabled());
    QCOMPARE(main->pbUpdate()->toolTip(),
             QStringLiteral("Fetch today's rank of every website in this category (F5)"));

    TestEnvironment::execute({"Delete from Site", "Delete from Category"});
    TestEnvironment::closeAllWindows();
    main = SingleInstance<Main>::get();
    QVERIFY(!main->pbUpdate()->isEnabled());
    QCOMPARE(main->pbUpdate()->toolTip(), QStringLiteral("There is no category to update"));
}

void TestMainWindow::f5PressesUpdate()
{
    TestEnvironment env;
    env.createDatabase();
    TestEnvironment::execute({"Delete from Site"});
    Main *main = SingleInstance<Main>::get();
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QVERIFY(main->pbUpdate()->isEnabled());
    // The list has the focus, as it would after a click on a row.
    main->SiteList()->setFocus();
    m_platform->expectMessage("No sites to update. Please add some.");
    QTest::keyClick(main, Qt::Key_F5);
    // The shortcut presses the button as a click would, which takes a moment to show.
    QTRY_COMPARE(m_platform->messages, QStringList{"No sites to update. Please add some."});
    main->pbUpdate()->setEnabled(false);
    QTest::keyClick(main, Qt::Key_F5);
    QTest::qWait(300);
    QCOMPARE(m_platform->messages.size(), 1);
}

void TestMainWindow::noHeadingOrCellCut()
{
    TestEnvironment env;
    env.createDatabase();
    // The widest texts each column holds: a date stamp, the no-rank value, the largest fall.
    const QString site = "(select min(ID) from Site where CategoryID=2)";
    TestEnvironment::execute(
        {"Update Site Set LastUpdate='2028-08-28' where ID=" + site,
         "Insert into Log (LogDate, Rank, MyDelta, SiteID) select '2028-08-28', 999999999, "
         "-999999998, " +
             site});
    Main *main = SingleInstance<Main>::get();
    QCOMPARE(main->pmCategory()->currentData().toString(), QStringLiteral("2"));
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const int row = main->siteModel()->rowCount() - 1; // sorted by rank, the no-rank site last
    QCOMPARE(main->siteModel()->cell(row, code::kRankDisplay), QStringLiteral("999,999,999"));
    QCOMPARE(main->siteModel()->cell(row, code::kLastUpdate), QStringLiteral("2028-08-28"));
    QHeaderView *header = main->SiteList()->header();
    for (int column = code::kSiteName; column < code::kNotes; ++column) {
        // Whichever column is sorted shows the indicator beside its heading.
        header->setSortIndicator(column, Qt::AscendingOrder);
        QVERIFY2(header->sectionSizeHint(column) <= header->sectionSize(column),
                 qPrintable(QString::number(column)));
        const auto *view = static_cast<const QAbstractItemView *>(main->SiteList());
        QVERIFY2(view->sizeHintForColumn(column) <= header->sectionSize(column),
                 qPrintable(QString::number(column)));
    }
}

// Large enough for every window design at its saved size.
TALLYHAWK_TEST_MAIN_ON_SCREEN(TestMainWindow, 1920, 1200)
#include "tst_mainwindow.moc"
