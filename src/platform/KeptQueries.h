#pragma once

#include "RecordSet.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// Queries kept prepared on one open SQLite connection and run through SQLite's own interface:
// running one again skips parsing and planning, and each value is read once, straight into the
// record set. After a change of the schema SQLite prepares a statement again by itself; its
// columns are read afresh on every run. Each statement is reset after its run and holds no
// lock. The connection must stay open until this is destroyed.
class KeptQueries
{
public:
    explicit KeptQueries(sqlite3 *db);
    ~KeptQueries();
    KeptQueries(const KeptQueries &) = delete;
    KeptQueries &operator=(const KeptQueries &) = delete;

    // Runs a query with its bound values; nullopt, with the reason in *error, when it fails.
    std::optional<RecordSet> select(const QString &sql, const QVariantList &bound, QString *error);

private:
    struct Query {
        sqlite3_stmt *statement = nullptr;
        quint64 lastUse = 0;
    };
    static constexpr qsizetype kKept = 32;

    sqlite3_stmt *prepared(const QString &sql);
    bool bind(sqlite3_stmt *statement, const QVariantList &bound) const;
    void forget(const QString &sql);

    sqlite3 *m_db;
    std::unordered_map<QString, Query> m_queries;
    quint64 m_uses = 0;
};
