#include "RankLog.h"

#include "RankReply.h"
#include "platform/SqlConnection.h"
#include "store/SiteRecords.h"
#include "util/DateStamp.h"
#include "util/TextNumber.h"

#include <QMap>

#include <iterator>

namespace
{

// Commits what was written, or rolls it all back: nothing of a failed save stays pending, to
// land later with another handler's commit. The connection's error message says what failed.
bool settle(SqlConnection &db, bool written)
{
    if (written && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

RankLog::Observation RankLog::FetchLastRank(SqlConnection &db, qint32 siteId, const QString &date)
{
    // Of two rows of one day, the first logged wins.
    const auto rows = db.select(QStringLiteral("Select Rank, MyDelta from Log where SiteID=? and "
                                               "LogDate=? Order by ID Limit 1"),
                                {siteId, date}, SqlConnection::Prepared::Kept);
    if (!rows || rows->isEmpty())
        return {};
    return {qint32(rows->integer(0, 0)), qint32(rows->integer(0, 1))};
}

RankLog::Outcome RankLog::SaveRank(SqlConnection &db, const QString &rankCell,
                                   const QString &deltaCell, const QString &siteIdCell)
{
    const qint64 siteId = code::NumericValue(siteIdCell);
    if (rankCell == QString::number(code::kNoRank)) {
        // Nothing is written; a read that fails leaves the site as it was, which is no loss.
        const std::optional<bool> site = SiteRecords::siteStored(db, siteId);
        return site == false ? Outcome::SiteGone : Outcome::Saved;
    }
    const QString date = code::DateStamp();
    const qint32 rank = qint32(code::NumericValue(rankCell));
    const auto failed = [&db] {
        settle(db, false);
        return Outcome::Failed;
    };
    // The write lock is taken before the checks, so that another program saving the same site
    // waits and then finds this row instead of adding a second one for the day, and so that
    // the site cannot be deleted between its check and its row.
    if (!db.beginWrite())
        return failed();
    const std::optional<bool> site = SiteRecords::siteStored(db, siteId);
    if (!site)
        return failed();
    if (!*site) {
        db.rollback();
        return Outcome::SiteGone;
    }
    // Of two rows of one day, the first logged is the day's row.
    const auto rows = db.select(QStringLiteral("Select ID from Log where LogDate=? and SiteID=? "
                                               "Order by ID Limit 1"),
                                {date, siteId}, SqlConnection::Prepared::Kept);
    if (!rows)
        return failed();
    bool saved = false;
    if (rows->isEmpty()) {
        saved = db.insertRecord(QStringLiteral("Log"),
                                {{QStringLiteral("LogDate"), date},
                                 {QStringLiteral("Rank"), rank},
                                 {QStringLiteral("MyDelta"), qint32(code::NumericValue(deltaCell))},
                                 {QStringLiteral("SiteID"), siteId}}) &&
                db.execute(QStringLiteral("Update Site Set LastUpdate=? where ID=?"),
                           {date, siteId}, SqlConnection::Prepared::Kept);
    } else {
        saved = db.updateRecord(QStringLiteral("Log"), rows->integer(0, 0),
                                {{QStringLiteral("Rank"), rank}});
    }
    return settle(db, saved) ? Outcome::Saved : Outcome::Failed;
}

RankLog::Outcome RankLog::FillDays(SqlConnection &db, qint64 siteId, const QList<Day> &days,
                                   int *filled)
{
    *filled = 0;
    const auto fail = [&db] {
        db.rollback();
        return Outcome::Failed;
    };
    // Under the write lock, so that no other writer adds a row of these days meanwhile, and
    // the site is known to be there until the rows are in.
    if (!db.beginWrite())
        return fail();
    const std::optional<bool> site = SiteRecords::siteStored(db, siteId);
    if (!site)
        return fail();
    if (!*site) {
        db.rollback();
        return Outcome::SiteGone;
    }
    const auto rows = db.select(QStringLiteral("Select LogDate, Rank from Log where SiteID=? "
                                               "Order by LogDate, ID"),
                                {siteId});
    if (!rows)
        return fail();
    // Every day's rank, logged or to be logged; of two rows of one day, the first logged wins.
    QMap<QString, qint32> ranks;
    for (qsizetype i = 0; i < rows->count(); ++i) {
        const QString date = rows->text(i, 0);
        if (!ranks.contains(date))
            ranks.insert(date, qint32(rows->integer(i, 1)));
    }
    QList<Day> missing;
    for (const Day &day : days) {
        if (!ranks.contains(day.date)) {
            ranks.insert(day.date, day.rank);
            missing.append(day);
        }
    }
    bool written = true;
    for (const Day &day : missing) {
        const auto at = ranks.constFind(day.date);
        const qint64 before = at == ranks.constBegin() ? 0 : std::prev(at).value();
        written = db.insertRecord(QStringLiteral("Log"),
                                  {{QStringLiteral("LogDate"), day.date},
                                   {QStringLiteral("Rank"), day.rank},
                                   {QStringLiteral("MyDelta"), qint32(day.rank - before)},
                                   {QStringLiteral("SiteID"), siteId}});
        if (!written)
            break;
    }
    if (!settle(db, written))
        return Outcome::Failed;
    *filled = int(missing.size());
    return Outcome::Saved;
}

bool RankLog::SaveCategoryDate(SqlConnection &db, const QString &categoryId)
{
    return settle(db, db.execute(QStringLiteral("Update Category Set LastUpdate='") +
                                 code::DateStamp() + QStringLiteral("' where ID=") +
                                 QString::number(code::NumericValue(categoryId))));
}

QStringList RankLog::JumpMarkers(const QList<qint64> &ranks)
{
    QStringList markers;
    markers.reserve(ranks.size());
    for (qsizetype i = 0; i < ranks.size(); ++i) {
        QString marker;
        if (i + 1 < ranks.size() && ranks.at(i + 1) < ranks.at(i))
            marker = QStringLiteral("red");
        if (i > 0 && ranks.at(i) < ranks.at(i - 1))
            marker = QStringLiteral("blue");
        markers << marker;
    }
    return markers;
}
