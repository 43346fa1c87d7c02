#include "RankRequest.h"

#include "platform/Endpoints.h"
#include "util/Credentials.h"

#include <QUrl>

namespace code
{

namespace
{

// The site as the value of a query's last parameter.
QString siteParameter(const QString &siteUrl)
{
    // Whatever may stand in a query value keeps its meaning there, and is left as written.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(WithoutCredentials(siteUrl), QByteArrayLiteral("!$'()*,/:;=?@")));
}

} // namespace

QString RankRequestUrl(const QString &siteUrl)
{
    return Endpoints::rankService() + QStringLiteral("/data?cli=10&url=") + siteParameter(siteUrl);
}

QString HistoryRequestUrl(const QString &siteUrl)
{
    return Endpoints::rankService() + QStringLiteral("/history?url=") + siteParameter(siteUrl);
}

} // namespace code
