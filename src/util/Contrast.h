#pragma once

#include <QColor>

namespace code
{

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it,
// from 1 (the same luminance) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// The colour with its hue and saturation kept and its lightness moved as little as needed for
// a contrast ratio of at least `minimum` against the background; the colour itself when it
// already has that contrast.
QColor ReadableOn(const QColor &colour, const QColor &background, double minimum = 4.5);

} // namespace code
