// A list publisher on 127.0.0.1 for the launcher's tests: serves a Tranco-format zip of the
// "rank,domain" lines in a file at every address, the way it is told, and reports the
// requests it takes.
//
//   list_publisher [--status N] [--pause-ms N] LIST_CSV
//
// With --pause-ms it sends the first half of the zip, waits, then sends the rest. It prints
// "port N" once listening and "requests N" after each request, then runs until killed.

#include "ArchiveBytes.h"
#include "StreamServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("HTTP status."),
                                    QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption pause(QStringLiteral("pause-ms"),
                                   QStringLiteral("Pause half-way through the body."),
                                   QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({status, pause});
    parser.addPositionalArgument(QStringLiteral("list"), QStringLiteral("rank,domain lines"));
    parser.process(app);
    QFile list(parser.positionalArguments().value(0));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "list_publisher: can't read the list\n");
        return 2;
    }
    StreamServer server;
    const int pauseMs = parser.value(pause).toInt();
    server.serve({ArchiveBytes::zip({{"top-1m.csv", list.readAll()}}),
                  pauseMs > 0 ? StreamServer::Pace::Paused : StreamServer::Pace::Whole,
                  parser.value(status).toInt(), pauseMs});
    if (!server.ok())
        return 1;
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    int reported = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (server.requests() == reported)
            return;
        reported = server.requests();
        std::printf("requests %d\n", reported);
        std::fflush(stdout);
    });
    poll.start(50);
    return QCoreApplication::exec();
}
