/*
 * Maps list column numbers onto a SiteRow's fields and builds or updates rows from site data. One
 * template lookup serves both the writable cellSlot and the read-only cell, so the two always
 * agree on which field a column means. Numbers are kept as text: formatted for display in the
 * shown cells and as plain integers in the hidden ones.
 */
#include "SiteRow.h"

#include "platform/Code.h"
#include "util/NumberFormat.h"
#include "util/TextNumber.h"

namespace
{
// A shared empty string, so cell can return a reference even for a column with no field.
const QString kNoCell;
} // namespace

// Row is SiteRow or const SiteRow, which makes the result QString* or const QString*. Columns 0 to
// 5 go to the shown array before the named hidden columns are tried, so a hidden column numbered
// below 6 would be shadowed.
template <class Row> auto SiteRow::slotOf(Row &row, int column) -> decltype(&row.rank)
{
    if (column >= 0 && column < int(row.shown.size()))
        return &row.shown[column];
    switch (column) {
    case code::kDelta:
        return &row.delta;
    case code::kRank:
        return &row.rank;
    case code::kHalo:
        return &row.halo;
    case code::kSiteID:
        return &row.siteId;
    case kJumpColumn:
        return &row.jump;
    default:
        return nullptr;
    }
}

QString *SiteRow::cellSlot(int column)
{
    return slotOf(*this, column);
}

const QString &SiteRow::cell(int column) const
{
    const QString *slot = slotOf(*this, column);
    return slot ? *slot : kNoCell;
}

SiteRow SiteRow::fromSite(const QString &name, const QString &url, const QString &lastUpdate,
                          const QString &notes, const QString &halo, qint64 siteId, qint32 rank,
                          qint32 delta)
{
    SiteRow row;
    row.shown[code::kSiteName] = name;
    row.shown[code::kSiteURL] = url;
    // Rank and delta are each stored twice: once formatted for display and once as a plain
    // integer; applyRank reads the hidden rank back to work out a change.
    row.shown[code::kRankDisplay] = code::FormatRank(rank);
    row.shown[code::kDeltaDisplay] = code::FormatChange(delta);
    row.shown[code::kLastUpdate] = lastUpdate;
    row.shown[code::kNotes] = notes;
    row.delta = code::FormatInteger(delta);
    row.rank = code::FormatInteger(rank);
    row.halo = halo;
    row.siteId = code::FormatInteger(siteId);
    return row;
}

// Example: if the row's hidden rank reads as 1200 and the new rank is 1150 with withChange set,
// both change cells become -50. The subtraction is done in 64 bits, so extreme 32-bit ranks cannot
// overflow it. Without withChange, the old change cells are kept.
void SiteRow::applyRank(qint32 rank, const QString &date, bool withChange)
{
    // The change is taken against the rank the row held, before it is overwritten.
    const qint64 change = qint64(rank) - code::NumericValue(this->rank);
    this->rank = code::FormatInteger(rank);
    shown[code::kRankDisplay] = code::FormatRank(rank);
    shown[code::kLastUpdate] = date;
    if (withChange) {
        shown[code::kDeltaDisplay] = code::FormatChange(double(change));
        delta = code::FormatInteger(change);
    }
}
