#include "CategoryRecords.h"

#include "WriteAll.h"
#include "platform/SqlConnection.h"

#include <algorithm>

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

bool CategoryRecords::remove(SqlConnection &db, qint64 id, const Progress &progress)
{
    return store::WriteAll(db, [&] {
        // Read under the write lock: no other copy can add a site to the category meanwhile.
        const auto sites =
            db.select(QStringLiteral("Select ID From Site Where CategoryID=? Order by ID"), {id});
        if (!sites)
            return false;
        const int total = int(sites->count());
        // The observations go in batches of sites, each batch one set-based statement, so that
        // the deletion can say how far it is and stop between batches.
        for (int first = 0; first < total; first += kSitesPerBatch) {
            const int last = std::min(first + kSitesPerBatch, total) - 1;
            if (!db.execute(QStringLiteral("Delete From Log Where SiteID In (Select ID From Site "
                                           "Where CategoryID=? And ID Between ? And ?)"),
                            {id, sites->integer(first, 0), sites->integer(last, 0)},
                            SqlConnection::Prepared::Kept))
                return false;
            if (progress && !progress(last + 1, total))
                return false;
        }
        return db.execute(QStringLiteral("Delete From Site Where CategoryID=?"), {id}) &&
               db.execute(QStringLiteral("Delete From Category Where ID=?"), {id});
    });
}
