#include "NumberFormat.h"

#include <QLocale>

#include <cmath>

namespace
{

// Decimal digits of the rounded absolute value; empty for zero.
QString wholeDigits(double value)
{
    const double whole = std::fabs(std::round(value));
    if (whole == 0.0 || !std::isfinite(whole))
        return {};
    return QString::number(whole, 'f', 0);
}

QString grouped(const QString &digits)
{
    const QString separator = QLocale().groupSeparator();
    QString text;
    text.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits.at(i);
    }
    return text;
}

} // namespace

namespace code
{

QString FormatRank(double value)
{
    return grouped(wholeDigits(value));
}

QString FormatChange(double value)
{
    const QString digits = grouped(wholeDigits(value));
    return (value < 0 && !digits.isEmpty()) ? QLatin1Char('-') + digits : digits;
}

QString FormatWhole(double value)
{
    return wholeDigits(value);
}

QString FormatWholeOrZero(double value)
{
    const QString digits = wholeDigits(value);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

} // namespace code
