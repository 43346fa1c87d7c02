#include "ListCheck.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace services
{

bool ListCheck::add(QByteArrayView text, QString *error)
{
    // Some tools start a UTF-8 text file with a byte order mark; it is not part of the first line.
    if (m_lines == 0 && m_partial.isEmpty() && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype newline = text.indexOf('\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        const QByteArrayView piece = text.sliced(start, end - start);
        if (!m_overlong && m_partial.size() + piece.size() > kMaxLineBytes) {
            m_overlong = true;
            m_partial.clear();
        }
        if (!m_overlong)
            m_partial.append(piece);
        if (newline < 0)
            break;
        if (m_overlong) {
            ++m_lines;
            ++m_withoutDomain;
            m_overlong = false;
        } else {
            addLine({m_partial.data(), size_t(m_partial.size())});
        }
        m_partial.clear();
        start = end + 1;
    }
    // Hashes are deduplicated each time they double, which also shows repetition early.
    if (m_hashes.size() >= std::max<size_t>(2 * m_sortedUpTo, 64 * 1024))
        countDistinct();
    return verdict(error);
}

bool ListCheck::finish(QString *error)
{
    if (m_overlong || !m_partial.isEmpty()) {
        const char newline = '\n';
        add(QByteArrayView(&newline, 1), error);
    }
    countDistinct();
    if (m_distinct == 0) {
        *error = QStringLiteral("the list holds no domains");
        return false;
    }
    return verdict(error);
}

void ListCheck::addLine(std::span<char> text)
{
    ++m_lines;
    const RankLineParser::Line line = m_parser.parse(text);
    switch (line.kind) {
    case RankLineParser::Kind::Header:
        return;
    case RankLineParser::Kind::Ignored:
    case RankLineParser::Kind::Skipped:
        ++m_withoutDomain;
        return;
    case RankLineParser::Kind::Domain:
        ++m_domainLines;
        m_hashes.push_back(std::hash<std::string_view>()(
            std::string_view(line.domain.data(), size_t(line.domain.size()))));
        return;
    }
}

void ListCheck::countDistinct()
{
    std::sort(m_hashes.begin(), m_hashes.end());
    m_hashes.erase(std::unique(m_hashes.begin(), m_hashes.end()), m_hashes.end());
    m_sortedUpTo = m_hashes.size();
    m_distinct = qsizetype(m_hashes.size());
    m_repeated = m_domainLines - m_distinct;
}

// Whether what has been read so far is still a list: most lines name a domain, and most of
// those name a domain for the first time.
bool ListCheck::verdict(QString *error) const
{
    if (m_withoutDomain > kSlack && m_withoutDomain > m_domainLines) {
        *error = QStringLiteral("%1 of its first %2 lines hold no domain")
                     .arg(m_withoutDomain)
                     .arg(m_lines);
        return false;
    }
    if (m_repeated > kSlack && m_repeated > m_distinct) {
        *error = QStringLiteral("%1 of its first %2 domains are duplicates")
                     .arg(m_repeated)
                     .arg(m_repeated + m_distinct);
        return false;
    }
    return true;
}

} // namespace services
