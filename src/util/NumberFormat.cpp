#include "NumberFormat.h"

#include <QLocale>

#include <cmath>

namespace
{

// Whole numbers below 2^53 are exact in a double and fit an unsigned integer.
constexpr double kExactLimit = 9007199254740992.0;

// The default locale's thousands separator. Asking the system locale for it takes a query each
// time; it is asked again only when the default locale has changed.
const QString &groupSeparator()
{
    thread_local QLocale locale;
    thread_local QString separator = locale.groupSeparator();
    const QLocale current;
    if (current != locale) {
        locale = current;
        separator = current.groupSeparator();
    }
    return separator;
}

// Digits in their order, a minus sign before them when asked, the separator (if any) between
// groups of three; written into the text at once, as lists format these for every row.
QString joined(QStringView digits, bool minus, QStringView separator)
{
    const qsizetype groups = separator.isEmpty() ? 0 : (digits.size() - 1) / 3;
    QString text(qsizetype(minus) + digits.size() + groups * separator.size(), Qt::Uninitialized);
    QChar *out = text.data();
    if (minus)
        *out++ = QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        *out++ = digits.at(i);
        const qsizetype left = digits.size() - 1 - i;
        if (groups > 0 && left > 0 && left % 3 == 0) {
            for (const QChar c : separator)
                *out++ = c;
        }
    }
    return text;
}

// The decimal digits of a magnitude ("0" for zero), joined as above.
QString decimal(quint64 magnitude, bool minus, QStringView separator)
{
    QChar digits[20];
    qsizetype start = std::size(digits);
    do {
        digits[--start] = QLatin1Char(char('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    return joined(QStringView(digits + start, std::size(digits) - start), minus, separator);
}

// The rounded absolute value as decimal digits, empty for zero; grouped when asked, with a
// minus sign for a negative value when asked.
QString whole(double value, bool withGroups, bool withMinus)
{
    const double magnitude = std::fabs(std::round(value));
    if (magnitude == 0.0 || !std::isfinite(magnitude))
        return {};
    const bool minus = withMinus && value < 0;
    const QStringView separator = withGroups ? QStringView(groupSeparator()) : QStringView();
    if (magnitude >= kExactLimit)
        return joined(QString::number(magnitude, 'f', 0), minus, separator);
    return decimal(quint64(magnitude), minus, separator);
}

} // namespace

namespace code
{

QString FormatRank(double value)
{
    return whole(value, true, false);
}

QString FormatChange(double value)
{
    return whole(value, true, true);
}

QString FormatWhole(double value)
{
    return whole(value, false, false);
}

QString FormatWholeOrZero(double value)
{
    const QString digits = whole(value, false, false);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString FormatInteger(qint64 value)
{
    // The magnitude of the smallest value does not fit a qint64; it fits a quint64.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    return decimal(magnitude, value < 0, {});
}

} // namespace code
