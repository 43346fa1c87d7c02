#pragma once

#include <QString>

namespace code
{

// The rank request for a site: the service, "/data?cli=10&url=", then the site's URL text
// exactly as stored.
QString RankRequestUrl(const QString &siteUrl);

} // namespace code
