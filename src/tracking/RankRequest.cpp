#include "RankRequest.h"

#include "platform/Endpoints.h"

namespace code
{

QString RankRequestUrl(const QString &siteUrl)
{
    return Endpoints::rankService() + QStringLiteral("/data?cli=10&url=") + siteUrl;
}

} // namespace code
