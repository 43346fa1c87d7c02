/*
 * Qt Test cases for the menu bars, the About window, the three hint windows and the moment the
 * program ends. Before each case, init installs a ScriptedPlatform and keeps it in m_platform, and
 * cleanup removes it. Cases that need the whole program build an App over a TestEnvironment
 * folder: with createDatabase it is a later run, and without it a first run. Windows are reached
 * through SingleInstance: get() returns a window, and existing() is checked to be null once that
 * window has gone. Hint progress lives in the shared code:: globals FirstRun, HintCounter and
 * HintNOpen, which AdvanceHints moves forward and some cases set by hand.
 */
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "charts/AlexaChart.h"
#include "charts/SiteData.h"
#include "dialogs/NewCategory.h"
#include "mainwindow/Main.h"
#include "menus/About.h"
#include "menus/Hint1.h"
#include "menus/Hint2.h"
#include "menus/Hint3.h"
#include "menus/Hints.h"
#include "menus/HomePage.h"
#include "menus/LinkLabel.h"
#include "menus/MenuBar.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

class TestMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The platform is kept so that linkOpensOnReleaseAnywhere can read the URLs it recorded in
    // `opened`.
    void init() { m_platform = ScriptedPlatform::install(); }
    void cleanup() { ScriptedPlatform::uninstall(); }
    void menuBar1Items();
    void editBarItems();
    void shortcutsAndRoles();
    void commandGoesToFrontWindowThenApplication();
    void editCommandsWorkOnFocusedField();
    void mainWindowShowsMenuBar1();
    void aboutWindow();
    void linkOpensOnReleaseAnywhere();
    void aboutSaysWhereRanksComeFrom();
    void hintWindows_data();
    void hintWindows();
    void firstRunHints();
    void closedHintIsNotClosedAgain();
    void laterRunShowsNoHint();
    void textsFollowThePalette();
    void programEndsWithItsLastMainWindow_data();
    void programEndsWithItsLastMainWindow();

private:
    // Valid only between init and cleanup of the current case.
    ScriptedPlatform *m_platform = nullptr;
};

// Checks the object name and text of each top-level menu, then of each item, in order across all
// three menus. Renaming, adding or reordering any item fails here. The "&" before a letter marks
// its mnemonic and is part of the text.
void TestMenus::menuBar1Items()
{
    std::unique_ptr<MenuBar> bar(MenuBar::MenuBar1(nullptr));
    QStringList menus;
    for (QAction *menu : bar->actions())
        menus << menu->objectName() + "=" + menu->text();
    QCOMPARE(menus, (QStringList{"FileMenu=&File", "EditMenu=&Edit", "mHelp=Help"}));

    QStringList items;
    for (QAction *menu : bar->actions()) {
        for (QAction *action : menu->menu()->actions())
            items << action->objectName() + "=" + (action->isSeparator() ? "-" : action->text());
    }
    QCOMPARE(items, (QStringList{"mNewCategory=Add Category",
                                 "mChangeCategory=Change Category",
                                 "mDeleteCategory=Delete Category",
                                 "UntitledSeparator0=-",
                                 "mAddSite=Add Site",
                                 "mEditSite=Change Site",
                                 "mDeleteSite=Delete Site",
                                 "UntitledSeparator=-",
                                 "mViewData=View Site Data",
                                 "mExport=Export Site Data",
                                 "mUpdateOneSite=Update One Site",
                                 "UntitledSeparator3=-",
                                 "mOpenMain=Open Main Window",
                                 "mSepOpenMain=-",
                                 "FileQuit=&Quit",
                                 "EditUndo=&Undo",
                                 "UntitledMenu1=-",
                                 "EditCut=Cu&t",
                                 "EditCopy=&Copy",
                                 "EditPaste=&Paste",
                                 "EditClear=&Delete",
                                 "UntitledMenu0=-",
                                 "EditSelectAll=Select &All",
                                 "mHomePage=Go to Tallyhawk Home Page",
                                 "mAbout=About",
                                 "mPrefs=Preferences"}));
}

