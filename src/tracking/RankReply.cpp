#include "RankReply.h"

#include <QXmlStreamReader>

#include <limits>
#include <optional>

namespace
{

// The whole number a "TEXT" attribute begins with (after any spaces), or nullopt when it begins
// with no digit or the number does not fit in a signed 32-bit rank.
std::optional<qint32> leadingRank(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype first = i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    if (i == first)
        return std::nullopt;
    return qint32(value);
}

bool holdsNoRank(const QString &content)
{
    return content.contains(QLatin1String("<sd></sd>"), Qt::CaseInsensitive) ||
           content.contains(QLatin1String("<sd>\n</sd>"), Qt::CaseInsensitive) ||
           !content.contains(QLatin1String("<sd>"), Qt::CaseInsensitive);
}

// Element depths in a rank reply: the ALEXA document element, its SD children, and theirs.
enum Depth { kRoot = 1, kSd = 2, kEntry = 3 };

} // namespace

namespace code
{

qint32 ReadRankReply(const QString &content)
{
    if (holdsNoRank(content))
        return kNoRank;
    // One pass over the reply, holding no tree: the time is linear in its size whatever its
    // shape. Names are compared as written, prefixes and all.
    QXmlStreamReader xml(content);
    xml.setNamespaceProcessing(false);
    int depth = 0;
    bool rootIsAlexa = false;
    bool sdSeen = false;
    bool inFirstSd = false;
    std::optional<qint32> rank; // of the last popularity entry of the first SD
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth-- == kSd)
                inFirstSd = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = xml.qualifiedName();
        if (depth == kRoot) {
            rootIsAlexa = name == QLatin1String("ALEXA");
        } else if (depth == kSd && rootIsAlexa && !sdSeen && name == QLatin1String("SD")) {
            sdSeen = inFirstSd = true;
        } else if (depth == kEntry && inFirstSd &&
                   name.toString().toLower() == QLatin1String("popularity")) {
            rank = leadingRank(xml.attributes().value(QStringLiteral("TEXT")));
        }
    }
    // A reply that is not well-formed XML, or holds no popularity figure, holds no rank.
    if (xml.hasError() || !rank)
        return kNoRank;
    return *rank;
}

} // namespace code
