#include "TrackerDatabase.h"

#include "Schema.h"
#include "SeedData.h"
#include "app/Code.h"
#include "platform/Platform.h"
#include "platform/SqlConnection.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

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

void seed(SqlConnection &db)
{
    db.insertRecord(QStringLiteral("Settings"), {{QStringLiteral("ID"), 1},
                                                 {QStringLiteral("MainTop"), 100},
                                                 {QStringLiteral("MainLeft"), 100},
                                                 {QStringLiteral("MainHeight"), 600},
                                                 {QStringLiteral("MainWidth"), 915}});
    for (const store::SeedCategory &category : store::seedCategories()) {
        db.insertRecord(QStringLiteral("Category"), {{QStringLiteral("ID"), category.id},
                                                     {QStringLiteral("Name"), category.name}});
        for (const store::SeedCategory::Site &site : category.sites) {
            db.insertRecord(QStringLiteral("Site"), {{QStringLiteral("Name"), site.name},
                                                     {QStringLiteral("URL"), site.url},
                                                     {QStringLiteral("CategoryID"), category.id}});
        }
    }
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
            code::FirstRun = false;
            return OpenResult::Opened;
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
        Platform::instance().message(
            nullptr, QStringLiteral("Can't create database file. Make sure you have the program "
                                    "installed in a folder where files can be created."));
        Platform::instance().quit(0);
        return false;
    }
    for (const QString &statement : store::tableStatements())
        db.execute(statement);
    db.commit();
    for (const QString &statement : store::indexStatements())
        db.execute(statement);
    db.commit();
    seed(db);
    db.commit();
    return true;
}
