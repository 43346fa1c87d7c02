#include "RankRequest.h"

#include "platform/Endpoints.h"
#include "util/Credentials.h"

#include <QUrl>

namespace code
{

QString RankRequestUrl(const QString &siteUrl)
{
    // Whatever may stand in a query value keeps its meaning there, and is left as written.
    const QByteArray site =
        QUrl::toPercentEncoding(WithoutCredentials(siteUrl), QByteArrayLiteral("!$'()*,/:;=?@"));
    return Endpoints::rankService() + QStringLiteral("/data?cli=10&url=") +
           QString::fromLatin1(site);
}

} // namespace code
