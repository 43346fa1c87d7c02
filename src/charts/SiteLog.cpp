#include "SiteLog.h"

namespace code
{

QString SiteLogQuery(const QString &siteId)
{
    return QStringLiteral("Select * from Log where SiteID=") + siteId;
}

} // namespace code
