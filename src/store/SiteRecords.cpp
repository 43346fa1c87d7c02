/*
 * Reads and writes Site rows and their Log rows. Each write runs inside store::WriteAll, so its
 * checks and changes share one transaction. insertNew and update recheck, under the write lock,
 * that the category or site they depend on still exists, and they report a missing one as an
 * outcome rather than a failure.
 */
#include "SiteRecords.h"

#include "WriteAll.h"

#include <optional>

namespace
{
// Whether a row of `table` has this ID; nullopt when the read failed.
std::optional<bool> holds(SqlConnection &db, const QString &table, qint64 id)
{
    // The table name is pasted into the text, so only the fixed names passed in this file reach
    // it; the ID is bound.
    const auto rows = db.select(QStringLiteral("Select ID From %1 where ID=?").arg(table), {id},
                                SqlConnection::Prepared::Kept);
    if (!rows)
        return std::nullopt;
    return !rows->isEmpty();
}
} // namespace

std::optional<bool> SiteRecords::siteStored(SqlConnection &db, qint64 siteId)
{
    return holds(db, QStringLiteral("Site"), siteId);
}

bool SiteRecords::urlStored(SqlConnection &db, const QString &url)
{
    const auto rows = db.select(QStringLiteral("Select ID From Site where URL=?"), {url});
    // A failed select and an empty result both give false.
    return rows && !rows->isEmpty();
}

SiteRecords::Insertion SiteRecords::insertNew(SqlConnection &db, const QString &url,
                                              qint64 categoryId,
                                              const SqlConnection::Values &values)
{
    Insertion::Outcome outcome = Insertion::Added;
    const bool written = store::WriteAll(db, [&] {
        const std::optional<bool> category = holds(db, QStringLiteral("Category"), categoryId);
        if (!category)
            return false;
        // A category that is gone ends the transaction with true, so WriteAll commits nothing
        // written and the outcome, not Failed, tells the caller.
        if (!*category) {
            outcome = Insertion::CategoryGone;
            return true;
        }
        const auto rows = db.select(QStringLiteral("Select ID From Site where URL=?"), {url});
        if (!rows)
            return false;
        if (!rows->isEmpty()) {
            outcome = Insertion::UrlExists;
            return true;
        }
        // CategoryID is appended to a copy of the caller's values, so the stored row points at the
        // category just checked.
        SqlConnection::Values row = values;
        row.append({QStringLiteral("CategoryID"), categoryId});
        return db.insertRecord(QStringLiteral("Site"), row);
    });
    // A default Insertion is Failed with ID 0.
    if (!written)
        return {};
    if (outcome != Insertion::Added)
        return {outcome};
    return {Insertion::Added, db.lastRowId()};
}

SiteRecords::Change SiteRecords::update(SqlConnection &db, qint64 id,
                                        const SqlConnection::Values &values)
{
    bool gone = false;
    const bool written = store::WriteAll(db, [&] {
        const std::optional<bool> site = siteStored(db, id);
        if (!site)
            return false;
        // A site that is gone returns true without writing, so SiteGone comes from the flag and
        // not from a failed transaction.
        gone = !*site;
        return gone || db.updateRecord(QStringLiteral("Site"), id, values);
    });
    if (!written)
        return Change::Failed;
    return gone ? Change::SiteGone : Change::Saved;
}

bool SiteRecords::remove(SqlConnection &db, const QList<qint64> &siteIds)
{
    return store::WriteAll(db, [&] {
        // When one delete fails, the loop stops and WriteAll rolls back the sites already deleted,
        // so either every listed site goes or none does; an empty list commits nothing and returns
        // true.
        for (const qint64 id : siteIds) {
            if (!db.execute(QStringLiteral("Delete from Log where SiteID=?"), {id}) ||
                !db.execute(QStringLiteral("Delete from Site where ID=?"), {id}))
                return false;
        }
        return true;
    });
}