void TestMenus::editBarItems()
{
    // EditBar holds only the Edit menu. Its item names are the same eight, separators included, as
    // the Edit part of MenuBar1.
    std::unique_ptr<MenuBar> bar(MenuBar::EditBar(nullptr));
    QCOMPARE(bar->actions().size(), 1);
    QCOMPARE(bar->actions().constFirst()->objectName(), QStringLiteral("EditMenu"));
    QCOMPARE(bar->itemNames(),
             (QStringList{"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste",
                          "EditClear", "UntitledMenu0", "EditSelectAll"}));
}

void TestMenus::shortcutsAndRoles()
{
    std::unique_ptr<MenuBar> bar(MenuBar::MenuBar1(nullptr));
    QCOMPARE(bar->item("FileQuit")->shortcut(), QKeySequence("Ctrl+Q"));
    QCOMPARE(bar->item("EditUndo")->shortcut(), QKeySequence("Ctrl+Z"));
    QCOMPARE(bar->item("EditCut")->shortcut(), QKeySequence("Ctrl+X"));
    QCOMPARE(bar->item("EditCopy")->shortcut(), QKeySequence("Ctrl+C"));
    QCOMPARE(bar->item("EditPaste")->shortcut(), QKeySequence("Ctrl+V"));
    QCOMPARE(bar->item("EditSelectAll")->shortcut(), QKeySequence("Ctrl+A"));
    // Counts every item that has a shortcut. The total of 6 equals the six checked above, so a
    // shortcut added anywhere else fails the comparison.
    int withShortcut = 0;
    for (const QString &name : bar->itemNames()) {
        // The null check makes a name without an action count as having no shortcut.
        if (QAction *action = bar->item(name); action && !action->shortcut().isEmpty())
            ++withShortcut;
    }
    QCOMPARE(withShortcut, 6);
    // Quit and Preferences carry roles that Qt uses to move them into the platform's own menu
    // places; About has NoRole, so it stays where the menu bar puts it.
    QCOMPARE(bar->item("FileQuit")->menuRole(), QAction::QuitRole);
    QCOMPARE(bar->item("mPrefs")->menuRole(), QAction::PreferencesRole);
    QCOMPARE(bar->item("mAbout")->menuRole(), QAction::NoRole);
}

// dispatch first asks the window it is given and then the application object, and returns whether
// either one handled the command. The database makes this a later run.
void TestMenus::commandGoesToFrontWindowThenApplication()
{
    TestEnvironment env;
    env.createDatabase();
    App app(env.folder());
    Main *main = SingleInstance<Main>::get();
    MenuBar *bar = main->menuBar1();
    // The main window has no handler for About: the application object takes it.
    QVERIFY(bar->dispatch("mAbout", main));
    QVERIFY(SingleInstance<About>::existing());
    // With no window in front only the application object is asked.
    QVERIFY(!bar->dispatch("mEditSite", nullptr));
    // With no window in front the main window's items are disabled; the application object's
    // stay enabled, Add Category among them.
    bar->enableItems(nullptr);
    // QVERIFY2 reports the item's name, so a failure says which item is still enabled.
    for (const char *item : {"mEditSite", "mDeleteSite", "mChangeCategory", "mDeleteCategory",
                             "mAddSite", "mViewData", "mExport", "mUpdateOneSite"})
        QVERIFY2(!bar->item(QString::fromLatin1(item))->isEnabled(), item);
    QVERIFY(bar->item("mNewCategory")->isEnabled());
    QVERIFY(bar->item("mOpenMain")->isEnabled());
    // Add Category is the application's: the main window offers it on.
    QVERIFY(!main->hasMenuHandler("mNewCategory"));
    QVERIFY(bar->dispatch("mNewCategory", main));
    // The dialog exists afterwards, which shows that the application object handled the command.
    QVERIFY(SingleInstance<NewCategory>::existing());
}

