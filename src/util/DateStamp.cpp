/*
 * Formats a date as year-month-day, with month and day padded to two digits; today's stamp goes
 * through the same formatter.
 */
#include "DateStamp.h"

#include "platform/Clock.h"

namespace code
{

QString DateStamp()
{
    return DateStampOf(Clock::today());
}

QString DateStampOf(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace code
