/*
 * Builds the program's menu bars, whose items are known by object name, and routes their commands.
 * When a menu opens, enableItems asks EditCommands about each Edit item; any other item is enabled
 * if it is Quit, or if the front window's handler or the application handler can take its name.
 * Both handlers may then adjust the bar. A triggered item goes through dispatch: Edit commands go
 * to the focused widget, Quit closes every window and quits, and other commands try the front
 * window's handler before the application's.
 */
#include "MenuBar.h"

#include "EditCommands.h"
#include "MenuHandler.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

namespace
{

// The handler is returned by reference so setApplicationHandler can store into it; it stays null
// until that is called.
MenuHandler *&applicationHandler()
{
    static MenuHandler *handler = nullptr;
    return handler;
}

// The front widget's top-level window serves as the handler only if it derives from MenuHandler; a
// plain dialog or a null front gives null.
MenuHandler *handlerOf(QWidget *front)
{
    return front ? dynamic_cast<MenuHandler *>(front->window()) : nullptr;
}

// Quit is the one item that is always enabled and is handled here rather than by a handler.
const QString kQuit = QStringLiteral("FileQuit");

// The platform's Quit keys; some platforms bind none, and Quit still answers to Ctrl+Q (Cmd+Q).
QKeySequence quitShortcut()
{
    const QKeySequence standard(QKeySequence::Quit);
    return standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : standard;
}

} // namespace

MenuBar::MenuBar(QWidget *parent) : QMenuBar(parent)
{
    // QMenuBar's triggered signal reaches the private slot of the same name, which works out the
    // front window.
    connect(this, &QMenuBar::triggered, this, &MenuBar::triggered);
}

// The main window's full bar. Handlers and enableItems match items by object name, never by
// caption, so a caption can change freely but a name cannot.
MenuBar *MenuBar::MenuBar1(QWidget *parent)
{
    auto *bar = new MenuBar(parent);
    QMenu *file = bar->addNamedMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    bar->addItem(file, QStringLiteral("mNewCategory"), QStringLiteral("Add Category"));
    bar->addItem(file, QStringLiteral("mChangeCategory"), QStringLiteral("Change Category"));
    bar->addItem(file, QStringLiteral("mDeleteCategory"), QStringLiteral("Delete Category"));
    bar->addSeparator(file, QStringLiteral("UntitledSeparator0"));
    bar->addItem(file, QStringLiteral("mAddSite"), QStringLiteral("Add Site"));
    bar->addItem(file, QStringLiteral("mEditSite"), QStringLiteral("Change Site"));
    bar->addItem(file, QStringLiteral("mDeleteSite"), QStringLiteral("Delete Site"));
    bar->addSeparator(file, QStringLiteral("UntitledSeparator"));
    bar->addItem(file, QStringLiteral("mViewData"), QStringLiteral("View Site Data"));
    bar->addItem(file, QStringLiteral("mExport"), QStringLiteral("Export Site Data"));
    bar->addItem(file, QStringLiteral("mUpdateOneSite"), QStringLiteral("Update One Site"));
    bar->addSeparator(file, QStringLiteral("UntitledSeparator3"));
    bar->addItem(file, QStringLiteral("mOpenMain"), QStringLiteral("Open Main Window"));
    bar->addSeparator(file, QStringLiteral("mSepOpenMain"));
    // QuitRole lets a platform move Quit to its usual place; every other item gets NoRole in
    // addItem, so no platform moves an item just because of its caption.
    bar->addItem(file, kQuit, QStringLiteral("&Quit"), quitShortcut())
        ->setMenuRole(QAction::QuitRole);

    bar->addEditMenu();

    QMenu *help = bar->addNamedMenu(QStringLiteral("mHelp"), QStringLiteral("Help"));
    bar->addItem(help, QStringLiteral("mHomePage"), QStringLiteral("Go to Tallyhawk Home Page"));
    bar->addItem(help, QStringLiteral("mAbout"), QStringLiteral("About"));
    bar->addItem(help, QStringLiteral("mPrefs"), QStringLiteral("Preferences"))
        ->setMenuRole(QAction::PreferencesRole);
    return bar;
}

// A bar with only the Edit menu, for windows that need nothing but editing commands.
MenuBar *MenuBar::EditBar(QWidget *parent)
{
    auto *bar = new MenuBar(parent);
    bar->addEditMenu();
    return bar;
}

