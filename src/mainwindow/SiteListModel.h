#pragma once

#include "SiteRow.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// The rows of the site list. Each row keeps its hidden cells, so they move with it when the
// list is sorted and vanish with it when it is removed.
class SiteListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Compares rows a and b on a column; returns false to leave the comparison to the list
    // (text order), or true with result 1 (a after b) or -1.
    using CompareRows = std::function<bool(int a, int b, int column, int &result)>;
    // The text colour of a row, or nullopt for the ordinary colour.
    using RowColour = std::function<std::optional<QColor>(int row)>;

    explicit SiteListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setHeadings(const QStringList &headings);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    void setCompareRows(CompareRows compare) { m_compare = std::move(compare); }
    void setRowColour(RowColour colour) { m_colour = std::move(colour); }

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // Changes a row through `edit`; the row is redrawn once.
    void editRow(int row, const std::function<void(SiteRow &)> &edit);
    // The row that holds a site ID (the kSiteID cell), or -1.
    int rowOfSite(const QString &siteId) const;
    void removeRow(int row);
    // Adds a row after the last one, without sorting; returns its index.
    int appendRow(SiteRow row);
    // Replaces every row at once.
    void setRows(QList<SiteRow> rows);

private:
    bool lessThan(int a, int b, int column, Qt::SortOrder order) const;

    QList<SiteRow> m_rows;
    QStringList m_headings;
    QList<Qt::Alignment> m_alignments;
    CompareRows m_compare;
    RowColour m_colour;
};
