#pragma once

#include "ConnectionGuard.h"
#include "ServerLimits.h"
#include "ServiceRoutes.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <microhttpd.h>

namespace services
{

class RankArchive;
class RankListFile;

// The HTTP side of the service (the endpoints are ServiceRoutes'), on libmicrohttpd: a pool of
// worker threads answers rank and page requests, and charts are drawn on threads of their own
// while their connection waits, so that a slow chart never holds up a rank reply.
//
// Every client is held to the limits: the request line and headers and the body are refused
// beyond their sizes before more is read, idle and slow clients are disconnected, and the
// connections that have waited longest for a request make room for new ones (ConnectionGuard),
// so that slow clients, however many, never keep another client waiting.
class ServiceServer : public QObject
{
    Q_OBJECT

public:
    explicit ServiceServer(const RankListFile &ranks, const ServerLimits &limits = {},
                           QObject *parent = nullptr);
    ~ServiceServer() override;

    // Starts listening; returns the port, or 0 when the address or port can't be used.
    quint16 listen(const QHostAddress &address, quint16 port);

    // Answers history requests from this archive, which lives on the server's thread and must
    // outlive it; without one they are answered that history is off.
    void setArchive(RankArchive *archive) { m_archive = archive; }

    // The address clients reach the service at, such as http://127.0.0.1:8780 or
    // http://[::1]:8780.
    static QString baseUrl(const QHostAddress &address, quint16 port);

private:
    struct Request;

    static void *onRequestLine(void *self, const char *target, MHD_Connection *connection);
    static MHD_Result onRequest(void *self, MHD_Connection *connection, const char *url,
                                const char *method, const char *version, const char *upload,
                                size_t *uploadSize, void **context);
    static void onRequestDone(void *self, MHD_Connection *connection, void **context,
                              MHD_RequestTerminationCode code);
    static void onConnection(void *self, MHD_Connection *connection, void **socketContext,
                             MHD_ConnectionNotificationCode code);

    MHD_Result start(MHD_Connection *connection, Request &request, const char *method,
                     const char *version);
    static MHD_Result receive(Request &request, const char *upload, size_t *uploadSize);
    MHD_Result answer(MHD_Connection *connection, Request &request);
    bool drawChart(MHD_Connection *connection, Request &request);
    void askArchive(MHD_Connection *connection, Request &request);
    // Gives a waiting history request its answer and wakes its connection.
    void answerHistory(MHD_Connection *connection, const ServiceReply &reply);
    static MHD_Result send(MHD_Connection *connection, const ServiceReply &reply);
    static qsizetype headerBytes(MHD_Connection *connection, const Request &request,
                                 const char *method, const char *version);
    static QByteArray clientAddress(MHD_Connection *connection);

    const ServerLimits m_limits;
    const ServiceRoutes m_routes;
    ConnectionGuard m_guard;
    QThreadPool m_charts;
    QMutex m_chartStart; // guards m_stopping against a chart starting as the server stops
    bool m_stopping = false;
    RankArchive *m_archive = nullptr;
    QMutex m_historyLock; // guards m_history, filled on worker threads, emptied on this one
    QHash<MHD_Connection *, Request *> m_history; // history requests waiting for the archive
    MHD_Daemon *m_daemon = nullptr;
};

} // namespace services
