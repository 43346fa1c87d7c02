#pragma once

#include <QString>

namespace code
{

// The statement that reads every logged observation of a site (its ID as decimal text). Log
// rows are only ever appended, so they come back in the order they were logged.
QString SiteLogQuery(const QString &siteId);
// The statement that reads a site's last logged observations, oldest first: bound values the
// site's ID and how many.
QString SiteLogTailQuery();

} // namespace code
