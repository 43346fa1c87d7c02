#include "SiteDataModel.h"

#include <algorithm>
#include <numeric>

SiteDataModel::SiteDataModel(QObject *parent) : QAbstractTableModel(parent) {}

int SiteDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SiteDataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kShownColumns;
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
        return QVariant::fromValue(m_alignments.at(index.column()) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SiteDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kShownColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments.at(section) | Qt::AlignVCenter);
    return {};
}

void SiteDataModel::setHeadings(const QString &headings)
{
    const QStringList parts = headings.split(QLatin1Char('\t'));
    for (int i = 0; i < kShownColumns; ++i)
        m_headings[i] = parts.value(i);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kShownColumns - 1);
}

void SiteDataModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= kShownColumns)
        return;
    m_alignments[column] = alignment;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column),
                           {Qt::TextAlignmentRole});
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
    return QString::compare(cell(first, column), cell(second, column), Qt::CaseInsensitive) > 0;
}

void SiteDataModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kShownColumns || m_rows.size() < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    std::stable_sort(permutation.begin(), permutation.end(),
                     [&](int a, int b) { return lessThan(a, b, column, order); });

    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newPosition(m_rows.size());
    for (int i = 0; i < permutation.size(); ++i) {
        sorted.append(std::move(m_rows[permutation.at(i)]));
        newPosition[permutation.at(i)] = i;
    }
    m_rows = std::move(sorted);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
