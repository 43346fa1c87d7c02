#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// One row of the site list: the six shown cells and the hidden ones that travel with the row.
struct SiteRow {
    // The jump marker's column, beyond the named ones.
    static constexpr int kJumpColumn = 100;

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

    // A site as the list shows it, with the rank and change of its latest logged day.
    static SiteRow fromSite(const QString &name, const QString &url, const QString &lastUpdate,
                            const QString &notes, const QString &halo, qint64 siteId, qint32 rank,
                            qint32 delta);
    // Writes a freshly fetched rank and the date; with `withChange` the change cells become the
    // new rank minus the rank the row held before.
    void applyRank(qint32 rank, const QString &date, bool withChange);

private:
    template <class Row> static auto slotOf(Row &row, int column) -> decltype(&row.rank);
};
