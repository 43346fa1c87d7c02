#pragma once

#include "SiteRow.h"

#include <QList>
#include <QString>

#include <optional>

class SqlConnection;

// Reads the site list of a category.
class CategorySites
{
public:
    // The category's sites in order of ID, each with the rank and change that FetchLastRank
    // gives for its LastUpdate day, read in one statement; nullopt when the query fails.
    static std::optional<QList<SiteRow>> read(SqlConnection &db, const QString &categoryId);
    // The one statement read() runs, with the category ID as its bound value.
    static const QString &statement();
};
