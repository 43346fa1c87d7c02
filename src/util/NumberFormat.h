#pragma once

#include <QString>

// Display texts of numbers. Each rounds to a whole number, halves away from zero, and never
// cuts digits off. Grouping uses the thousands separator of the default locale.
namespace code
{

// Grouped digits, no sign; zero is empty.
QString FormatRank(double value);
// Grouped digits, "-" for negatives; zero is empty.
QString FormatChange(double value);
// Plain digits, no sign; zero is empty.
QString FormatWhole(double value);
// Plain digits, no sign; zero is "0".
QString FormatWholeOrZero(double value);
// Plain digits, "-" for negatives, "0" for zero: the text of an integer, as QString::number
// writes it, written faster for the cells of long lists.
QString FormatInteger(qint64 value);

} // namespace code
