#include "SqlConnection.h"

#include "KeptQueries.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>

#include <atomic>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace
{
const QString kDriver = QStringLiteral("QSQLITE");
// How often a connection that can be stopped looks at its flag while it waits for a lock.
constexpr int kBusyPollMs = 10;

// Read by connections made on any thread, background workers' included.
std::atomic<int> &defaultBusyTimeout()
{
    static std::atomic<int> milliseconds = 5000;
    return milliseconds;
}

// The SQLite connection under an open Qt one; the Qt driver is built on the same library.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("tallyhawk-%1").arg(++counter);
}
} // namespace

SqlConnection::SqlConnection() : m_name(uniqueConnectionName()), m_busyTimeout(defaultBusyTimeout())
{
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        throw std::runtime_error("The SQLite driver for Qt is not installed.");
    m_db = QSqlDatabase::addDatabase(kDriver, m_name);
}

SqlConnection::~SqlConnection()
{
    forgetStatements();
    if (m_inTransaction)
        m_db.rollback();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void SqlConnection::setDefaultBusyTimeout(int milliseconds)
{
    defaultBusyTimeout() = milliseconds;
}

void SqlConnection::setDatabaseFile(const QString &path)
{
    m_file = path;
}

bool SqlConnection::createDatabaseFile()
{
    return open(QStringLiteral("rwc"));
}

bool SqlConnection::databaseConnect()
{
    if (!open(QStringLiteral("rw")))
        return false;
    // SQLite opens lazily; reading the schema tells whether the file really is a database.
    if (QSqlQuery *probe =
            run(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, Prepared::Once)) {
        release(probe);
        return true;
    }
    forgetStatements();
    m_db.close();
    return false;
}

bool SqlConnection::open(const QString &mode)
{
    QSqlDatabase &db = m_db;
    forgetStatements();
    db.close();
    m_inTransaction = false;
    // A URI with an explicit mode: "rw" never creates a missing file.
    QUrl uri = QUrl::fromLocalFile(m_file);
    uri.setQuery(QStringLiteral("mode=") + mode);
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    // Two windows, or two running programs, may write the same file: wait for a lock instead
    // of failing on it.
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(m_busyTimeout));
    if (m_file.isEmpty() || !db.open()) {
        m_errorMessage = db.lastError().text();
        if (m_errorMessage.isEmpty())
            m_errorMessage = QStringLiteral("No database file.");
        return false;
    }
    m_handle = handleOf(db);
    if (m_handle)
        m_keptQueries = std::make_unique<KeptQueries>(m_handle);
    m_errorMessage.clear();
    return true;
}

void SqlConnection::forgetStatements()
{
    m_once.reset();
    m_statements.clear();
    m_keptQueries.reset();
    m_handle = nullptr;
}

void SqlConnection::forget(const QString &sql)
{
    m_once.reset();
    m_statements.erase(sql);
}

QSqlQuery *SqlConnection::prepare(const QString &sql, qsizetype boundCount, Prepared prepared)
{
    if (prepared == Prepared::Kept) {
        if (QSqlQuery *query = kept(sql, boundCount))
            return query;
    }
    auto query = std::make_unique<QSqlQuery>(m_db);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        m_errorMessage = query->lastError().text();
        return nullptr;
    }
    if (prepared == Prepared::Once) {
        m_once = std::move(query);
        return m_once.get();
    }
    if (qsizetype(m_statements.size()) >= kKeptStatements) {
        const auto oldest = std::min_element(
            m_statements.begin(), m_statements.end(),
            [](const auto &a, const auto &b) { return a.second.lastUse < b.second.lastUse; });
        m_statements.erase(oldest);
    }
    Statement &statement = m_statements[sql];
    statement = {std::move(query), boundCount, ++m_uses};
    return statement.query.get();
}

QSqlQuery *SqlConnection::kept(const QString &sql, qsizetype boundCount)
{
    const auto found = m_statements.find(sql);
    if (found == m_statements.end())
        return nullptr;
    // The same text always has the same placeholders; a different count is the caller's
    // mistake, and a fresh statement reports it instead of running with stale values.
    if (found->second.boundCount != boundCount) {
        m_statements.erase(found);
        return nullptr;
    }
    found->second.lastUse = ++m_uses;
    return found->second.query.get();
}

