#pragma once

#include <QString>

struct sqlite3;

namespace bench
{

// Peak resident memory of this process so far, in KiB.
long peakKiB();
// Runs a statement; aborts the benchmark when it fails.
void exec(sqlite3 *db, const char *sql);
// Creates the tracker database in `folder` the way the first launch does.
QString createTrackerDatabase(const QString &folder);

} // namespace bench
