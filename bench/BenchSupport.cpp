#include "BenchSupport.h"

#include "app/Code.h"
#include "store/TrackerDatabase.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace bench
{

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "SQL failed: %s\n", error);
        std::exit(1);
    }
}

QString createTrackerDatabase(const QString &folder)
{
    code::AppDataFolder = folder;
    if (TrackerDatabase::OpenDB() != TrackerDatabase::OpenResult::Opened) {
        std::fprintf(stderr, "Could not create the database in %s\n", qPrintable(folder));
        std::exit(1);
    }
    code::FirstRun = false;
    code::HintCounter = 0;
    return code::fGlobalDB;
}

} // namespace bench
