#pragma once

#include <QString>

#include <functional>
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
    // Told how many of a deletion's sites are gone so far; returns false to stop it.
    using Progress = std::function<bool(int done, int total)>;
    // Deletes the category with every site the file holds in it, and their observations, in
    // one transaction: sites that another copy of the program added are not left behind.
    // `progress` hears after each batch of sites; when it says stop, everything is rolled back.
    static bool remove(SqlConnection &db, qint64 id, const Progress &progress = {});
    // Sites whose observations one statement of remove() deletes.
    static constexpr int kSitesPerBatch = 1000;
};
