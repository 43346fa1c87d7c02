#include "ServiceOptions.h"

#include <QCommandLineParser>

namespace services
{

namespace
{

const QCommandLineOption kListOption(
    QStringLiteral("list"),
    QStringLiteral("Top-sites list to answer from: rank,domain lines, or a CSV with GlobalRank "
                   "and Domain columns. Reloaded when the file changes."),
    QStringLiteral("file"));
const QCommandLineOption kPortOption(QStringLiteral("port"),
                                     QStringLiteral("Port to listen on (0: any free port)."),
                                     QStringLiteral("n"), QString::number(8780));
const QCommandLineOption kBindOption(QStringLiteral("bind"),
                                     QStringLiteral("Address to listen on."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Answers rank requests (/data), chart requests (/chart) and site "
                       "information pages (/siteinfo/) from a top-sites list."));
    parser.addHelpOption();
    parser.addOption(kListOption);
    parser.addOption(kPortOption);
    parser.addOption(kBindOption);
}

std::optional<quint16> portOf(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, QString *error)
{
    static_assert(kDefaultPort == 8780, "keep the --port default text in step");
    QCommandLineParser parser;
    describe(parser);
    ServiceOptions options;
    options.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // addHelpOption() offers --help-all too; there are no other options for it to show.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        options.helpRequested = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error =
            QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    options.listPath = parser.value(kListOption);
    if (options.listPath.isEmpty()) {
        *error = QStringLiteral("Missing --list FILE: the top-sites list to answer from.");
        return std::nullopt;
    }
    const auto port = portOf(parser.value(kPortOption));
    if (!port) {
        *error = QStringLiteral("Bad --port: \"%1\" is not a port number (0 to 65535).")
                     .arg(parser.value(kPortOption));
        return std::nullopt;
    }
    options.port = *port;
    if (!options.bindAddress.setAddress(parser.value(kBindOption))) {
        *error = QStringLiteral("Bad --bind: \"%1\" is not an IP address.")
                     .arg(parser.value(kBindOption));
        return std::nullopt;
    }
    return options;
}

} // namespace services
