#pragma once

#include <QString>
#include <QtGlobal>

// Process-wide values shared by the windows. They start with these values on every run and are
// never saved.
namespace code
{

inline QString AppDataFolder;  // folder that holds the program and its database
inline QString fGlobalDB;      // the tracker database file
inline bool FirstRun = false;  // true in the run that created the database
inline qint32 HintCounter = 0; // which hint comes next during a first run
inline bool MainOpen = false;
inline bool Hint1Open = false;
inline bool Hint2Open = false;

// Site list columns: 0 to 5 are shown, 96 to 99 are hidden cells that travel with their row.
// Column 100, the jump marker, has no name.
constexpr qint32 kSiteName = 0;
constexpr qint32 kSiteURL = 1;
constexpr qint32 kRankDisplay = 2;
constexpr qint32 kDeltaDisplay = 3;
constexpr qint32 kLastUpdate = 4;
constexpr qint32 kNotes = 5;
constexpr qint32 kDelta = 96;
constexpr qint32 kRank = 97;
constexpr qint32 kHalo = 98;
constexpr qint32 kSiteID = 99;

} // namespace code
