// How long one rank reply can keep the event loop busy, for the worst reply shapes.
//
// 1. Reading: for each shape that fits under the size limit, the median and slowest of several
//    readings (decoding the page and ReadRankReply) beside the floor: decoding the page and a
//    bare QXmlStreamReader pass over it, which knows no limits of its own.
// 2. Update runs: a category whose every site is answered with one shape, below or past the
//    limit, with the longest stall of the event loop seen during the run (by the clock, which
//    counts the commit's wait for the disk and other programs, and in processor time), beside a
//    run answered with the service's ordinary reply.

#include "BenchSupport.h"
#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListView.h"
#include "platform/Clock.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/SingleInstance.h"
#include "tracking/RankReply.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
constexpr int kReadings = 20;
constexpr int kSites = 20;

struct Shape {
    const char *name;
    QByteArray body;
};

// prefix, then as many units as fit with the suffix in `size` bytes, then the suffix.
QByteArray filled(const QByteArray &prefix, const QByteArray &unit, const QByteArray &suffix,
                  qint64 size = code::kMaxRankReplySize)
{
    const qint64 count = (size - prefix.size() - suffix.size()) / unit.size();
    return prefix + unit.repeated(count) + suffix;
}

QByteArray nested(qint64 size)
{
    const QByteArray head = "<ALEXA><SD>";
    const QByteArray tail = "</SD></ALEXA>";
    const qint64 depth = (size - head.size() - tail.size()) / 7;
    return head + QByteArray("<N>").repeated(depth) + QByteArray("</N>").repeated(depth) + tail;
}

QByteArray manyAttributes()
{
    QByteArray body = "<ALEXA><SD><POPULARITY TEXT=\"1\"";
    for (int i = 0; body.size() + 24 < code::kMaxRankReplySize; ++i)
        body += " a" + QByteArray::number(i) + "=\"\"";
    return body + "/></SD></ALEXA>";
}

QList<Shape> belowLimit()
{
    return {
        {"deep nesting", nested(code::kMaxRankReplySize)},
        {"deep nesting, never closed", filled("<ALEXA><SD>", "<N>", "")},
        {"huge flat", filled("<ALEXA><SD>", "<REACH RANK=\"5\"/>", "</SD></ALEXA>")},
        {"flat popularity entries",
         filled("<ALEXA><SD>", "<POPULARITY TEXT=\"12345\"/>", "</SD></ALEXA>")},
        {"many attributes", manyAttributes()},
        {"long TEXT", filled("<ALEXA><SD><POPULARITY TEXT=\"", " ", "5\"/></SD></ALEXA>")},
        {"character references", filled("<ALEXA><SD>", "&#52;", "</SD></ALEXA>")},
        {"entity expansion",
         filled("<!DOCTYPE ALEXA [<!ENTITY e \"" + QByteArray(1000, 'x') + "\">]><ALEXA><SD>",
                "&e;", "</SD></ALEXA>")},
        {"ordinary reply", RankReplies::known("example.com", 20162)},
    };
}

