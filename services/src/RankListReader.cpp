#include "RankListReader.h"

#include <QFile>

#include <algorithm>
#include <charconv>

namespace services
{

namespace
{

// Where the rank and the domain stand in a line.
struct Columns {
    int rank = 0;
    int domain = 1;
};

// The index-th comma-separated field of line; a null view when the line has fewer fields.
QByteArrayView field(QByteArrayView line, int index)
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

std::optional<qint32> parseRank(QByteArrayView text)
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
std::optional<Columns> headerColumns(QByteArrayView line)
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

bool isDomainText(QByteArrayView text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f || c == '/' || c == '"';
    });
}

// Lower-cases a domain in the table's own buffer and drops a trailing dot.
QByteArrayView normaliseInPlace(QByteArrayView domain)
{
    // The view points into RankTable::buffer(), which is writable: lower-casing it there
    // spares a copy per domain.
    char *text = const_cast<char *>(domain.data());
    std::transform(text, text + domain.size(), text,
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    while (domain.endsWith('.'))
        domain.chop(1);
    return domain;
}

// Reads the lines of a table's buffer into the table.
class LineReader
{
public:
    LineReader(RankTable &table, qsizetype size, const RankTable *previous)
        : m_table(table), m_text(table.buffer(), size), m_previous(previous)
    {
    }

    RankListStats run()
    {
        m_table.reserve(std::count(m_text.begin(), m_text.end(), '\n') + 1);
        qsizetype start = 0;
        while (start < m_text.size()) {
            qsizetype end = m_text.indexOf('\n', start);
            if (end < 0)
                end = m_text.size();
            readLine(m_text.sliced(start, end - start).trimmed());
            start = end + 1;
        }
        return {m_table.size(), m_skipped};
    }

private:
    void readLine(QByteArrayView line)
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

    void addDomain(QByteArrayView domain, qint32 rank)
    {
        RankEntry entry{rank, 0};
        if (m_previous) {
            if (const auto before = m_previous->find(domain))
                entry.previousRank = before->rank;
        }
        m_table.insert(domain, entry);
    }

    RankTable &m_table;
    const QByteArrayView m_text;
    const RankTable *m_previous;
    Columns m_columns;
    bool m_headerSeen = false;
    qsizetype m_skipped = 0;
};

} // namespace

std::optional<RankTable> RankListReader::readFile(const QString &path, const RankTable *previous,
                                                  RankListStats *stats, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("can't read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("can't read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    RankTable table = readText(std::move(text), previous, stats);
    if (table.size() == 0) {
        *error = QStringLiteral("%1 holds no domains").arg(path);
        return std::nullopt;
    }
    return table;
}

RankTable RankListReader::readText(QByteArray text, const RankTable *previous, RankListStats *stats)
{
    const qsizetype size = text.size();
    RankTable table(std::move(text));
    *stats = LineReader(table, size, previous).run();
    return table;
}

} // namespace services
