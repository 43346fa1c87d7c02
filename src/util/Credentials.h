#pragma once

#include <QString>

namespace code
{

// A site's URL text without the user name and password it may carry ("http://user:pw@host/"
// gives "http://host/"), so that no request to a partner service ever holds them. A text that
// carries none is returned exactly as it is; one without a scheme is read as an http address,
// as a browser reads a bare host, and stays without a scheme.
QString WithoutCredentials(const QString &url);

} // namespace code
