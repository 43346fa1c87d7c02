#pragma once

#include "menus/MenuHandler.h"

#include <QObject>
#include <QString>

#include <memory>

class MenuBar;
class QWidget;

// The application object: opens the database at start and handles the application-level
// menu commands.
class App : public QObject, public MenuHandler
{
    Q_OBJECT

public:
    // `folder` is the folder that holds the program and its database.
    explicit App(QString folder, QObject *parent = nullptr);
    ~App() override;

    // Gives the running program its name, version, icon and the name of its desktop file, by
    // which a desktop groups its windows under the launcher.
    static void identify();

    // Opens or creates the database and shows the main window, or quits with a message.
    void Event_Open();

    bool hasMenuHandler(const QString &item) const override;
    bool handleMenuCommand(const QString &item) override;
    void Event_EnableMenuItems(MenuBar &bar) override;

    bool _mNewCategory_Action();
    bool _mAbout_Action();
    bool _mOpenMain_Action();
    bool _mPrefs_Action();
    bool _mHomePage_Action();

private:
    // Shows why the launcher could not start the local services, when it says so.
    static void reportServicesError(QWidget *parent);

    QString m_folder;
    std::unique_ptr<MenuBar> m_globalMenuBar;
};
