/*
 * Keeps one deadline per open connection under a single mutex. opened() and replied() set it one
 * timeout ahead, requestReceived() parks it at the clock's maximum, and closed() drops the entry.
 * The timer's check() shuts down every socket whose deadline has passed.
 */
#include "RequestDeadlines.h"

#include <sys/socket.h>

namespace services
{

// With a 10 s timeout the check runs every second; a 500 ms timeout hits the 100 ms floor and is
// checked every 100 ms.
RequestDeadlines::RequestDeadlines(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_timeout(timeout), m_timer(this)
{
    // A tenth of the timeout late at most, and no busier than ten checks a second.
    m_timer.setInterval(std::max(timeout / 10, std::chrono::milliseconds(100)));
    connect(&m_timer, &QTimer::timeout, this, &RequestDeadlines::check);
    m_timer.start();
}

void RequestDeadlines::opened(MHD_Connection *connection, int socket)
{
    const std::lock_guard lock(m_mutex);
    m_connections.insert(connection, {socket, Clock::now() + m_timeout});
}

void RequestDeadlines::requestReceived(MHD_Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    // A connection missing from the table is left alone, not added again.
    const auto it = m_connections.find(connection);
    if (it != m_connections.end())
        it->deadline = Clock::time_point::max();
}

void RequestDeadlines::replied(MHD_Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(connection);
    if (it != m_connections.end())
        it->deadline = Clock::now() + m_timeout;
}

void RequestDeadlines::closed(MHD_Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    m_connections.remove(connection);
}

void RequestDeadlines::check()
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_mutex);
    for (Watched &watched : m_connections) {
        if (watched.deadline <= now) {
            ::shutdown(watched.socket, SHUT_RDWR);
            // Parking the deadline keeps the next ticks from shutting the same socket down again;
            // the entry stays until closed() removes it.
            watched.deadline = Clock::time_point::max();
        }
    }
}

} // namespace services
