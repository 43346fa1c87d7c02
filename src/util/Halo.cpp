/*
 * Converts colours to and from halo text, three comma-separated decimal channels; alpha is not
 * written.
 */
#include "Halo.h"

#include "TextNumber.h"

#include <QStringList>

#include <algorithm>

namespace code
{

QString EncodeHalo(const QColor &colour)
{
    return QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

std::optional<QColor> DecodeHalo(const QString &halo)
{
    const QStringList pieces = halo.split(QLatin1Char(','));
    // An empty text splits into one piece, so it gives no colour; "300,x,-5" gives red 255, green
    // 0, blue 0.
    if (pieces.size() != 3)
        return std::nullopt;
    auto channel = [&](int i) {
        return int(std::clamp<qint64>(NumericValue(pieces.at(i)), 0, 255));
    };
    return QColor(channel(0), channel(1), channel(2));
}

} // namespace code
