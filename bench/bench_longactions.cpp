// The actions that work through a large history, each beside its floor (the same work through
// the SQLite C API in the same run) and with the longest stall of the window's event loop
// while it runs:
//   Delete Category          10,000 sites x 365 days, and 50,000 x 365; floor: the set-based
//                            statements in one transaction
//   opening an older file    50,000 x 365 made without the reading index; floor: CREATE INDEX
//   the list without index   10,000 x 365 in a file that refuses the index; floor: the list's
//                            query on that file
//   Delete Site              a site with 3,650 days in 10,000 x 3,650; floor: its two statements
//   the chart request        a site with 3,650 days; floor: reading the 100 rows it draws
//
//   bench_longactions [FOLDER [category|category-large|list|open|site]]
//                                builds the fixtures in FOLDER (a temporary folder by default;
//                                a fixture already there is used as it is)

#include "BenchSupport.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "mainwindow/CategorySites.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int kCategory = bench::Fixture::kCategory;

QString databaseIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Tallyhawk.sqlite"));
}

// The fixture's file, built on first use.
QString fixture(const QString &root, int sites, int days)
{
    const QString folder = QDir(root).filePath(QStringLiteral("long-%1x%2").arg(sites).arg(days));
    const QString file = databaseIn(folder);
    if (!QFile::exists(file)) {
        std::printf("building %d sites x %d days in %s ...\n", sites, days, qPrintable(folder));
        std::fflush(stdout);
        bench::addFixture(bench::createTrackerDatabase(folder),
                          {sites, days, QByteArrayLiteral("Tracked")});
    }
    return file;
}

// A fresh copy of a fixture file, for an action that changes it.
QString copyOf(const QString &file, const QString &root, const QString &name)
{
    const QString folder = QDir(root).filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString copy = databaseIn(folder);
    if (!QFile::copy(file, copy)) {
        std::fprintf(stderr, "Can't copy %s\n", qPrintable(file));
        std::exit(1);
    }
    return copy;
}

double floorMs(const QString &file, const QList<QByteArray> &statements)
{
    sqlite3 *db = bench::open(file);
    bench::exec(db, "Select count(*) from sqlite_master");
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &statement : statements)
        bench::exec(db, statement.constData());
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// The main window on the database file, showing the fixture's category.
Main *openMain(const QString &file)
{
    code::AppDataFolder = QFileInfo(file).absolutePath();
    code::fGlobalDB = file;
    Main *main = SingleInstance<Main>::get();
    main->show();
    return main;
}

void showFixture(Main *main)
{
    main->pmCategory()->setCurrentIndex(main->pmCategory()->findText(QStringLiteral("Tracked")));
}

void closeMain()
{
    TestEnvironment::closeAllWindows();
    QCoreApplication::processEvents();
}

