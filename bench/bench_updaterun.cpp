// An update run over a category of 1,000 sites with 365 logged days each, beside its floor:
// the same 1,000 GETs made one after another by a bare QNetworkAccessManager, each followed by
// the SQL that stores a rank, run straight through the SQLite C API on a copy of the same
// database. Both ask tallyhawk-services, started in a process of its own with a list of those
// sites, so that the server shares neither side's event loop.
//
//   bench_updaterun [SERVICE]   SERVICE: the tallyhawk-services program (by default the one
//                               built beside this benchmark)

#include "BenchSupport.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListView.h"
#include "platform/Clock.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Each round builds fresh copies for both sides, and the printed figures are medians over these
// rounds.
constexpr int kRounds = 3;
// runMs selects the category by the name "Big" and checks that the site list holds exactly
// kFixture.sites rows.
const bench::Fixture kFixture{1000, 365, "Big"};

// Any setup or SQL error ends the whole process with status 1, so no partial round is ever timed
// or printed.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

// The service's list: every fixture site with a rank of its own.
QString writeList(const QString &folder)
{
    // Rank 4000 + i * 3 gives site i = 2 the rank 4006. floorMs stores the same formula without
    // parsing the reply, so both sides write equal ranks.
    const QString path = QDir(folder).filePath(QStringLiteral("top-sites.csv"));
    QFile list(path);
    if (!list.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Can't write %1").arg(path));
    for (int i = 0; i < kFixture.sites; ++i)
        list.write(QByteArray::number(4000 + i * 3) + ',' +
                   bench::siteHost(bench::Fixture::kFirstSite + i) + '\n');
    return path;
}

// Listening on port 0 lets the system pick an unused loopback port. The probe closes when it goes
// out of scope, leaving the port for the service's --port.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("No free port"));
    return probe.serverPort();
}

// Blocks in a local event loop until the reply finishes and returns the body even on error. status
// gets 0 when the reply carries no HTTP status. The reply is only deleted once control returns to
// an event loop.
QByteArray get(QNetworkAccessManager &manager, const QString &url, int *status = nullptr)
{
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return body;
}

// Polls up to 200 times, 50 ms apart, until the service answers 200 for the first fixture site. If
// the process has exited, its captured stderr goes into the failure message.
void waitForService(const QString &base, QProcess &service)
{
    QNetworkAccessManager manager;
    const QString probe = base + QStringLiteral("/data?cli=10&url=") +
                          QString::fromLatin1(bench::siteHost(bench::Fixture::kFirstSite));
    for (int attempt = 0; attempt < 200; ++attempt) {
        int status = 0;
        get(manager, probe, &status);
        if (status == 200)
            return;
        if (service.state() == QProcess::NotRunning)
            fail(QStringLiteral("tallyhawk-services stopped: %1")
                     .arg(QString::fromLocal8Bit(service.readAllStandardError())));
        QThread::msleep(50);
    }
    fail(QStringLiteral("tallyhawk-services does not answer at %1").arg(base));
}

// The full https URL with a trailing slash is what floorMs passes as url=, while waitForService
// probes with the bare host.
QString siteUrl(int siteId)
{
    return QStringLiteral("https://%1/").arg(QString::fromLatin1(bench::siteHost(siteId)));
}

// A length of -1 makes SQLite read the SQL up to its terminating NUL.
sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    return statement;
}

// Only for statements that return no rows. The reset lets the same prepared statement be bound
// again for the next site.
void step(sqlite3 *db, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_reset(statement);
}

