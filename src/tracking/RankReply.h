#pragma once

#include <QString>
#include <QtGlobal>

namespace code
{

// The rank the service reports when it knows no rank for a site.
constexpr qint32 kNoRank = 999999999;

// Reads a rank reply page: the rank, or kNoRank when the page holds none.
qint32 ReadRankReply(const QString &content);

} // namespace code
