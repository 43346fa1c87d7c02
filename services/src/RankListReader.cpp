/*
 * Turns a list file into a RankTable: readFile is readBytes followed by readText. readBytes loads
 * the whole file and reports an open or read failure in error. readText moves the bytes into the
 * table and parses them where they lie.
 */
#include "RankListReader.h"

#include "RankLineReader.h"

#include <QFile>

namespace services
{

namespace
{

// Some tools start a UTF-8 text file with a byte order mark; it is not part of the first line.
constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

} // namespace

std::optional<RankTable> RankListReader::readFile(const QString &path, const RankTable *previous,
                                                  Stats *stats, QString *error)
{
    auto text = readBytes(path, error);
    if (!text)
        return std::nullopt;
    return readText(std::move(*text), previous, stats, path, error);
}

std::optional<QByteArray> RankListReader::readBytes(const QString &path, QString *error)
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
    return text;
}

std::optional<RankTable> RankListReader::readText(QByteArray text, const RankTable *previous,
                                                  Stats *stats, const QString &path, QString *error)
{
    // The byte order mark's length is measured before the bytes move into the table, and the
    // parsed span starts after it.
    const size_t bom = text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    // The text moves into the table first, so the domain keys point into the table's own buffer.
    RankTable table(std::move(text));
    *stats = RankLineReader(table, table.buffer().subspan(bom), previous).run();
    // A file holding only a header or skipped lines fails here. stats is still filled in.
    if (table.size() == 0) {
        *error = QStringLiteral("%1 holds no domains").arg(path);
        return std::nullopt;
    }
    return table;
}

} // namespace services
