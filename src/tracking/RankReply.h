#pragma once

#include <QString>
#include <QtGlobal>

namespace code
{

// The rank the service reports when it knows no rank for a site.
constexpr qint32 kNoRank = 999999999;

// The longest rank reply read, in bytes. The service's replies are well under 1 KiB; a longer
// reply holds no rank and is not read at all.
constexpr qint64 kMaxRankReplySize = 64 * 1024;

// Reads a rank reply page in one pass: the rank, or kNoRank when the page holds none. A page
// that is not well-formed XML, has a document type declaration, or holds a single tag,
// comment or run of text longer than 8 KiB holds none either: no rank reply has such things,
// and the time to read them could outgrow the page.
qint32 ReadRankReply(const QString &content);

} // namespace code
