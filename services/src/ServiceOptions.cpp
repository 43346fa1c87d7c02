/*
 * Turns the command line into ServiceOptions. The file-scope options carry each flag's help and
 * default text, and describe() registers them on a parser. parse() then reads the flags in a fixed
 * order, checks each against its range, and stops at the first bad one with a message in error. A
 * help request returns at once with the help text and nothing else checked. The four limit flags
 * go through readLimits(), which writes the limits only after all of them pass.
 */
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
const QCommandLineOption kFallbackOption(
    QStringLiteral("fallback-list"),
    QStringLiteral("List to answer from while the --list file is missing or unreadable (such as "
                   "the demo list); the --list file takes over once it holds a list."),
    QStringLiteral("file"));
const QCommandLineOption kListUrlOption(
    QStringLiteral("list-url"),
    QStringLiteral("Address (http or https) to download the list from: a CSV, or a .zip or .gz "
                   "holding one. Downloaded when the file is missing or old, and then "
                   "regularly."),
    QStringLiteral("url"));
// Because of this default, parser.value() gives "24" even when the flag is absent, so parse() uses
// isSet() to tell whether it was given.
const QCommandLineOption
    kRefreshOption(QStringLiteral("refresh-hours"),
                   QStringLiteral("Hours between downloads from --list-url (1 to %1).")
                       .arg(ServiceOptions::kMaxRefreshHours),
                   QStringLiteral("n"), QString::number(ServiceOptions::kDefaultRefreshHours));
const QCommandLineOption kHistoryUrlOption(
    QStringLiteral("history-url"),
    QStringLiteral("Address (http or https) of the list provider's archive of daily ranks, "
                   "asked at /api/ranks/domain/DOMAIN for /history requests. Empty or "
                   "absent: /history answers that it is off."),
    QStringLiteral("url"));
// The default is written as the literal 8780; the static_assert in parse() ties it to
// kDefaultPort.
const QCommandLineOption kPortOption(QStringLiteral("port"),
                                     QStringLiteral("Port to listen on (0: any free port)."),
                                     QStringLiteral("n"), QString::number(8780));
const QCommandLineOption kBindOption(QStringLiteral("bind"),
                                     QStringLiteral("Address to listen on."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));

// The defaults are built once, so each limit flag shows and falls back to the figure ServerLimits
// starts with. The workers default is the core count read when this object is built.
const ServerLimits kDefaults;
const QCommandLineOption
    kMaxConnectionsOption(QStringLiteral("max-connections"),
                          QStringLiteral("Connections served at once; more wait until one closes."),
                          QStringLiteral("n"), QString::number(kDefaults.maxConnections));
const QCommandLineOption
    kIdleTimeoutOption(QStringLiteral("idle-timeout"),
                       QStringLiteral("Seconds a connection may send nothing before it is closed."),
                       QStringLiteral("seconds"), QString::number(kDefaults.idleTimeout.count()));
const QCommandLineOption kRequestTimeoutOption(
    QStringLiteral("request-timeout"),
    QStringLiteral("Seconds a client may take to send a whole request before it is closed."),
    QStringLiteral("seconds"), QString::number(kDefaults.requestTimeout.count()));
// One value sets both pools: readLimits() copies it into workers and chartThreads.
const QCommandLineOption kWorkersOption(
    QStringLiteral("workers"),
    QStringLiteral("Threads answering requests, and threads drawing charts (default: one "
                   "each per processor core)."),
    QStringLiteral("n"), QString::number(kDefaults.workers));

// The help text lists the options in the order they are added here.
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Answers rank requests (/data), chart requests (/chart) and site "
                       "information pages (/siteinfo/) from a top-sites list, and sites' past "
                       "ranks (/history) from the list provider's archive."));
    parser.addHelpOption();
    parser.addOption(kListOption);
    parser.addOption(kFallbackOption);
    parser.addOption(kListUrlOption);
    parser.addOption(kRefreshOption);
    parser.addOption(kHistoryUrlOption);
    parser.addOption(kPortOption);
    parser.addOption(kBindOption);
    parser.addOption(kMaxConnectionsOption);
    parser.addOption(kIdleTimeoutOption);
    parser.addOption(kRequestTimeoutOption);
    parser.addOption(kWorkersOption);
}