void waitForWork(Main *main)
{
    while (main->isWorking())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void report(const char *what, const bench::Stall &program, double floor)
{
    std::printf("%-48s %9.1f ms   floor %9.1f ms   %5.2f x floor   longest stall %7.1f ms, "
                "ending %.0f ms in\n",
                what, program.totalMs, floor, program.totalMs / floor, program.longestMs,
                program.longestAtMs);
    std::fflush(stdout);
}

bench::Stall deleteCategoryOnce(const QString &file, const QString &root,
                                ScriptedPlatform *platform)
{
    Main *main = openMain(copyOf(file, root, QStringLiteral("program")));
    showFixture(main);
    platform->answerNext(true);
    platform->answerNext(true);
    const bench::Stall stall = bench::measureStall([main] { main->_mDeleteCategory_Action(); },
                                                   [main] { return !main->isWorking(); });
    if (main->pmCategory()->findText(QStringLiteral("Tracked")) >= 0) {
        std::fprintf(stderr, "The category was not deleted\n");
        std::exit(1);
    }
    closeMain();
    return stall;
}

double deleteCategoryFloor(const QString &file, const QString &root)
{
    const QByteArray id = QByteArray::number(kCategory);
    return floorMs(
        copyOf(file, root, QStringLiteral("floor")),
        {"BEGIN IMMEDIATE",
         "Delete From Log Where SiteID In (Select ID From Site Where CategoryID=" + id + ")",
         "Delete From Site Where CategoryID=" + id, "Delete From Category Where ID=" + id,
         "COMMIT"});
}

void deleteCategory(const QString &root, ScriptedPlatform *platform, int sites, int days,
                    int rounds)
{
    const QString file = fixture(root, sites, days);
    // Rounds in the order program, floor, floor, program: neither side always comes first on a
    // machine whose disk is still writing the last copy back.
    QList<double> floors;
    QList<double> totals;
    QList<double> stalls;
    QList<double> ends;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 1)
            floors << deleteCategoryFloor(file, root);
        const bench::Stall stall = deleteCategoryOnce(file, root, platform);
        totals << stall.totalMs;
        stalls << stall.longestMs;
        ends << stall.longestAtMs;
        if (round % 2 == 0)
            floors << deleteCategoryFloor(file, root);
    }
    const QByteArray what = QStringLiteral("Delete Category, %1 x %2 (median of %3)")
                                .arg(sites)
                                .arg(days)
                                .arg(rounds)
                                .toUtf8();
    const auto longest = std::max_element(stalls.begin(), stalls.end());
    report(what.constData(), {bench::median(totals), *longest, ends.at(longest - stalls.begin())},
           bench::median(floors));
}

void olderFile(const QString &root, int sites, int days)
{
    const QString file = fixture(root, sites, days);
    const QString older = copyOf(file, root, QStringLiteral("older"));
    floorMs(older, {"DROP INDEX LogDateSiteID"});
    const QString bare = copyOf(older, root, QStringLiteral("floor"));
    const double floor =
        floorMs(bare, {"CREATE INDEX IF NOT EXISTS LogDateSiteID ON Log(LogDate, SiteID)"});
    Main *main = nullptr;
    double listShownMs = 0;
    QElapsedTimer timer;
    const bench::Stall stall = bench::measureStall(
        [&] {
            timer.start();
            main = openMain(older);
            listShownMs = timer.nsecsElapsed() / 1e6;
        },
        [&] { return main && !main->isWorking(); });
    closeMain();
    const QByteArray what =
        QStringLiteral("opening %1 x %2 without the index, indexed").arg(sites).arg(days).toUtf8();
    report(what.constData(), stall, floor);
    std::printf("%-48s %9.1f ms before the window showed its list\n", "", listShownMs);
}

void listWithoutIndex(const QString &root, int sites, int days, ScriptedPlatform *)
{
    const QString file = fixture(root, sites, days);
    const QString older = copyOf(file, root, QStringLiteral("refusing"));
    floorMs(older, {"DROP INDEX LogDateSiteID"});
    TestEnvironment::makeReadOnly(older);
    sqlite3 *db = bench::open(older);
    bench::exec(db, "Select count(*) from sqlite_master");
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, CategorySites::statement().toUtf8().constData(), -1, &statement,
                       nullptr);
    sqlite3_bind_int(statement, 1, kCategory);
    long rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(statement);
    const double floor = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);

    Main *main = openMain(older);
    waitForWork(main);
    const bench::Stall stall =
        bench::measureStall([main] { main->LoadSites(QString::number(kCategory)); },
                            [main] { return main->siteModel()->rowCount() > 0; });
    if (main->siteModel()->rowCount() != rows) {
        std::fprintf(stderr, "The list has %d rows, the floor read %ld\n",
                     main->siteModel()->rowCount(), rows);
        std::exit(1);
    }
    closeMain();
    const QByteArray what =
        QStringLiteral("the list of %1 x %2, index refused").arg(sites).arg(days).toUtf8();
    report(what.constData(), stall, floor);
}

