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

} // namespace code
