#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace services
{

// A domain's daily ranks as the list provider's archive gives them, and the service's answer
// that carries them: {"domain":"example.com","ranks":[{"date":"2026-11-13","rank":1234},...]},
// oldest day first, one entry per day.
class DomainHistory
{
public:
    struct Day {
        QDate date;
        qint32 rank = 0;
    };

    // The days of an archive reply, {"ranks":[{"date":"YYYY-MM-DD","rank":N},...]} in any order,
    // sorted oldest first. Nothing, with the reason in error, when the reply is not of that
    // shape, repeats a day, or holds a rank that is not a whole number from 1 to 2^31 - 1.
    static std::optional<QList<Day>> read(const QByteArray &reply, QString *error);

    // The service's answer for a domain.
    static QByteArray answer(const QByteArray &domain, const QList<Day> &days);
};

} // namespace services
