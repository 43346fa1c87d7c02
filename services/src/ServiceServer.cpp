#include "ServiceServer.h"

#include "RankArchive.h"
#include "ServiceRoutes.h"

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>

namespace services
{

// One request on a connection, from its request line to the end of its reply.
struct ServiceServer::Request {
    QByteArray target; // path and query, as sent
    ServiceRoutes::Route route = ServiceRoutes::Route::NotFound;
    bool started = false;
    QByteArray body;
    qint64 received = 0; // bytes of the body, kept or not
    bool bodyTooLarge = false;
    // A chart drawn on a chart thread, for the server thread to send once it resumes.
    std::optional<ServiceReply> chart;
    // The archive's answer to a history request, likewise.
    std::optional<ServiceReply> history;
};

ServiceServer::ServiceServer(const RankListFile &ranks, const ServerLimits &limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_routes(ranks),
      m_guard(limits.requestTimeout, limits.maxConnectionsPerAddress,
              limits.maxConnections - qMax(1, limits.maxConnections / 8), this)
{
    m_charts.setMaxThreadCount(qMax(1, limits.chartThreads));
}

ServiceServer::~ServiceServer()
{
    // No chart starts from here on, and charts in hand resume their connections, which the
    // daemon then closes as it stops. A chart started later would resume a freed connection.
    {
        const QMutexLocker lock(&m_chartStart);
        m_stopping = true;
    }
    m_charts.waitForDone();
    // History requests still waiting are told the service stops; the archive's later answers
    // find this server gone.
    const QList<MHD_Connection *> waiting = m_history.keys();
    for (MHD_Connection *connection : waiting)
        answerHistory(connection, RankArchive::stopping());
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
}

quint16 ServiceServer::listen(const QHostAddress &address, quint16 port)
{
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr *bindTo = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        bindTo = reinterpret_cast<const sockaddr *>(&v4);
    } else {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::copy(std::begin(bytes.c), std::end(bytes.c), v6.sin6_addr.s6_addr);
        bindTo = reinterpret_cast<const sockaddr *>(&v6);
        flags |= MHD_USE_IPv6;
    }
    // Room for the largest request line and headers allowed, with the library's bookkeeping
    // and the reply's headers: past it the library refuses the request by itself.
    const size_t connectionMemory = size_t(ServerLimits::kMaxHeaderBytes) * 2;
    m_daemon = MHD_start_daemon(
        flags, port, nullptr, nullptr, &ServiceServer::onRequest, this, MHD_OPTION_SOCK_ADDR,
        bindTo, MHD_OPTION_THREAD_POOL_SIZE, unsigned(qMax(1, m_limits.workers)),
        MHD_OPTION_CONNECTION_LIMIT, unsigned(m_limits.maxConnections),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(m_limits.idleTimeout.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory, MHD_OPTION_URI_LOG_CALLBACK,
        &ServiceServer::onRequestLine, this, MHD_OPTION_NOTIFY_COMPLETED,
        &ServiceServer::onRequestDone, this, MHD_OPTION_NOTIFY_CONNECTION,
        &ServiceServer::onConnection, this, MHD_OPTION_END);
    if (!m_daemon)
        return 0;
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

QString ServiceServer::baseUrl(const QHostAddress &address, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.toString()); // QUrl brackets an IPv6 address
    url.setPort(port);
    return url.toString();
}

void *ServiceServer::onRequestLine(void *, const char *target, MHD_Connection *)
{
    // The library hands the request its own, decoded view of the target; the rank endpoint
    // needs the bytes as sent, so the request starts here. Freed in onRequestDone.
    auto *request = new Request;
    request->target = QByteArray(target);
    return request;
}

void ServiceServer::onConnection(void *self, MHD_Connection *connection, void **,
                                 MHD_ConnectionNotificationCode code)
{
    auto &server = *static_cast<ServiceServer *>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        server.m_guard.opened(connection, info->connect_fd, clientAddress(connection));
    } else {
        server.m_guard.closed(connection);
    }
}

// The client's host address as bytes, without the port.
QByteArray ServiceServer::clientAddress(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    const sockaddr *address = info->client_addr;
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        return QByteArray(reinterpret_cast<const char *>(&v4->sin_addr), sizeof v4->sin_addr);
    }
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        return QByteArray(reinterpret_cast<const char *>(&v6->sin6_addr), sizeof v6->sin6_addr);
    }
    return {};
}

void ServiceServer::onRequestDone(void *self, MHD_Connection *connection, void **context,
                                  MHD_RequestTerminationCode)
{
    delete static_cast<Request *>(*context);
    *context = nullptr;
    static_cast<ServiceServer *>(self)->m_guard.replied(connection);
}

MHD_Result ServiceServer::onRequest(void *self, MHD_Connection *connection, const char *,
                                    const char *method, const char *version, const char *upload,
                                    size_t *uploadSize, void **context)
{
    auto &server = *static_cast<ServiceServer *>(self);
    Request &request = *static_cast<Request *>(*context);
    if (!request.started)
        return server.start(connection, request, method, version);
    if (*uploadSize > 0)
        return server.receive(request, upload, uploadSize);
    return server.answer(connection, request);
}

