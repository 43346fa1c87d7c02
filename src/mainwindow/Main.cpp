#include "Main.h"

#include "CategorySites.h"
#include "DroppedLink.h"
#include "MainGeometry.h"
#include "RowColour.h"
#include "SiteAddress.h"
#include "SiteListModel.h"
#include "SiteListView.h"
#include "UpdateButtonTip.h"
#include "charts/AlexaChart.h"
#include "charts/ChartReply.h"
#include "charts/ExportFile.h"
#include "charts/RankChart.h"
#include "charts/SiteData.h"
#include "charts/SiteLog.h"
#include "dialogs/EditCategory.h"
#include "dialogs/EditSite.h"
#include "dialogs/NewSite.h"
#include "menus/Hint1.h"
#include "menus/Hints.h"
#include "menus/MenuBar.h"
#include "platform/AnchoredPanel.h"
#include "platform/Browser.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"
#include "store/CategoryRecords.h"
#include "store/SiteRecords.h"
#include "store/TrackerDatabase.h"
#include "tracking/HistoryFill.h"
#include "tracking/RankLog.h"
#include "tracking/RankReply.h"
#include "tracking/RankRequest.h"
#include "tracking/RankSourceQuery.h"
#include "util/ColumnWidth.h"
#include "util/DateStamp.h"
#include "util/NumberFormat.h"
#include "util/TextNumber.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QUrl>

#include <functional>

namespace
{
constexpr QSize kDesignSize(907, 400);
constexpr QSize kMinimumSize(907, 200);

// The widest texts the rank, change and date columns hold, in the list's font.
QHash<int, QStringList> WidestCells(const QFontMetrics &metrics)
{
    return {
        {code::kRankDisplay, {code::WidestDigits(code::FormatRank(code::kNoRank), metrics)}},
        {code::kDeltaDisplay, {code::WidestDigits(code::FormatChange(-code::kNoRank), metrics)}},
        {code::kLastUpdate, {code::WidestDigits(code::DateStampOf(QDate(2000, 1, 1)), metrics)}}};
}

// The available areas of the screens, the primary screen's first.
QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}
} // namespace

Main::Main(QWidget *parent) : QMainWindow(parent)
{
    CreateControls();
    Event_Open();
    m_menuBar->enableItems(this);
}

Main::~Main() = default;

