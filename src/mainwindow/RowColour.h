#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace code
{

// The text colour of a site list row, by the rules applied in order, each later one overriding
// an earlier one: the row being fetched (list disabled, row selected) is blue; a halo colour,
// where the halo 0,0,0 stands for "no colour" and gives `ordinaryText`, the palette's text
// colour; the jump markers "blue" and "red". nullopt leaves the list's ordinary colour.
std::optional<QColor> RowTextColour(bool listEnabled, bool selected, const QString &halo,
                                    const QString &jumpMarker, const QColor &ordinaryText);

} // namespace code
