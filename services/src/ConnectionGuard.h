#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <mutex>

struct MHD_Connection;

namespace services
{

// Keeps slow and greedy clients from holding up the others.
//
// A connection whose client takes too long to send a whole request is closed: one byte every
// few seconds never trips an idle timeout, yet holds a connection for ever. The clock runs
// from a connection's start, and again from the end of each reply on it, until its request
// has arrived whole.
//
// Connections waiting for a request cost a slot each, so they are also the ones given up to
// make room: when one address holds more than its share, or the server nears its limit, the
// connection that has waited longest for a request (of the address holding the most) is closed.
// A new client is therefore taken at once however many slow ones there are; a request that
// has arrived is never cut short.
//
// The server's threads report each connection's moments; the deadline check runs on the
// thread that owns this object. A connection is closed by shutting its socket down, which its
// server thread then sees as the client going away; a socket is only touched while its
// connection is known to be open: the server reports the close before it frees the socket.
class ConnectionGuard : public QObject
{
    Q_OBJECT

public:
    // timeout: for a whole request. Beyond perAddress connections of one address, or room
    // connections in all, waiting connections are closed, oldest first.
    ConnectionGuard(std::chrono::milliseconds timeout, int perAddress, int room,
                    QObject *parent = nullptr);

    // Called from the server's threads. address identifies the client's host.
    void opened(MHD_Connection *connection, int socket, const QByteArray &address);
    void requestReceived(MHD_Connection *connection);
    void replied(MHD_Connection *connection);
    void closed(MHD_Connection *connection);

private:
    using Clock = std::chrono::steady_clock;
    struct Watched {
        int socket = -1;
        QByteArray address;
        // When it started waiting for its request; max while a reply is under way.
        Clock::time_point waitingSince = Clock::time_point::max();
        bool shutDown = false;
    };

    void check();
    // Closes the connection of address that has waited longest for a request; m_mutex is held.
    void closeOldestWaiting(const QByteArray &address);
    void shutDown(Watched &watched);

    const std::chrono::milliseconds m_timeout;
    const int m_perAddress;
    const int m_room;
    std::mutex m_mutex;
    QHash<MHD_Connection *, Watched> m_connections; // guarded by m_mutex
    QHash<QByteArray, int> m_perAddressOpen;        // open and not shut down; guarded too
    int m_open = 0;                                 // the same, in all
    QTimer m_timer;
};

} // namespace services