void Main::CreateControls()
{
    setWindowTitle(QStringLiteral("Tallyhawk"));
    setMinimumSize(kMinimumSize);
    setMaximumSize(32000, 32000);
    m_menuBar = MenuBar::MenuBar1(this);
    setMenuBar(m_menuBar);

    m_panel = new AnchoredPanel(kDesignSize, this);
    setCentralWidget(m_panel);
    // The status bar lies below the design's content area, which keeps its size.
    m_stStatus = new QLabel(this);
    m_stStatus->setObjectName(QStringLiteral("stStatus"));
    // No accessible name of its own: a screen reader reads the text, which names what happens.
    statusBar()->addWidget(m_stStatus, 1);
    resize(kDesignSize.width(), kDesignSize.height() + m_menuBar->sizeHint().height() +
                                    statusBar()->sizeHint().height());

    m_pmCategory = new QComboBox(m_panel);
    m_pmCategory->setObjectName(QStringLiteral("pmCategory"));
    QFont bold = m_pmCategory->font();
    bold.setBold(true);
    m_pmCategory->setFont(bold);
    m_pmCategory->setToolTip(QStringLiteral("Category List"));
    m_pmCategory->setAccessibleName(QStringLiteral("Category List"));
    m_panel->place(m_pmCategory, {20, 14, 158, 20}, Qt::AlignLeft | Qt::AlignTop);

    auto button = [this](const char *name, const QString &caption, const QRect &rect,
                         Qt::Alignment anchors, const QString &tip) {
        auto *pb = new QPushButton(caption, m_panel);
        pb->setObjectName(QString::fromLatin1(name));
        pb->setToolTip(tip);
        m_panel->place(pb, rect, anchors);
        return pb;
    };
    m_pbUpdate = button("pbUpdate", QStringLiteral("Update"), {190, 14, 80, 22},
                        Qt::AlignLeft | Qt::AlignTop, {});
    m_pbUpdate->setShortcut(Qt::Key_F5);           // a button takes its shortcut only while enabled
    new UpdateButtonTip(m_pbUpdate, m_pmCategory); // child of the button
    m_pbGraph =
        button("pbGraph", QStringLiteral("Graph"), {608, 14, 88, 22}, Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("Graph the rank trend for the selected website."));
    m_pbGoAlexa = button("pbGoAlexa", QStringLiteral("Alexa Page"), {702, 14, 91, 22},
                         Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("Go to the Alexa page for the selected website."));
    m_pbGoToSite =
        button("pbGoToSite", QStringLiteral("Go to Site"), {799, 14, 88, 22},
               Qt::AlignRight | Qt::AlignTop, QStringLiteral("Go to the selected website."));

    m_model = new SiteListModel(this);
    m_model->setSortKey([this](int row, int column) { return SiteList_SortKey(row, column); });
    m_model->setRowColour([this](int row) { return SiteList_CellTextPaint(row); });
    m_siteList = new SiteListView(m_model, m_panel);
    m_siteList->setObjectName(QStringLiteral("SiteList"));
    m_siteList->setAccessibleName(QStringLiteral("Websites"));
    m_panel->place(m_siteList, {20, 48, 867, 332},
                   Qt::AlignLeft | Qt::AlignRight | Qt::AlignTop | Qt::AlignBottom);
    SiteList_Open();

    // The design's sizes are minimums: a large font grows the window with its controls.
    setMinimumSize(m_panel->scaled(kMinimumSize));
    resize(m_panel->scaled(kDesignSize) +
           QSize(0, m_menuBar->sizeHint().height() + statusBar()->sizeHint().height()));

    setTabOrder(m_pmCategory, m_pbUpdate);
    setTabOrder(m_pbUpdate, m_pbGraph);
    setTabOrder(m_pbGraph, m_pbGoAlexa);
    setTabOrder(m_pbGoAlexa, m_pbGoToSite);
    setTabOrder(m_pbGoToSite, m_siteList);

    m_alexaAPI = new HttpClient(this);
    m_alexaAPI->setObjectName(QStringLiteral("AlexaAPI"));
    m_fetchChart = new HttpClient(this);
    m_fetchChart->setObjectName(QStringLiteral("FetchChart"));
    m_rankSource = new RankSourceQuery(this);
    connect(m_rankSource, &RankSourceQuery::known, this, &Main::showRankSource);
    m_worker = new DatabaseWorker(this);
    connect(m_worker, &DatabaseWorker::progress, this, &Main::workProgress);
    connect(m_worker, &DatabaseWorker::finished, this, &Main::workFinished);
    m_listLoader = new DatabaseWorker(this);
    connect(m_listLoader, &DatabaseWorker::finished, this, &Main::sitesLoaded);

    connect(m_pmCategory, &QComboBox::currentIndexChanged, this, &Main::pmCategory_Change);
    connect(m_pbUpdate, &QPushButton::clicked, this, &Main::pbUpdate_Action);
    connect(m_alexaAPI, &HttpClient::pageReceived, this,
            [this](const QString &url, int status, const HttpClient::Headers &,
                   const QByteArray &content) { AlexaAPI_PageReceived(url, status, content); });
    connect(m_alexaAPI, &HttpClient::failed, this, &Main::AlexaAPI_Failed);
    // A reply too long to be a rank reply holds no rank, and is not read.
    m_alexaAPI->setMaxPageSize(code::kMaxRankReplySize);
    connect(m_alexaAPI, &HttpClient::pageTooLarge, this, [this] { rankReceived(code::kNoRank); });
    connect(m_pbGraph, &QPushButton::clicked, this, &Main::pbGraph_Action);
    connect(m_fetchChart, &HttpClient::pageReceived, this,
            [this](const QString &url, int status, const HttpClient::Headers &,
                   const QByteArray &content) { FetchChart_PageReceived(url, status, content); });
    connect(m_fetchChart, &HttpClient::failed, this, &Main::FetchChart_Failed);
    // A reply too long to be a chart is not read, nor written anywhere.
    m_fetchChart->setMaxPageSize(ChartReply::kMaxReplySize);
    connect(m_fetchChart, &HttpClient::pageTooLarge, this,
            [this] { Platform::instance().message(this, ChartReply::serviceError().failure); });
    connect(m_pbGoToSite, &QPushButton::clicked, this, &Main::pbGoToSite_Action);
    connect(m_pbGoAlexa, &QPushButton::clicked, this, &Main::pbGoAlexa_Action);
    // A drop is handled once the drag has ended, so the source isn't kept waiting while a
    // message is open or a write waits for the lock.
    connect(m_siteList, &SiteListView::textDropped, this, &Main::SiteList_DropObject,
            Qt::QueuedConnection);
    connect(m_siteList, &SiteListView::listDoubleClicked, this, &Main::SiteList_DoubleClick);
    connect(m_siteList, &SiteListView::editRequested, this, &Main::EditSite);
    connect(m_siteList, &SiteListView::deleteRequested, this, &Main::_mDeleteSite_Action);
    connect(m_siteList, &SiteListView::contextMenuWanted, this, &Main::showSiteMenu);
}

void Main::Event_Open()
{
    code::MainOpen = true;
    m_model->setHeadings({QStringLiteral("Website"), QStringLiteral("URL"),
                          QStringLiteral("Alexa Rank"), QStringLiteral("Change"),
                          QStringLiteral("Last Update"), QStringLiteral("Notes")});
    m_siteList->setColumnWidths(QStringLiteral("175,225,75,75,75,*"));
    // The design's widths were for another font: no heading or cell text may be cut in this one.
    code::WidenColumnsToFit(*m_siteList, WidestCells(m_siteList->fontMetrics()));
    m_model->setColumnAlignment(code::kSiteName, Qt::AlignLeft);
    m_model->setColumnAlignment(code::kSiteURL, Qt::AlignLeft);
    m_model->setColumnAlignment(code::kRankDisplay, Qt::AlignRight);
    m_model->setColumnAlignment(code::kDeltaDisplay, Qt::AlignRight);
    m_model->setColumnAlignment(code::kLastUpdate, Qt::AlignHCenter);
    m_model->setColumnAlignment(code::kNotes, Qt::AlignLeft);

    db = std::make_unique<SqlConnection>();
    db->setDatabaseFile(code::fGlobalDB);
    m_connected = db->databaseConnect();
    m_historyFill = new HistoryFill(*db, this);
    // Past days wait for background work and for a list read in the background alike.
    m_historyFill->setWriteGate([this] { return writesRefused().isEmpty(); });
    connect(m_historyFill, &HistoryFill::finished, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_stStatus->setText(text);
    });
    if (!m_connected)
        Platform::instance().message(this,
                                     QStringLiteral("Can't open Tallyhawk.sqlite database file."));

    m_panel->moveControl(m_pmCategory, {20, 16});
    m_pbUpdate->setEnabled(false);
    // Without a connection the window stays empty: there is nothing to read.
    if (m_connected) {
        restoreGeometryFromSettings();
        LoadCategories();
        if (m_pmCategory->count() > 0)
            m_pmCategory->setCurrentIndex(0);
        addMissingReadingIndex();
    }
    if (code::FirstRun)
        SingleInstance<Hint1>::get()->showAbove(this);
}