void TestMenus::editCommandsWorkOnFocusedField()
{
    std::unique_ptr<MenuBar> bar(MenuBar::EditBar(nullptr));
    QWidget window;
    // The field starts with no selection, so Cut is disabled while Select All is enabled.
    auto *field = new QLineEdit("hello world", &window);
    window.show();
    // Focus only reaches a widget in the active window, so the test waits until the field really
    // holds it before enabling items.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    bar->enableItems(&window);
    QVERIFY(!bar->item("EditCut")->isEnabled());
    QVERIFY(bar->item("EditSelectAll")->isEnabled());
    QVERIFY(bar->dispatch("EditSelectAll", &window));
    // Enable states are read after a fresh enableItems call, because the selection changed after
    // the last one.
    bar->enableItems(&window);
    QVERIFY(bar->item("EditCopy")->isEnabled());
    // Cut empties the field and puts all of "hello world" on the clipboard; Undo then brings the
    // text back.
    QVERIFY(bar->dispatch("EditCut", &window));
    QCOMPARE(field->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello world"));
    QVERIFY(bar->dispatch("EditUndo", &window));
    QCOMPARE(field->text(), QStringLiteral("hello world"));
}

void TestMenus::mainWindowShowsMenuBar1()
{
    TestEnvironment env;
    env.createDatabase();
    Main *main = SingleInstance<Main>::get();
    // The menu bar Qt shows for Main is the same object as menuBar1.
    QCOMPARE(main->menuBar(), main->menuBar1());
    QVERIFY(main->menuBar1()->item("mUpdateOneSite"));
    About *about = SingleInstance<About>::get();
    // About gets no menu bar of its own; programEndsWithItsLastMainWindow relies on this.
    QVERIFY(!about->findChild<QMenuBar *>());
}

void TestMenus::aboutWindow()
{
    About *about = SingleInstance<About>::get();
    QCOMPARE(about->windowTitle(), QStringLiteral("About Tallyhawk"));
    QCOMPARE(about->size(), QSize(428, 260));
    QCOMPARE(about->versionLabel()->text(), QStringLiteral("Version: " TALLYHAWK_VERSION));
    QCOMPARE(about->linkLabel()->text(), code::kHomePage);
    // Fixed geometry. The label is 400 px wide inside the 428 px window and starts at x 9.
    QCOMPARE(about->linkLabel()->geometry(), QRect(9, 157, 400, 31));
    // The Link role makes the label take the palette's Link color, which textsFollowThePalette
    // checks.
    QCOMPARE(about->linkLabel()->foregroundRole(), QPalette::Link);
    QCOMPARE(about->findChild<QLabel *>("StaticText5")->font().pointSize(), 24);
    QVERIFY(!about->linkLabel()->accessibleName().isEmpty());
}

void TestMenus::aboutSaysWhereRanksComeFrom()
{
    // Windows from earlier cases are closed first, and the endpoint is set before About is
    // obtained, so that the About below asks the scripted server.
    TestEnvironment::closeAllWindows();
    ScriptedHttpServer server;
    server.setSideScript([](const QByteArray &) {
        // The fields map into the label: list "demo", 57 domains and download "never" become
        // "Ranks from the demo list, 57 sites: no list downloaded yet".
        return ScriptedHttpServer::Reply{200, "application/json",
                                         R"({"list":"demo","domains":57,"download":"never"})"};
    });
    Endpoints::setRankService(server.base());
    About *about = SingleInstance<About>::get();
    // QTRY because the reply arrives through the event loop, not during get().
    QTRY_COMPARE(about->rankSourceLabel()->text(),
                 QStringLiteral("Ranks from the demo list, 57 sites: no list downloaded yet"));
    // The text must fit inside the window's height.
    QVERIFY(about->rankSourceLabel()->geometry().bottom() < about->height());
    TestEnvironment::closeAllWindows();
    // Points the rank service back at the closed loopback port, since the scripted server ends
    // with this function.
    Endpoints::setRankService(QStringLiteral("http://127.0.0.1:9"));
}

void TestMenus::linkOpensOnReleaseAnywhere()
{
    About *about = SingleInstance<About>::get();
    about->show();
    LinkLabel *link = about->linkLabel();
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    // Released far outside the label: the press grabbed the mouse, so the label still gets it.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-200, 300));
    // One press followed by one release, even outside the label, opens the home page once.
    QCOMPARE(m_platform->opened, QList<QUrl>{QUrl(code::kHomePage)});
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_platform->opened.size(), 1); // a release without a press does nothing
    QTest::mouseClick(link, Qt::LeftButton);
    // A click and the Return key each open it once more, taking the count from 1 to 2 to 3.
    QCOMPARE(m_platform->opened.size(), 2);
    QTest::keyClick(link, Qt::Key_Return);
    QCOMPARE(m_platform->opened.size(), 3);
}

