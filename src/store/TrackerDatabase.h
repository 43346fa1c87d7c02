#pragma once

#include <QString>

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
};
