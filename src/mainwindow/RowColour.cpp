/*
 * Picks a site list row's text colour; every rule that matches overwrites the colour set before
 * it, so the last match wins.
 */
#include "RowColour.h"

#include "util/Halo.h"

namespace code
{

std::optional<QColor> RowTextColour(bool listEnabled, bool selected, const QString &halo,
                                    const QString &jumpMarker, const QColor &ordinaryText)
{
    std::optional<QColor> colour;
    if (!listEnabled && selected)
        colour = QColor(0, 0, 255);
    if (!halo.isEmpty()) {
        // A halo that DecodeHalo cannot read leaves the earlier colour, or none, in place.
        if (const auto haloColour = DecodeHalo(halo))
            colour = *haloColour == QColor(Qt::black) ? ordinaryText : *haloColour;
    }
    if (jumpMarker == QLatin1String("blue"))
        colour = QColor(0, 0, 255);
    if (jumpMarker == QLatin1String("red"))
        colour = QColor(255, 0, 0);
    return colour;
}

} // namespace code
