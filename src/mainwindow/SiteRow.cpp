#include "SiteRow.h"

#include "app/Code.h"

namespace
{
const QString kNoCell;
constexpr int kJumpColumn = 100;
} // namespace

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
