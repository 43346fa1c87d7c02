#pragma once

#include <QThread>

#include <chrono>

namespace services
{

// What the service allows each client, so that no client can take memory, threads or
// connections from the others.
struct ServerLimits {
    // The request line and headers, and a request's body, are refused beyond these sizes
    // before more of them is read.
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;
    // A body up to this size is read and dropped before the refusal, so that a client still
    // sending it reads the refusal rather than a reset connection; a larger one is refused at
    // once and its connection closed.
    static constexpr qsizetype kMaxDroppedBodyBytes = 1024 * 1024;

    // A connection that sends nothing for idleTimeout, or takes longer than requestTimeout to
    // send a whole request, is closed.
    std::chrono::seconds idleTimeout{10};
    std::chrono::seconds requestTimeout{10};
    // The most connections open at once. Past seven eighths of it, or past
    // maxConnectionsPerAddress from one address, the connections that have waited longest for
    // a request are closed to make room.
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;
    // Threads that answer requests, and threads that draw charts.
    int workers = QThread::idealThreadCount();
    int chartThreads = QThread::idealThreadCount();
};

} // namespace services
