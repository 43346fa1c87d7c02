// Loading a large top-sites list: time and memory of the service's reader beside the floor
// of a bare C++ reader that reads the same file, splits it and builds a hash map of the same
// domains and ranks.
//
//   bench_services_listload [LINES]   (default 1000000)
//
// Each measurement runs in a child process of its own so that peak memory (VmHWM) belongs
// to it alone.

#include "ProcessMemory.h"
#include "RankListReader.h"
#include "SyntheticList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The floor, a bare C++ reader: reads the file whole, splits it at line ends and the comma,
// reads each rank, and keeps each domain's rank in a hash map keyed by views into the text.
struct FloorTable {
    std::string text;
    std::unordered_map<std::string_view, std::int32_t> ranks;
};

std::unique_ptr<FloorTable> floorLoad(const QString &path)
{
    auto table = std::make_unique<FloorTable>();
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::ate);
    table->text.resize(size_t(file.tellg()));
    file.seekg(0);
    file.read(table->text.data(), std::streamsize(table->text.size()));
    const std::string_view text = table->text;
    table->ranks.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const size_t comma = text.find(',', start);
        std::int32_t rank = 0;
        if (comma < end &&
            std::from_chars(text.data() + start, text.data() + comma, rank).ec == std::errc())
            table->ranks.emplace(text.substr(comma + 1, end - comma - 1), rank);
        start = end + 1;
    }
    return table;
}

std::optional<services::RankTable> serviceLoad(const QString &path)
{
    services::RankListReader::Stats stats;
    QString error;
    return services::RankListReader::readFile(path, nullptr, &stats, &error);
}

// Child: one measurement, printed as "ms domains peak-bytes kept-bytes", taken while what
// was loaded is still held.
int measure(const QString &phase, const QString &path)
{
    const qint64 rssBefore = statusBytes("VmRSS:");
    const qint64 heapBefore = heapInUse();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<FloorTable> floor;
    std::optional<services::RankTable> table;
    if (phase == QLatin1String("floor"))
        floor = floorLoad(path);
    else
        table = serviceLoad(path);
    const double ms = timer.nsecsElapsed() / 1e6;
    const qsizetype domains = table ? table->size() : qsizetype(floor->ranks.size());
    std::printf("%.1f %lld %lld %lld\n", ms, (long long)domains,
                (long long)(statusBytes("VmHWM:") - rssBefore),
                (long long)(heapInUse() - heapBefore));
    return 0;
}

struct Result {
    double ms = 0;
    qint64 domains = 0;
    qint64 peak = 0;
    qint64 kept = 0;
};

Result runChild(const QString &phase, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--phase"), phase, path});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 4)
        return {};
    return {fields[0].toDouble(), fields[1].toLongLong(), fields[2].toLongLong(),
            fields[3].toLongLong()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--phase"))
        return measure(args[2], args[3]);

    const int lines = args.size() > 1 ? args[1].toInt() : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("top-sites.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(syntheticList(lines)) < 0)
        return 1;
    file.close();

    // Best of three, each in a fresh process.
    Result floor, service;
    for (int round = 0; round < 3; ++round) {
        const Result f = runChild(QStringLiteral("floor"), path);
        const Result s = runChild(QStringLiteral("service"), path);
        if (round == 0 || f.ms < floor.ms)
            floor = f;
        if (round == 0 || s.ms < service.ms)
            service = s;
    }
    std::printf("list: %d lines, %.1f MB\n", lines, QFileInfo(path).size() / 1e6);
    std::printf("%-28s %9s %9s %9s %15s %15s\n", "", "domains", "ms", "peak MB", "peak B/domain",
                "kept B/domain");
    for (const auto &[name, r] :
         {std::pair{"floor (bare reader)", floor}, std::pair{"service reader", service}}) {
        const double domains = qMax<double>(1, r.domains);
        std::printf("%-28s %9lld %9.1f %9.1f %15.1f %15.1f\n", name, (long long)r.domains, r.ms,
                    r.peak / 1e6, r.peak / domains, r.kept / domains);
    }
    std::printf("service/floor: time %.2f (goal <= 1.2), peak memory %.2f, kept memory %.2f "
                "(goal <= 1.1)\n",
                service.ms / floor.ms, double(service.peak) / double(floor.peak),
                double(service.kept) / double(floor.kept));
    return 0;
}