void TestMenus::hintWindows_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("labelSize");
    QTest::addColumn<QString>("textStart");
    // Each window is 40 px wider than its label, which sits at (20, 14). Heights differ by 14 for
    // Hint1 and Hint2 (89 minus 75, 109 minus 95) and by 24 for Hint3 (143 minus 119).
    QTest::newRow("Hint1") << 1 << "Hint - Click Update" << QSize(212, 89) << QSize(172, 75)
                           << "Click the \"Update\" button, and Tallyhawk will fetch";
    QTest::newRow("Hint2") << 2 << "Hint - Categories" << QSize(212, 109) << QSize(172, 95)
                           << "Switch to the next category";
    QTest::newRow("Hint3") << 3 << "Hint - Graphs" << QSize(393, 143) << QSize(353, 119)
                           << "Alexa updates once per day.";
}

void TestMenus::hintWindows()
{
    QFETCH(int, which);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QSize, labelSize);
    QFETCH(QString, textStart);
    HintWindow *hint = nullptr;
    // Any value other than 1 or 2 selects Hint3.
    if (which == 1)
        hint = SingleInstance<Hint1>::get();
    else if (which == 2)
        hint = SingleInstance<Hint2>::get();
    else
        hint = SingleInstance<Hint3>::get();
    QCOMPARE(hint->windowTitle(), title);
    QCOMPARE(hint->size(), size);
    QCOMPARE(hint->label()->size(), labelSize);
    QCOMPARE(hint->label()->pos(), QPoint(20, 14));
    QVERIFY(hint->label()->text().startsWith(textStart));
    // Hints are Qt::Tool windows rather than ordinary top-level windows.
    QCOMPARE(hint->windowType(), Qt::Tool);
    if (which == 3)
        QVERIFY(hint->label()->text().contains("another update.\n\nAfter a few days"));
}

void TestMenus::firstRunHints()
{
    TestEnvironment env;
    App app(env.folder());
    app.Event_Open();
    // No database was created, so App treats this as a first run and opens Hint1.
    QVERIFY(code::FirstRun);
    QVERIFY(code::Hint1Open);
    // The hint shows once the main window is on the screen, floating above it.
    Main *main = SingleInstance<Main>::existing();
    QTRY_VERIFY(SingleInstance<Hint1>::existing()->isVisible());
    // The main window is the hint's transient parent, which window managers use to keep the hint
    // above it.
    QCOMPARE(SingleInstance<Hint1>::existing()->windowHandle()->transientParent(),
             main->windowHandle());

    code::AdvanceHints(main);
    // Each AdvanceHints closes the open hint and shows the next one: Hint1 at counter 1, then
    // Hint2 at 2.
    QCOMPARE(code::HintCounter, 2);
    QVERIFY(!code::Hint1Open);
    QVERIFY(!SingleInstance<Hint1>::existing());
    QVERIFY(code::Hint2Open);
    QCOMPARE(SingleInstance<Hint2>::existing()->height(), 109);
    QVERIFY(SingleInstance<Hint2>::existing()->isVisible());
    QCOMPARE(SingleInstance<Hint2>::existing()->windowHandle()->transientParent(),
             main->windowHandle());

    code::AdvanceHints(main);
    QVERIFY(!code::Hint2Open);
    QVERIFY(!SingleInstance<Hint2>::existing());
    QVERIFY(SingleInstance<Hint3>::existing()->isVisible());
    QCOMPARE(SingleInstance<Hint3>::existing()->height(), 143);

    // A third advance raises the counter to 4, but Hint3 stays open and no earlier hint comes
    // back.
    code::AdvanceHints(main);
    QCOMPARE(code::HintCounter, 4);
    QVERIFY(SingleInstance<Hint3>::existing()->isVisible());
    QVERIFY(!SingleInstance<Hint2>::existing());

    // The hints go with the main window; one reopened during a first run shows Hint1 again.
    SingleInstance<Main>::existing()->close();
    QVERIFY(!SingleInstance<Hint1>::existing());
    QVERIFY(!SingleInstance<Hint3>::existing());
    // FirstRun is still set, so reopening the main window starts again at Hint1.
    QVERIFY(app.handleMenuCommand("mOpenMain"));
    QVERIFY(code::Hint1Open);
    QTRY_VERIFY(SingleInstance<Hint1>::existing()->isVisible());
}

