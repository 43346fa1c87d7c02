#include "RankReply.h"

#include <QDomDocument>
#include <QDomElement>

#include <limits>
#include <optional>

namespace
{

// The whole number a "TEXT" attribute begins with (after any spaces): 0 when it begins with no
// digit, nullopt when the number does not fit in a signed 32-bit rank.
std::optional<qint32> leadingRank(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return qint32(value);
}

bool holdsNoRank(const QString &content)
{
    return content.contains(QLatin1String("<sd></sd>"), Qt::CaseInsensitive) ||
           content.contains(QLatin1String("<sd>\n</sd>"), Qt::CaseInsensitive) ||
           !content.contains(QLatin1String("<sd>"), Qt::CaseInsensitive);
}

} // namespace

namespace code
{

qint32 ReadRankReply(const QString &content)
{
    if (holdsNoRank(content))
        return kNoRank;
    QDomDocument document;
    if (!document.setContent(content))
        return kNoRank; // not XML: nothing to read a rank from
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("ALEXA"))
        return kNoRank;
    const QDomElement sd = root.firstChildElement(QStringLiteral("SD"));
    if (sd.isNull())
        return kNoRank;

    qint32 rank = 0;
    for (QDomElement child = sd.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName().toLower() != QLatin1String("popularity"))
            continue;
        const std::optional<qint32> value = leadingRank(child.attribute(QStringLiteral("TEXT")));
        rank = value.value_or(kNoRank);
    }
    return rank;
}

} // namespace code