void siteWithLongHistory(const QString &root, ScriptedPlatform *platform)
{
    const QString file = fixture(root, 10000, 3650);
    // Two neighbouring sites with the same history, which no earlier run deleted: one for the
    // floor, one for the program.
    sqlite3 *db = bench::open(file);
    sqlite3_stmt *next = nullptr;
    sqlite3_prepare_v2(db, "Select ID from Site where ID >= ? Order by ID Limit 1", -1, &next,
                       nullptr);
    sqlite3_bind_int(next, 1, bench::Fixture::kFirstSite + 5000);
    const int floorSite = sqlite3_step(next) == SQLITE_ROW ? sqlite3_column_int(next, 0) : 0;
    sqlite3_finalize(next);
    const QByteArray floorId = QByteArray::number(floorSite);
    // Both sites' rows are read once first, so that neither side finds a cold cache.
    const QByteArray programId = QByteArray::number(floorSite + 1);
    bench::exec(db, ("Select count(*) from Log where SiteID in (" + floorId + "," + programId + ")")
                        .constData());
    // The chart's floor: the 100 rows it draws, read through the C API.
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "Select * from (Select * from Log where SiteID=? Order by ID Desc Limit "
                       "100) Order by ID",
                       -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, floorSite);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows += sqlite3_column_int(statement, 2) > 0;
    sqlite3_finalize(statement);
    const double chartFloor = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);

    const double deleteFloor =
        floorMs(file, {"BEGIN IMMEDIATE", "Delete from Log where SiteID=" + floorId,
                       "Delete from Site where ID=" + floorId, "COMMIT"});

    Main *main = openMain(file);
    showFixture(main);
    const QString programSite = QString::fromLatin1(programId);
    main->SiteList()->setSelectedRow(main->siteModel()->rowOfSite(programSite));
    // The request goes to a port that refuses it; its failure is told after the measurement.
    // The first press also sets up the window's network access, once per session: the second
    // is the figure.
    Endpoints::setChartService(QStringLiteral("http://127.0.0.1:9"));
    bench::Stall firstChart;
    bench::Stall chart;
    for (bench::Stall *press : {&firstChart, &chart}) {
        platform->expectMessageStarting(QStringLiteral("Couldn't get the graph"));
        bool drawn = false;
        *press = bench::measureStall(
            [&] {
                main->GraphRank();
                drawn = true;
            },
            [&] { return drawn; });
        while (platform->messages.size() < (press == &chart ? 2 : 1))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    platform->answerNext(true);
    const bench::Stall deletion = bench::measureStall([main] { main->_mDeleteSite_Action(); },
                                                      [main] { return !main->isWorking(); });
    if (main->siteModel()->rowOfSite(programSite) >= 0) {
        std::fprintf(stderr, "The site was not deleted\n");
        std::exit(1);
    }
    closeMain();
    report("Delete Site with 3,650 days, 10,000 x 3,650", deletion, deleteFloor);
    report("the chart request, 3,650 days", chart, chartFloor);
    std::printf("%-48s %9.1f ms at the session's first press\n", "", firstChart.totalMs);
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPlatform *platform = ScriptedPlatform::install();
    const QStringList args = QApplication::arguments();
    QTemporaryDir temporary;
    const QString root = args.size() > 1 ? args.at(1) : temporary.path();
    const QString only = args.size() > 2 ? args.at(2) : QString();
    std::printf(
        "one run each (Delete Category at 10,000 x 365: two); target: no stall over 100 ms, Delete "
        "Category at most 1.2 x "
        "floor\n");
    if (only.isEmpty() || only == QLatin1String("category"))
        deleteCategory(root, platform, 10000, 365, 2);
    if (only.isEmpty() || only == QLatin1String("category-large"))
        deleteCategory(root, platform, 50000, 365, 1);
    if (only.isEmpty() || only == QLatin1String("list"))
        listWithoutIndex(root, 10000, 365, platform);
    if (only.isEmpty() || only == QLatin1String("open"))
        olderFile(root, 50000, 365);
    if (only.isEmpty() || only == QLatin1String("site"))
        siteWithLongHistory(root, platform);
    ScriptedPlatform::uninstall();
    return 0;
}
