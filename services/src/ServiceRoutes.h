#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace services
{

class RankListFile;

// What the service answers one request with.
struct ServiceReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// The answers of the service's endpoints, apart from the HTTP server that carries them:
//   GET /data?cli=10&url=SITE   rank reply in XML for the site
//   GET or POST /chart?...      line chart as PNG, or an error page
//   GET /siteinfo/SITE          HTML page with the site's rank
//   GET /history?url=SITE       the site's daily ranks from the list provider's archive (JSON;
//                               answered by RankArchive, for the domain historyDomain() names)
//   GET /status                 JSON: the list that answers and how its downloads fare
// Everything else is not found. Every function may be called from any thread.
class ServiceRoutes
{
public:
    enum class Route { Rank, Chart, SiteInfo, History, Status, NotFound };

    explicit ServiceRoutes(const RankListFile &ranks) : m_ranks(ranks) {}

    // The endpoint a request goes to; target is the request line's path and query as sent.
    static Route routeOf(QByteArrayView method, QByteArrayView target);

    ServiceReply rank(QByteArrayView target) const;
    ServiceReply siteInfo(QByteArrayView target) const;
    // The domain a history request asks about: the name the list answers the site's rank for,
    // or else the site's registrable domain. Empty when the site text holds no usable host.
    QByteArray historyDomain(QByteArrayView target) const;
    ServiceReply status() const;
    // A chart request's query and form body (empty for GET).
    static ServiceReply chart(QByteArrayView target, const QByteArray &body);
    static ServiceReply notFound(QByteArrayView target);
    // A request refused for its size: 431 for the request line and headers, 413 for the body.
    static ServiceReply headerTooLarge();
    static ServiceReply bodyTooLarge();
    // A chart asked for while the service stops.
    static ServiceReply stopping();

    // The site text of a rank request: everything after the first "url=" of the raw query.
    // Clients append the site without encoding it, so it may hold "&", "?" and "/" that a
    // query parser would split on.
    static QString siteTextOfQuery(QByteArrayView rawQuery);

private:
    static QByteArrayView pathOf(QByteArrayView target);
    static QByteArrayView queryOf(QByteArrayView target);
    static ServiceReply error(int status, const QString &reason, const QString &message);

    const RankListFile &m_ranks;
};

} // namespace services
