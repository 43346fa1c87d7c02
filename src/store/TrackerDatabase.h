#pragma once

#include <QString>

class SqlConnection;

// The tracker database file: found beside the program, created and seeded on the first launch.
class TrackerDatabase
{
public:
    enum class OpenResult {
        Opened,  // a usable file is in place and code::fGlobalDB names it
        Failed,  // the file could not be opened; the caller reports it and quits
        QuitDone // a message was shown and the program is already quitting
    };

    static inline const QString kFileName = QStringLiteral("Tallyhawk.sqlite");

    // Opens the database, or creates and seeds it when its file does not exist yet or holds
    // nothing at all (an empty file is set up as on a first launch).
    static OpenResult OpenDB();
    // Creates and seeds the file named by code::fGlobalDB in one transaction; false when it
    // could not be created or set up (a message was shown and the program is then quitting).
    static bool CreateDatabase();
    // Whether the file lacks an index that only speeds up reading: a file made before it. A
    // schema that cannot be read says no.
    static bool readingIndexesMissing(SqlConnection &db);
    // Adds the missing reading indexes in one transaction; false, with the file unchanged,
    // when it refuses them (locked, read-only, full).
    static bool addReadingIndexes(SqlConnection &db);
};
