#pragma once

#include "ServerLimits.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace services
{

// The service's command line: --list FILE (required), --fallback-list FILE, --list-url URL,
// --refresh-hours N, --history-url URL, --port N, --bind ADDRESS, the limits
// (--max-connections, --idle-timeout, --request-timeout,
// --workers), --help.
struct ServiceOptions {
    static constexpr quint16 kDefaultPort = 8780;
    static constexpr int kDefaultRefreshHours = 24;
    // A longer wait than this does not fit a timer.
    static constexpr int kMaxRefreshHours = 24 * 21;

    QString listPath;
    QString fallbackListPath; // empty: none; the list file must be readable at start
    QUrl listUrl;             // empty: the list file is kept current by someone else
    int refreshHours = kDefaultRefreshHours;
    QUrl historyUrl; // empty: history requests are answered that history is off
    quint16 port = kDefaultPort;
    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    ServerLimits limits;
    bool helpRequested = false;
    QString helpText;

    // The options of arguments (the program name first), or nothing with the reason in error.
    static std::optional<ServiceOptions> parse(const QStringList &arguments, QString *error);
};

} // namespace services
