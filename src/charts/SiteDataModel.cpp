/*
 * A table model that holds a site's data rows in a list; two columns are shown, and the stored
 * rank rides along as column 99, which only cell reaches. sort builds a permutation of row indexes
 * with a stable sort and reorders the rows by it. It then moves the persistent indexes, so the
 * view's current row follows its data.
 */
#include "SiteDataModel.h"

#include <algorithm>
#include <numeric>

SiteDataModel::SiteDataModel(QObject *parent) : ShownColumnsModel(kShownColumns, parent) {}

int SiteDataModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SiteDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return alignmentOf(index.column());
    default:
        return {};
    }
}

void SiteDataModel::setHeadings(const QString &headings)
{
    // The separator is a literal tab character.
    ShownColumnsModel::setHeadings(headings.split(QLatin1Char('	')));
}

QString SiteDataModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row &cells = m_rows.at(row);
    switch (column) {
    case kDate:
        return cells.date;
    case kRankDisplay:
        return cells.rank;
    case kRankText:
        return cells.rankText;
    default:
        return {};
    }
}

void SiteDataModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

bool SiteDataModel::lessThan(int a, int b, int column, Qt::SortOrder order) const
{
    // In ascending order a comes first when b sorts after it; the handler's -1 for equal
    // values then keeps both orders equivalent, as a sort needs.
    const int first = order == Qt::AscendingOrder ? b : a;
    const int second = order == Qt::AscendingOrder ? a : b;
    int result = 0;
    if (m_compare && m_compare(first, second, column, result))
        return result > 0;
    // Without a handler, or when it declines the column, cells compare as text, ignoring case.
    return QString::compare(cell(first, column), cell(second, column), Qt::CaseInsensitive) > 0;
}

void SiteDataModel::sort(int column, Qt::SortOrder order)
{
    // A hidden column or fewer than two rows leaves the order untouched and emits no layout
    // signals.
    if (!isShownColumn(column) || m_rows.size() < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // permutation[i] ends as the old index of the row that moves to position i; three rows sorted
    // into reverse give 2, 1, 0.
    QList<int> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    std::stable_sort(permutation.begin(), permutation.end(),
                     [&](int a, int b) { return lessThan(a, b, column, order); });

    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const int row : permutation)
        sorted.append(std::move(m_rows[row]));
    m_rows = std::move(sorted);
    movePersistentRows(permutation);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
