// Installing a downloaded list: the peak memory of a process that downloads a list from a
// loopback server, installs it and reads it as the service's reload then does, for a real-shaped
// list of a million domains (the floor every hostile download is held to) and for hostile
// downloads: a gzip of 1 GiB of newlines, a body without end, and a list that names one domain
// over and over.
//
//   bench_services_listinstall [LINES]   (default 1000000)
//
// Each download is installed by a child process of its own, so that its peak memory (VmHWM)
// belongs to that download alone; the figure is the peak above the child's memory at start.

#include "ArchiveBytes.h"
#include "ListDownload.h"
#include "ProcessMemory.h"
#include "RankListReader.h"
#include "StreamServer.h"
#include "SyntheticList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>

namespace
{

// A gzip stream of bytes copies of one character, made without holding them.
QByteArray gzipOfRepeated(char c, qint64 bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray block(1 << 20, c);
    QByteArray out;
    char buffer[64 * 1024];
    for (qint64 left = bytes; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
            stream.avail_in = uInt(qMin<qint64>(left, block.size()));
            left -= stream.avail_in;
        }
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, Z_FINISH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

// Child: downloads url into a list file in folder, installs it and, when installed, reads it
// as the service would; prints "outcome domains ms peak-bytes reason".
int measure(const QString &url, const QString &folder)
{
    const qint64 start = statusBytes("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const QString listPath = folder + QStringLiteral("/top-1m.csv");
    QNetworkAccessManager network;
    services::ListDownload download(network, QUrl(url), listPath, 0, services::ListLimits{});
    services::ListInstaller::Result result;
    QEventLoop loop;
    QObject::connect(&download, &services::ListDownload::finished, &loop,
                     [&](const services::ListInstaller::Result &r) {
                         result = r;
                         loop.quit();
                     });
    download.start();
    loop.exec();
    qsizetype domains = result.domains;
    if (result.ok) {
        services::RankListReader::Stats stats;
        QString error;
        const auto table = services::RankListReader::readFile(listPath, nullptr, &stats, &error);
        domains = table ? table->size() : 0;
    }
    std::printf("%s %lld %.0f %lld %s\n", result.ok ? "installed" : "refused", (long long)domains,
                timer.nsecsElapsed() / 1e6, (long long)(statusBytes("VmHWM:") - start),
                qPrintable(result.error.isEmpty() ? QStringLiteral("-") : result.error));
    return 0;
}

struct Outcome {
    QByteArray line;
    qint64 peak = 0;
};

// Serves body and measures its installation in a child process.
Outcome runChild(StreamServer &server, const StreamServer::Body &body)
{
    server.serve(body);
    QTemporaryDir folder;
    QProcess child;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--child"), server.url(QStringLiteral("top-1m.csv.zip")), folder.path()});
    loop.exec(); // the server answers the child from this loop
    const QByteArray line = child.readAllStandardOutput().trimmed();
    const QList<QByteArray> fields = line.split(' ');
    return {line, fields.size() > 3 ? fields[3].toLongLong() : -1};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return measure(args[2], args[3]);

    const int lines = args.size() > 1 ? args[1].toInt() : 1000000;
    QByteArray repeated;
    while (repeated.size() < 100 << 20)
        repeated += "1,example.com\n";
    using Pace = StreamServer::Pace;
    const QList<std::pair<const char *, StreamServer::Body>> cases = {
        {"real-shaped list, zipped (floor)",
         {ArchiveBytes::zip({{"top-1m.csv", syntheticList(lines)}})}},
        {"gzip of 1 GiB of newlines", {gzipOfRepeated('\n', qint64(1) << 30)}},
        {"body without end", {{}, Pace::Endless}},
        {"100 MB naming one domain, zipped", {ArchiveBytes::zip({{"top-1m.csv", repeated}})}},
    };
    StreamServer server;
    std::printf("%-36s %10s %8s  %s\n", "download", "peak MB", "ms", "outcome");
    qint64 floor = 0;
    qint64 worst = 0;
    for (const auto &[name, body] : cases) {
        // Best (lowest) of three, each in a fresh process.
        Outcome best;
        for (int round = 0; round < 3; ++round) {
            const Outcome outcome = runChild(server, body);
            if (round == 0 || outcome.peak < best.peak)
                best = outcome;
        }
        const QList<QByteArray> fields = best.line.split(' ');
        std::printf("%-36s %10.1f %8s  %s\n", name, best.peak / 1e6, fields.value(2).constData(),
                    best.line.constData());
        if (floor == 0)
            floor = best.peak;
        else
            worst = qMax(worst, best.peak);
    }
    std::printf("worst hostile / real list: %.2f (goal <= 1.00)\n", double(worst) / double(floor));
    return 0;
}
