#include "SiteRow.h"

#include "app/Code.h"

namespace
{
const QString kNoCell;
constexpr int kJumpColumn = 100;
} // namespace

QString *SiteRow::cellSlot(int column)
{
    if (column >= 0 && column < int(shown.size()))
        return &shown[column];
    switch (column) {
    case code::kDelta:
        return &delta;
    case code::kRank:
        return &rank;
    case code::kHalo:
        return &halo;
    case code::kSiteID:
        return &siteId;
    case kJumpColumn:
        return &jump;
    default:
        return nullptr;
    }
}

const QString &SiteRow::cell(int column) const
{
    const QString *slot = const_cast<SiteRow *>(this)->cellSlot(column);
    return slot ? *slot : kNoCell;
}