void MenuBar::setApplicationHandler(MenuHandler *handler)
{
    applicationHandler() = handler;
}

void MenuBar::addEditMenu()
{
    QMenu *edit = addNamedMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    // These names must be the ones EditCommands knows; any other name would be treated as an
    // ordinary command.
    addItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QKeySequence::Undo);
    addSeparator(edit, QStringLiteral("UntitledMenu1"));
    addItem(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QKeySequence::Cut);
    addItem(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QKeySequence::Copy);
    addItem(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QKeySequence::Paste);
    // Delete has no shortcut, which leaves the Delete key to the focused widget, such as the site
    // list's deleteRequested.
    addItem(edit, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    addSeparator(edit, QStringLiteral("UntitledMenu0"));
    addItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"),
            QKeySequence::SelectAll);
}

QMenu *MenuBar::addNamedMenu(const QString &name, const QString &caption)
{
    QMenu *menu = addMenu(caption);
    menu->setObjectName(name);
    // The menu's own action carries the name too; item() skips it because it has a menu.
    menu->menuAction()->setObjectName(name);
    // Enabling is worked out again each time a menu opens, for the active window or, when none is
    // active, for the bar's own window.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        enableItems(QApplication::activeWindow() ? QApplication::activeWindow() : window());
    });
    return menu;
}

QAction *MenuBar::addItem(QMenu *menu, const QString &name, const QString &caption,
                          const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setMenuRole(QAction::NoRole);
    return action;
}

void MenuBar::addSeparator(QMenu *menu, const QString &name)
{
    menu->addSeparator()->setObjectName(name);
}

// Separators and the menus' own actions also carry object names, so they are skipped and only a
// real item is returned.
QAction *MenuBar::item(const QString &name) const
{
    for (QAction *action : findChildren<QAction *>(name)) {
        if (!action->isSeparator() && !action->menu())
            return action;
    }
    return nullptr;
}

// Lists the object names of every entry in every menu, in order, separators included.
QStringList MenuBar::itemNames() const
{
    QStringList names;
    for (const QAction *menuAction : actions()) {
        for (const QAction *action : menuAction->menu()->actions())
            names << action->objectName();
    }
    return names;
}

void MenuBar::enableItems(QWidget *front)
{
    MenuHandler *window = handlerOf(front);
    MenuHandler *application = applicationHandler();
    // The widget with the keyboard focus, not the front window, decides the Edit items, since only
    // that widget can carry them out.
    QWidget *focus = QApplication::focusWidget();
    for (const QAction *menuAction : actions()) {
        for (QAction *action : menuAction->menu()->actions()) {
            const QString name = action->objectName();
            if (action->isSeparator())
                continue;
            // Example: mAddSite is enabled when the front window's handler or the application
            // handler reports a handler for that name; Quit needs neither.
            if (EditCommands::isEditItem(name))
                action->setEnabled(EditCommands::canRun(name, focus));
            else
                action->setEnabled(name == kQuit || (window && window->hasMenuHandler(name)) ||
                                   (application && application->hasMenuHandler(name)));
        }
    }
    // The handlers run after the default pass, the application first and the window last, so a
    // window can override what the default pass and the application set.
    if (application)
        application->Event_EnableMenuItems(*this);
    if (window)
        window->Event_EnableMenuItems(*this);
}

bool MenuBar::dispatch(const QString &name, QWidget *front)
{
    // Edit commands always count as handled, even when run finds nothing to do.
    if (EditCommands::isEditItem(name)) {
        EditCommands::run(name, QApplication::focusWidget());
        return true;
    }
    if (name == kQuit) {
        // Each window first gets a close event, and quit is called whether or not a window refused
        // to close.
        QApplication::closeAllWindows();
        QApplication::quit();
        return true;
    }
    // The front window gets the first chance; the application handler sees only names the window
    // did not handle. The result tells whether any handler took the command.
    if (MenuHandler *window = handlerOf(front); window && window->handleMenuCommand(name))
        return true;
    MenuHandler *application = applicationHandler();
    return application && application->handleMenuCommand(name);
}

void MenuBar::triggered(QAction *action)
{
    // The active window is preferred, so an item acts on the window in front; with no active
    // window, the bar's own window is used.
    QWidget *front = QApplication::activeWindow() ? QApplication::activeWindow() : window();
    dispatch(action->objectName(), front);
}