// "0" passes and asks for any free port. "70000" parses but is over 65535, and a sign or non-digit
// fails toUInt, so both give nothing.
std::optional<quint16> portOf(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// An absolute http or https address with a host.
std::optional<QUrl> listUrlOf(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// Both bounds are inclusive, so wholeNumberOf("0", 1, 504) gives nothing and wholeNumberOf("504",
// 1, 504) gives 504.
std::optional<int> wholeNumberOf(const QString &text, int low, int high)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}

// The whole number an option gives, from low to high; nothing, with the reason in error.
std::optional<int> numberOption(const QCommandLineParser &parser, const QCommandLineOption &option,
                                int low, int high, QString *error)
{
    // The message names the option's first name and the text given. For example, --workers 100
    // gives: Bad --workers: "100" is not a whole number from 1 to 64.
    const auto number = wholeNumberOf(parser.value(option), low, high);
    if (!number)
        *error = QStringLiteral("Bad --%1: \"%2\" is not a whole number from %3 to %4.")
                     .arg(option.names().constFirst(), parser.value(option))
                     .arg(low)
                     .arg(high);
    return number;
}

// The limits the options give; false with the reason in error.
bool readLimits(const QCommandLineParser &parser, ServerLimits *limits, QString *error)
{
    // The checks run in this order, so when several flags are bad only the first is reported.
    const auto connections = numberOption(parser, kMaxConnectionsOption, 1, 100000, error);
    if (!connections)
        return false;
    const auto idle = numberOption(parser, kIdleTimeoutOption, 1, 3600, error);
    if (!idle)
        return false;
    const auto request = numberOption(parser, kRequestTimeoutOption, 1, 3600, error);
    if (!request)
        return false;
    const auto workers = numberOption(parser, kWorkersOption, 1, 64, error);
    if (!workers)
        return false;
    // Nothing is written until all four values have passed.
    limits->maxConnections = *connections;
    limits->idleTimeout = std::chrono::seconds(*idle);
    limits->requestTimeout = std::chrono::seconds(*request);
    limits->workers = *workers;
    limits->chartThreads = *workers;
    return true;
}

} // namespace

std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, QString *error)
{
    // Fails the build if kDefaultPort changes while the --port default text stays 8780.
    static_assert(kDefaultPort == 8780, "keep the --port default text in step");
    QCommandLineParser parser;
    describe(parser);
    ServiceOptions options;
    // The help text is taken before parsing, so it is present in the help-only result.
    options.helpText = parser.helpText();
    // Fails on an unknown option or an option missing its value; the parser's message is passed
    // on.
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
    options.fallbackListPath = parser.value(kFallbackOption);
    // listUrl stays empty unless the flag is given, and later checks read that emptiness as "no
    // downloads".
    if (parser.isSet(kListUrlOption)) {
        const auto url = listUrlOf(parser.value(kListUrlOption));
        if (!url) {
            *error = QStringLiteral("Bad --list-url: \"%1\" is not an http or https address.")
                         .arg(parser.value(kListUrlOption));
            return std::nullopt;
        }
        options.listUrl = *url;
    }
    // isSet() is used because value() always holds the default; an explicit --refresh-hours
    // without --list-url is refused.
    if (parser.isSet(kRefreshOption) && options.listUrl.isEmpty()) {
        *error = QStringLiteral("--refresh-hours needs --list-url: the address to download from.");
        return std::nullopt;
    }
    // Checked even when the flag is absent; the default of 24 always passes.
    const auto hours = wholeNumberOf(parser.value(kRefreshOption), 1, kMaxRefreshHours);
    if (!hours) {
        *error = QStringLiteral("Bad --refresh-hours: \"%1\" is not a number of hours (1 to %2).")
                     .arg(parser.value(kRefreshOption))
                     .arg(kMaxRefreshHours);
        return std::nullopt;
    }
    options.refreshHours = *hours;
    // An empty --history-url counts as absent, which leaves history off.
    if (const QString history = parser.value(kHistoryUrlOption); !history.isEmpty()) {
        const auto url = listUrlOf(history);
        if (!url) {
            *error = QStringLiteral("Bad --history-url: \"%1\" is not an http or https address.")
                         .arg(history);
            return std::nullopt;
        }
        options.historyUrl = *url;
    }
    const auto port = portOf(parser.value(kPortOption));
    if (!port) {
        *error = QStringLiteral("Bad --port: \"%1\" is not a port number (0 to 65535).")
                     .arg(parser.value(kPortOption));
        return std::nullopt;
    }
    options.port = *port;
    // readLimits() fills error itself.
    if (!readLimits(parser, &options.limits, error))
        return std::nullopt;
    // setAddress() accepts IPv4 or IPv6 text only, so a host name such as "localhost" is refused
    // here.
    if (!options.bindAddress.setAddress(parser.value(kBindOption))) {
        *error = QStringLiteral("Bad --bind: \"%1\" is not an IP address.")
                     .arg(parser.value(kBindOption));
        return std::nullopt;
    }
    return options;
}

} // namespace services
