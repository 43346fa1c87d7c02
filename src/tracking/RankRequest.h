#pragma once

#include <QString>

namespace code
{

// The rank request for a site: the service, "/data?cli=10&url=", then the site's URL text as
// stored, without any user name and password, percent-encoded where a character would change
// how the query reads ("&", "#", "+", "%", spaces and the like); scheme, host, path and the
// "?", "=" and ":" of a site's own query go as written.
QString RankRequestUrl(const QString &siteUrl);

// The request for a site's past ranks: the rank service, "/history?url=", then the site as
// the rank request sends it.
QString HistoryRequestUrl(const QString &siteUrl);

} // namespace code