qsizetype ServiceServer::headerBytes(MHD_Connection *connection, const Request &request,
                                     const char *method, const char *version)
{
    // "METHOD TARGET VERSION\r\n", each "Name: value\r\n", and the blank line.
    qsizetype bytes = qstrlen(method) + 1 + request.target.size() + 1 + qstrlen(version) + 4;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void *total, MHD_ValueKind, const char *name, const char *value) -> MHD_Result {
            *static_cast<qsizetype *>(total) += qstrlen(name) + 2 + qstrlen(value) + 2;
            return MHD_YES;
        },
        &bytes);
    return bytes;
}

// The request line and headers have arrived.
MHD_Result ServiceServer::start(MHD_Connection *connection, Request &request, const char *method,
                                const char *version)
{
    request.started = true;
    if (headerBytes(connection, request, method, version) > ServerLimits::kMaxHeaderBytes)
        return send(connection, ServiceRoutes::headerTooLarge());
    request.route = ServiceRoutes::routeOf(method, request.target);
    const char *length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const qint64 bodyBytes = length ? QByteArrayView(length).toLongLong() : 0;
    if (bodyBytes > ServerLimits::kMaxDroppedBodyBytes)
        return send(connection, ServiceRoutes::bodyTooLarge());
    request.bodyTooLarge = bodyBytes > ServerLimits::kMaxBodyBytes;
    // The body, if any, follows in further calls, and a last call with none asks for the
    // answer: answering now would make the library close the connection after the reply.
    return MHD_YES;
}

MHD_Result ServiceServer::receive(Request &request, const char *upload, size_t *uploadSize)
{
    // A body sent in chunks gives no length beforehand.
    request.received += qint64(*uploadSize);
    if (request.received > ServerLimits::kMaxBodyBytes)
        request.bodyTooLarge = true;
    if (!request.bodyTooLarge)
        request.body.append(upload, qsizetype(*uploadSize));
    *uploadSize = 0;
    // Past what is worth reading to the end, the connection is closed.
    return request.received > ServerLimits::kMaxDroppedBodyBytes ? MHD_NO : MHD_YES;
}

MHD_Result ServiceServer::answer(MHD_Connection *connection, Request &request)
{
    if (request.chart)
        return send(connection, *request.chart);
    if (request.history)
        return send(connection, *request.history);
    m_guard.requestReceived(connection);
    if (request.bodyTooLarge)
        return send(connection, ServiceRoutes::bodyTooLarge());
    switch (request.route) {
    case ServiceRoutes::Route::Rank:
        return send(connection, m_routes.rank(request.target));
    case ServiceRoutes::Route::SiteInfo:
        return send(connection, m_routes.siteInfo(request.target));
    case ServiceRoutes::Route::Status:
        return send(connection, m_routes.status());
    case ServiceRoutes::Route::Chart:
        if (!drawChart(connection, request))
            return send(connection, ServiceRoutes::stopping());
        return MHD_YES;
    case ServiceRoutes::Route::History:
        askArchive(connection, request);
        return MHD_YES;
    case ServiceRoutes::Route::NotFound:
        break;
    }
    return send(connection, ServiceRoutes::notFound(request.target));
}

bool ServiceServer::drawChart(MHD_Connection *connection, Request &request)
{
    const QMutexLocker lock(&m_chartStart);
    if (m_stopping)
        return false;
    // The connection sleeps while a chart thread draws; resuming it calls answer() again,
    // which sends the picture.
    MHD_suspend_connection(connection);
    m_charts.start([connection, &request] {
        request.chart = ServiceRoutes::chart(request.target, request.body);
        MHD_resume_connection(connection);
    });
    return true;
}

void ServiceServer::askArchive(MHD_Connection *connection, Request &request)
{
    // The connection sleeps until the archive answers on the server's thread; resuming it
    // calls answer() again, which sends the answer.
    {
        const QMutexLocker lock(&m_historyLock);
        MHD_suspend_connection(connection);
        m_history.insert(connection, &request);
    }
    // Queued to this object: dropped unseen if the server is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, connection, target = request.target] {
            const QByteArray domain = m_routes.historyDomain(target);
            if (!m_archive)
                answerHistory(connection, RankArchive::off());
            else if (domain.isEmpty())
                answerHistory(connection, RankArchive::unknownDomain());
            else
                m_archive->lookup(domain, this, [this, connection](const ServiceReply &reply) {
                    answerHistory(connection, reply);
                });
        },
        Qt::QueuedConnection);
}

void ServiceServer::answerHistory(MHD_Connection *connection, const ServiceReply &reply)
{
    const QMutexLocker lock(&m_historyLock);
    Request *request = m_history.take(connection);
    if (!request)
        return;
    request->history = reply;
    MHD_resume_connection(connection);
}

MHD_Result ServiceServer::send(MHD_Connection *connection, const ServiceReply &reply)
{
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(reply.body.size()), const_cast<char *>(reply.body.constData()),
        MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
    const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

} // namespace services
