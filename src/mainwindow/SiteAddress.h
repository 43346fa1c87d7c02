#pragma once

#include <QString>
#include <QUrl>

namespace code
{

// The address Go to Site opens: the stored URL; a URL without a scheme goes to the browser as
// an http address, as a browser takes a bare host.
QUrl SiteAddress(const QString &siteUrl);

// The site information page of a stored URL: `base`, "/siteinfo/", then the URL without any
// user name and password, without a leading "http://" and then "https://"; where a prefix is
// removed, at most 999 characters of what follows it are kept.
QString AlexaPageAddress(const QString &base, const QString &siteUrl);

} // namespace code
