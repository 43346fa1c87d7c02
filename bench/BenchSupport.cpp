/*
 * Helpers shared by the benchmarks. It reads process memory figures from getrusage,
 * /proc/self/statm and mallinfo2, and wraps the SQLite C API so that any failure ends the process
 * with a message. It builds a tracker database and fills it with one synthetic category of sites
 * and daily Log rows. It also times the longest gap between event loop turns, reruns this
 * executable as a child and takes medians. addFixture needs a file made by createTrackerDatabase:
 * it inserts into the Category, Site and Log tables but never creates them.
 */
#include "BenchSupport.h"

#include "platform/Code.h"
#include "store/Schema.h"
#include "store/TrackerDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench
{

namespace
{
// Day 0 of every fixture; lastDay and addFixture both count from it, so Log dates and LastUpdate
// stamps agree.
const QDate kFirstDay(2012, 1, 1);

// Exits with status 1 straight away, leaving any open connection to process exit.
[[noreturn]] void fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::exit(1);
}

// The statements that create the Log indexes, as the program makes them.
QStringList logIndexStatements()
{
    QStringList statements;
    for (const QString &statement : store::indexStatements() + store::readingIndexStatements()) {
        // Only statements containing " ON Log(" are kept; indexes on other tables stay in place
        // while the rows go in.
        if (statement.contains(QLatin1String(" ON Log(")))
            statements << statement;
    }
    return statements;
}
} // namespace

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is already in KiB.
    return usage.ru_maxrss;
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is resident pages, scaled by the page size in KiB: 2500 pages at 4096 bytes
    // give 2500 × 4 = 10000 KiB. It returns 0 when the file can't be read or has fewer than two
    // fields.
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Sums bytes in use in arena chunks and in mmapped blocks; memory malloc still holds but has
    // freed is not counted.
    return qint64(info.uordblks + info.hblkhd);
}

sqlite3 *open(const QString &file)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of yielding an empty database.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail("Can't open", qPrintable(file));
    return db;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        fail("SQL failed", error);
}

QString createTrackerDatabase(const QString &folder)
{
    // A missing folder would stop the benchmark at a message box.
    if (!QDir().mkpath(folder))
        fail("Can't make the folder", qPrintable(folder));
    // AppDataFolder is set before OpenDB runs; the returned path is whatever code::fGlobalDB holds
    // after opening.
    code::AppDataFolder = folder;
    if (TrackerDatabase::OpenDB() != TrackerDatabase::OpenResult::Opened)
        fail("Could not create the database in", qPrintable(folder));
    code::FirstRun = false;
    code::HintCounter = 0;
    return code::fGlobalDB;
}

QByteArray lastDay(const Fixture &fixture)
{
    // For 365 days: 2012-01-01 plus 364 days gives 2012-12-30, as 2012 is a leap year. With 0 days
    // the result is 2011-12-31.
    return kFirstDay.addDays(fixture.days - 1).toString(Qt::ISODate).toUtf8();
}

QByteArray siteHost(int siteId)
{
    return "site" + QByteArray::number(siteId) + ".example";
}

