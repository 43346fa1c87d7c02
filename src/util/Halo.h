#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace code
{

// Writes a colour as halo text: red, green and blue as plain decimal numbers joined by commas.
QString EncodeHalo(const QColor &colour);

// Reads a halo text, red, green and blue joined by commas. Only a text of exactly three pieces
// is a colour; each piece is the whole number it begins with (0 when none), clamped into 0 to 255.
std::optional<QColor> DecodeHalo(const QString &halo);

} // namespace code
