/*
 * Splits one line of a top-sites list into a rank and a domain, and lower-cases the domain inside
 * the caller's buffer. parse trims the line and ignores blank and "#" lines. It reads the rank
 * from the current rank column, and the first remaining line without a valid rank may name the
 * columns for all later lines. The column layout and m_headerSeen persist between calls, so the
 * lines must be passed in file order.
 */
#include "RankLineParser.h"

#include <algorithm>
#include <charconv>

namespace services
{

RankLineParser::Line RankLineParser::parse(std::span<char> text)
{
    const QByteArrayView line = QByteArrayView(text.data(), qsizetype(text.size())).trimmed();
    if (line.isEmpty() || line.startsWith('#'))
        return {};
    // Until a header is seen this reads the default rank column, 0.
    const std::optional<qint32> rank = parseRank(field(line, m_columns.rank));
    // Only the first line that is neither blank nor a comment can be a header. A rankless first
    // line that does not name both columns falls through and is counted as Skipped.
    if (!m_headerSeen && !rank) {
        m_headerSeen = true;
        if (const auto columns = headerColumns(line)) {
            m_columns = *columns;
            return {Kind::Header, {}, 0};
        }
    }
    m_headerSeen = true;
    const QByteArrayView domain = field(line, m_columns.domain);
    if (!rank || !isDomainText(domain))
        return {Kind::Skipped, {}, 0};
    return {Kind::Domain, normaliseInPlace(text, domain), *rank};
}

// The index-th comma-separated field of line; a null view when the line has fewer fields.
QByteArrayView RankLineParser::field(QByteArrayView line, int index)
{
    // Example: "1, a.com ,x" at index 1 passes the comma at 1, so start is 2 and end is 8, which
    // gives "a.com" after trimming.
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

std::optional<qint32> RankLineParser::parseRank(QByteArrayView text)
{
    qint32 rank = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, rank);
    // The check rejects "12a" because stop stops short of end. It also rejects empty text, a
    // leading sign or space, an out-of-range value, 0 and negatives.
    if (error != std::errc() || stop != end || rank <= 0)
        return std::nullopt;
    return rank;
}

// The columns named by a header line such as Majestic Million's
// "GlobalRank,TldRank,Domain,TLD,...", if it names both.
std::optional<RankLineParser::Columns> RankLineParser::headerColumns(QByteArrayView line)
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

bool RankLineParser::isDomainText(QByteArrayView text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f || c == '/' || c == '"';
    });
}

// Lower-cases a domain where it stands in the line and drops a trailing dot: lower-casing it
// there spares a copy per domain.
QByteArrayView RankLineParser::normaliseInPlace(std::span<char> line, QByteArrayView domain)
{
    // The offset is valid because domain is a view taken from the trimmed text, so it lies inside
    // line.
    const std::span<char> text =
        line.subspan(size_t(domain.data() - line.data()), size_t(domain.size()));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    // Trailing dots are dropped from the view only and stay in the buffer, so "Example.COM."
    // becomes "example.com".
    while (domain.endsWith('.'))
        domain.chop(1);
    return domain;
}

} // namespace services