void Main::restoreGeometryFromSettings()
{
    const auto settings = db->select(QStringLiteral("Select * from Settings"));
    if (!settings || settings->isEmpty())
        return;
    const qint64 top = settings->integer(0, QStringLiteral("MainTop"));
    const qint64 left = settings->integer(0, QStringLiteral("MainLeft"));
    const qint64 height = settings->integer(0, QStringLiteral("MainHeight"));
    const qint64 width = settings->integer(0, QStringLiteral("MainWidth"));
    // Screens change between runs: the window opens where it can be seen. Its frame is not
    // known before it is shown; the style's title bar height stands in for it.
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(this);
    titleBar.titleBarFlags = windowFlags();
    setGeometry(code::FitOnScreen(
        code::RestoredMainGeometry(top, left, height, width, kMinimumSize), ScreenAreas(),
        kMinimumSize, style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, this)));
}

void Main::closeEvent(QCloseEvent *event)
{
    Event_Close();
    QMainWindow::closeEvent(event);
}

void Main::Event_Close()
{
    // A list still being read would hold the file while the window's place is written.
    stopLoadingSites();
    // Work cut short by the quit is rolled back whole: nothing of it is shown or kept.
    if (isWorking()) {
        m_worker->abandon();
        endWork();
    }
    const QRect frame = geometry();
    if (m_connected && code::IsStoredMainGeometry(frame)) {
        db->execute(QStringLiteral("Update Settings Set MainTop=%1, MainLeft=%2, MainHeight=%3, "
                                   "MainWidth=%4")
                        .arg(frame.top())
                        .arg(frame.left())
                        .arg(frame.height())
                        .arg(frame.width()));
        db->commit();
    }
    code::MainOpen = false;
}

void Main::LoadCategories()
{
    // Emptying and refilling the popup is not a change of category.
    const QSignalBlocker quiet(m_pmCategory);
    m_pmCategory->clear();
    if (const auto rows = db->select(QStringLiteral("Select * From Category Order by Name"))) {
        for (qsizetype i = 0; i < rows->count(); ++i)
            m_pmCategory->addItem(rows->text(i, QStringLiteral("Name")),
                                  rows->text(i, QStringLiteral("ID")));
    }
    m_pmCategory->setCurrentIndex(-1);
}

void Main::SelectCategory(const QString &categoryId)
{
    // A rank request in flight and background work keep the shown category: the popup only
    // gains or loses names.
    if (m_fetching || isWorking()) {
        const QString shown = selectedCategoryTag();
        LoadCategories();
        const QSignalBlocker quiet(m_pmCategory);
        m_pmCategory->setCurrentIndex(m_pmCategory->findData(shown));
        return;
    }
    LoadCategories();
    for (int i = 0; i < m_pmCategory->count(); ++i) {
        if (m_pmCategory->itemData(i).toString() == categoryId) {
            m_pmCategory->setCurrentIndex(i);
            return;
        }
    }
}

QString Main::selectedCategoryTag() const
{
    return m_pmCategory->currentData().toString();
}

void Main::pmCategory_Change(int index)
{
    if (index < 0)
        return;
    const QString today = code::DateStamp();
    const QString tag = selectedCategoryTag();
    // What the status said was about the category shown before.
    m_stStatus->clear();
    LoadSites(tag);
    const auto rows = db->select(QStringLiteral("Select * from Category where ID=") + tag);
    if (!rows || rows->isEmpty())
        return;
    const QString lastUpdate = rows->text(0, QStringLiteral("LastUpdate"));
    if (lastUpdate == today) {
        m_pbUpdate->setEnabled(false);
    } else {
        m_pbUpdate->setEnabled(true);
        NewCategory = lastUpdate.isEmpty();
    }
}

void Main::LoadSites(const QString &categoryId)
{
    stopLoadingSites();
    m_model->setRows({});
    m_listedCategory = categoryId;
    if (m_listsUnindexed) {
        loadSitesInBackground(categoryId);
        return;
    }
    if (auto rows = CategorySites::read(*db, categoryId))
        showSites(std::move(*rows));
}

void Main::stopLoadingSites()
{
    // Abandoned, a load never reports.
    m_listLoader->abandon();
    m_loadedRows.reset();
    if (!m_loadingText.isEmpty() && m_stStatus->text() == m_loadingText)
        m_stStatus->clear();
    m_loadingText.clear();
}

bool Main::isLoadingSites() const
{
    return m_listLoader->isRunning();
}

void Main::loadSitesInBackground(const QString &categoryId)
{
    // Filled on the loader's thread, read here only once it has ended.
    auto read = std::make_shared<QList<SiteRow>>();
    const bool started =
        m_listLoader->start(code::fGlobalDB, [categoryId, read](SqlConnection &loader,
                                                                const DatabaseWorker::Progress &) {
            auto rows = CategorySites::read(loader, categoryId);
            if (rows)
                *read = std::move(*rows);
            return rows.has_value();
        });
    if (!started)
        return;
    m_loadedRows = std::move(read);
    const QString name = m_pmCategory->itemText(m_pmCategory->findData(categoryId));
    m_loadingText = QStringLiteral("Loading the sites of %1...").arg(name);
    m_stStatus->setText(m_loadingText);
}

void Main::sitesLoaded(bool ok, const QString &error)
{
    // Only the newest load reports: an abandoned one never does.
    const std::shared_ptr<QList<SiteRow>> read = std::exchange(m_loadedRows, {});
    const bool statusIsOurs = m_stStatus->text() == m_loadingText;
    m_loadingText.clear();
    if (statusIsOurs)
        m_stStatus->setText(ok ? QString()
                               : QStringLiteral("Couldn't read the list: %1").arg(error));
    if (ok && read)
        showSites(std::move(*read));
}

void Main::showSites(QList<SiteRow> rows)
{
    m_model->setRows(std::move(rows));
    if (!code::FirstRun)
        sortByRank();
}

