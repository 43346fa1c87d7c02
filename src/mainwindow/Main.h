#pragma once

#include "SiteRow.h"
#include "dialogs/SiteListHost.h"
#include "menus/MenuHandler.h"
#include "platform/DatabaseWorker.h"
#include "tracking/RankLog.h"
#include "tracking/UpdateStatus.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AnchoredPanel;
class HistoryFill;
class QAction;
class HttpClient;
class MenuBar;
class QComboBox;
class QLabel;
class QPushButton;
class RankSourceQuery;
struct RankSource;
class SiteListModel;
class SiteListView;
class SqlConnection;

// The main window: the category popup, the Update button, the site buttons and the site list
// of the chosen category.
class Main : public QMainWindow, public MenuHandler, public SiteListHost
{
    Q_OBJECT

public:
    explicit Main(QWidget *parent = nullptr);
    ~Main() override;

    QComboBox *pmCategory() const { return m_pmCategory; }
    QPushButton *pbUpdate() const { return m_pbUpdate; }
    SiteListView *SiteList() const { return m_siteList; }
    SiteListModel *siteModel() const { return m_model; }
    MenuBar *menuBar1() const { return m_menuBar; }
    bool newCategory() const { return NewCategory; }
    bool updateOne() const { return UpdateOne; }
    HttpClient *AlexaAPI() const { return m_alexaAPI; }
    HttpClient *FetchChart() const { return m_fetchChart; }

    void LoadCategories();
    // Reloads the categories and selects the one with this ID, which lists its sites.
    void SelectCategory(const QString &categoryId) override;
    // Lists the category's sites. In a file without the reading index the list is read in
    // the background, and the model filled once it has been read.
    void LoadSites(const QString &categoryId);
    // Whether a category's list is being read in the background.
    bool isLoadingSites() const;
    // The ID of the shown category, the tag of the popup's selected row; empty when none.
    QString selectedCategoryTag() const override;
    QString writesRefused() const override;
    QString changesRefused() const override;
    void DisableWindow();
    void EnableWindow();
    // Whether work on the database file runs in the background (a deletion, the history index).
    bool isWorking() const;
    // Whether a command that changes sites or categories may start now; otherwise the status
    // bar says why it does nothing.
    bool mayChangeSites();

    void pbUpdate_Action();
    void StartUpdateProcess();
    void AlexaAPI_PageReceived(const QString &url, int status, const QByteArray &content);
    bool _mUpdateOneSite_Action();
    // Failed, or false, with a rolled-back transaction, when the database refused the write.
    RankLog::Outcome SaveRank(int row);
    bool SaveCategoryDate();
    void LookForJumps();

    void pbGraph_Action();
    void GraphRank();
    void FetchChart_PageReceived(const QString &url, int status, const QByteArray &content);
    bool _mViewData_Action();
    bool _mExport_Action();
    void WriteFile();
    // The working lists of a chart or an export, empty between commands.
    const QStringList &dateArray() const { return DateArray; }
    const QList<qint32> &rankArray() const { return RankArray; }

    bool _mEditSite_Action();
    void EditSite();
    bool _mChangeCategory_Action();
    bool _mAddSite_Action();
    bool _mDeleteSite_Action();
    bool _mDeleteCategory_Action();
    void pbGoToSite_Action();
    void pbGoAlexa_Action();
    void SiteList_DropObject(const QString &text);
    void SiteList_DoubleClick();
    // The site commands of the list's context menu, in their order.
    QList<QAction *> siteCommands();
    // Shows a site just stored in the shown category as the new last row and asks for its rank
    // at once (a single-site update).
    void ShowNewSite(SiteRow row);
    // Fills the selected site's days missing from its log with its past ranks, while the
    // window stays usable.
    bool _mFillMissingDays_Action();
    HistoryFill *historyFill() const { return m_historyFill; }

    // SiteListHost
    void raiseWindow() override;
    QRect windowFrame() const override { return frameGeometry(); }
    void showAddedSite(const QString &name, const QString &url, const QString &notes,
                       const QString &halo, qint64 siteId) override;
    void showChangedSite(const QString &siteId, const QString &name, const QString &url,
                         const QString &notes, bool haloChanged) override;
    void siteGone(const QString &siteId) override;
    void categoryGone() override;

    // What the list sorts a column by: the Alexa Rank and Change columns by the numbers in
    // their hidden cells (0 when there is none), the other columns by their text.
    std::optional<qint64> SiteList_SortKey(int row, int column) const;
    std::optional<QColor> SiteList_CellTextPaint(int row) const;

