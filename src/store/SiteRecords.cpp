#include "SiteRecords.h"

#include "WriteAll.h"

bool SiteRecords::urlStored(SqlConnection &db, const QString &url)
{
    const auto rows = db.select(QStringLiteral("Select ID From Site where URL=?"), {url});
    return rows && !rows->isEmpty();
}

SiteRecords::Insertion SiteRecords::insertNew(SqlConnection &db, const QString &url,
                                              const SqlConnection::Values &values)
{
    bool exists = false;
    const bool written = store::WriteAll(db, [&] {
        const auto rows = db.select(QStringLiteral("Select ID From Site where URL=?"), {url});
        if (!rows)
            return false;
        exists = !rows->isEmpty();
        return exists || db.insertRecord(QStringLiteral("Site"), values);
    });
    if (!written)
        return {};
    if (exists)
        return {Insertion::UrlExists};
    return {Insertion::Added, db.lastRowId()};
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
