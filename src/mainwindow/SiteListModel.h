#pragma once

#include "SiteRow.h"
#include "util/ShownColumnsModel.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// The rows of the site list. Each row keeps its hidden cells, so they move with it when the
// list is sorted and vanish with it when it is removed.
class SiteListModel : public ShownColumnsModel
{
    Q_OBJECT

public:
    // The number a row sorts by in a column, or nullopt to sort that column by its text. Rows
    // with equal numbers keep their order.
    using SortKey = std::function<std::optional<qint64>(int row, int column)>;
    // The text colour of a row, or nullopt for the ordinary colour.
    using RowColour = std::function<std::optional<QColor>(int row)>;

    explicit SiteListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setSortKey(SortKey key) { m_sortKey = std::move(key); }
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
    // The order of the rows sorted on a column, as row indexes.
    QList<int> sortedOrder(int column, Qt::SortOrder order) const;

    QList<SiteRow> m_rows;
    SortKey m_sortKey;
    RowColour m_colour;
};
