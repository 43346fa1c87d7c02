#include "RankLineReader.h"

#include <cstring>

namespace services
{

RankLineReader::RankLineReader(RankTable &table, std::span<char> text, const RankTable *previous)
    : m_table(table), m_text(text), m_previous(previous)
{
}

RankListReader::Stats RankLineReader::run()
{
    // A new edition of a list is about as long as the one before. The text's own line count
    // is no guide: a file of empty lines would reserve room for millions of domains.
    if (m_previous)
        m_table.reserve(m_previous->size());
    size_t start = 0;
    while (start < m_text.size()) {
        const auto *newline = static_cast<const char *>(
            std::memchr(m_text.data() + start, '\n', m_text.size() - start));
        const size_t end = newline ? size_t(newline - m_text.data()) : m_text.size();
        const RankLineParser::Line line = m_parser.parse(m_text.subspan(start, end - start));
        if (line.kind == RankLineParser::Kind::Domain)
            addDomain(line.domain, line.rank);
        else if (line.kind == RankLineParser::Kind::Skipped)
            ++m_skipped;
        start = end + 1;
    }
    return {m_table.size(), m_skipped};
}

void RankLineReader::addDomain(QByteArrayView domain, qint32 rank)
{
    RankTable::Entry entry{rank, 0};
    if (m_previous) {
        if (const auto before = m_previous->find(domain))
            entry.previousRank = before->rank;
    }
    m_table.insert(domain, entry);
}

} // namespace services