void TestMenus::closedHintIsNotClosedAgain()
{
    TestEnvironment env;
    // The first-run state is set by hand, without an App, as if Hint1 were showing.
    code::FirstRun = true;
    code::HintCounter = 1;
    QWidget mainWindow;
    mainWindow.show();
    // showAbove accepts any widget as the window the hint stays in front of.
    SingleInstance<Hint1>::get()->showAbove(&mainWindow);
    SingleInstance<Hint1>::existing()->close();
    // Closing the hint itself clears Hint1Open. AdvanceHints must then leave Hint1 alone and still
    // open Hint2.
    QVERIFY(!code::Hint1Open);
    code::AdvanceHints(&mainWindow);
    QVERIFY(!SingleInstance<Hint1>::existing());
    QVERIFY(code::Hint2Open);
}

void TestMenus::laterRunShowsNoHint()
{
    TestEnvironment env;
    env.createDatabase();
    App app(env.folder());
    app.Event_Open();
    // With a database present, neither opening the program nor reopening its main window shows a
    // hint.
    QVERIFY(!SingleInstance<Hint1>::existing());
    QVERIFY(!code::Hint1Open);
    SingleInstance<Main>::existing()->close();
    QVERIFY(app.handleMenuCommand("mOpenMain"));
    QVERIFY(!SingleInstance<Hint1>::existing());
}

void TestMenus::textsFollowThePalette()
{
    // The labels must take their colors from the application palette. A dark palette with distinct
    // text and link colors shows this.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Link, QColor(120, 170, 255));
    QApplication::setPalette(dark);
    About *about = SingleInstance<About>::get();
    Hint1 *hint = SingleInstance<Hint1>::get();
    const auto shown = [](const QLabel *label) {
        return label->palette().color(label->foregroundRole());
    };
    QCOMPARE(shown(about->findChild<QLabel *>("StaticText5")), QColor(230, 230, 230));
    QCOMPARE(shown(about->versionLabel()), QColor(230, 230, 230));
    QCOMPARE(shown(about->linkLabel()), QColor(120, 170, 255));
    QCOMPARE(shown(hint->label()), QColor(230, 230, 230));
    // The old palette is put back for later cases. QTRY lets the event loop run until the link
    // label shows the old Link color again.
    QApplication::setPalette(before);
    QTRY_COMPARE(shown(about->linkLabel()), before.color(QPalette::Link));
}

void TestMenus::programEndsWithItsLastMainWindow_data()
{
    // Each row is a window without a menu bar.
    QTest::addColumn<QString>("window");
    QTest::newRow("About") << "About";
    QTest::newRow("chart") << "chart";
    QTest::newRow("site data") << "site data";
}

void TestMenus::programEndsWithItsLastMainWindow()
{
    QFETCH(QString, window);
    TestEnvironment env;
    env.createDatabase();
    App app(env.folder());
    app.Event_Open();
    Main *main = SingleInstance<Main>::existing();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // A window without a menu bar, which can't reach Open Main Window or Quit.
    const auto open = [&]() -> QWidget * {
        if (window == "About") {
            app.handleMenuCommand("mAbout");
            return SingleInstance<About>::existing();
        }
        if (window == "chart") {
            // A blank white picture of the chart's size is enough to open a chart window.
            QImage picture(AlexaChart::kSize, QImage::Format_RGB32);
            picture.fill(Qt::white);
            return AlexaChart::open(picture);
        }
        // A site-data window for one site with a single record.
        return SiteData::open("Example", RecordSet({"LogDate", "Rank"}, {"2013-03-05", 5}));
    };
    // The program's own event loop runs until it ends, or until `guard` says it ran on.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });

    // Closing that window leaves the program running with its main window.
    QTimer::singleShot(0, open(), &QWidget::close);
    guard.start(200);
    // After 200 ms the program is still running, so closing that window did not end it.
    QCOMPARE(QApplication::exec(), 7);

    // Closing the main window ends the program, although that window is still open.
    QVERIFY(open()->isVisible());
    QTimer::singleShot(0, main, &QWidget::close);
    // Ten seconds is only a fallback. A return of 0 means the program ended on its own before the
    // guard fired.
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
}

TALLYHAWK_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