void Main::sortByRank()
{
    m_siteList->setSortColumn(code::kRankDisplay);
    m_siteList->setSortDirection(Qt::AscendingOrder);
    m_siteList->sortRows();
}

void Main::DisableWindow()
{
    m_pmCategory->setEnabled(false);
    m_siteList->setEnabled(false);
}

void Main::EnableWindow()
{
    m_fetching = false;
    m_pmCategory->setEnabled(!isWorking());
    m_siteList->setEnabled(true);
    // Every request ends here: the status tells how the run or update ended.
    if (const QString ended = m_status.ended(); !ended.isEmpty()) {
        m_stStatus->setText(ended);
        m_endedText = ended;
        m_rankSource->ask();
    }
    // Sites added while a single-site request was in flight are ranked next, once the ended
    // request has been handled in full.
    if (!m_unrankedSites.isEmpty())
        QMetaObject::invokeMethod(this, &Main::rankUnrankedSite, Qt::QueuedConnection);
}

void Main::showRankSource(const RankSource &source)
{
    m_stStatus->setToolTip(source.describe());
    const QString explained = m_status.explained(source);
    if (!explained.isEmpty() && m_stStatus->text() == m_endedText)
        m_stStatus->setText(explained);
}

bool Main::isWorking() const
{
    return m_worker->isRunning();
}

QString Main::changesRefused() const
{
    if (m_fetching)
        return QStringLiteral(
            "Sites and categories can't be changed while a rank is being fetched.");
    return writesRefused();
}

QString Main::writesRefused() const
{
    if (isWorking())
        return QStringLiteral("%1: please wait until it is done.").arg(m_workTitle);
    // A write would wait for the list's read to end.
    if (isLoadingSites())
        return m_loadingText;
    return {};
}

bool Main::mayChangeSites()
{
    const QString refused = changesRefused();
    if (!refused.isEmpty())
        m_stStatus->setText(refused);
    return refused.isEmpty();
}

bool Main::mayReadFile()
{
    if (!isWorking())
        return true;
    m_stStatus->setText(QStringLiteral("%1: please wait until it is done.").arg(m_workTitle));
    return false;
}

bool Main::listIsComplete()
{
    // A list being read is empty until it has been read: a write would wait for the read,
    // and a run would find no sites.
    if (!isLoadingSites())
        return true;
    m_stStatus->setText(m_loadingText);
    return false;
}

void Main::startWork(const QString &title, const QString &unit, DatabaseWorker::Work work,
                     WorkDone done)
{
    if (!m_worker->start(code::fGlobalDB, std::move(work)))
        return;
    m_workTitle = title;
    m_workUnit = unit;
    m_workDone = std::move(done);
    // Another category's list would be read under the work's lock, and wait for it.
    m_pmCategory->setEnabled(false);
    m_stStatus->setText(title + QStringLiteral("..."));
}

void Main::workProgress(int done, int total)
{
    if (!isWorking() || m_workUnit.isEmpty())
        return;
    const QLocale locale;
    m_stStatus->setText(
        QStringLiteral("%1: %2 of %3 %4")
            .arg(m_workTitle, locale.toString(done), locale.toString(total), m_workUnit));
}

void Main::workFinished(bool ok, const QString &error)
{
    const WorkDone done = std::move(m_workDone);
    endWork();
    if (done)
        done(ok, error);
}

void Main::endWork()
{
    m_workDone = {};
    m_workTitle.clear();
    m_workUnit.clear();
    m_stStatus->clear();
    if (!m_fetching)
        m_pmCategory->setEnabled(true);
}

void Main::addMissingReadingIndex()
{
    if (!TrackerDatabase::readingIndexesMissing(*db))
        return;
    startWork(
        QStringLiteral("Indexing the history, once for this file, so that large "
                       "categories load quickly"),
        {},
        [](SqlConnection &work, const DatabaseWorker::Progress &) {
            return TrackerDatabase::addReadingIndexes(work);
        },
        [this](bool ok, const QString &error) {
            // From now on a list takes too long to read on the window's thread.
            m_listsUnindexed = !ok;
            // Said once: the file is used as it is, only slower.
            if (!ok)
                m_stStatus->setText(QStringLiteral("The history couldn't be indexed (%1): large "
                                                   "categories will load slowly.")
                                        .arg(error));
        });
}

void Main::SiteList_Open()
{
    m_siteList->setAcceptDrops(true);
}

std::optional<qint64> Main::SiteList_SortKey(int row, int column) const
{
    if (column == code::kRankDisplay)
        return code::NumericValue(m_model->cell(row, code::kRank));
    if (column == code::kDeltaDisplay)
        return code::NumericValue(m_model->cell(row, code::kDelta));
    return std::nullopt;
}

std::optional<QColor> Main::SiteList_CellTextPaint(int row) const
{
    const bool selected = m_siteList->selectedRow() == row;
    const QColor ordinary =
        m_siteList->palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    return code::RowTextColour(m_siteList->isEnabled(), selected, m_model->cell(row, code::kHalo),
                               m_model->cell(row, SiteRow::kJumpColumn), ordinary);
}

bool Main::hasMenuHandler(const QString &item) const
{
    static const QStringList handled = {
        QStringLiteral("mEditSite"),       QStringLiteral("mDeleteSite"),
        QStringLiteral("mExport"),         QStringLiteral("mChangeCategory"),
        QStringLiteral("mDeleteCategory"), QStringLiteral("mAddSite"),
        QStringLiteral("mViewData"),       QStringLiteral("mUpdateOneSite")};
    return handled.contains(item);
}

