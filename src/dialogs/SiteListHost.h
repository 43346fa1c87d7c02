#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

// What the editing dialogs ask of the main window after they saved. The main window implements
// it; the program installs how to reach it, so the dialogs never include the window that opens
// them.
class SiteListHost
{
public:
    // Finds the open main window, or makes one when `open` is set and none is open.
    using Finder = SiteListHost *(*)(bool open);

    // Installs the finder; nullptr uninstalls it.
    static void setFinder(Finder finder);
    // The main window, shown; reaching a closed one opens a new one. Null with no finder.
    static SiteListHost *reach();
    // The open main window, or nullptr; never makes one.
    static SiteListHost *existing();

    // The ID of the shown category; empty when none.
    virtual QString selectedCategoryTag() const = 0;
    // Why the file can't be written now (work on it runs in the background, whose lock a write
    // would wait for); empty when it can.
    virtual QString writesRefused() const = 0;
    // Why sites and categories can't be changed now: writesRefused(), or a rank being fetched,
    // whose reply finds its row by the list; empty when they can.
    virtual QString changesRefused() const = 0;
    // Puts the window above the program's other windows.
    virtual void raiseWindow() = 0;
    // The window's frame on the screens, which the dialogs open beside.
    virtual QRect windowFrame() const = 0;
    // Reloads the categories and selects the one with this ID, which lists its sites.
    virtual void SelectCategory(const QString &categoryId) = 0;
    // A site just stored in the shown category: shown as the new last row and ranked at once.
    virtual void showAddedSite(const QString &name, const QString &url, const QString &notes,
                               const QString &halo, qint64 siteId) = 0;
    // A stored site changed: the list shows the new values when it holds the site.
    virtual void showChangedSite(const QString &siteId, const QString &name, const QString &url,
                                 const QString &notes, bool haloChanged) = 0;

    // The file no longer holds this site (another program deleted it): the list lets it go
    // when it holds it.
    virtual void siteGone(const QString &siteId) = 0;
    // The file no longer holds the shown category (another program deleted it): the window
    // shows the categories the file holds.
    virtual void categoryGone() = 0;

protected:
    SiteListHost() = default;
    ~SiteListHost() = default;
};
