/*
 * Parses the leading decimal integer of a text digit by digit, checking for overflow; NumericValue
 * turns a missing or overflowing number into 0.
 */
#include "TextNumber.h"

#include <limits>

namespace code
{

std::optional<qint64> LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const bool negative = i < text.size() && text.at(i) == QLatin1Char('-');
    if (i < text.size() && (negative || text.at(i) == QLatin1Char('+')))
        ++i;
    // Read digit by digit: lists are sorted by these numbers, row after row.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    const qsizetype digitsStart = i;
    quint64 magnitude = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        const quint64 digit = text.at(i).unicode() - '0';
        // Checked before multiplying; with a minus sign the limit is one larger, so
        // "-9223372036854775808" parses while "9223372036854775808" gives nullopt.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt; // beyond a 64-bit integer
        magnitude = magnitude * 10 + digit;
    }
    // Spaces or a sign with no digits after them, as in " -", are no number.
    if (i == digitsStart)
        return std::nullopt;
    // 0 - magnitude wraps in unsigned arithmetic, so the smallest qint64 comes back without signed
    // overflow.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

qint64 NumericValue(QStringView text)
{
    return LeadingNumber(text).value_or(0);
}

} // namespace code
