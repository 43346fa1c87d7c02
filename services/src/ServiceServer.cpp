#include "ServiceServer.h"

#include "ChartPainter.h"
#include "ChartRequest.h"
#include "FormValues.h"
#include "HtmlPages.h"
#include "RankListFile.h"
#include "RankXml.h"
#include "SiteHost.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrl>

namespace services
{

namespace
{

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

QHttpServerResponse errorReply(Status status, const QString &reason, const QString &message)
{
    return QHttpServerResponse(kHtml, HtmlPages::error(int(status), reason, message), status);
}

QString rawQuery(const QHttpServerRequest &request)
{
    return request.url().query(QUrl::FullyEncoded);
}

} // namespace

ServiceServer::ServiceServer(const RankListFile &ranks, QObject *parent)
    : QObject(parent), m_ranks(ranks), m_http(this)
{
    addRoutes();
}

quint16 ServiceServer::listen(const QHostAddress &address, quint16 port)
{
    return m_http.listen(address, port);
}

QString ServiceServer::siteTextOfQuery(const QString &rawQuery)
{
    const qsizetype at = rawQuery.indexOf(QLatin1String("url="));
    if (at < 0)
        return {};
    return QUrl::fromPercentEncoding(rawQuery.mid(at + 4).toUtf8());
}

QString ServiceServer::baseUrl(const QHostAddress &address, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.toString()); // QUrl brackets an IPv6 address
    url.setPort(port);
    return url.toString();
}

void ServiceServer::addRoutes()
{
    m_http.route(QStringLiteral("/data"), Method::Get,
                 [this](const QHttpServerRequest &request) { return rankReply(request); });
    m_http.route(QStringLiteral("/chart"), Method::Get | Method::Post,
                 [this](const QHttpServerRequest &request) { return chartReply(request); });
    // The QUrl argument makes the route take everything after the prefix, slashes included.
    m_http.route(
        QStringLiteral("/siteinfo/"), Method::Get,
        [this](const QUrl &, const QHttpServerRequest &request) { return siteInfoReply(request); });
    m_http.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&out) {
        const QString message =
            QStringLiteral("Nothing is served at %1.").arg(request.url().path());
        out.write(HtmlPages::error(404, QStringLiteral("Not Found"), message), kHtml,
                  Status::NotFound);
    });
}

QHttpServerResponse ServiceServer::rankReply(const QHttpServerRequest &request) const
{
    const QByteArray host = SiteHost::fromSiteText(siteTextOfQuery(rawQuery(request)));
    const auto match = m_ranks.table().findFirst(SiteHost::lookupNames(host));
    QByteArray body = match ? RankXml::known(match->domain, match->entry) : RankXml::unknown(host);
    return QHttpServerResponse(QByteArrayLiteral("text/xml"), std::move(body));
}

QHttpServerResponse ServiceServer::chartReply(const QHttpServerRequest &request) const
{
    const QString query = rawQuery(request);
    const bool post = request.method() == Method::Post;
    if (query.size() > kMaxChartRequestBytes ||
        (post && request.body().size() > kMaxChartRequestBytes))
        return errorReply(Status::BadRequest, QStringLiteral("Bad Request"),
                          QStringLiteral("The chart request is larger than %1 bytes.")
                              .arg(kMaxChartRequestBytes));
    FormValues values;
    values.add(query);
    if (post)
        values.add(QString::fromUtf8(request.body()));
    QString error;
    const auto chart = ChartRequest::parse(values, &error);
    if (!chart)
        return errorReply(Status::BadRequest, QStringLiteral("Bad Request"), error);
    return QHttpServerResponse(QByteArrayLiteral("image/png"), ChartPainter(*chart).png());
}

QHttpServerResponse ServiceServer::siteInfoReply(const QHttpServerRequest &request) const
{
    const QUrl url = request.url();
    QString site = url.path().mid(qsizetype(sizeof("/siteinfo/")) - 1);
    if (url.hasQuery())
        site += QLatin1Char('?') + url.query();
    const QByteArray host = SiteHost::fromSiteText(site);
    const auto match = m_ranks.table().findFirst(SiteHost::lookupNames(host));
    const QByteArray body = HtmlPages::siteInfo(site, match, m_ranks.table().size());
    return QHttpServerResponse(kHtml, body);
}

} // namespace services
