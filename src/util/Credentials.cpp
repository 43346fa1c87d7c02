/*
 * Strips user information from URL text, parsing a text without a scheme behind a temporary http
 * prefix that is cut off again afterwards.
 */
#include "Credentials.h"

#include <QUrl>

namespace code
{

QString WithoutCredentials(const QString &url)
{
    const QLatin1StringView http("http://");
    const bool bare = !url.contains(QLatin1String("://"));
    const QUrl parsed(bare ? http + url : url, QUrl::TolerantMode);
    if (parsed.userInfo().isEmpty())
        return url;
    const QString text = parsed.adjusted(QUrl::RemoveUserInfo).toString();
    return bare ? text.mid(http.size()) : text;
}

} // namespace code
