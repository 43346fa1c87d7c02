#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class SqlConnection;

// The rank log: one Log row per site and day.
class RankLog
{
public:
    struct Observation {
        qint32 rank = 0;
        qint32 delta = 0;
    };
    // A past day's rank, its date as the log writes it.
    struct Day {
        QString date;
        qint32 rank = 0;
    };

    // The rank and change logged for a site on a date; 0 and 0 when there is no such row.
    static Observation FetchLastRank(SqlConnection &db, qint32 siteId, const QString &date);
    enum class Outcome {
        Saved,    // logged, or the no-rank value, which is never logged
        SiteGone, // the file holds no such site (another program deleted it): nothing logged
        Failed,   // a statement failed: nothing of it saved, the connection's error says why
    };
    // Logs today's rank of a site from its list cells (rank, change and site ID as decimal
    // text). A second observation on one day replaces the rank and keeps the first change;
    // the no-rank value is never logged. The site is looked up under the write lock, so a rank
    // is logged only for a site the file holds when the rank is committed.
    static Outcome SaveRank(SqlConnection &db, const QString &rankCell, const QString &deltaCell,
                            const QString &siteIdCell);
    // Logs the days of a site's past that have no row, in one transaction, oldest first: a day
    // that has a row keeps it. Each day's change is taken against the day logged before it, or
    // against no rank for the first, as an update run takes it. `filled` counts the rows
    // added; with SiteGone or Failed nothing is saved.
    static Outcome FillDays(SqlConnection &db, qint64 siteId, const QList<Day> &days, int *filled);
    // Stamps a category with today's date: its update run has completed. False, with nothing
    // saved, when the statement failed.
    static bool SaveCategoryDate(SqlConnection &db, const QString &categoryId);
    // The jump markers of a list ordered by the ranks it held before a run, given the ranks it
    // holds now: "red" where the row below now ranks better, "blue" (which wins) where the row
    // now ranks better than the row above, empty otherwise.
    static QStringList JumpMarkers(const QList<qint64> &ranks);
};
