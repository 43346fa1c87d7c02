#pragma once

#include "RankListReader.h"
#include "RankTable.h"

#include <QByteArrayView>

#include <optional>
#include <span>

namespace services
{

// Reads the lines of a list, held in a table's own buffer, into that table: finds a header
// naming the columns, parses each line's rank and domain, and lower-cases each domain where
// it stands so that the table's keys can point at it.
class RankLineReader
{
public:
    // text is the part of table.buffer() holding the lines.
    RankLineReader(RankTable &table, std::span<char> text, const RankTable *previous);

    RankListReader::Stats run();

private:
    // Where the rank and the domain stand in a line.
    struct Columns {
        int rank = 0;
        int domain = 1;
    };

    static QByteArrayView field(QByteArrayView line, int index);
    static std::optional<qint32> parseRank(QByteArrayView text);
    static std::optional<Columns> headerColumns(QByteArrayView line);
    static bool isDomainText(QByteArrayView text);

    void readLine(QByteArrayView line);
    QByteArrayView normaliseInPlace(QByteArrayView domain);
    void addDomain(QByteArrayView domain, qint32 rank);

    RankTable &m_table;
    const std::span<char> m_text;
    const RankTable *m_previous;
    Columns m_columns;
    bool m_headerSeen = false;
    qsizetype m_skipped = 0;
};

} // namespace services
