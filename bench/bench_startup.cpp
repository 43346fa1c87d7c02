// Start-up until the main window is shown: with a first category of 10,000 sites logged on
// 365 days each, beside the same start-up with an empty database (its categories, no sites).
//
//   bench_startup [FOLDER]   builds both databases in FOLDER (a temporary folder by default;
//                            a database already there is used as it is), then starts each
//                            in a process of its own.
//
// A start is timed from the launch of its process to the main window exposed and painted, and
// also from the start of main(), so that the loading of the libraries shows apart. The child
// starts the way the program does: the application object opens the database and shows the
// main window.

#include "BenchSupport.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace
{
constexpr int kRounds = 7;

QString databaseIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Tallyhawk.sqlite"));
}

// Nanoseconds of the monotonic clock, the same in every process.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int runStartup(const QString &folder, qint64 mainNs)
{
    App app(folder);
    app.Event_Open();
    Main *main = SingleInstance<Main>::existing();
    if (!main)
        return 1;
    while (!main->windowHandle() || !main->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    // The first paint is posted once the window is exposed.
    QCoreApplication::processEvents();
    std::printf("%lld %lld\n", static_cast<long long>(mainNs),
                static_cast<long long>(monotonicNs()));
    main->close();
    return 0;
}

void build(const QString &root)
{
    const QString big = QDir(root).filePath(QStringLiteral("startup-10000x365"));
    if (!QFile::exists(databaseIn(big))) {
        std::printf("building 10000 sites x 365 days in %s ...\n", qPrintable(big));
        std::fflush(stdout);
        QDir().mkpath(big);
        // "Big" sorts before every seed category: it is the one the window opens on.
        bench::addFixture(bench::createTrackerDatabase(big), {10000, 365, "Big"});
    }
    const QString empty = QDir(root).filePath(QStringLiteral("startup-empty"));
    if (!QFile::exists(databaseIn(empty))) {
        QDir().mkpath(empty);
        sqlite3 *db = bench::open(bench::createTrackerDatabase(empty));
        bench::exec(db, "Delete from Site");
        sqlite3_close(db);
    }
}

struct Start {
    double fromLaunchMs;
    double fromMainMs;
};

Start startup(const QString &folder)
{
    const qint64 launchNs = monotonicNs();
    const QList<QByteArray> times =
        bench::runChild({QStringLiteral("--startup"), folder}).trimmed().split(' ');
    const qint64 mainNs = times.at(0).toLongLong();
    const qint64 shownNs = times.at(1).toLongLong();
    return {(shownNs - launchNs) / 1e6, (shownNs - mainNs) / 1e6};
}
} // namespace

int main(int argc, char *argv[])
{
    const qint64 mainNs = monotonicNs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--startup"))
        return runStartup(args.at(2), mainNs);

    QTemporaryDir temporary;
    const QString root = args.size() > 1 ? args.at(1) : temporary.path();
    build(root);
    const QString big = QDir(root).filePath(QStringLiteral("startup-10000x365"));
    const QString empty = QDir(root).filePath(QStringLiteral("startup-empty"));
    // One start of each first, so that both find their files in the page cache.
    startup(big);
    startup(empty);
    QList<double> bigLaunch;
    QList<double> bigMain;
    QList<double> emptyLaunch;
    QList<double> emptyMain;
    for (int round = 0; round < kRounds; ++round) {
        const Start withSites = startup(big);
        const Start withNone = startup(empty);
        bigLaunch << withSites.fromLaunchMs;
        bigMain << withSites.fromMainMs;
        emptyLaunch << withNone.fromLaunchMs;
        emptyMain << withNone.fromMainMs;
    }
    std::printf("medians of %d starts until the main window is shown; target: at most 3 x the "
                "empty database\n",
                kRounds);
    std::printf("%-28s %14s %16s\n", "", "from launch", "from main()");
    const double launchRatio = bench::median(bigLaunch) / bench::median(emptyLaunch);
    const double mainRatio = bench::median(bigMain) / bench::median(emptyMain);
    std::printf("%-28s %11.1f ms %13.1f ms\n", "10,000-site first category",
                bench::median(bigLaunch), bench::median(bigMain));
    std::printf("%-28s %11.1f ms %13.1f ms\n", "empty database (floor)", bench::median(emptyLaunch),
                bench::median(emptyMain));
    std::printf("%-28s %12.2f x %15.2f x\n", "ratio", launchRatio, mainRatio);
    return 0;
}