QSqlQuery *SqlConnection::run(const QString &sql, const QVariantList &bound, Prepared prepared)
{
    QSqlQuery *query = prepare(sql, bound.size(), prepared);
    if (!query)
        return nullptr;
    for (qsizetype i = 0; i < bound.size(); ++i)
        query->bindValue(int(i), bound.at(i));
    if (!query->exec()) {
        m_errorMessage = query->lastError().text();
        // A statement that failed is prepared afresh the next time it runs.
        forget(sql);
        return nullptr;
    }
    m_errorMessage.clear();
    return query;
}

void SqlConnection::release(QSqlQuery *query)
{
    query->finish();
    m_once.reset();
}

std::optional<RecordSet> SqlConnection::select(const QString &sql, const QVariantList &bound,
                                               Prepared prepared)
{
    if (prepared == Prepared::Kept && m_keptQueries)
        return m_keptQueries->select(sql, bound, &m_errorMessage);
    QSqlQuery *query = run(sql, bound, Prepared::Once);
    if (!query)
        return std::nullopt;
    const QSqlRecord header = query->record();
    const int columns = header.count();
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << header.fieldName(c);
    QVariantList values;
    while (query->next()) {
        for (int c = 0; c < columns; ++c)
            values.append(query->value(c));
    }
    // A read that stopped on an error is a failed query, not a shorter result.
    const QSqlError error = query->lastError();
    release(query);
    if (error.isValid()) {
        m_errorMessage = error.text();
        forget(sql);
        return std::nullopt;
    }
    return RecordSet(std::move(names), std::move(values));
}

bool SqlConnection::write(const QString &sql, const QVariantList &bound, Prepared prepared)
{
    if (!m_inTransaction) {
        if (!m_db.transaction()) {
            m_errorMessage = m_db.lastError().text();
            return false;
        }
        m_inTransaction = true;
    }
    QSqlQuery *query = run(sql, bound, prepared);
    if (!query)
        return false;
    const QVariant id = query->lastInsertId();
    if (id.isValid())
        m_lastRowId = id.toLongLong();
    release(query);
    return true;
}

bool SqlConnection::execute(const QString &sql, const QVariantList &bound, Prepared prepared)
{
    return write(sql, bound, prepared);
}

bool SqlConnection::insertRecord(const QString &table, const Values &values)
{
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (const auto &[name, value] : values) {
        names << name;
        marks << QStringLiteral("?");
        bound << value;
    }
    return write(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 bound, Prepared::Kept);
}

bool SqlConnection::updateRecord(const QString &table, qint64 id, const Values &values)
{
    QStringList sets;
    QVariantList bound;
    for (const auto &[name, value] : values) {
        sets << name + QStringLiteral("=?");
        bound << value;
    }
    bound << id;
    return write(
        QStringLiteral("UPDATE %1 SET %2 WHERE ID=?").arg(table, sets.join(QLatin1Char(','))),
        bound, Prepared::Kept);
}

bool SqlConnection::beginWrite()
{
    if (m_inTransaction)
        return true;
    QSqlQuery *query = run(QStringLiteral("BEGIN IMMEDIATE"), {}, Prepared::Kept);
    if (!query)
        return false;
    release(query);
    m_inTransaction = true;
    return true;
}

bool SqlConnection::commit()
{
    if (!m_inTransaction)
        return true;
    // A commit that fails (the file stayed locked past the busy timeout) leaves the transaction
    // open in SQLite; it stays ours, so that the next commit, or the close, settles it.
    if (!m_db.commit()) {
        m_errorMessage = m_db.lastError().text();
        return false;
    }
    m_inTransaction = false;
    return true;
}

void SqlConnection::stopWhen(const std::atomic<bool> *stop)
{
    if (!m_handle)
        return;
    m_stop = stop;
    if (!stop) {
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        sqlite3_busy_timeout(m_handle, m_busyTimeout);
        return;
    }
    // SQLite's own interrupt is lost when it comes between two statements; a flag read every
    // thousand steps never is.
    sqlite3_progress_handler(
        m_handle, 1000,
        [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool> *>(stop));
    // Waiting for another program's lock stops with the flag too, not only at the timeout.
    sqlite3_busy_handler(
        m_handle,
        [](void *self, int waits) {
            const auto *connection = static_cast<const SqlConnection *>(self);
            if (connection->m_stop->load() || waits * kBusyPollMs >= connection->m_busyTimeout)
                return 0;
            sqlite3_sleep(kBusyPollMs);
            return 1;
        },
        this);
}

void SqlConnection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_db.rollback();
}
