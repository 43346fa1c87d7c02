#pragma once

#include "RankLog.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// A site's past ranks as the rank service answers a history request ("/history?url=SITE"):
// {"domain":"example.com","ranks":[{"date":"2026-11-13","rank":1234},...]}, oldest day first,
// or {"error":"...","message":"..."} saying in words why there are none.
class SiteHistory
{
public:
    // An answer is a few kilobytes for a month of days.
    static constexpr qint64 kMaxAnswerSize = 64 * 1024;

    enum class Outcome {
        Days,       // the past days the answer gives, perhaps none
        Failed,     // the service says why there are none, or gave an answer that can't be used
        NotOffered, // the service answered with something else: it has no history requests
    };
    struct Reading {
        Outcome outcome = Outcome::NotOffered;
        QList<RankLog::Day> days; // before today, oldest first
        QString failure;          // why, in words, for Failed
    };

    // Reads an answer strictly: one that gives days out of order or twice, a day more than a
    // day after today (a day ahead is the archive's time zone), or a rank that is not a whole
    // number from 1 to 2^31 - 1 gives no days at all. Today's and later days are left out: today
    // is logged by Update.
    static Reading read(int status, const QByteArray &answer, const QDate &today);
};
