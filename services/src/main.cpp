// tallyhawk-services: answers rank, chart and site information requests from a top-sites list.

#include "ListRefresher.h"
#include "RankArchive.h"
#include "RankListFile.h"
#include "ServiceLog.h"
#include "ServiceOptions.h"
#include "ServiceServer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <optional>

namespace
{

// Downloads the list before anything can be answered; false with the reason in error.
bool firstDownload(services::ListRefresher &refresher, QString *error)
{
    QEventLoop loop;
    std::optional<bool> ok; // set once the download has ended, which may be at once
    QObject::connect(&refresher, &services::ListRefresher::refreshed, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&refresher, &services::ListRefresher::refreshFailed, &loop,
                     [&](const QString &reason) {
                         *error = QStringLiteral("downloading it failed: %1").arg(reason);
                         ok = false;
                         loop.quit();
                     });
    refresher.refreshNow();
    if (!ok)
        loop.exec();
    return ok.value_or(false);
}

} // namespace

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
    std::unique_ptr<services::ListRefresher> refresher;
    const bool hasFallback = !options->fallbackListPath.isEmpty();
    if (!options->listUrl.isEmpty()) {
        refresher = std::make_unique<services::ListRefresher>(
            ranks, options->listUrl, std::chrono::hours(options->refreshHours));
        // With a fallback list there is something to answer from at once; without one, the
        // first download has to come first.
        if (!hasFallback && !QFileInfo::exists(ranks.path()) &&
            !firstDownload(*refresher, &error)) {
            std::fprintf(stderr, "tallyhawk-services: no list at %s, and %s\n",
                         qPrintable(ranks.path()), qPrintable(error));
            return 1;
        }
    }
    const bool loaded = hasFallback ? ranks.loadWithFallback(options->fallbackListPath, &error)
                                    : ranks.load(&error);
    if (!loaded) {
        std::fprintf(stderr, "tallyhawk-services: %s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<services::RankArchive> archive; // outlives the server, which asks it
    if (!options->historyUrl.isEmpty())
        archive = std::make_unique<services::RankArchive>(options->historyUrl);
    services::ServiceServer server(ranks, options->limits);
    server.setArchive(archive.get());
    const quint16 port = server.listen(options->bindAddress, options->port);
    if (port == 0) {
        std::fprintf(stderr, "tallyhawk-services: can't listen on %s port %u\n",
                     qPrintable(options->bindAddress.toString()), unsigned(options->port));
        return 1;
    }
    if (refresher)
        refresher->start();
    qCInfo(services::serviceLog).noquote()
        << QStringLiteral("listening on %1")
               .arg(services::ServiceServer::baseUrl(options->bindAddress, port));
    return QGuiApplication::exec();
}
