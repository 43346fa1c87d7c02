/*
 * Maps a request's method and raw target to an endpoint and builds each endpoint's reply as a
 * status, content type and body. The rank, site-information and history answers each turn the site
 * text into a host with SiteHost. They then ask the shared RankListFile's current table for the
 * first lookup name it holds. Status reports which list answers and how downloads fare. Chart
 * reads a form from the query and body, and all error replies come from one HTML page builder.
 */
#include "ServiceRoutes.h"

#include "ChartPainter.h"
#include "ChartRequest.h"
#include "FormValues.h"
#include "HtmlPages.h"
#include "RankListFile.h"
#include "RankXml.h"
#include "ServerLimits.h"
#include "SiteHost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace services
{

namespace
{

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
constexpr QByteArrayView kSiteInfoPrefix("/siteinfo/");

} // namespace

// Splits at the first '?': "/data?cli=10&url=a.com" gives "/data", and a target without '?' is all
// path.
QByteArrayView ServiceRoutes::pathOf(QByteArrayView target)
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.first(mark);
}

// Everything after the first '?', so a '?' inside the site text stays in the query. A target
// without '?' has an empty query.
QByteArrayView ServiceRoutes::queryOf(QByteArrayView target)
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArrayView() : target.sliced(mark + 1);
}

// Paths and methods must match exactly: "/data/" or "get" is not found. Only /chart also takes
// POST, and /siteinfo/ is matched by prefix.
ServiceRoutes::Route ServiceRoutes::routeOf(QByteArrayView method, QByteArrayView target)
{
    const QByteArrayView path = pathOf(target);
    const bool get = method == "GET";
    if (get && path == "/data")
        return Route::Rank;
    if ((get || method == "POST") && path == "/chart")
        return Route::Chart;
    if (get && path.startsWith(kSiteInfoPrefix))
        return Route::SiteInfo;
    if (get && path == "/history")
        return Route::History;
    if (get && path == "/status")
        return Route::Status;
    return Route::NotFound;
}

// For "cli=10&url=a.com/x?y=1&z" the result is "a.com/x?y=1&z", percent-decoded. Without "url=" it
// is empty.
QString ServiceRoutes::siteTextOfQuery(QByteArrayView rawQuery)
{
    const qsizetype at = rawQuery.indexOf("url=");
    if (at < 0)
        return {};
    return QString::fromUtf8(
        QByteArray::fromPercentEncoding(rawQuery.sliced(at + 4).toByteArray()));
}

ServiceReply ServiceRoutes::rank(QByteArrayView target) const
{
    const QByteArray host = SiteHost::fromSiteText(siteTextOfQuery(queryOf(target)));
    // findFirst() returns the first of the host's lookup names that the table holds.
    const auto match = m_ranks.table()->findFirst(SiteHost::lookupNames(host));
    return {200, QByteArrayLiteral("text/xml"),
            match ? RankXml::known(match->domain, match->entry) : RankXml::unknown(host)};
}

QByteArray ServiceRoutes::historyDomain(QByteArrayView target) const
{
    const QByteArray host = SiteHost::fromSiteText(siteTextOfQuery(queryOf(target)));
    if (host.isEmpty())
        return {};
    const QList<QByteArrayView> names = SiteHost::lookupNames(host);
    if (const auto match = m_ranks.table()->findFirst(names))
        return match->domain;
    // With no match, the last lookup name is asked about instead.
    return names.constLast().toByteArray();
}

ServiceReply ServiceRoutes::siteInfo(QByteArrayView target) const
{
    // The path is taken as QUrl reads it, and the query is put back so the site keeps it.
    // "/siteinfo/a.com?x=1" gives the site "a.com?x=1".
    const QUrl url(QString::fromUtf8(target));
    QString site = url.path().mid(kSiteInfoPrefix.size());
    if (url.hasQuery())
        site += QLatin1Char('?') + url.query();
    const QByteArray host = SiteHost::fromSiteText(site);
    // The table is fetched once, so the match and the domain count come from the same list even if
    // a reload swaps it meanwhile.
    const auto table = m_ranks.table();
    const auto match = table->findFirst(SiteHost::lookupNames(host));
    return {200, kHtml, HtmlPages::siteInfo(site, match, table->size())};
}

ServiceReply ServiceRoutes::status() const
{
    // Indexed by the state's int value, so this order must follow DownloadStatus::State.
    static const char *const kDownloadStates[] = {"off", "never", "pending", "ok", "failed"};
    const RankListFile::Answering now = m_ranks.answering();
    const DownloadStatus::Snapshot downloads = m_ranks.downloads().snapshot();
    const bool downloading = downloads.state != DownloadStatus::State::Off;
    QJsonObject status;
    // The demo list reports neither a provider nor a date.
    if (now.fallback) {
        status[QLatin1String("list")] = QStringLiteral("demo");
    } else {
        status[QLatin1String("list")] =
            downloading ? QStringLiteral("downloaded") : QStringLiteral("file");
        const QString provider = DownloadStatus::providerOf(downloads.url);
        if (downloading && !provider.isEmpty())
            status[QLatin1String("provider")] = provider;
        // The date is the list file's modification day in UTC.
        if (now.modified.isValid())
            status[QLatin1String("date")] = now.modified.toUTC().date().toString(Qt::ISODate);
    }
    status[QLatin1String("domains")] = qint64(now.table->size());
    status[QLatin1String("download")] = QLatin1String(kDownloadStates[int(downloads.state)]);
    if (downloads.state == DownloadStatus::State::Failed)
        status[QLatin1String("error")] = downloads.error;
    return {200, QByteArrayLiteral("application/json"),
            QJsonDocument(status).toJson(QJsonDocument::Compact)};
}

ServiceReply ServiceRoutes::chart(QByteArrayView target, const QByteArray &body)
{
    // The server has refused requests beyond its header and body limits.
    FormValues values;
    // The query goes in first, then the body, into one set of values.
    values.add(QString::fromUtf8(queryOf(target)));
    values.add(QString::fromUtf8(body));
    QString message;
    const auto chart = ChartRequest::parse(values, &message);
    if (!chart)
        return error(400, QStringLiteral("Bad Request"), message);
    return {200, QByteArrayLiteral("image/png"), ChartPainter(*chart).png()};
}

ServiceReply ServiceRoutes::notFound(QByteArrayView target)
{
    // Only the path is shown, without the query.
    const QString path = QUrl(QString::fromUtf8(pathOf(target))).path();
    return error(404, QStringLiteral("Not Found"),
                 QStringLiteral("Nothing is served at %1.").arg(path));
}

// The figure in the message comes from ServerLimits, so it follows the limit the server enforces.
ServiceReply ServiceRoutes::headerTooLarge()
{
    return error(431, QStringLiteral("Request Header Fields Too Large"),
                 QStringLiteral("The request line and headers are larger than %1 bytes.")
                     .arg(ServerLimits::kMaxHeaderBytes));
}

ServiceReply ServiceRoutes::bodyTooLarge()
{
    return error(413, QStringLiteral("Content Too Large"),
                 QStringLiteral("The request body is larger than %1 bytes.")
                     .arg(ServerLimits::kMaxBodyBytes));
}

ServiceReply ServiceRoutes::stopping()
{
    return error(503, QStringLiteral("Service Unavailable"),
                 QStringLiteral("The service is stopping."));
}

// Every error reply is an HTML page with the given status.
ServiceReply ServiceRoutes::error(int status, const QString &reason, const QString &message)
{
    return {status, kHtml, HtmlPages::error(status, reason, message)};
}

} // namespace services
