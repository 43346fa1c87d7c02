#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace bench
{

// Peak resident memory of this process so far, in KiB.
long peakKiB();
// Resident memory of this process now, in KiB.
long residentKiB();
// Bytes of the heap in use now: what the program holds, without memory it freed.
qint64 heapBytes();
// Opens a database file through the C API; aborts the benchmark when it fails.
sqlite3 *open(const QString &file);
// Runs a statement; aborts the benchmark when it fails.
void exec(sqlite3 *db, const char *sql);
// Creates the tracker database in `folder` the way the first launch does.
QString createTrackerDatabase(const QString &folder);

// A category of `sites` sites (IDs from kFirstSite on, named "Site n" with the address
// https://siten.example/), each logged on `days` days from kFirstDay on, one day after another
// for every site, as daily update runs log them. Every site's LastUpdate is its last logged
// day; so is the category's.
struct Fixture {
    static constexpr int kFirstSite = 1000;
    static constexpr int kCategory = 6;
    int sites = 0;
    int days = 0;
    QByteArray categoryName;
};
// The last logged day of a fixture, as a date stamp.
QByteArray lastDay(const Fixture &fixture);
// The host name of a fixture site.
QByteArray siteHost(int siteId);
// Adds the fixture to the tracker database file.
void addFixture(const QString &file, const Fixture &fixture);

// The longest time the event loop went without turning while `action` ran: the action is
// started from the loop, which then turns until `done` says the action is over.
struct Stall {
    double totalMs = 0;     // from the start of the action until done
    double longestMs = 0;   // the longest stall of the event loop meanwhile
    double longestAtMs = 0; // when that stall ended, from the start of the action
};
Stall measureStall(const std::function<void()> &action, const std::function<bool()> &done);

// Runs this benchmark again in a child process with `arguments` and returns what it printed
// to standard output; its standard error is passed through. Aborts when the child fails.
QByteArray runChild(const QStringList &arguments);
// The median of a few measurements.
double median(QList<double> values);

} // namespace bench
