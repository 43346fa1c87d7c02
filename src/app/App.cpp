#include "App.h"

#include "dialogs/NewCategory.h"
#include "dialogs/SiteListHost.h"
#include "mainwindow/Main.h"
#include "menus/About.h"
#include "menus/HomePage.h"
#include "menus/MenuBar.h"
#include "platform/Browser.h"
#include "platform/Code.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "store/TrackerDatabase.h"

#include <QApplication>
#include <QIcon>
#include <QUrl>

App::App(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    MenuBar::setApplicationHandler(this);
    // The dialogs reach the main window through this; a closed one is opened afresh.
    SiteListHost::setFinder([](bool open) -> SiteListHost * {
        if (!open)
            return SingleInstance<Main>::existing();
        Main *main = SingleInstance<Main>::get();
        main->show();
        return main;
    });
#ifdef Q_OS_MACOS
    // A menu bar without a parent is the application's global one, there with no window open.
    m_globalMenuBar.reset(MenuBar::MenuBar1(nullptr));
#endif
}

App::~App()
{
    SiteListHost::setFinder(nullptr);
    MenuBar::setApplicationHandler(nullptr);
}

void App::identify()
{
    QApplication::setApplicationName(QStringLiteral("Tallyhawk"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYHAWK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TALLYHAWK_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" TALLYHAWK_APP_ID ".svg")));
}

void App::Event_Open()
{
    code::AppDataFolder = m_folder;
    switch (TrackerDatabase::OpenDB()) {
    case TrackerDatabase::OpenResult::Opened: {
        Main *main = SingleInstance<Main>::get();
        main->show();
        reportServicesError(main);
        break;
    }
    case TrackerDatabase::OpenResult::Failed:
        reportServicesError(nullptr);
        Platform::instance().message(nullptr, QStringLiteral("Can't open database file."));
        Platform::instance().quit(0);
        break;
    case TrackerDatabase::OpenResult::QuitDone:
        break;
    }
}

void App::reportServicesError(QWidget *parent)
{
    // The launcher starts the local services before the program and leaves here, in one
    // sentence, why it could not; without a window the user would never learn it.
    const QString error = qEnvironmentVariable("TALLYHAWK_SERVICES_ERROR").trimmed();
    if (!error.isEmpty())
        Platform::instance().message(parent, error);
}

bool App::hasMenuHandler(const QString &item) const
{
    return item == QLatin1String("mNewCategory") || item == QLatin1String("mAbout") ||
           item == QLatin1String("mOpenMain") || item == QLatin1String("mPrefs") ||
           item == QLatin1String("mHomePage");
}

bool App::handleMenuCommand(const QString &item)
{
    if (item == QLatin1String("mNewCategory"))
        return _mNewCategory_Action();
    if (item == QLatin1String("mAbout"))
        return _mAbout_Action();
    if (item == QLatin1String("mOpenMain"))
        return _mOpenMain_Action();
    if (item == QLatin1String("mPrefs"))
        return _mPrefs_Action();
    if (item == QLatin1String("mHomePage"))
        return _mHomePage_Action();
    return false;
}

void App::Event_EnableMenuItems(MenuBar &) {}

bool App::_mNewCategory_Action()
{
    // The application object handles it, so it works with the main window closed. An open
    // main window refuses it, saying why, while a deletion or a rank request runs.
    if (Main *main = SingleInstance<Main>::existing(); main && !main->mayChangeSites())
        return true;
    SingleInstance<NewCategory>::showInFront();
    return true;
}

bool App::_mAbout_Action()
{
    SingleInstance<About>::showInFront();
    return true;
}

bool App::_mOpenMain_Action()
{
    SingleInstance<Main>::showInFront();
    return true;
}

bool App::_mPrefs_Action()
{
    Platform::instance().message(
        nullptr, QStringLiteral("This progam does not have any preferences. However, you can "
                                "change a couple of things for individual websites by using the "
                                "'Change Site' command on the 'File' menu."));
    return true;
}

bool App::_mHomePage_Action()
{
    browser::open(nullptr, QUrl(code::kHomePage));
    return true;
}
