// tallyhawk-services: answers rank, chart and site information requests from a top-sites list.

#include "RankListFile.h"
#include "ServiceLog.h"
#include "ServiceOptions.h"
#include "ServiceServer.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Charts are drawn into images, never shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tallyhawk-services"));

    QString error;
    const auto options = services::ServiceOptions::parse(QGuiApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "tallyhawk-services: %s\nTry --help.\n", qPrintable(error));
        return 2;
    }
    if (options->helpRequested) {
        std::fputs(qPrintable(options->helpText), stdout);
        return 0;
    }

    services::RankListFile ranks(options->listPath);
    if (!ranks.load(&error)) {
        std::fprintf(stderr, "tallyhawk-services: %s\n", qPrintable(error));
        return 1;
    }
    services::ServiceServer server(ranks);
    const quint16 port = server.listen(options->bindAddress, options->port);
    if (port == 0) {
        std::fprintf(stderr, "tallyhawk-services: can't listen on %s port %u\n",
                     qPrintable(options->bindAddress.toString()), unsigned(options->port));
        return 1;
    }
    qCInfo(services::serviceLog).noquote()
        << QStringLiteral("listening on %1")
               .arg(services::ServiceServer::baseUrl(options->bindAddress, port));
    return QGuiApplication::exec();
}
