#include "ConnectionGuard.h"

#include <sys/socket.h>

namespace services
{

ConnectionGuard::ConnectionGuard(std::chrono::milliseconds timeout, int perAddress, int room,
                                 QObject *parent)
    : QObject(parent), m_timeout(timeout), m_perAddress(qMax(1, perAddress)), m_room(qMax(1, room)),
      m_timer(this)
{
    // A tenth of the timeout late at most, and no busier than ten checks a second.
    m_timer.setInterval(std::max(timeout / 10, std::chrono::milliseconds(100)));
    connect(&m_timer, &QTimer::timeout, this, &ConnectionGuard::check);
    m_timer.start();
}

void ConnectionGuard::opened(MHD_Connection *connection, int socket, const QByteArray &address)
{
    const std::lock_guard lock(m_mutex);
    m_connections.insert(connection, {socket, address, Clock::now(), false});
    ++m_open;
    const int ofAddress = ++m_perAddressOpen[address];
    // The new connection waits for its request too: when every other one of the address has
    // its request (history requests waiting on the archive, charts being drawn), the new one
    // is closed itself, so that an address never holds more than its share.
    if (ofAddress > m_perAddress)
        closeOldestWaiting(address);
    if (m_open > m_room) {
        // The address holding the most gives up its longest waiting connection.
        const auto most = std::max_element(m_perAddressOpen.cbegin(), m_perAddressOpen.cend());
        closeOldestWaiting(most.key());
    }
}

void ConnectionGuard::requestReceived(MHD_Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(connection);
    if (it != m_connections.end())
        it->waitingSince = Clock::time_point::max();
}

void ConnectionGuard::replied(MHD_Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(connection);
    if (it != m_connections.end())
        it->waitingSince = Clock::now();
}

void ConnectionGuard::closed(MHD_Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(connection);
    if (it == m_connections.end())
        return;
    if (!it->shutDown) {
        --m_open;
        if (--m_perAddressOpen[it->address] == 0)
            m_perAddressOpen.remove(it->address);
    }
    m_connections.erase(it);
}

void ConnectionGuard::closeOldestWaiting(const QByteArray &address)
{
    Watched *oldest = nullptr;
    for (Watched &watched : m_connections) {
        if (watched.shutDown || watched.address != address)
            continue;
        if (watched.waitingSince != Clock::time_point::max() &&
            (!oldest || watched.waitingSince < oldest->waitingSince))
            oldest = &watched;
    }
    if (oldest)
        shutDown(*oldest);
}

void ConnectionGuard::shutDown(Watched &watched)
{
    ::shutdown(watched.socket, SHUT_RDWR);
    watched.shutDown = true;
    --m_open;
    if (--m_perAddressOpen[watched.address] == 0)
        m_perAddressOpen.remove(watched.address);
}

void ConnectionGuard::check()
{
    const Clock::time_point late = Clock::now() - m_timeout;
    const std::lock_guard lock(m_mutex);
    for (Watched &watched : m_connections) {
        if (!watched.shutDown && watched.waitingSince <= late)
            shutDown(watched);
    }
}

} // namespace services
