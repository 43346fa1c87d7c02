#pragma once

#include <QString>

namespace code
{

// Doubles every single quote, so that the text can stand between single quotes in SQL.
QString ScrubSQL(const QString &text);

} // namespace code
