#include "TrackerDatabase.h"

#include "Schema.h"
#include "SeedData.h"
#include "WriteAll.h"
#include "platform/Code.h"
#include "platform/Platform.h"
#include "platform/SqlConnection.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace
{

// The database file beside the program, or nothing when the folder cannot be found.
QString databaseLocation()
{
    if (code::AppDataFolder.isEmpty())
        return {};
    const QDir folder(code::AppDataFolder);
    if (!folder.exists())
        return {};
    return folder.absoluteFilePath(TrackerDatabase::kFileName);
}

// Writes the Settings row and the example categories and sites; false when an insert failed.
bool seed(SqlConnection &db)
{
    bool ok = db.insertRecord(QStringLiteral("Settings"), {{QStringLiteral("ID"), 1},
                                                           {QStringLiteral("MainTop"), 100},
                                                           {QStringLiteral("MainLeft"), 100},
                                                           {QStringLiteral("MainHeight"), 600},
                                                           {QStringLiteral("MainWidth"), 915}});
    for (const store::SeedCategory &category : store::seedCategories()) {
        ok = ok &&
             db.insertRecord(QStringLiteral("Category"), {{QStringLiteral("ID"), category.id},
                                                          {QStringLiteral("Name"), category.name}});
        for (const store::SeedCategory::Site &site : category.sites) {
            ok = ok && db.insertRecord(QStringLiteral("Site"),
                                       {{QStringLiteral("Name"), site.name},
                                        {QStringLiteral("URL"), site.url},
                                        {QStringLiteral("CategoryID"), category.id}});
        }
    }
    return ok;
}

bool runAll(SqlConnection &db, const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (!db.execute(statement))
            return false;
    }
    return true;
}

// True when the database holds nothing at all: a zero-byte file, or one whose setup never
// committed. Nullopt when the schema cannot be read.
std::optional<bool> holdsNothing(SqlConnection &db)
{
    const auto schema = db.select(QStringLiteral("SELECT count(*) AS n FROM sqlite_master"));
    if (!schema)
        return std::nullopt;
    return schema->integer(0, QStringLiteral("n")) == 0;
}

void cannotCreate()
{
    Platform::instance().message(
        nullptr, QStringLiteral("Can't create database file. Make sure you have the program "
                                "installed in a folder where files can be created."));
    Platform::instance().quit(0);
}

} // namespace

TrackerDatabase::OpenResult TrackerDatabase::OpenDB()
{
    try {
        SqlConnection db;
        const QString location = databaseLocation();
        if (location.isEmpty()) {
            Platform::instance().message(
                nullptr, QStringLiteral("Can't access Tallyhawk.sqlite database file."));
            Platform::instance().quit(0);
            return OpenResult::QuitDone;
        }
        if (QFileInfo::exists(location)) {
            code::fGlobalDB = location;
            db.setDatabaseFile(location);
            if (!db.databaseConnect())
                return OpenResult::Failed;
            // A file that holds anything of its own is only ever opened; an empty one is what a
            // first launch leaves when it stops before its setup is committed.
            const std::optional<bool> empty = holdsNothing(db);
            if (!empty)
                return OpenResult::Failed;
            if (!*empty) {
                // A missing reading index is added by the main window behind its list: on a
                // large file that takes seconds.
                code::FirstRun = false;
                return OpenResult::Opened;
            }
        }
        code::FirstRun = true;
        code::HintCounter = 1;
        code::fGlobalDB = location;
        return CreateDatabase() ? OpenResult::Opened : OpenResult::QuitDone;
    } catch (const std::exception &) {
        Platform::instance().message(nullptr, QStringLiteral("An error occurred in App.OpenDB"));
        return OpenResult::Failed;
    }
}

bool TrackerDatabase::CreateDatabase()
{
    SqlConnection db;
    db.setDatabaseFile(code::fGlobalDB);
    if (!db.createDatabaseFile()) {
        cannotCreate();
        return false;
    }
    // Tables, indexes and seed rows land in one transaction: a launch that stops half-way leaves
    // an empty file, which the next launch sets up again.
    if (!db.beginWrite()) {
        cannotCreate();
        return false;
    }
    const std::optional<bool> empty = holdsNothing(db);
    if (empty && !*empty) {
        // Another copy of the program set the file up while this one waited for it.
        db.rollback();
        code::FirstRun = false;
        return true;
    }
    if (!empty || !runAll(db, store::tableStatements()) || !runAll(db, store::indexStatements()) ||
        !runAll(db, store::readingIndexStatements()) || !seed(db) || !db.commit()) {
        db.rollback();
        cannotCreate();
        return false;
    }
    return true;
}

bool TrackerDatabase::readingIndexesMissing(SqlConnection &db)
{
    const auto indexes =
        db.select(QStringLiteral("Select name From sqlite_master Where type='index'"));
    if (!indexes)
        return false;
    QStringList present;
    for (qsizetype i = 0; i < indexes->count(); ++i)
        present << indexes->text(i, 0);
    const QStringList names = store::readingIndexNames();
    return !std::all_of(names.begin(), names.end(),
                        [&](const QString &name) { return present.contains(name); });
}

bool TrackerDatabase::addReadingIndexes(SqlConnection &db)
{
    // Failing to add an index costs speed, never data: the file is then used as it is.
    return store::WriteAll(db, [&] { return runAll(db, store::readingIndexStatements()); });
}
