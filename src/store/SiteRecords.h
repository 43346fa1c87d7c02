#pragma once

#include "platform/SqlConnection.h"

#include <QList>
#include <QString>

#include <optional>

// The Site rows and their Log rows. Every write is committed whole or not at all; a failed one
// leaves its reason in the connection's errorMessage(). Text is always a bound value.
class SiteRecords
{
public:
    struct Insertion {
        enum Outcome { Added, UrlExists, CategoryGone, Failed };
        Outcome outcome = Failed;
        qint64 id = 0; // the new site's ID, when added
    };
    enum class Change { Saved, SiteGone, Failed };

    // Whether a site of any category has exactly this URL text; a failed read says no, and
    // leaves the answer to insertNew's own check.
    static bool urlStored(SqlConnection &db, const QString &url);
    // Adds a site to a category from named column values, unless the file no longer holds the
    // category (another program deleted it) or a site of any category has exactly this URL
    // text (letter case included); the checks and the insert hold one write lock.
    static Insertion insertNew(SqlConnection &db, const QString &url, qint64 categoryId,
                               const SqlConnection::Values &values);
    // Changes columns of the site with this ID; SiteGone, with nothing written, when the file
    // no longer holds the site.
    static Change update(SqlConnection &db, qint64 id, const SqlConnection::Values &values);
    // Deletes sites with their observations, each site's Log rows before its Site row.
    static bool remove(SqlConnection &db, const QList<qint64> &siteIds);
    // Whether the file holds the site with this ID; nullopt when the read failed. Inside a
    // write transaction the answer holds until it ends.
    static std::optional<bool> siteStored(SqlConnection &db, qint64 siteId);
};