    // MenuHandler
    bool hasMenuHandler(const QString &item) const override;
    bool handleMenuCommand(const QString &item) override;
    void Event_EnableMenuItems(MenuBar &bar) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void showSiteMenu(const QPoint &globalPos);
    void Event_Open();
    void Event_Close();
    void SiteList_Open();
    void pmCategory_Change(int index);
    void restoreGeometryFromSettings();
    // The selected site's row, or -1 after telling the user to select one.
    int selectedSiteRow();
    void sendRankRequest(int row);
    // Asks for the rank of a site just added, at once, as a single-site update.
    void rankNewSite(int row);
    // Sends the request of the first site added during a single-site request, if any.
    void rankUnrankedSite();
    // A row's site as the status bar names it: its name, or its URL when it has none.
    QString siteNameAt(int row) const;
    void sortByRank();
    void AlexaAPI_Failed(const QString &url, const QString &error);
    // Fills and logs the selected row with a rank that arrived, then moves the run on.
    void rankReceived(qint32 rank);
    void reportSaveFailure(const QString &siteUrl);
    void FetchChart_Failed(const QString &url, const QString &error);
    // Says where the ranks of the run that ended came from, unless the status moved on.
    void showRankSource(const RankSource &source);
    // Reads the selected site's observations, or only its last `limit` ones, oldest first.
    bool LoadLogArrays(int limit = 0);
    // Whether a command that reads the file may start now: not while background work holds
    // the file's write lock, which makes reads wait.
    bool mayReadFile();
    // Whether the shown list holds all its rows: not while it is read in the background.
    bool listIsComplete();
    // Runs `work` in the background on a connection of its own; the status bar says `title`
    // and how far it is, and `done` runs once the work has committed or failed.
    using WorkDone = std::function<void(bool ok, const QString &error)>;
    void startWork(const QString &title, const QString &unit, DatabaseWorker::Work work,
                   WorkDone done);
    void workProgress(int done, int total);
    void workFinished(bool ok, const QString &error);
    // Gives the window back once the background work is over.
    void endWork();
    // Shows that the category with this tag is gone, once its deletion has committed.
    void categoryDeleted(const QString &categoryTag);
    // Adds the index the list loads need to a file made without it, behind the window.
    void addMissingReadingIndex();
    // Reads the category's list on the list loader's connection; an older load is abandoned.
    void loadSitesInBackground(const QString &categoryId);
    void sitesLoaded(bool ok, const QString &error);
    // Abandons the list being read, if any, and its status line.
    void stopLoadingSites();
    // Shows rows read for the list, sorted as a load shows them.
    void showSites(QList<SiteRow> rows);

    AnchoredPanel *m_panel = nullptr;
    QComboBox *m_pmCategory = nullptr;
    QPushButton *m_pbUpdate = nullptr;
    QPushButton *m_pbGraph = nullptr;
    QPushButton *m_pbGoAlexa = nullptr;
    QPushButton *m_pbGoToSite = nullptr;
    SiteListModel *m_model = nullptr;
    SiteListView *m_siteList = nullptr;
    MenuBar *m_menuBar = nullptr;
    QLabel *m_stStatus = nullptr; // the status bar's text
    UpdateStatus m_status;
    QString m_endedText; // what the status bar was given when the last request ended
    RankSourceQuery *m_rankSource = nullptr;
    HistoryFill *m_historyFill = nullptr;
    QString m_newSiteId; // a site just added, whose history is filled once it has been updated
    QStringList m_unrankedSites; // sites added during a single-site request, to rank after it
    HttpClient *m_alexaAPI = nullptr;
    HttpClient *m_fetchChart = nullptr;
    QString m_requestedSiteId; // the site whose rank request is in flight
    int m_goneInRun = 0;       // rows of deleted sites the running update took out of the list
    bool m_fetching = false;   // while a rank request is in flight
    DatabaseWorker *m_worker = nullptr;
    QString m_workTitle; // what the background work does, as the status bar says it
    QString m_workUnit;  // what its progress counts
    WorkDone m_workDone;
    // Reads lists in a file that refused the reading index, where a large category takes
    // seconds to read.
    DatabaseWorker *m_listLoader = nullptr;
    bool m_listsUnindexed = false;
    std::shared_ptr<QList<SiteRow>> m_loadedRows; // what the running load reads into
    QString m_loadingText;                        // the status line while a list is read
    QString m_listedCategory; // the category whose sites the model holds or is being given

    std::unique_ptr<SqlConnection> db;
    bool m_connected = false;
    bool UpdateOne = false;
    bool NewCategory = false;
    QStringList DateArray;
    QList<qint32> RankArray;
};
