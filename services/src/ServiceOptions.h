#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace services
{

// The service's command line: --list FILE (required), --port N, --bind ADDRESS, --help.
struct ServiceOptions {
    static constexpr quint16 kDefaultPort = 8780;

    QString listPath;
    quint16 port = kDefaultPort;
    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    bool helpRequested = false;
    QString helpText;

    // The options of arguments (the program name first), or nothing with the reason in error.
    static std::optional<ServiceOptions> parse(const QStringList &arguments, QString *error);
};

} // namespace services
