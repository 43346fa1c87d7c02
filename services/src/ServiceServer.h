#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QObject>

class QHttpServerRequest;

namespace services
{

class RankListFile;

// The HTTP side of the service:
//   GET /data?cli=10&url=SITE   rank reply in XML for the site
//   GET or POST /chart?...      line chart as PNG, or an error page
//   GET /siteinfo/SITE          HTML page with the site's rank
// Everything else gets 404.
class ServiceServer : public QObject
{
    Q_OBJECT

public:
    // The largest chart request read, query and form body each: a chart that fits the size
    // limits needs far less, and parsing more would hold up every other request.
    static constexpr qsizetype kMaxChartRequestBytes = 64 * 1024;

    ServiceServer(const RankListFile &ranks, QObject *parent = nullptr);

    // Starts listening; returns the port, or 0 when the address or port can't be used.
    quint16 listen(const QHostAddress &address, quint16 port);

    // The site text of a rank request: everything after the first "url=" of the raw query.
    // Clients append the site without encoding it, so it may hold "&", "?" and "/" that a
    // query parser would split on.
    static QString siteTextOfQuery(const QString &rawQuery);

    // The address clients reach the service at, such as http://127.0.0.1:8780 or
    // http://[::1]:8780.
    static QString baseUrl(const QHostAddress &address, quint16 port);

private:
    void addRoutes();
    QHttpServerResponse rankReply(const QHttpServerRequest &request) const;
    QHttpServerResponse chartReply(const QHttpServerRequest &request) const;
    QHttpServerResponse siteInfoReply(const QHttpServerRequest &request) const;

    const RankListFile &m_ranks;
    QHttpServer m_http;
};

} // namespace services
