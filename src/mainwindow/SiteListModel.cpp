/*
 * Holds the site list's rows as SiteRow values and serves their shown cells, alignment and colour
 * to the view, with the sort key and colour supplied as callbacks by the owner. Edits signal a
 * change across the whole row, and sorting computes a permutation, applies it in place and moves
 * persistent indexes with it.
 */
#include "SiteListModel.h"

#include <algorithm>
#include <numeric>

namespace
{
constexpr int kShownColumns = 6;
}

SiteListModel::SiteListModel(QObject *parent) : ShownColumnsModel(kShownColumns, parent) {}

int SiteListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SiteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_rows.at(index.row()).cell(index.column());
    case Qt::TextAlignmentRole:
        return alignmentOf(index.column());
    case Qt::ForegroundRole:
        // With no colour callback set, or one that returns nullopt, the view falls back to its
        // ordinary colour.
        if (m_colour) {
            if (const auto colour = m_colour(index.row()))
                return *colour;
        }
        return {};
    default:
        return {};
    }
}

QString SiteListModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).cell(column);
}

void SiteListModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    QString *slot = m_rows[row].cellSlot(column);
    // A column without a slot, or an unchanged value, sends no signal.
    if (!slot || *slot == text)
        return;
    *slot = text;
    // Hidden cells can change the row's colour, so the whole row is redrawn.
    Q_EMIT dataChanged(index(row, 0), index(row, kShownColumns - 1));
}

void SiteListModel::editRow(int row, const std::function<void(SiteRow &)> &edit)
{
    if (row < 0 || row >= m_rows.size())
        return;
    edit(m_rows[row]);
    Q_EMIT dataChanged(index(row, 0), index(row, kShownColumns - 1));
}

int SiteListModel::rowOfSite(const QString &siteId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).siteId == siteId)
            return row;
    }
    return -1;
}

void SiteListModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int SiteListModel::appendRow(SiteRow row)
{
    const int last = int(m_rows.size());
    // Rows are only added at the end, so a sorted view shows the new row last until the next sort.
    beginInsertRows({}, last, last);
    m_rows.append(std::move(row));
    endInsertRows();
    return last;
}

void SiteListModel::setRows(QList<SiteRow> rows)
{
    // A reset drops the views' persistent indexes and selection, which sort keeps.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QList<int> SiteListModel::sortedOrder(int column, Qt::SortOrder order) const
{
    QList<int> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    // Row 0 decides the method for the whole column: if its key is nullopt the column sorts by
    // text, while a later row's nullopt key counts as 0.
    if (m_sortKey && m_sortKey(0, column)) {
        // Each row's number is worked out once, not once per comparison.
        QList<qint64> keys(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            keys[row] = m_sortKey(row, column).value_or(0);
        // Equal keys keep their order in both directions, since descending uses > instead of
        // reversing the result.
        std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
            return ascending ? keys.at(a) < keys.at(b) : keys.at(a) > keys.at(b);
        });
        return permutation;
    }
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int compared = QString::compare(m_rows.at(a).cell(column), m_rows.at(b).cell(column),
                                              Qt::CaseInsensitive);
        return ascending ? compared < 0 : compared > 0;
    });
    return permutation;
}

void SiteListModel::sort(int column, Qt::SortOrder order)
{
    // Fewer than two rows have nothing to reorder, and hidden columns are not sorted.
    if (!isShownColumn(column) || m_rows.size() < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<int> permutation = sortedOrder(column, order);

    // The rows move to their places in the list they are in, one cycle of moves after another,
    // instead of into a second list of every row.
    QList<bool> placed(m_rows.size(), false);
    for (int start = 0; start < permutation.size(); ++start) {
        // permutation[i] is the old index of the row that belongs at i; a slot already filled by
        // an earlier cycle is skipped.
        if (placed.at(start))
            continue;
        SiteRow first = std::move(m_rows[start]);
        int to = start;
        // With permutation [2,0,1]: row 0 is saved, slot 0 takes row 2, slot 2 takes row 1, then
        // slot 1 takes the saved row 0.
        for (int from = permutation.at(to); from != start; from = permutation.at(to)) {
            m_rows[to] = std::move(m_rows[from]);
            placed[to] = true;
            to = from;
        }
        m_rows[to] = std::move(first);
        placed[to] = true;
    }

    // Persistent indexes are moved between the two layout signals, since Qt requires them updated
    // before layoutChanged.
    movePersistentRows(permutation);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