// The floor: per site a GET, then what storing its rank takes: under the write lock, look
// for the site's row of the day, insert it and stamp the site; then the category's stamp.
double floorMs(const QString &file, const QString &base)
{
    QNetworkAccessManager manager;
    sqlite3 *db = bench::open(file);
    // Reading sqlite_master makes SQLite load the schema before the timer starts, so that load is
    // not counted.
    bench::exec(db, "Select count(*) from sqlite_master");
    // main fixes the clock to the day after the fixture's last day, so no site has a row for today
    // yet and every lookup misses.
    const QByteArray today = Clock::today().toString(Qt::ISODate).toUtf8();
    QElapsedTimer timer;
    // The timer starts before the statements are prepared, so their preparation counts toward the
    // floor.
    timer.start();
    sqlite3_stmt *lookup =
        prepare(db, "Select ID from Log where LogDate=? and SiteID=? Order by ID Limit 1");
    sqlite3_stmt *insert =
        prepare(db, "INSERT INTO Log (LogDate,Rank,MyDelta,SiteID) VALUES (?,?,?,?)");
    sqlite3_stmt *stamp = prepare(db, "Update Site Set LastUpdate=? where ID=?");
    for (int i = 0; i < kFixture.sites; ++i) {
        const int siteId = bench::Fixture::kFirstSite + i;
        const QByteArray reply =
            get(manager, base + QStringLiteral("/data?cli=10&url=") + siteUrl(siteId));
        // Only an empty body fails; the rank in the reply is not read.
        if (reply.isEmpty())
            fail(QStringLiteral("Empty reply"));
        // Each site gets its own immediate transaction, which takes the write lock at once, so
        // 1,000 sites cost 1,000 commits.
        bench::exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_text(lookup, 1, today.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(lookup, 2, siteId);
        const bool found = sqlite3_step(lookup) == SQLITE_ROW;
        sqlite3_reset(lookup);
        // When today's row already exists, nothing is written for the site and only the empty
        // transaction commits.
        if (!found) {
            sqlite3_bind_text(insert, 1, today.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, 4000 + i * 3);
            sqlite3_bind_int(insert, 3, 0);
            sqlite3_bind_int(insert, 4, siteId);
            step(db, insert);
            sqlite3_bind_text(stamp, 1, today.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(stamp, 2, siteId);
            step(db, stamp);
        }
        bench::exec(db, "COMMIT");
    }
    bench::exec(db, "BEGIN IMMEDIATE");
    // Category row 6 is stamped once, after all sites, with today's date put straight into the SQL
    // text.
    bench::exec(db, ("Update Category Set LastUpdate='" + today + "' where ID=6").constData());
    bench::exec(db, "COMMIT");
    sqlite3_finalize(lookup);
    sqlite3_finalize(insert);
    sqlite3_finalize(stamp);
    // The time is read before the database is closed, so the close is not counted.
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// The program: the main window on the fixture's category, from the click on Update to the
// window handed back at the end of the run.
double runMs(const QString &file)
{
    // Points the program at this round's copy before the main window is fetched.
    code::fGlobalDB = file;
    Main *main = SingleInstance<Main>::get();
    // findText returns -1 when no entry is named "Big", which leaves no category selected, and the
    // check below then fails.
    main->pmCategory()->setCurrentIndex(main->pmCategory()->findText(QStringLiteral("Big")));
    if (!main->pbUpdate()->isEnabled() || main->SiteList()->model()->rowCount() != kFixture.sites)
        fail(QStringLiteral("The fixture's category is not ready for a run"));
    QElapsedTimer timer;
    timer.start();
    // Timing runs from the click until the site list is enabled again. WaitForMoreEvents blocks
    // between events instead of spinning.
    main->pbUpdate()->click();
    while (!main->SiteList()->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = timer.nsecsElapsed() / 1e6;
    main->close();
    return ms;
}

// Counts today's Log rows, and main expects exactly kFixture.sites on each side. The count is read
// through sqlite3_column_int.
long loggedToday(const QString &file)
{
    sqlite3 *db = bench::open(file);
    sqlite3_stmt *count = prepare(db, "Select count(*) from Log where LogDate=?");
    const QByteArray today = Clock::today().toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(count, 1, today.constData(), -1, SQLITE_STATIC);
    sqlite3_step(count);
    const long rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

// QFile::copy refuses to overwrite an existing file. Each round uses its own folder, so its copies
// never collide.
QString copyOf(const QString &file, const QString &folder)
{
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("Tallyhawk.sqlite"));
    if (!QFile::copy(file, copy))
        fail(QStringLiteral("Can't copy %1").arg(file));
    return copy;
}
} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the main window be built and driven without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString serviceProgram = args.size() > 1
                                       ? args.at(1)
                                       : QDir(QApplication::applicationDirPath())
                                             .filePath(QStringLiteral("tallyhawk-services"));
    QTemporaryDir folder;
    const QString pristine =
        bench::createTrackerDatabase(QDir(folder.path()).filePath(QStringLiteral("fixture")));
    bench::addFixture(pristine, kFixture);
    // A fixed date one day after the fixture's last logged day gives both sides the same "today",
    // with no rows yet for it.
    Clock::setFixedDate(
        QDate::fromString(QString::fromLatin1(bench::lastDay(kFixture)), Qt::ISODate).addDays(1));

    QProcess service;
    // Only stdout is forwarded to this console. stderr stays captured so that waitForService can
    // report why the service stopped.
    service.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Turning off the service's info logging keeps its forwarded output from mixing into the
    // results.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("tallyhawk.services.info=false"));
    service.setProcessEnvironment(environment);
    const quint16 port = freePort();
    service.start(serviceProgram, {QStringLiteral("--list"), writeList(folder.path()),
                                   QStringLiteral("--port"), QString::number(port)});
    if (!service.waitForStarted())
        fail(QStringLiteral("Can't start %1").arg(serviceProgram));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The service must answer before any side is timed, so its start-up counts toward neither
    // figure.
    waitForService(base, service);
    Endpoints::setRankService(base);

    QList<double> floors;
    QList<double> runs;
    for (int round = 0; round < kRounds; ++round) {
        const QString roundFolder =
            QDir(folder.path()).filePath(QStringLiteral("round%1").arg(round));
        // Fresh copies of the pristine database each round keep an earlier round's rows for today
        // from turning inserts into lookups that find a row.
        const QString floorFile = copyOf(pristine, roundFolder + QStringLiteral("/floor"));
        const QString runFile = copyOf(pristine, roundFolder + QStringLiteral("/run"));
        floors << floorMs(floorFile, base);
        runs << runMs(runFile);
        // Both sides must log exactly one row per site, or the timings are not reported.
        if (loggedToday(floorFile) != kFixture.sites || loggedToday(runFile) != kFixture.sites)
            fail(QStringLiteral("A side did not log every site"));
    }
    // The service is stopped and awaited before the results print.
    service.terminate();
    service.waitForFinished();

    // The target in the heading is only printed; the exit status does not depend on the ratio.
    const double floor = bench::median(floors);
    const double run = bench::median(runs);
    std::printf("medians of %d runs of %d sites with %d logged days each; target: at most "
                "1.3 x floor\n",
                kRounds, kFixture.sites, kFixture.days);
    std::printf("update run %8.1f ms  %6.3f ms per site   %.2f x floor\n", run,
                run / kFixture.sites, run / floor);
    std::printf("floor      %8.1f ms  %6.3f ms per site\n", floor, floor / kFixture.sites);
    return 0;
}
