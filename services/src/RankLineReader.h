#pragma once

#include "RankLineParser.h"
#include "RankListReader.h"
#include "RankTable.h"

#include <span>

namespace services
{

// Reads the lines of a list, held in a table's own buffer, into that table; the table's keys
// point at the domains where they stand in the buffer.
class RankLineReader
{
public:
    // text is the part of table.buffer() holding the lines.
    RankLineReader(RankTable &table, std::span<char> text, const RankTable *previous);

    RankListReader::Stats run();

private:
    void addDomain(QByteArrayView domain, qint32 rank);

    RankTable &m_table;
    const std::span<char> m_text;
    const RankTable *m_previous;
    RankLineParser m_parser;
    qsizetype m_skipped = 0;
};

} // namespace services
