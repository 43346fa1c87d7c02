#pragma once

#include <QDate>
#include <QString>

namespace code
{

// Today's local date as year-month-day, such as 2013-03-05.
QString DateStamp();
// The stamp of a given date.
QString DateStampOf(const QDate &date);

} // namespace code
