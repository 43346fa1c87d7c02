#pragma once

#include "RankTable.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace services
{

// Reads top-sites lists as their publishers write them: "rank,domain" lines without a header,
// or a CSV whose header names a GlobalRank and a Domain column. A leading UTF-8 byte order
// mark, blank lines and lines starting with "#" are ignored; any other line that does not
// give a positive rank and a domain is skipped and counted.
class RankListReader
{
public:
    // What reading one list found.
    struct Stats {
        qsizetype domains = 0;
        qsizetype skippedLines = 0;
    };

    // Reads the file at path. previous, when given, supplies each domain's previous rank.
    // Returns nothing, with a message in error, when the file can't be read or holds no domain.
    static std::optional<RankTable> readFile(const QString &path, const RankTable *previous,
                                             Stats *stats, QString *error);

    // The bytes of the file at path; nothing, with a message in error, when it can't be read.
    static std::optional<QByteArray> readBytes(const QString &path, QString *error);

    // Reads list text already in memory, as read from the file at path (named in error).
    // Returns nothing when it holds no domain.
    static std::optional<RankTable> readText(QByteArray text, const RankTable *previous,
                                             Stats *stats, const QString &path, QString *error);
};

} // namespace services
