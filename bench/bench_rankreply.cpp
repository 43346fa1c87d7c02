// How long one rank reply can keep the event loop busy, for the worst reply shapes.
//
// 1. Reading: for each shape that fits under the size limit, the slowest of several readings
//    (decoding the page and ReadRankReply) beside the floor, a bare QXmlStreamReader pass over
//    the same decoded text.
// 2. Update runs: a category whose every site is answered with one shape, below or past the
//    limit, with the longest stall of the event loop seen during the run, beside a run answered
//    with the service's ordinary reply.

#include "BenchSupport.h"
#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "app/Code.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListView.h"
#include "platform/Clock.h"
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

template <class Work> double slowestMs(Work work)
{
    double slowest = 0;
    for (int i = 0; i < kReadings; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    }
    return slowest;
}

void readingTable()
{
    std::printf("Reading one reply below the %lld-byte limit (slowest of %d):\n",
                code::kMaxRankReplySize, kReadings);
    std::printf("  %-28s %8s %10s %12s\n", "shape", "bytes", "read ms", "floor ms");
    qint64 tokens = 0;
    for (const Shape &shape : belowLimit()) {
        qint32 rank = 0;
        const double read =
            slowestMs([&] { rank = code::ReadRankReply(QString::fromUtf8(shape.body)); });
        const double floor = slowestMs([&] {
            QXmlStreamReader xml(QString::fromUtf8(shape.body));
            for (; !xml.atEnd(); xml.readNext())
                ++tokens;
        });
        std::printf("  %-28s %8lld %10.2f %12.2f   rank %d\n", shape.name,
                    qint64(shape.body.size()), read, floor, rank);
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
    double longestStallMs = 0;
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
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    main->pbUpdate()->click();
    sinceTick.start();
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
    std::printf("  %-28s %10s %16s %14s\n", "shape", "run ms", "longest stall ms",
                "peak growth KiB");
    const Shape floor = belowLimit().constLast();
    for (const QList<Shape> &shapes : {QList<Shape>{floor}, belowLimit(), pastLimit()}) {
        for (const Shape &shape : shapes) {
            const RunFigures figures = run(server, shape.body);
            std::printf("  %-28s %10.1f %16.2f %14ld%s\n", shape.name, figures.ms,
                        figures.longestStallMs, figures.peakGrowthKiB,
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
