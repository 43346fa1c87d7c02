#include "RankReply.h"

#include <QXmlStreamReader>

#include <algorithm>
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

// The reply goes to the reader a piece at a time, and reading stops at any one token (a tag,
// a comment, a run of text) longer than a rank reply ever holds: the reader's work on a single
// token can grow faster than the token (a tag with thousands of attributes).
constexpr qsizetype kPiece = 4096;
constexpr qint64 kLongestToken = 8192;

} // namespace

namespace code
{

qint32 ReadRankReply(const QString &content)
{
    if (holdsNoRank(content))
        return kNoRank;
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(false); // names are compared as written, prefixes and all
    qsizetype fed = 0;
    qint64 tokenEnd = 0;
    // Gives the reader the next piece, never more than one character past the longest token
    // from the end of the last one; false when there is nothing more to give.
    const auto feed = [&] {
        qsizetype size =
            std::min({kPiece, content.size() - fed, qsizetype(tokenEnd + kLongestToken + 1 - fed)});
        if (size <= 0)
            return false;
        if (content.at(fed + size - 1).isHighSurrogate() && fed + size < content.size())
            ++size; // a surrogate pair stays whole
        xml.addData(content.mid(fed, size));
        fed += size;
        return true;
    };

    int depth = 0;
    bool rootIsAlexa = false;
    bool sdSeen = false;
    bool inFirstSd = false;
    std::optional<qint32> rank; // of the last popularity entry of the first SD
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
                continue;
            return kNoRank; // not well-formed, cut short, or a token too long
        }
        tokenEnd = xml.characterOffset();
        switch (token) {
        case QXmlStreamReader::DTD:
            // Its entities could make a short reply expand without bound; replies have none.
            return kNoRank;
        case QXmlStreamReader::EndDocument:
            return rank.value_or(kNoRank); // no popularity figure: no rank
        case QXmlStreamReader::EndElement:
            if (depth-- == kSd)
                inFirstSd = false;
            break;
        case QXmlStreamReader::StartElement: {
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
            break;
        }
        default:
            break;
        }
    }
}

} // namespace code
