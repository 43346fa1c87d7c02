#pragma once

#include <QMenuBar>

class MenuHandler;
class QAction;

// A menu bar whose items are found by name. A command goes to the frontmost window's handler
// first, then to the application object's; items are enabled each time a menu is about to show.
class MenuBar : public QMenuBar
{
    Q_OBJECT

public:
    // The application's menu bar, with the File, Edit and Help menus.
    static MenuBar *MenuBar1(QWidget *parent);
    // The editing dialogs' menu bar, with the Edit menu alone.
    static MenuBar *EditBar(QWidget *parent);

    // The application object, asked after the frontmost window.
    static void setApplicationHandler(MenuHandler *handler);

    QAction *item(const QString &name) const;
    QStringList itemNames() const;

    // Enabling as it runs before a menu shows, with `front` as the frontmost window.
    void enableItems(QWidget *front);
    // Offers the command to `front`, then to the application object; true when handled.
    bool dispatch(const QString &name, QWidget *front);

private:
    explicit MenuBar(QWidget *parent);
    QMenu *addNamedMenu(const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QKeySequence &shortcut = {});
    void addSeparator(QMenu *menu, const QString &name);
    void addEditMenu();
    void triggered(QAction *action);
};