void addFixture(const QString &file, const Fixture &fixture)
{
    sqlite3 *db = open(file);
    // Indexes are made after the rows, as one sort each instead of millions of scattered
    // inserts; the file ends up with the very indexes the program makes.
    const QStringList indexes = logIndexStatements();
    for (const QString &statement : indexes) {
        // From "CREATE INDEX IF NOT EXISTS LogDateSiteID ON Log(LogDate, SiteID)", the part before
        // " ON " ends in the name "LogDateSiteID".
        const QString name = statement.section(QLatin1String(" ON "), 0, 0).section(' ', -1);
        exec(db, ("DROP INDEX IF EXISTS " + name).toUtf8().constData());
    }
    // Only for building: neither setting outlives this connection.
    exec(db, "PRAGMA cache_size=-262144");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "BEGIN");
    sqlite3_stmt *category = nullptr;
    sqlite3_prepare_v2(db, "Insert into Category (ID, Name, LastUpdate) values (?, ?, ?)", -1,
                       &category, nullptr);
    const QByteArray last = lastDay(fixture);
    sqlite3_bind_int(category, 1, Fixture::kCategory);
    sqlite3_bind_text(category, 2, fixture.categoryName.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(category, 3, last.constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(category) != SQLITE_DONE)
        fail("Insert failed", sqlite3_errmsg(db));
    sqlite3_finalize(category);

    sqlite3_stmt *site = nullptr;
    sqlite3_prepare_v2(
        db, "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values (?, ?, ?, ?, ?)", -1,
        &site, nullptr);
    // Site IDs run from kFirstSite upward, so 10000 sites get 1000 through 10999.
    for (int i = 0; i < fixture.sites; ++i) {
        const int id = Fixture::kFirstSite + i;
        const QByteArray name = "Site " + QByteArray::number(id);
        const QByteArray url = "https://" + siteHost(id) + "/";
        sqlite3_bind_int(site, 1, id);
        sqlite3_bind_text(site, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(site, 3, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(site, 4, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(site, 5, Fixture::kCategory);
        if (sqlite3_step(site) != SQLITE_DONE)
            fail("Insert failed", sqlite3_errmsg(db));
        sqlite3_reset(site);
    }
    sqlite3_finalize(site);

    sqlite3_stmt *log = nullptr;
    sqlite3_prepare_v2(db, "Insert into Log (LogDate, Rank, MyDelta, SiteID) values (?, ?, ?, ?)",
                       -1, &log, nullptr);
    // Rows go in day by day, every site per day, so row IDs follow date order; 10000 sites × 365
    // days make 3,650,000 rows.
    for (int day = 0; day < fixture.days; ++day) {
        const QByteArray date = kFirstDay.addDays(day).toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(log, 1, date.constData(), -1, SQLITE_TRANSIENT);
        for (int i = 0; i < fixture.sites; ++i) {
            // Ranks span 1000 to 5,000,999; site i=2 on day 1 gets 1000 + 15838 + 31 = 16869.
            // MyDelta spans −100 to 99.
            sqlite3_bind_int(log, 2, 1000 + (i * 7919 + day * 31) % 5000000);
            sqlite3_bind_int(log, 3, (day * 13 + i) % 200 - 100);
            sqlite3_bind_int(log, 4, Fixture::kFirstSite + i);
            if (sqlite3_step(log) != SQLITE_DONE)
                fail("Insert failed", sqlite3_errmsg(db));
            sqlite3_reset(log);
        }
    }
    sqlite3_finalize(log);
    exec(db, "COMMIT");
    // The indexes are rebuilt after COMMIT, each as its own statement.
    for (const QString &statement : indexes)
        exec(db, statement.toUtf8().constData());
    sqlite3_close(db);
}

Stall measureStall(const std::function<void()> &action, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    qint64 longestAt = 0;
    // Keeps the largest gap since the previous turn and the time that gap ended.
    const auto turned = [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longest) {
            longest = now - last;
            longestAt = now;
        }
        last = now;
    };
    // A turn of the loop every millisecond at least: the gap between two turns is a stall.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, turned);
    ticker.start();
    // Queued with a zero delay, so the action runs inside the first processEvents call below and
    // its time counts as a gap.
    QTimer::singleShot(0, action);
    // The turn that runs the action counts: a synchronous action is one long stall.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        turned();
    } while (!done());
    const double total = clock.nsecsElapsed() / 1e6;
    return {total, longest / 1e6, longestAt / 1e6};
}

QByteArray runChild(const QStringList &arguments)
{
    QProcess child;
    // Only standard output is captured; the child's standard error shows up on ours.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // It waits without a timeout; a crash or a nonzero exit code aborts the benchmark.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        fail("Child run failed", qPrintable(arguments.join(QLatin1Char(' '))));
    return child.readAllStandardOutput();
}

// The list is taken by value, so sorting leaves the caller's copy alone. {3, 1, 2, 4} sorts to 1,
// 2, 3, 4, giving (2 + 3) / 2 = 2.5; an empty list gives 0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

} // namespace bench
