/*
 * Drives the application's start-up and its menu commands through a scripted platform that records
 * messages, browser opens and the quit status. The cases cover first and later launches, a
 * database file that cannot be read or created, reopening and raising single-instance windows, the
 * application's identity, and service errors reported at start. init installs a fresh scripted
 * platform for every test and cleanup removes it, and each test builds its own test environment
 * folder. Each expected message is announced with expectMessage before the App call that shows it.
 */
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "menus/About.h"
#include "menus/Hint1.h"
#include "menus/HomePage.h"
#include "menus/MenuBar.h"
#include "platform/Code.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = ScriptedPlatform::install(); }
    void cleanup() { ScriptedPlatform::uninstall(); }
    void firstLaunch();
    void secondLaunch();
    void fileThatIsNotADatabase();
    void folderThatCannotBeWritten();
    void reopenedMainWindowComesBackWhereItWas();
    void preferencesAndHomePage();
    void aboutIsSingleInstance();
    void minimisedMainWindowComesToFront();
    void identity();
    void servicesErrorAtStart_data();
    void servicesErrorAtStart();

private:
    ScriptedPlatform *m_platform = nullptr;
};

// With no database in the folder, opening creates the file, marks a first run, and shows the main
// window and then the first hint, with the hint counter at 1.
void TestStartup::firstLaunch()
{
    TestEnvironment env;
    App app(env.folder());
    app.Event_Open();
    QVERIFY(code::FirstRun);
    QCOMPARE(code::HintCounter, 1);
    QVERIFY(QFile::exists(env.databaseFile()));
    Main *main = SingleInstance<Main>::existing();
    QVERIFY(main && main->isVisible());
    QVERIFY(code::MainOpen);
    // The hint shows right after the main window, in front of it.
    QVERIFY(SingleInstance<Hint1>::existing());
    // The hint exists at once, but its visibility is polled so that showing it through later
    // events still passes.
    QTRY_VERIFY(SingleInstance<Hint1>::existing()->isVisible());
    QVERIFY(code::Hint1Open);
    QVERIFY(!m_platform->quitStatus);
}

void TestStartup::secondLaunch()
{
    TestEnvironment env;
    // With an existing database there is no first run, the hint counter stays 0, and no hint
    // window is made.
    env.createDatabase();
    App app(env.folder());
    app.Event_Open();
    QVERIFY(!code::FirstRun);
    QCOMPARE(code::HintCounter, 0);
    QVERIFY(SingleInstance<Main>::existing());
    QVERIFY(!SingleInstance<Hint1>::existing());
}

