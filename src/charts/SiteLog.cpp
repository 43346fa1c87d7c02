#include "SiteLog.h"

namespace code
{

QString SiteLogQuery(const QString &siteId)
{
    // Readers take ID order as date order; with more than one index on SiteID the plan alone
    // would not promise it.
    return QStringLiteral("Select * from Log where SiteID=") + siteId +
           QStringLiteral(" Order by ID");
}

QString SiteLogTailQuery()
{
    // The LogSiteID index walks the site's rows from the newest back, and stops at the count.
    return QStringLiteral("Select * from (Select * from Log where SiteID=? Order by ID Desc "
                          "Limit ?) Order by ID");
}

} // namespace code
