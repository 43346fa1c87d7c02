#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace code
{

// Reads a halo text, red, green and blue joined by commas. Only a text of exactly three pieces
// is a colour; each piece is the whole number it begins with (0 when none).
std::optional<QColor> DecodeHalo(const QString &halo);

} // namespace code
