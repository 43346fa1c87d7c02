#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace code
{

// The decimal number a text begins with (leading spaces and one sign allowed); nullopt when it
// begins with none or the number does not fit in 64 bits.
std::optional<qint64> LeadingNumber(QStringView text);
// The value of a list cell or field: its leading number, 0 when there is none.
qint64 NumericValue(QStringView text);

} // namespace code
