#pragma once

#include <QList>
#include <QString>

#include <optional>

class SqlConnection;

// The Category rows. Every write is committed whole or not at all; a failed one leaves its
// reason in the connection's errorMessage(). Names are always bound values.
class CategoryRecords
{
public:
    // Adds a category; its new ID, or nullopt when nothing was stored.
    static std::optional<qint64> insert(SqlConnection &db, const QString &name);
    static bool rename(SqlConnection &db, qint64 id, const QString &name);
    // Deletes the given sites with their observations, then the category.
    static bool remove(SqlConnection &db, qint64 id, const QList<qint64> &siteIds);
};