bool Main::handleMenuCommand(const QString &item)
{
    if (item == QLatin1String("mEditSite"))
        return _mEditSite_Action();
    if (item == QLatin1String("mChangeCategory"))
        return _mChangeCategory_Action();
    if (item == QLatin1String("mAddSite"))
        return _mAddSite_Action();
    if (item == QLatin1String("mDeleteSite"))
        return _mDeleteSite_Action();
    if (item == QLatin1String("mDeleteCategory"))
        return _mDeleteCategory_Action();
    if (item == QLatin1String("mUpdateOneSite"))
        return _mUpdateOneSite_Action();
    if (item == QLatin1String("mViewData"))
        return _mViewData_Action();
    if (item == QLatin1String("mExport"))
        return _mExport_Action();
    return false;
}

void Main::Event_EnableMenuItems(MenuBar &bar)
{
    const bool siteSelected = m_siteList->selectedRow() >= 0;
    const bool categorySelected = m_pmCategory->currentIndex() >= 0;
    auto enable = [&](const char *name, bool rule) {
        const QString item = QString::fromLatin1(name);
        if (QAction *action = bar.item(item))
            action->setEnabled(rule && hasMenuHandler(item));
    };
    if (QAction *openMain = bar.item(QStringLiteral("mOpenMain")))
        openMain->setEnabled(false);
    for (const char *name : {"mEditSite", "mDeleteSite", "mViewData", "mExport", "mUpdateOneSite"})
        enable(name, siteSelected);
    for (const char *name : {"mChangeCategory", "mDeleteCategory", "mAddSite"})
        enable(name, categorySelected);
}

void Main::pbUpdate_Action()
{
    // Pressed again during a run, Update starts the run afresh; not while background work
    // holds the file.
    if (!mayReadFile() || !listIsComplete())
        return;
    if (m_model->rowCount() == 0) {
        Platform::instance().message(this, QStringLiteral("No sites to update. Please add some."));
        return;
    }
    StartUpdateProcess();
    if (code::FirstRun)
        code::AdvanceHints(this);
}

void Main::StartUpdateProcess()
{
    // The run visits the sites from the best rank to the worst, as they stood before it.
    sortByRank();
    m_siteList->setSelectedRow(0);
    DisableWindow();
    UpdateOne = false;
    m_goneInRun = 0;
    // The run ranks every row, new ones included.
    m_unrankedSites.clear();
    sendRankRequest(0);
}

QString Main::siteNameAt(int row) const
{
    const QString name = m_model->cell(row, code::kSiteName);
    return name.isEmpty() ? m_model->cell(row, code::kSiteURL) : name;
}

void Main::sendRankRequest(int row)
{
    m_requestedSiteId = m_model->cell(row, code::kSiteID);
    m_fetching = true;
    // Rows of deleted sites left the list during the run; they still count as its sites.
    m_stStatus->setText(m_status.fetching(UpdateOne, row + m_goneInRun,
                                          m_model->rowCount() + m_goneInRun, siteNameAt(row)));
    m_alexaAPI->get(code::RankRequestUrl(m_model->cell(row, code::kSiteURL)));
}

void Main::AlexaAPI_PageReceived(const QString &, int, const QByteArray &content)
{
    rankReceived(code::ReadRankReply(QString::fromUtf8(content)));
}

void Main::rankReceived(qint32 rank)
{
    // The reply belongs to the requested site wherever its row is now; a reply for a site that
    // is no longer listed is dropped rather than written to another site.
    const int row = m_model->rowOfSite(m_requestedSiteId);
    if (row < 0) {
        m_status.setStopReason(QStringLiteral("it is no longer in the list"));
        EnableWindow();
        return;
    }
    const QString today = code::DateStamp();
    SiteRow before;
    // A single-site update keeps the change the row shows; a run recomputes it.
    m_model->editRow(row, [&](SiteRow &site) {
        before = site;
        site.applyRank(rank, today, !UpdateOne);
    });
    const RankLog::Outcome saved = SaveRank(row);
    if (saved == RankLog::Outcome::Failed) {
        // The row shows again what the database holds, and the run stops at it.
        m_model->editRow(row, [&](SiteRow &site) { site = before; });
        m_status.setStopReason(QStringLiteral("its rank could not be saved"));
        EnableWindow();
        reportSaveFailure(before.cell(code::kSiteURL));
        return;
    }
    int next = row + 1;
    if (saved == RankLog::Outcome::SiteGone) {
        // Another copy of the program deleted the site: the list lets it go as well, and the
        // run goes on with the row that takes its place.
        m_model->removeRow(row);
        m_status.gone();
        ++m_goneInRun;
        next = row;
    } else {
        m_status.ranked(rank != code::kNoRank);
    }
    if (UpdateOne) {
        EnableWindow();
        // A site just added starts with the days of its past the archive knows.
        const bool added = m_requestedSiteId == std::exchange(m_newSiteId, {});
        if (added && saved == RankLog::Outcome::Saved)
            m_historyFill->fill({code::NumericValue(m_requestedSiteId),
                                 m_model->cell(row, code::kSiteURL), siteNameAt(row), true});
        return;
    }

    if (next >= m_model->rowCount()) {
        LookForJumps();
        if (!SaveCategoryDate())
            reportSaveFailure(before.cell(code::kSiteURL));
    } else {
        m_siteList->setSelectedRow(next);
        sendRankRequest(next);
    }
}

void Main::reportSaveFailure(const QString &siteUrl)
{
    Platform::instance().message(
        this, QStringLiteral("Couldn't save the rank of %1: %2").arg(siteUrl, db->errorMessage()));
}

void Main::AlexaAPI_Failed(const QString &url, const QString &error)
{
    // Without a page the run cannot move on; the user gets the window back and can start
    // the run again, every site already done being logged.
    const int row = m_model->rowOfSite(m_requestedSiteId);
    const QString site = row >= 0 ? m_model->cell(row, code::kSiteURL) : url;
    QString text =
        QStringLiteral("Couldn't get the rank of %1 from the rank service.\n\n%2").arg(site, error);
    // The rank service runs beside the program; nothing listening means it was not started.
    if (m_alexaAPI->lastFailure() == QNetworkReply::ConnectionRefusedError)
        text += QStringLiteral("\n\nStart Tallyhawk from its launcher, which starts the rank "
                               "service, or start tallyhawk-services.");
    Platform::instance().message(this, text);
    m_status.setStopReason(QStringLiteral("no reply from the rank service"));
    EnableWindow();
}

