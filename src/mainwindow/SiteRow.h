#pragma once

#include <QString>

#include <array>

// One row of the site list: the six shown cells and the hidden ones that travel with the row.
struct SiteRow {
    std::array<QString, 6> shown; // kSiteName to kNotes
    QString delta;                // kDelta
    QString rank;                 // kRank
    QString halo;                 // kHalo
    QString siteId;               // kSiteID
    QString jump;                 // column 100: "red", "blue" or empty

    // The cell at a list column; columns that hold nothing read as the empty text.
    const QString &cell(int column) const;
    // The writable cell at a list column, or nullptr for a column that holds nothing.
    QString *cellSlot(int column);

private:
    template <class Row> static auto slotOf(Row &row, int column) -> decltype(&row.rank);
};
