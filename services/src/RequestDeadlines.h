#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <mutex>

struct MHD_Connection;

namespace services
{

// Closes connections whose client takes too long to send a whole request: one byte every few
// seconds never trips an idle timeout, yet holds a connection for ever.
//
// The clock runs from a connection's start, and again from the end of each reply on it, until
// its request has arrived whole. The server's threads report these moments; the check runs on
// the thread that owns this object, and closes a late connection by shutting its socket down,
// which its server thread then sees as the client going away. A socket is only touched while
// its connection is known to be open: the server reports the close before it frees the socket.
class RequestDeadlines : public QObject
{
    Q_OBJECT

public:
    RequestDeadlines(std::chrono::milliseconds timeout, QObject *parent = nullptr);

    // Called from the server's threads.
    void opened(MHD_Connection *connection, int socket);
    void requestReceived(MHD_Connection *connection);
    void replied(MHD_Connection *connection);
    void closed(MHD_Connection *connection);

private:
    using Clock = std::chrono::steady_clock;
    struct Watched {
        int socket = -1;
        Clock::time_point deadline = Clock::time_point::max(); // max: a reply is under way
    };

    void check();

    const std::chrono::milliseconds m_timeout;
    std::mutex m_mutex;
    QHash<MHD_Connection *, Watched> m_connections; // guarded by m_mutex
    QTimer m_timer;
};

} // namespace services
