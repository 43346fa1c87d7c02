// Loading a category's site list (LoadSites), beside its floor: the same one indexed join run
// straight through the SQLite C API, its rows read and nothing shown. Also the memory the
// loaded list holds above the empty window.
//
//   bench_loadsites [FOLDER]   builds the fixtures in FOLDER (a temporary folder by default;
//                              a fixture already there is used as it is), then runs every
//                              measurement in a process of its own.

#include "BenchSupport.h"
#include "mainwindow/CategorySites.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "platform/Code.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace
{
constexpr int kRounds = 7;
const QByteArray kCategory = QByteArray::number(bench::Fixture::kCategory);

struct Size {
    int sites;
    int days;
};
constexpr Size kSizes[] = {{10000, 365}, {50000, 365}, {10000, 3650}};

QString fixtureFolder(const QString &root, const Size &size)
{
    return QDir(root).filePath(QStringLiteral("load-%1x%2").arg(size.sites).arg(size.days));
}

QString databaseIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Tallyhawk.sqlite"));
}

// The floor: the program's statement through the C API, every column of every row read.
int runFloor(const QString &file)
{
    sqlite3 *db = bench::open(file);
    // The window's connection has read the schema before it loads; so has this one.
    bench::exec(db, "Select count(*) from sqlite_master");
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, CategorySites::statement().toUtf8().constData(), -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, kCategory.constData(), -1, SQLITE_STATIC);
    long rows = 0;
    qint64 checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
                checksum += sqlite3_column_int64(statement, column);
            else if (const unsigned char *text = sqlite3_column_text(statement, column))
                checksum += text[0];
        }
    }
    sqlite3_finalize(statement);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    std::printf("%.3f %ld %lld\n", ms, rows, static_cast<long long>(checksum % 1000));
    return 0;
}

// The program: the main window opens on the smallest category (the empty window), then loads
// the fixture's category once.
int runLoad(const QString &folder)
{
    code::AppDataFolder = folder;
    code::fGlobalDB = databaseIn(folder);
    Main *main = SingleInstance<Main>::get();
    main->show();
    QCoreApplication::processEvents();
    const long residentBefore = bench::residentKiB();
    const long peakBefore = bench::peakKiB();
    const qint64 heapBefore = bench::heapBytes();
    QElapsedTimer timer;
    timer.start();
    main->LoadSites(QString::fromLatin1(kCategory));
    const double ms = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    std::printf("%.3f %d %ld %ld %lld\n", ms, main->siteModel()->rowCount(),
                bench::residentKiB() - residentBefore, bench::peakKiB() - peakBefore,
                static_cast<long long>(bench::heapBytes() - heapBefore));
    main->close();
    return 0;
}

void measure(const QString &root, const Size &size)
{
    const QString folder = fixtureFolder(root, size);
    const QString file = databaseIn(folder);
    if (!QFile::exists(file)) {
        std::printf("building %d sites x %d days in %s ...\n", size.sites, size.days,
                    qPrintable(folder));
        std::fflush(stdout);
        QDir().mkpath(folder);
        // "Tracked" sorts after every seed category: the window opens on a small one.
        bench::addFixture(bench::createTrackerDatabase(folder),
                          {size.sites, size.days, QByteArrayLiteral("Tracked")});
    }
    // One floor run first, so that both sides find the file in the page cache.
    bench::runChild({QStringLiteral("--floor"), file});
    QList<double> floors;
    QList<double> loads;
    QList<double> resident;
    QList<double> peak;
    QList<double> heap;
    long rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QList<QByteArray> floor =
            bench::runChild({QStringLiteral("--floor"), file}).trimmed().split(' ');
        const QList<QByteArray> load =
            bench::runChild({QStringLiteral("--load"), folder}).trimmed().split(' ');
        floors << floor.at(0).toDouble();
        loads << load.at(0).toDouble();
        rows = load.at(1).toLong();
        resident << load.at(2).toDouble();
        peak << load.at(3).toDouble();
        heap << load.at(4).toDouble();
        if (floor.at(1).toLong() != rows) {
            std::fprintf(stderr, "floor read %s rows, LoadSites %ld\n", floor.at(1).constData(),
                         rows);
            std::exit(1);
        }
    }
    const double floorMs = bench::median(floors);
    const double loadMs = bench::median(loads);
    std::printf("%6d sites x %4d days: LoadSites %8.1f ms   floor %7.1f ms   %.2f x floor\n",
                size.sites, size.days, loadMs, floorMs, loadMs / floorMs);
    std::printf("%25s memory above the empty window, per site: %.0f B resident, %.0f B peak, "
                "%.0f B heap in use\n",
                "", bench::median(resident) * 1024 / rows, bench::median(peak) * 1024 / rows,
                bench::median(heap) / rows);
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--floor"))
        return runFloor(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--load"))
        return runLoad(args.at(2));

    QTemporaryDir temporary;
    const QString root = args.size() > 1 ? args.at(1) : temporary.path();
    std::printf("medians of %d runs, each in a process of its own; targets: 10,000 x 365 at "
                "most 2 x floor, the others under 500 ms, memory at most 1,024 B per site\n",
                kRounds);
    for (const Size &size : kSizes)
        measure(root, size);
    return 0;
}
