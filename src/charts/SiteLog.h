#pragma once

#include <QString>

namespace code
{

// The statement that reads every logged observation of a site (its ID as decimal text). Log
// rows are only ever appended, so they come back in the order they were logged.
QString SiteLogQuery(const QString &siteId);

} // namespace code