// 4096 bytes of 'x' are not a database: one message, quit status 0, no main window, and the file
// is left exactly as it was.
void TestStartup::fileThatIsNotADatabase()
{
    TestEnvironment env;
    QFile file(env.databaseFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    m_platform->expectMessage("Can't open database file.");
    App app(env.folder());
    app.Event_Open();
    QCOMPARE(m_platform->messages, QStringList{"Can't open database file."});
    QCOMPARE(m_platform->quitStatus, 0);
    QVERIFY(!SingleInstance<Main>::existing());
    // Reading the file back proves that start-up neither overwrote nor recreated it.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
}

void TestStartup::folderThatCannotBeWritten()
{
    TestEnvironment env;
    const QString text = "Can't create database file. Make sure you have the program installed "
                         "in a folder where files can be created.";
    m_platform->expectMessage(text);
    // No file can be created in /proc/self, so start-up must show the create message, quit with
    // status 0 and open no window.
    App app(QStringLiteral("/proc/self"));
    app.Event_Open();
    QCOMPARE(m_platform->messages, QStringList{text});
    QCOMPARE(m_platform->quitStatus, 0);
    QVERIFY(!SingleInstance<Main>::existing());
}

void TestStartup::reopenedMainWindowComesBackWhereItWas()
{
    TestEnvironment env;
    env.createDatabase();
    App app(env.folder());
    app.Event_Open();
    Main *main = SingleInstance<Main>::existing();
    // Gives the window a known geometry before closing it, so the reopened window can be checked
    // against it.
    main->setGeometry(140, 120, 1000, 500);
    main->close();
    QVERIFY(!code::MainOpen);
    QVERIFY(!SingleInstance<Main>::existing());
    // Runs any pending deferred deletions before the window is asked for again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The menu bar made here is deleted by the test at the end.
    MenuBar *bar = MenuBar::MenuBar1(nullptr);
    QVERIFY(bar->dispatch("mOpenMain", nullptr));
    Main *again = SingleInstance<Main>::existing();
    QVERIFY(again && again != nullptr);
    // The reopened window must come back with the geometry the closed one had.
    QCOMPARE(again->geometry(), QRect(140, 120, 1000, 500));
    QVERIFY(code::MainOpen);
    // Asking again brings the same window forward.
    QVERIFY(bar->dispatch("mOpenMain", nullptr));
    QCOMPARE(SingleInstance<Main>::existing(), again);
    delete bar;
}

void TestStartup::preferencesAndHomePage()
{
    TestEnvironment env;
    App app(env.folder());
    const QString prefs = "This progam does not have any preferences. However, you can change a "
                          "couple of things for individual websites by using the 'Change Site' "
                          "command on the 'File' menu.";
    m_platform->expectMessage(prefs);
    // The preferences command only shows its message; the home page command hands the home page
    // address to the platform.
    QVERIFY(app.handleMenuCommand("mPrefs"));
    QCOMPARE(m_platform->messages, QStringList{prefs});
    QVERIFY(app.handleMenuCommand("mHomePage"));
    QCOMPARE(m_platform->opened, QList<QUrl>{QUrl(code::kHomePage)});

    // With no browser to take it, the user learns why nothing opened.
    m_platform->browserFails = true;
    // The failure message names the home page address and must be the last message shown.
    const QString failed = "Couldn't open " + code::kHomePage + " in a web browser.";
    m_platform->expectMessage(failed);
    QVERIFY(app.handleMenuCommand("mHomePage"));
    QCOMPARE(m_platform->messages.last(), failed);
}

void TestStartup::aboutIsSingleInstance()
{
    TestEnvironment env;
    App app(env.folder());
    // Asking for About twice keeps the same single window.
    QVERIFY(app.handleMenuCommand("mAbout"));
    About *about = SingleInstance<About>::existing();
    QVERIFY(about && about->isVisible());
    QVERIFY(app.handleMenuCommand("mAbout"));
    QCOMPARE(SingleInstance<About>::existing(), about);
}

// A second start asks for the main window: a minimised one is shown again, not left minimised.
void TestStartup::minimisedMainWindowComesToFront()
{
    TestEnvironment env;
    App app(env.folder());
    app.Event_Open();
    Main *main = SingleInstance<Main>::existing();
    QVERIFY(main);
    main->showMinimized();
    // Minimising is polled because the window system applies it later; the open command must then
    // restore this same window.
    QTRY_VERIFY(main->isMinimized());
    QVERIFY(app.handleMenuCommand("mOpenMain"));
    QCOMPARE(SingleInstance<Main>::existing(), main);
    QTRY_VERIFY(!main->isMinimized());
    QVERIFY(main->isVisible());
}

void TestStartup::identity()
{
    // identify sets the application's name, desktop file name and icon, and is called before any
    // window is made.
    App::identify();
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Tallyhawk"));
    // The desktop groups the program's windows under the launcher installed with this name.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(TALLYHAWK_APP_ID));
    TestEnvironment env;
    env.createDatabase();
    Main *main = SingleInstance<Main>::get();
    // The window shows the launcher's icon, drawn from its picture.
    QVERIFY(!main->windowIcon().pixmap(48).isNull());
    // Equal cache keys mean the window uses the application's own icon, not a separately drawn
    // one.
    QCOMPARE(main->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

void TestStartup::servicesErrorAtStart_data()
{
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<bool>("databaseOpens");
    QTest::addColumn<QStringList>("messages");
    const QString refused = "The rank service could not start: port 8780 is in use.";
    // An empty or all-space error is no error, a service error is shown as given, and when the
    // database also fails its message follows the service message.
    QTest::newRow("none") << QByteArray() << true << QStringList{};
    QTest::newRow("blank") << QByteArray("  ") << true << QStringList{};
    QTest::newRow("service failed") << refused.toUtf8() << true << QStringList{refused};
    QTest::newRow("database failed too")
        << refused.toUtf8() << false << QStringList{refused, "Can't open database file."};
}

void TestStartup::servicesErrorAtStart()
{
    QFETCH(QByteArray, error);
    QFETCH(bool, databaseOpens);
    QFETCH(QStringList, messages);
    TestEnvironment env;
    // A failing database is written as 4096 bytes that are not a database, as in
    // fileThatIsNotADatabase.
    if (databaseOpens) {
        env.createDatabase();
    } else {
        QFile file(env.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // The variable is set just before App starts and removed right after, so it affects only this
    // row.
    qputenv("TALLYHAWK_SERVICES_ERROR", error);
    for (const QString &text : messages)
        m_platform->expectMessage(text);
    App app(env.folder());
    app.Event_Open();
    qunsetenv("TALLYHAWK_SERVICES_ERROR");
    QCOMPARE(m_platform->messages, messages);
    // The main window exists exactly when the database opens, whether or not the services reported
    // an error.
    QCOMPARE(bool(SingleInstance<Main>::existing()), databaseOpens);
}

// Large enough for every window design at its saved size.
TALLYHAWK_TEST_MAIN_ON_SCREEN(TestStartup, 1920, 1200)
#include "tst_startup.moc"