bool Main::_mUpdateOneSite_Action()
{
    const int asked = m_siteList->selectedRow();
    if (asked < 0 || !mayReadFile())
        return true;
    const QString siteId = m_model->cell(asked, code::kSiteID);
    const QString question = QStringLiteral("Are you sure that you want to update ") +
                             m_model->cell(asked, code::kSiteName) + QStringLiteral("?");
    if (!Platform::instance().question(this, question, false))
        return true;
    // Replies of a run may have moved or re-sorted the list while the question was open: the
    // update is for the site the user was asked about.
    const int row = m_model->rowOfSite(siteId);
    if (row < 0)
        return true;
    m_siteList->setSelectedRow(row);
    DisableWindow();
    UpdateOne = true;
    sendRankRequest(row);
    return true;
}

RankLog::Outcome Main::SaveRank(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return RankLog::Outcome::Saved;
    return RankLog::SaveRank(*db, m_model->cell(row, code::kRank), m_model->cell(row, code::kDelta),
                             m_model->cell(row, code::kSiteID));
}

bool Main::SaveCategoryDate()
{
    // An unstamped category keeps its Update button, so the run can be made again.
    const bool saved = RankLog::SaveCategoryDate(*db, selectedCategoryTag());
    if (saved && !UpdateOne)
        m_pbUpdate->setEnabled(false);
    if (!saved)
        m_status.setStopReason(QStringLiteral("the category's date could not be saved"));
    EnableWindow();
    return saved;
}

void Main::LookForJumps()
{
    if (!NewCategory) {
        QList<qint64> ranks;
        for (int row = 0; row < m_model->rowCount(); ++row)
            ranks << code::NumericValue(m_model->cell(row, code::kRank));
        const QStringList markers = RankLog::JumpMarkers(ranks);
        for (int row = 0; row < markers.size(); ++row) {
            if (!markers.at(row).isEmpty())
                m_model->setCell(row, SiteRow::kJumpColumn, markers.at(row));
        }
    }
    sortByRank();
    m_siteList->setSelectedRow(0);
}

QList<QAction *> Main::siteCommands()
{
    // One line per command: its caption and what it runs. The menu items keep the menu bar's
    // rules (enabled with a selected site) by running through the same actions.
    const QList<std::pair<QString, std::function<void()>>> commands = {
        {QStringLiteral("Change Site"), [this] { _mEditSite_Action(); }},
        {QStringLiteral("Delete Site"), [this] { _mDeleteSite_Action(); }},
        {QStringLiteral("Update One Site"), [this] { _mUpdateOneSite_Action(); }},
        {QStringLiteral("Fill Missing Days"), [this] { _mFillMissingDays_Action(); }},
        {QStringLiteral("Graph"), [this] { pbGraph_Action(); }},
        {QStringLiteral("View Data"), [this] { _mViewData_Action(); }},
        {QStringLiteral("Export"), [this] { _mExport_Action(); }},
        {QStringLiteral("Go to Site"), [this] { pbGoToSite_Action(); }},
    };
    QList<QAction *> actions;
    for (const auto &[caption, run] : commands) {
        auto *action = new QAction(caption, this);
        connect(action, &QAction::triggered, this, run);
        actions << action;
    }
    return actions;
}

