/*
 * Keeps a heading and an alignment for each shown column, sized once by the constructor, and
 * answers header queries from them. Rows and cell data are left to subclasses. A subclass that
 * reorders its rows passes the permutation to movePersistentRows.
 */
#include "ShownColumnsModel.h"

ShownColumnsModel::ShownColumnsModel(int shownColumns, QObject *parent)
    : QAbstractTableModel(parent), m_headings(shownColumns),
      m_alignments(shownColumns, Qt::AlignLeft)
{
}

int ShownColumnsModel::columnCount(const QModelIndex &parent) const
{
    // Only the shown columns are counted, and a valid parent, which is a cell, has no columns.
    return parent.isValid() ? 0 : shownColumns();
}

QVariant ShownColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !isShownColumn(section))
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return alignmentOf(section);
    return {};
}

void ShownColumnsModel::setHeadings(const QStringList &headings)
{
    // value(i) gives an empty text past the end of a short list, and headings beyond the shown
    // columns are ignored, so the column count never changes.
    for (int i = 0; i < shownColumns(); ++i)
        m_headings[i] = headings.value(i);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, shownColumns() - 1);
}

void ShownColumnsModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (!isShownColumn(column))
        return;
    m_alignments[column] = alignment;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // The column's cells are reported too, for the alignment role; with no rows there is no range
    // to report.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column),
                           {Qt::TextAlignmentRole});
}

QVariant ShownColumnsModel::alignmentOf(int column) const
{
    // Vertical centring is always added to the stored horizontal alignment; the caller must pass a
    // shown column.
    return QVariant::fromValue(m_alignments.at(column) | Qt::AlignVCenter);
}

void ShownColumnsModel::movePersistentRows(const QList<int> &permutation)
{
    // Inverts the permutation: for {2,0,1} old row 2 is now at 0, so newPosition becomes {1,2,0}.
    QList<int> newPosition(permutation.size());
    for (int i = 0; i < permutation.size(); ++i)
        newPosition[permutation.at(i)] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
}
