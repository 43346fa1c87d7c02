#include "SiteRecords.h"

#include "WriteAll.h"

std::optional<bool> SiteRecords::urlExists(SqlConnection &db, const QString &url)
{
    const auto rows = db.select(QStringLiteral("Select ID From Site where URL=?"), {url});
    if (!rows)
        return std::nullopt;
    return !rows->isEmpty();
}

std::optional<qint64> SiteRecords::insert(SqlConnection &db, const SqlConnection::Values &values)
{
    if (!store::WriteAll(db, [&] { return db.insertRecord(QStringLiteral("Site"), values); }))
        return std::nullopt;
    return db.lastRowId();
}

bool SiteRecords::update(SqlConnection &db, qint64 id, const SqlConnection::Values &values)
{
    return store::WriteAll(db, [&] { return db.updateRecord(QStringLiteral("Site"), id, values); });
}

bool SiteRecords::removeOne(SqlConnection &db, qint64 siteId)
{
    return db.execute(QStringLiteral("Delete from Log where SiteID=?"), {siteId}) &&
           db.execute(QStringLiteral("Delete from Site where ID=?"), {siteId});
}

bool SiteRecords::remove(SqlConnection &db, const QList<qint64> &siteIds)
{
    return store::WriteAll(db, [&] {
        for (const qint64 id : siteIds) {
            if (!removeOne(db, id))
                return false;
        }
        return true;
    });
}
