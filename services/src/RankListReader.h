#pragma once

#include "RankTable.h"

#include <QString>

#include <optional>

namespace services
{

// What reading one list found.
struct RankListStats {
    qsizetype domains = 0;
    qsizetype skippedLines = 0;
};

// Reads top-sites lists as their publishers write them: "rank,domain" lines without a header,
// or a CSV whose header names a GlobalRank and a Domain column. Blank lines and lines starting
// with "#" are ignored; any other line that does not give a positive rank and a domain is
// skipped and counted.
class RankListReader
{
public:
    // Reads the file at path. previous, when given, supplies each domain's previous rank.
    // Returns nothing, with a message in error, when the file can't be read or holds no domain.
    static std::optional<RankTable> readFile(const QString &path, const RankTable *previous,
                                             RankListStats *stats, QString *error);

    // Reads list text already in memory.
    static RankTable readText(QByteArray text, const RankTable *previous, RankListStats *stats);
};

} // namespace services
