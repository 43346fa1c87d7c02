#include "Schema.h"

namespace store
{

QStringList tableStatements()
{
    return {
        QStringLiteral("CREATE TABLE Settings (ID integer PRIMARY KEY,MainTop integer, MainLeft "
                       "integer, MainHeight integer, MainWidth integer)"),
        QStringLiteral("CREATE TABLE Category (ID integer PRIMARY KEY,Name varchar, LastUpdate "
                       "varchar)"),
        QStringLiteral("CREATE TABLE Site (ID integer PRIMARY KEY,Name varchar,URL varchar, "
                       "LastUpdate varchar, CategoryID integer, Notes varchar, Halo varchar)"),
        QStringLiteral("CREATE TABLE Log (ID integer PRIMARY KEY,LogDate varchar,Rank "
                       "integer,MyDelta integer,SiteID integer)"),
    };
}

QStringList indexStatements()
{
    return {
        QStringLiteral("CREATE INDEX SiteCategoryID ON Site(CategoryID)"),
        QStringLiteral("CREATE INDEX LogSiteID ON Log(SiteID)"),
    };
}

namespace
{
struct ReadingIndex {
    const char *name;
    const char *on; // the table and its columns
};

constexpr ReadingIndex kReadingIndexes[] = {
    // A site's row of one day, found without reading every day the site was logged. The day
    // comes first: the rows of one day, which a list load or an update run reads for every
    // site, then sit together on a few pages.
    {"LogDateSiteID", "Log(LogDate, SiteID)"},
};
} // namespace

QStringList readingIndexNames()
{
    QStringList names;
    for (const ReadingIndex &index : kReadingIndexes)
        names << QString::fromLatin1(index.name);
    return names;
}

QStringList readingIndexStatements()
{
    QStringList statements;
    for (const ReadingIndex &index : kReadingIndexes)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                          .arg(QLatin1String(index.name), QLatin1String(index.on));
    return statements;
}

} // namespace store
