#include "CategorySites.h"

#include "platform/SqlConnection.h"

namespace
{

// Each site's Log row of its LastUpdate day; of two rows of one day the first logged wins, as
// in FetchLastRank. The index on Log(LogDate, SiteID) finds that row without reading the
// site's other days.
const QString kQuery = QStringLiteral(
    "Select Site.ID, Site.Name, Site.URL, Site.LastUpdate, Site.Notes, Site.Halo, Log.Rank, "
    "Log.MyDelta From Site Left Join Log On Log.ID = (Select ID From Log Where "
    "SiteID = Site.ID And LogDate = Site.LastUpdate Order by ID Limit 1) "
    "Where Site.CategoryID = ? Order by Site.ID");

enum Column { kID, kName, kURL, kLastUpdate, kNotes, kHalo, kRank, kMyDelta };

} // namespace

std::optional<QList<SiteRow>> CategorySites::read(SqlConnection &db, const QString &categoryId)
{
    const auto sites = db.select(statement(), {categoryId}, SqlConnection::Prepared::Kept);
    if (!sites)
        return std::nullopt;
    QList<SiteRow> rows;
    rows.reserve(sites->count());
    QString sharedDate;
    for (qsizetype i = 0; i < sites->count(); ++i) {
        // Sites updated by one run share their date: one copy of the text serves them all.
        QString lastUpdate = sites->text(i, kLastUpdate);
        if (lastUpdate.isNull() == sharedDate.isNull() && lastUpdate == sharedDate)
            lastUpdate = sharedDate;
        else
            sharedDate = lastUpdate;
        rows.append(SiteRow::fromSite(sites->text(i, kName), sites->text(i, kURL), lastUpdate,
                                      sites->text(i, kNotes), sites->text(i, kHalo),
                                      sites->integer(i, kID), qint32(sites->integer(i, kRank)),
                                      qint32(sites->integer(i, kMyDelta))));
    }
    return rows;
}

const QString &CategorySites::statement()
{
    return kQuery;
}
