/*
 * Keeps up to 32 SQLite statements prepared, keyed by their SQL text, and runs queries on them.
 * select() reuses or prepares a statement through prepared(), binds the values with bind(), steps
 * through every row and reads the column names. It then resets the statement and clears its
 * bindings. When the map is full, the statement with the smallest lastUse stamp is finalized
 * first. A step that fails finalizes its statement, so the next run of that text prepares it
 * afresh.
 */
#include "KeptQueries.h"

#include <sqlite3.h>

#include <algorithm>

namespace
{

// Integers come back as qint64, so RecordSet::integer takes its fast path; NULL gives an invalid
// QVariant, which reads as empty text or 0.
QVariant valueOf(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

// Binds a value as Qt's SQLite driver binds it for the program's other statements: a null
// text is NULL.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Only a null QString or QByteArray binds NULL; an empty but non-null one binds as empty text
    // or an empty blob.
    const bool nullText = (value.typeId() == QMetaType::QString && value.toString().isNull()) ||
                          (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull());
    if (value.isNull() || nullText)
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `bytes` is destroyed at the end of
        // this block.
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

} // namespace

KeptQueries::KeptQueries(sqlite3 *db) : m_db(db) {}

KeptQueries::~KeptQueries()
{
    // Every statement must be finalized while m_db is still open.
    for (const auto &[sql, query] : m_queries)
        sqlite3_finalize(query.statement);
}

void KeptQueries::forget(const QString &sql)
{
    const auto found = m_queries.find(sql);
    if (found == m_queries.end())
        return;
    sqlite3_finalize(found->second.statement);
    m_queries.erase(found);
}

sqlite3_stmt *KeptQueries::prepared(const QString &sql)
{
    const auto found = m_queries.find(sql);
    if (found != m_queries.end()) {
        // m_uses only grows, so the smallest stamp marks the statement unused the longest.
        found->second.lastUse = ++m_uses;
        return found->second.statement;
    }
    // With stamps 5, 9 and 2, the statement stamped 2 is finalized before the new text is
    // prepared.
    if (qsizetype(m_queries.size()) >= kKept) {
        const auto oldest =
            std::min_element(m_queries.begin(), m_queries.end(), [](const auto &a, const auto &b) {
                return a.second.lastUse < b.second.lastUse;
            });
        forget(oldest->first);
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // Finalizing a null statement is a no-op in SQLite, so the failure path needs no check.
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_queries[sql] = {statement, ++m_uses};
    return statement;
}

bool KeptQueries::bind(sqlite3_stmt *statement, const QVariantList &bound) const
{
    // A mismatch binds nothing, so a statement never runs with some parameters missing; SQLite
    // numbers parameters from 1.
    if (sqlite3_bind_parameter_count(statement) != bound.size())
        return false;
    for (int i = 0; i < int(bound.size()); ++i) {
        if (bindValue(statement, i + 1, bound.at(i)) != SQLITE_OK)
            return false;
    }
    return true;
}

std::optional<RecordSet> KeptQueries::select(const QString &sql, const QVariantList &bound,
                                             QString *error)
{
    sqlite3_stmt *statement = prepared(sql);
    if (!statement) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    if (!bind(statement, bound)) {
        *error = QStringLiteral("Parameter count mismatch");
        // Drops any values bound before the mismatch was found.
        sqlite3_clear_bindings(statement);
        return std::nullopt;
    }
    QVariantList values;
    int result = SQLITE_ROW;
    int columns = 0;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        // Values go in row order: two columns over three rows give six values.
        columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c)
            values.append(valueOf(statement, c));
    }
    if (result != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // A query that failed is prepared afresh the next time it runs.
        forget(sql);
        return std::nullopt;
    }
    // Read after the loop so that a query with no rows still has its names.
    columns = sqlite3_column_count(statement);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(statement, c));
    // The reset ends the read, so the statement holds no lock until its next run.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    error->clear();
    return RecordSet(std::move(names), std::move(values));
}
