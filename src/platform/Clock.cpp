/*
 * today() returns the date fixed in a function-local static when one is set, and the system date
 * otherwise.
 */
#include "Clock.h"

namespace
{
std::optional<QDate> &fixedDate()
{
    static std::optional<QDate> date;
    return date;
}
} // namespace

QDate Clock::today()
{
    return fixedDate().value_or(QDate::currentDate());
}

void Clock::setFixedDate(std::optional<QDate> date)
{
    fixedDate() = date;
}
