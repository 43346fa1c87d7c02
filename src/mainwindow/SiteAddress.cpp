/*
 * Builds the two addresses a stored site URL leads to: the site itself, and its information page
 * under a given base.
 */
#include "SiteAddress.h"

#include "util/Credentials.h"

namespace code
{
namespace
{
constexpr qsizetype kLongestKept = 999;

QString withoutPrefix(const QString &url, QLatin1StringView prefix)
{
    return url.startsWith(prefix) ? url.mid(prefix.size(), kLongestKept) : url;
}
} // namespace

QUrl SiteAddress(const QString &siteUrl)
{
    return QUrl::fromUserInput(siteUrl);
}

QString AlexaPageAddress(const QString &base, const QString &siteUrl)
{
    const QString site =
        withoutPrefix(withoutPrefix(WithoutCredentials(siteUrl), QLatin1StringView("http://")),
                      QLatin1StringView("https://"));
    return base + QStringLiteral("/siteinfo/") + site;
}

} // namespace code
