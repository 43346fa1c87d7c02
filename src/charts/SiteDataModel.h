#pragma once

#include "util/ShownColumnsModel.h"

#include <QList>
#include <QString>

#include <functional>

// The rows of a site data window: the date and the rank as shown, and the hidden cell 99 with
// the rank as stored, which travels with its row when the list is sorted.
class SiteDataModel : public ShownColumnsModel
{
    Q_OBJECT

public:
    static constexpr int kDate = 0;
    static constexpr int kRankDisplay = 1;
    static constexpr int kRankText = 99;

    // Compares rows a and b on a column; returns false to leave the comparison to the list
    // (text order), or true with result 1 (a after b) or -1.
    using CompareRows = std::function<bool(int a, int b, int column, int &result)>;

    struct Row {
        QString date;
        QString rank;     // as shown
        QString rankText; // as stored
    };

    explicit SiteDataModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Headings of the shown columns from one text, separated by tabs.
    void setHeadings(const QString &headings);
    void setCompareRows(CompareRows compare) { m_compare = std::move(compare); }

    // The cell at a column (0, 1 or 99); other columns read as the empty text.
    QString cell(int row, int column) const;
    // Replaces every row at once.
    void setRows(QList<Row> rows);

private:
    static constexpr int kShownColumns = 2;
    bool lessThan(int a, int b, int column, Qt::SortOrder order) const;

    QList<Row> m_rows;
    CompareRows m_compare;
};
