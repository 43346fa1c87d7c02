#include "RankLineReader.h"

#include <algorithm>
#include <charconv>

namespace services
{

RankLineReader::RankLineReader(RankTable &table, std::span<char> text, const RankTable *previous)
    : m_table(table), m_text(text), m_previous(previous)
{
}

RankListReader::Stats RankLineReader::run()
{
    const QByteArrayView text(m_text.data(), qsizetype(m_text.size()));
    m_table.reserve(std::count(text.begin(), text.end(), '\n') + 1);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        readLine(text.sliced(start, end - start).trimmed());
        start = end + 1;
    }
    return {m_table.size(), m_skipped};
}

// The index-th comma-separated field of line; a null view when the line has fewer fields.
QByteArrayView RankLineReader::field(QByteArrayView line, int index)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype comma = line.indexOf(',', start);
        if (comma < 0)
            return {};
        start = comma + 1;
    }
    const qsizetype end = line.indexOf(',', start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start).trimmed();
}

std::optional<qint32> RankLineReader::parseRank(QByteArrayView text)
{
    qint32 rank = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, rank);
    if (error != std::errc() || stop != end || rank <= 0)
        return std::nullopt;
    return rank;
}

// The columns named by a header line such as Majestic Million's
// "GlobalRank,TldRank,Domain,TLD,...", if it names both.
std::optional<RankLineReader::Columns> RankLineReader::headerColumns(QByteArrayView line)
{
    std::optional<int> rank;
    std::optional<int> domain;
    for (int i = 0;; ++i) {
        const QByteArrayView name = field(line, i);
        if (name.isNull())
            break;
        if (name.compare("GlobalRank", Qt::CaseInsensitive) == 0)
            rank = i;
        else if (name.compare("Domain", Qt::CaseInsensitive) == 0)
            domain = i;
    }
    if (!rank || !domain)
        return std::nullopt;
    return Columns{*rank, *domain};
}

bool RankLineReader::isDomainText(QByteArrayView text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f || c == '/' || c == '"';
    });
}

void RankLineReader::readLine(QByteArrayView line)
{
    if (line.isEmpty() || line.startsWith('#'))
        return;
    const QByteArrayView rankText = field(line, m_columns.rank);
    const std::optional<qint32> rank = parseRank(rankText);
    if (!m_headerSeen && !rank) {
        m_headerSeen = true;
        if (const auto columns = headerColumns(line)) {
            m_columns = *columns;
            return;
        }
    }
    m_headerSeen = true;
    const QByteArrayView domainText = field(line, m_columns.domain);
    if (!rank || !isDomainText(domainText)) {
        ++m_skipped;
        return;
    }
    addDomain(normaliseInPlace(domainText), *rank);
}

// Lower-cases a domain where it stands in the table's buffer and drops a trailing dot:
// lower-casing it there spares a copy per domain.
QByteArrayView RankLineReader::normaliseInPlace(QByteArrayView domain)
{
    const std::span<char> text =
        m_text.subspan(size_t(domain.data() - m_text.data()), size_t(domain.size()));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    while (domain.endsWith('.'))
        domain.chop(1);
    return domain;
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
