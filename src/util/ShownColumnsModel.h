#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// A table model whose first columns are shown under headings, each with its own alignment;
// further columns are hidden cells that only the program reads. Sorting models reorder their
// rows themselves and hand the new order here to move the view's selection along.
class ShownColumnsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Headings of the shown columns, in order; a missing one is the empty text.
    void setHeadings(const QStringList &headings);
    void setColumnAlignment(int column, Qt::Alignment alignment);

protected:
    ShownColumnsModel(int shownColumns, QObject *parent);

    int shownColumns() const { return int(m_headings.size()); }
    bool isShownColumn(int column) const { return column >= 0 && column < shownColumns(); }
    // The alignment role's value for a cell or heading of a shown column.
    QVariant alignmentOf(int column) const;
    // After the rows were put in a new order (permutation[i] is the old row now at i), moves
    // the persistent indexes to the rows' new places.
    void movePersistentRows(const QList<int> &permutation);

private:
    QStringList m_headings;
    QList<Qt::Alignment> m_alignments;
};
