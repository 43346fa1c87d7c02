/*
 * A window that lists a site's Log rows in a two-column tree view backed by SiteDataModel. open
 * builds the window, fills the model from a RecordSet and shows it centred. The constructor sets
 * up the view and header, and Event_Open fixes the column widths, widening the window if the
 * current font needs it. A click on a heading sorts through the model. The model asks
 * SiteList_CompareRows first, so ranks sort by their stored number, not by their shown text.
 */
#include "SiteData.h"

#include "SiteDataModel.h"
#include "menus/EscapeCloses.h"
#include "menus/WindowPlacement.h"
#include "platform/RecordSet.h"
#include "util/ColumnWidth.h"
#include "util/DateStamp.h"
#include "util/NumberFormat.h"
#include "util/TextNumber.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

SiteData::SiteData(QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(new SiteDataModel(this)), m_siteList(new QTreeView(this))
{
    setWindowTitle(QStringLiteral("Website Data"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    resize(kDesignSize);
    closeOnEscape(this);
    // The window has no menu bar: left open alone it would keep a program nobody can reach.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The list keeps its distance to all four edges as the window is resized.
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The right and bottom margins are what the design size leaves around a 200 by 366 list; with
    // 240 by 400 both come to 20, and the list grows with the window.
    layout->setContentsMargins(20, 14, kDesignSize.width() - 20 - kListWidth,
                               kDesignSize.height() - 14 - 366);
    layout->addWidget(m_siteList);

    m_model->setCompareRows([this](int a, int b, int column, int &result) {
        return SiteList_CompareRows(a, b, column, result);
    });
    m_siteList->setObjectName(QStringLiteral("SiteList"));
    m_siteList->setAccessibleName(QStringLiteral("Logged ranks"));
    m_siteList->setModel(m_model);
    m_siteList->setRootIsDecorated(false);
    m_siteList->setItemsExpandable(false);
    m_siteList->setUniformRowHeights(true);
    m_siteList->setAllColumnsShowFocus(true);
    m_siteList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_siteList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_siteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_siteList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_siteList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The rows stay in logging order until the user clicks a heading.
    QHeaderView *header = m_siteList->header();
    header->setSectionsClickable(true);
    // A section of -1 puts the sort arrow on no heading.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    // Each heading click sorts the model on that column in the direction the header shows.
    connect(header, &QHeaderView::sortIndicatorChanged, m_model, &SiteDataModel::sort);

    // Runs after the view has its model, since it sizes the header's sections and sets the model's
    // alignment.
    Event_Open();
}

void SiteData::Event_Open()
{
    m_model->setHeadings(QStringLiteral("Date\tAlexa Rank"));
    QHeaderView *header = m_siteList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Both columns start at 90 pixels; fitColumns may widen them afterwards.
    header->resizeSection(SiteDataModel::kDate, 90);
    header->resizeSection(SiteDataModel::kRankDisplay, 90);
    m_model->setColumnAlignment(SiteDataModel::kDate, Qt::AlignHCenter);
    m_model->setColumnAlignment(SiteDataModel::kRankDisplay, Qt::AlignHCenter);
    fitColumns();
}

namespace
{
// The no-rank value, the longest rank a Log row can hold.
constexpr double kWidestRank = 999999999;
} // namespace

void SiteData::fitColumns()
{
    // The design's widths were for another font: no heading, date or rank may be cut in this
    // one, and the window grows by what the wider columns need.
    const QFontMetrics metrics = m_siteList->fontMetrics();
    code::WidenColumnsToFit(*m_siteList,
                            {{SiteDataModel::kDate,
                              {code::WidestDigits(code::DateStampOf(QDate(2000, 1, 1)), metrics)}},
                             {SiteDataModel::kRankDisplay,
                              {code::WidestDigits(code::FormatRank(kWidestRank), metrics)}}});
    // The width the list needs is the sections plus the always-shown vertical scroll bar and both
    // frame edges. The window grows only when this exceeds the 200-pixel design width.
    const int needed = m_siteList->header()->length() +
                       m_siteList->verticalScrollBar()->sizeHint().width() +
                       2 * m_siteList->frameWidth();
    if (needed > kListWidth)
        resize(width() + needed - kListWidth, height());
}

SiteData *SiteData::open(const QString &siteName, const RecordSet &log)
{
    auto *window = new SiteData(); // owns itself: deleted when it closes
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The site's name replaces the fixed title set by the constructor.
    window->setWindowTitle(siteName);
    window->fill(log);
    centerOnMainScreen(window);
    window->show();
    return window;
}

void SiteData::fill(const RecordSet &log)
{
    QList<SiteDataModel::Row> rows;
    rows.reserve(log.count());
    for (qsizetype i = 0; i < log.count(); ++i) {
        // Each row keeps the rank twice, formatted for display and as the stored text that
        // SiteList_CompareRows reads when sorting.
        rows.append({log.text(i, QStringLiteral("LogDate")),
                     code::FormatRank(double(log.integer(i, QStringLiteral("Rank")))),
                     log.text(i, QStringLiteral("Rank"))});
    }
    m_model->setRows(std::move(rows));
    // An empty log leaves no row current.
    if (m_model->rowCount() > 0)
        m_siteList->setCurrentIndex(m_model->index(0, 0));
}

bool SiteData::SiteList_CompareRows(int row1, int row2, int column, int &result) const
{
    // Returning false leaves the date column to the model's case-insensitive text comparison.
    if (column != SiteDataModel::kRankDisplay)
        return false;
    const qint64 second = code::NumericValue(m_model->cell(row2, SiteDataModel::kRankText));
    const qint64 first = code::NumericValue(m_model->cell(row1, SiteDataModel::kRankText));
    // Equal ranks give -1, never 0. lessThan reads that as not greater in both directions, so
    // stable_sort keeps equal ranks in logging order.
    result = first > second ? 1 : -1;
    return true;
}
