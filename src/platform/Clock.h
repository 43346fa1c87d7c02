#pragma once

#include <QDate>

#include <optional>

// Today's local date. Tests fix it to cross a day boundary on demand.
class Clock
{
public:
    static QDate today();
    // Fixes the date returned by today(); nullopt returns to the system clock.
    static void setFixedDate(std::optional<QDate> date);
};