QList<Shape> pastLimit()
{
    return {
        {"nesting, 140 KB", nested(140'000)},
        {"nesting, 700 KB", nested(700'000)},
        {"flat, 4.4 MB", filled("<ALEXA><SD>", "<REACH RANK=\"5\"/>", "</SD></ALEXA>", 4'400'000)},
    };
}

struct Timing {
    double medianMs = 0;
    double slowestMs = 0;
};

// The processor time this thread has used, in ms: unlike the clock, it does not count the time
// other programs on a busy machine take from it.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <class Work> Timing timed(Work work)
{
    QList<double> ms;
    for (int i = 0; i < kReadings; ++i) {
        const double start = threadCpuMs();
        work();
        ms << threadCpuMs() - start;
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.constLast()};
}

void readingTable()
{
    std::printf("Reading one reply below the %lld-byte limit (median and slowest of %d, "
                "processor ms):\n",
                code::kMaxRankReplySize, kReadings);
    std::printf("  %-28s %8s %18s %18s\n", "shape", "bytes", "read", "floor: bare reader");
    qint64 tokens = 0;
    for (const Shape &shape : belowLimit()) {
        qint32 rank = 0;
        const Timing read =
            timed([&] { rank = code::ReadRankReply(QString::fromUtf8(shape.body)); });
        const Timing floor = timed([&] {
            QXmlStreamReader xml(QString::fromUtf8(shape.body));
            for (; !xml.atEnd(); xml.readNext())
                ++tokens;
        });
        std::printf("  %-28s %8lld %8.2f %8.2f   %8.2f %8.2f   rank %d\n", shape.name,
                    qint64(shape.body.size()), read.medianMs, read.slowestMs, floor.medianMs,
                    floor.slowestMs, rank);
    }
    std::printf("  (%lld tokens)\n", tokens);
}

void addCategory(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    bench::exec(db, "BEGIN");
    bench::exec(db, "Insert into Category (ID, Name) values (6, 'Shapes')");
    for (int i = 0; i < kSites; ++i) {
        const QByteArray id = QByteArray::number(1000 + i);
        bench::exec(db, "Insert into Site (ID, Name, URL, CategoryID) values (" + id + ", 'Site " +
                            id + "', 'site" + id + ".example', 6)");
    }
    bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

struct RunFigures {
    double ms = 0;
    double longestStallMs = 0;    // between two turns of the event loop, by the clock
    double longestStallCpuMs = 0; // the same, in processor time of this thread
    long peakGrowthKiB = 0;
};

// One update run of the category, every site answered with `body`.
RunFigures run(ScriptedHttpServer &server, const QByteArray &body)
{
    server.setScript([body](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({200, "text/xml", body});
    });
    Main *main = SingleInstance<Main>::get();
    main->pmCategory()->setCurrentIndex(main->pmCategory()->findText(QStringLiteral("Shapes")));
    main->pbUpdate()->setEnabled(true);

    RunFigures figures;
    QElapsedTimer sinceTick;
    double tickCpuMs = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double cpuMs = threadCpuMs();
        figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        figures.longestStallCpuMs = std::max(figures.longestStallCpuMs, cpuMs - tickCpuMs);
        sinceTick.start();
        tickCpuMs = cpuMs;
    });
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    main->pbUpdate()->click();
    sinceTick.start();
    tickCpuMs = threadCpuMs();
    probe.start();
    while (!main->SiteList()->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    figures.ms = timer.nsecsElapsed() / 1e6;
    figures.peakGrowthKiB = bench::peakKiB() - before;
    return figures;
}

void runTable(const QString &folder)
{
    addCategory(bench::createTrackerDatabase(folder));
    ScriptedHttpServer server;
    Endpoints::setRankService(server.base());
    std::printf("\nUpdate runs of %d sites, each answered with one shape:\n", kSites);
    std::printf("  %-28s %10s %22s %16s\n", "shape", "run ms", "longest stall ms",
                "peak growth KiB");
    std::printf("  %-28s %10s %10s %11s\n", "", "", "clock", "processor");
    const Shape floor = belowLimit().constLast();
    for (const QList<Shape> &shapes : {QList<Shape>{floor}, belowLimit(), pastLimit()}) {
        for (const Shape &shape : shapes) {
            const RunFigures figures = run(server, shape.body);
            std::printf("  %-28s %10.1f %10.2f %11.2f %16ld%s\n", shape.name, figures.ms,
                        figures.longestStallMs, figures.longestStallCpuMs, figures.peakGrowthKiB,
                        shape.body.size() > code::kMaxRankReplySize ? "   (past the limit)" : "");
        }
        std::printf("\n");
    }
    SingleInstance<Main>::get()->close();
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setFixedDate(QDate(2013, 3, 5));
    readingTable();
    QTemporaryDir folder;
    runTable(folder.path());
    return 0;
}
