#include "CategoryRecords.h"

#include "SiteRecords.h"
#include "WriteAll.h"
#include "platform/SqlConnection.h"

std::optional<qint64> CategoryRecords::insert(SqlConnection &db, const QString &name)
{
    if (!store::WriteAll(db, [&] {
            return db.execute(QStringLiteral("Insert Into Category (Name) Values (?)"), {name});
        }))
        return std::nullopt;
    return db.lastRowId();
}

bool CategoryRecords::rename(SqlConnection &db, qint64 id, const QString &name)
{
    return store::WriteAll(db, [&] {
        return db.execute(QStringLiteral("Update Category Set Name=? where ID=?"), {name, id});
    });
}

bool CategoryRecords::remove(SqlConnection &db, qint64 id, const QList<qint64> &siteIds)
{
    return store::WriteAll(db, [&] {
        for (const qint64 siteId : siteIds) {
            if (!SiteRecords::removeOne(db, siteId))
                return false;
        }
        return db.execute(QStringLiteral("Delete from Category where ID=?"), {id});
    });
}