void Main::showSiteMenu(const QPoint &globalPos)
{
    auto *menu = new QMenu(this); // deletes itself once closed
    menu->setObjectName(QStringLiteral("SiteMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool siteSelected = m_siteList->selectedRow() >= 0;
    for (QAction *action : siteCommands()) {
        action->setParent(menu);
        action->setEnabled(siteSelected);
        menu->addAction(action);
    }
    menu->popup(globalPos);
}

void Main::pbGraph_Action()
{
    GraphRank();
}

bool Main::LoadLogArrays(int limit)
{
    const QString siteId = m_model->cell(m_siteList->selectedRow(), code::kSiteID);
    const auto log = limit > 0
                         ? db->select(code::SiteLogTailQuery(), {code::NumericValue(siteId), limit})
                         : db->select(code::SiteLogQuery(siteId));
    if (!log || log->isEmpty())
        return false;
    for (qsizetype i = 0; i < log->count(); ++i) {
        DateArray << log->text(i, QStringLiteral("LogDate"));
        RankArray << qint32(log->integer(i, QStringLiteral("Rank")));
    }
    return true;
}

void Main::GraphRank()
{
    const int row = m_siteList->selectedRow();
    if (row < 0) {
        Platform::instance().message(this, QStringLiteral("Please select a website first."));
        return;
    }
    if (!mayReadFile())
        return;
    DateArray.clear();
    RankArray.clear();
    // A chart draws the last observations only: the older ones are never read.
    LoadLogArrays(int(RankChart::kMaxPoints));
    switch (RankChart::check(RankArray)) {
    case RankChart::Verdict::NoRows:
        Platform::instance().beep();
        return;
    case RankChart::Verdict::TooFew:
        Platform::instance().message(this, QStringLiteral("No data to graph."));
        return;
    case RankChart::Verdict::NoChange:
        Platform::instance().message(
            this,
            QStringLiteral("This site's rank has not changed. So, there is nothing to graph."));
        return;
    case RankChart::Verdict::Chartable:
        break;
    }
    m_fetchChart->post(RankChart::url(Endpoints::chartService(),
                                      m_model->cell(row, code::kSiteName), DateArray, RankArray));
    DateArray.clear();
    RankArray.clear();
}

void Main::FetchChart_PageReceived(const QString &, int, const QByteArray &content)
{
    const ChartReply::Result reply = ChartReply::read(content, code::AppDataFolder);
    if (reply.picture.isNull()) {
        if (reply.beep)
            Platform::instance().beep();
        Platform::instance().message(this, reply.failure);
        return;
    }
    AlexaChart::open(reply.picture);
}

void Main::FetchChart_Failed(const QString &, const QString &error)
{
    // A user who pressed Graph learns why no chart came.
    Platform::instance().message(
        this, QStringLiteral("Couldn't get the graph from the chart service.\n\n") + error);
}

bool Main::_mViewData_Action()
{
    const int row = m_siteList->selectedRow();
    if (row < 0 || !mayReadFile())
        return true;
    const auto log = db->select(code::SiteLogQuery(m_model->cell(row, code::kSiteID)));
    if (!log || log->isEmpty()) {
        Platform::instance().message(
            this, QStringLiteral("Please click on a site that has some historical data."));
        return true;
    }
    SiteData::open(m_model->cell(row, code::kSiteName), *log);
    return true;
}

bool Main::_mExport_Action()
{
    WriteFile();
    return true;
}

void Main::WriteFile()
{
    if (m_siteList->selectedRow() < 0 || !mayReadFile())
        return;
    DateArray.clear();
    RankArray.clear();
    if (!LoadLogArrays()) {
        Platform::instance().message(
            this, QStringLiteral("Please click on a site that has some historical data."));
        return;
    }
    if (DateArray.size() < 2) {
        Platform::instance().message(this, QStringLiteral("No data to export."));
        return;
    }
    const QString path = Platform::instance().saveFileName(this, QStringLiteral("text"),
                                                           QStringLiteral("Tallyhawk.txt"));
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportFile::write(path, DateArray, RankArray, &error))
        Platform::instance().message(
            this, QStringLiteral("Couldn't write the file %1.\n\n%2").arg(path, error));
    DateArray.clear();
    RankArray.clear();
}

int Main::selectedSiteRow()
{
    const int row = m_siteList->selectedRow();
    if (row < 0)
        Platform::instance().message(this, QStringLiteral("Please select a website first."));
    return row;
}

bool Main::_mEditSite_Action()
{
    EditSite();
    return true;
}

void Main::SiteList_DoubleClick()
{
    EditSite();
}

void Main::EditSite()
{
    if (!mayChangeSites())
        return;
    const int row = selectedSiteRow();
    if (row < 0)
        return;
    ::EditSite *dialog = SingleInstance<::EditSite>::showInFront();
    dialog->setSiteID(m_model->cell(row, code::kSiteID));
    dialog->Init();
}

bool Main::_mChangeCategory_Action()
{
    if (m_pmCategory->count() == 0 || !mayChangeSites())
        return true;
    EditCategory *dialog = SingleInstance<EditCategory>::showInFront();
    dialog->setCategoryID(selectedCategoryTag());
    dialog->Init();
    return true;
}

bool Main::_mAddSite_Action()
{
    if (!mayChangeSites())
        return true;
    SingleInstance<NewSite>::showInFront();
    return true;
}

bool Main::_mDeleteSite_Action()
{
    if (!mayChangeSites())
        return true;
    const int asked = selectedSiteRow();
    if (asked < 0)
        return true;
    QString name = m_model->cell(asked, code::kSiteName);
    if (name.isEmpty())
        name = m_model->cell(asked, code::kSiteURL);
    const QString siteId = m_model->cell(asked, code::kSiteID);
    if (!Platform::instance().question(this,
                                       QStringLiteral("Are you sure that you want to delete ") +
                                           name + QStringLiteral("?"),
                                       false))
        return true;
    const qint64 id = code::NumericValue(siteId);
    if (id < 1) {
        Platform::instance().message(
            this, QStringLiteral("Sorry, can't delete. There is a blank Site ID."));
        return true;
    }
    // Years of history take longer to delete than a window may stand still: the row goes once
    // the deletion has committed.
    startWork(
        QStringLiteral("Deleting %1").arg(name), {},
        [id](SqlConnection &work, const DatabaseWorker::Progress &) {
            return SiteRecords::remove(work, {id});
        },
        [this, siteId, name](bool ok, const QString &error) {
            if (!ok) {
                Platform::instance().message(
                    this, QStringLiteral("Couldn't delete %1.\n\n%2").arg(name, error));
                return;
            }
            const int row = m_model->rowOfSite(siteId);
            if (row < 0)
                return;
            m_model->removeRow(row);
            if (m_model->rowCount() > 0)
                m_siteList->setSelectedRow(0);
        });
    return true;
}

bool Main::_mDeleteCategory_Action()
{
    if (!mayChangeSites())
        return true;
    if (m_pmCategory->currentIndex() < 0) {
        Platform::instance().message(this, QStringLiteral("Please select a category first."));
        return true;
    }
    const QString name = m_pmCategory->currentText();
    Platform &platform = Platform::instance();
    if (!platform.question(this,
                           QStringLiteral("Are you sure that you want to delete ") + name +
                               QStringLiteral("?"),
                           false))
        return true;
    if (m_model->rowCount() > 1 &&
        !platform.question(this,
                           QStringLiteral("There are %1 websites in this category. Are you sure "
                                          "that you want to delete them?")
                               .arg(m_model->rowCount()),
                           false))
        return true;
    const QString categoryTag = selectedCategoryTag();
    const qint64 categoryId = code::NumericValue(categoryTag);
    if (categoryId < 1) {
        platform.message(this,
                         QStringLiteral("Sorry, can't delete. There is a blank Category ID."));
        return true;
    }
    // Every site of the category in the file goes with it, those another copy of the program
    // added included; the window shows the category until the deletion has committed.
    startWork(
        QStringLiteral("Deleting category %1").arg(name), QStringLiteral("sites"),
        [categoryId](SqlConnection &work, const DatabaseWorker::Progress &progress) {
            return CategoryRecords::remove(work, categoryId, progress);
        },
        [this, name, categoryTag](bool ok, const QString &error) {
            if (!ok) {
                Platform::instance().message(
                    this, QStringLiteral("Couldn't delete %1.\n\n%2").arg(name, error));
                return;
            }
            categoryDeleted(categoryTag);
        });
    return true;
}

void Main::categoryDeleted(const QString &categoryTag)
{
    // The list's rows decide, not the popup: they are what would show a deleted category.
    if (m_listedCategory != categoryTag) {
        SelectCategory(m_listedCategory);
        return;
    }
    categoryGone();
}

void Main::pbGoToSite_Action()
{
    const int row = selectedSiteRow();
    if (row >= 0)
        browser::open(this, code::SiteAddress(m_model->cell(row, code::kSiteURL)));
}

void Main::pbGoAlexa_Action()
{
    const int row = selectedSiteRow();
    if (row >= 0)
        browser::open(this, QUrl(code::AlexaPageAddress(Endpoints::siteInfoService(),
                                                        m_model->cell(row, code::kSiteURL))));
}

void Main::SiteList_DropObject(const QString &text)
{
    // While a rank request is in flight the selected row is the request's cursor: it must not
    // move, so the disabled list takes no drop.
    if (!m_siteList->isEnabled() || !mayChangeSites())
        return;
    Platform &platform = Platform::instance();
    if (m_pmCategory->currentIndex() < 0) {
        platform.message(this, QStringLiteral("Please select or add a category first."));
        return;
    }
    const std::optional<DroppedLink> link = DroppedLink::read(text);
    if (!link) {
        platform.message(
            this, QStringLiteral("Sorry, can't figure out this URL. Please add it manually."));
        return;
    }
    const SiteRecords::Insertion added = SiteRecords::insertNew(
        *db, link->url, code::NumericValue(selectedCategoryTag()),
        {{QStringLiteral("Name"), link->name}, {QStringLiteral("URL"), link->url}});
    if (added.outcome == SiteRecords::Insertion::CategoryGone) {
        platform.message(
            this, QStringLiteral("Couldn't add %1: its category no longer exists.").arg(link->url));
        categoryGone();
        return;
    }
    if (added.outcome == SiteRecords::Insertion::UrlExists) {
        platform.message(this, QStringLiteral("You have already added this site."));
        return;
    }
    if (added.outcome == SiteRecords::Insertion::Failed) {
        platform.message(
            this, QStringLiteral("Couldn't add %1.\n\n%2").arg(link->url, db->errorMessage()));
        return;
    }
    ShowNewSite(SiteRow::fromSite(link->name, link->url, {}, {}, {}, added.id, 0, 0));
}

void Main::ShowNewSite(SiteRow row)
{
    const QString siteId = row.cell(code::kSiteID);
    const int added = m_model->appendRow(std::move(row));
    // A request in flight keeps its cursor. A run reaches the new last row by itself; after a
    // single-site request the new site's own request follows.
    if (m_fetching) {
        if (UpdateOne)
            m_unrankedSites << siteId;
        return;
    }
    rankNewSite(added);
}

void Main::rankNewSite(int row)
{
    m_newSiteId = m_model->cell(row, code::kSiteID);
    m_siteList->setSelectedRow(row);
    DisableWindow();
    UpdateOne = true;
    sendRankRequest(row);
}

void Main::rankUnrankedSite()
{
    while (!m_fetching && !m_unrankedSites.isEmpty()) {
        // A site deleted meanwhile has no row left to rank.
        const int row = m_model->rowOfSite(m_unrankedSites.takeFirst());
        if (row >= 0)
            rankNewSite(row);
    }
}

bool Main::_mFillMissingDays_Action()
{
    const int row = selectedSiteRow();
    if (row < 0 || !mayReadFile())
        return true;
    const QString name = siteNameAt(row);
    m_stStatus->setText(QStringLiteral("Asking for the past ranks of %1").arg(name));
    m_historyFill->fill({code::NumericValue(m_model->cell(row, code::kSiteID)),
                         m_model->cell(row, code::kSiteURL), name, false});
    return true;
}

void Main::raiseWindow()
{
    raise();
}

void Main::showAddedSite(const QString &name, const QString &url, const QString &notes,
                         const QString &halo, qint64 siteId)
{
    ShowNewSite(SiteRow::fromSite(name, url, {}, notes, halo, siteId, 0, 0));
}

void Main::siteGone(const QString &siteId)
{
    // A row whose rank request is in flight stays: its reply finds the site gone, and says so.
    const int row = m_model->rowOfSite(siteId);
    if (row >= 0 && !(m_alexaAPI->isBusy() && siteId == m_requestedSiteId))
        m_model->removeRow(row);
}

void Main::categoryGone()
{
    stopLoadingSites();
    m_model->setRows({});
    m_listedCategory.clear();
    LoadCategories();
    if (m_pmCategory->count() > 0)
        m_pmCategory->setCurrentIndex(0);
    else
        m_pbUpdate->setEnabled(false); // no category is left to update
}

void Main::showChangedSite(const QString &siteId, const QString &name, const QString &url,
                           const QString &notes, bool haloChanged)
{
    // The window may show another category by now: then no row holds the site.
    const int row = m_model->rowOfSite(siteId);
    if (row < 0)
        return;
    if (haloChanged) {
        LoadSites(selectedCategoryTag());
        return;
    }
    m_model->editRow(row, [&](SiteRow &site) {
        site.shown[code::kSiteName] = name;
        site.shown[code::kSiteURL] = url;
        site.shown[code::kNotes] = notes;
    });
}
