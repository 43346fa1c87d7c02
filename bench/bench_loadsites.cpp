// Loading a category of 10,000 sites with 365 logged days each, beside the floor: the same
// per-site SELECTs run straight through SQLite with nothing shown.
//
//   bench_loadsites [FOLDER]   builds the fixture in FOLDER (a temporary folder by default),
//                              then runs each measurement in a process of its own.

#include "BenchSupport.h"
#include "app/Code.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace
{
constexpr int kSites = 10000;
constexpr int kDays = 365;
constexpr int kCategory = 6;

void buildFixture(const QString &folder)
{
    const QString file = bench::createTrackerDatabase(folder);
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    bench::exec(db, "BEGIN");
    bench::exec(db, "Insert into Category (ID, Name) values (6, 'Big')");
    sqlite3_stmt *site = nullptr;
    sqlite3_prepare_v2(
        db, "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values (?, ?, ?, ?, 6)", -1,
        &site, nullptr);
    const QDate first(2012, 1, 1);
    const QByteArray lastDay = first.addDays(kDays - 1).toString(Qt::ISODate).toUtf8();
    for (int i = 0; i < kSites; ++i) {
        const QByteArray name = "Site " + QByteArray::number(i);
        const QByteArray url = "https://site" + QByteArray::number(i) + ".example/";
        sqlite3_bind_int(site, 1, 1000 + i);
        sqlite3_bind_text(site, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(site, 3, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(site, 4, lastDay.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(site);
        sqlite3_reset(site);
    }
    sqlite3_finalize(site);
    // Days are logged one after another for every site, as daily runs do.
    sqlite3_stmt *log = nullptr;
    sqlite3_prepare_v2(db, "Insert into Log (LogDate, Rank, MyDelta, SiteID) values (?, ?, ?, ?)",
                       -1, &log, nullptr);
    for (int day = 0; day < kDays; ++day) {
        const QByteArray date = first.addDays(day).toString(Qt::ISODate).toUtf8();
        for (int i = 0; i < kSites; ++i) {
            sqlite3_bind_text(log, 1, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(log, 2, 1000 + (i * 7919 + day * 31) % 5000000);
            sqlite3_bind_int(log, 3, (day * 13 + i) % 200 - 100);
            sqlite3_bind_int(log, 4, 1000 + i);
            sqlite3_step(log);
            sqlite3_reset(log);
        }
    }
    sqlite3_finalize(log);
    bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

// The floor: one query for the category's sites, then one Log query per site.
int runFloor(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt *sites = nullptr;
    const QByteArray sitesSql =
        "Select * From Site Where CategoryID=" + QByteArray::number(kCategory) + " Order by ID";
    sqlite3_prepare_v2(db, sitesSql.constData(), -1, &sites, nullptr);
    long rows = 0;
    while (sqlite3_step(sites) == SQLITE_ROW) {
        const int id = sqlite3_column_int(sites, 0);
        const QByteArray lastUpdate(reinterpret_cast<const char *>(sqlite3_column_text(sites, 3)));
        const QByteArray sql = "Select * from Log where SiteID=" + QByteArray::number(id) +
                               " and LogDate='" + lastUpdate + "'";
        sqlite3_stmt *log = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &log, nullptr);
        while (sqlite3_step(log) == SQLITE_ROW)
            rows += sqlite3_column_int(log, 2) != 0;
        sqlite3_finalize(log);
    }
    sqlite3_finalize(sites);
    sqlite3_close(db);
    std::printf("floor      %8.1f ms  peak %7ld KiB  (%ld rows)\n", timer.nsecsElapsed() / 1e6,
                bench::peakKiB(), rows);
    return 0;
}

int runLoad(const QString &folder)
{
    code::AppDataFolder = folder;
    code::fGlobalDB = QDir(folder).filePath(QStringLiteral("Tallyhawk.sqlite"));
    Main *main = SingleInstance<Main>::get();
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    main->LoadSites(QString::number(kCategory));
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("LoadSites  %8.1f ms  peak %7ld KiB  (%d rows, %ld KiB over the empty window)\n",
                ms, bench::peakKiB(), main->siteModel()->rowCount(), bench::peakKiB() - before);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--floor"))
        return runFloor(QDir(args.at(2)).filePath(QStringLiteral("Tallyhawk.sqlite")));
    if (args.size() == 3 && args.at(1) == QLatin1String("--load"))
        return runLoad(args.at(2));

    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args.at(1) : temporary.path();
    if (!QFile::exists(QDir(folder).filePath(QStringLiteral("Tallyhawk.sqlite")))) {
        std::printf("building %d sites x %d days in %s ...\n", kSites, kDays, qPrintable(folder));
        buildFixture(folder);
    }
    // Each measurement in a fresh process, so that peak memory is its own; twice, so the file
    // is in the page cache for both.
    for (int round = 0; round < 2; ++round) {
        for (const char *mode : {"--floor", "--load"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QApplication::applicationFilePath(), {QString::fromLatin1(mode), folder});
            child.waitForFinished(-1);
        }
    }
    return 0;
}
