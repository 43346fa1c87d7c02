#include "SqlConnection.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace
{
const QString kDriver = QStringLiteral("QSQLITE");

int &defaultBusyTimeout()
{
    static int milliseconds = 5000;
    return milliseconds;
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
    QSqlQuery probe(m_db);
    if (run(probe, QStringLiteral("SELECT count(*) FROM sqlite_master"), {}))
        return true;
    probe.finish();
    m_db.close();
    return false;
}

bool SqlConnection::open(const QString &mode)
{
    QSqlDatabase &db = m_db;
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
    m_errorMessage.clear();
    return true;
}

bool SqlConnection::run(QSqlQuery &query, const QString &sql, const QVariantList &bound)
{
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    for (const QVariant &value : bound)
        query.addBindValue(value);
    ok = ok && query.exec();
    m_errorMessage = ok ? QString() : query.lastError().text();
    return ok;
}

std::optional<RecordSet> SqlConnection::select(const QString &sql, const QVariantList &bound)
{
    QSqlQuery query(m_db);
    if (!run(query, sql, bound))
        return std::nullopt;
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    query.finish();
    return RecordSet(std::move(rows));
}

bool SqlConnection::write(const QString &sql, const QVariantList &bound)
{
    if (!m_inTransaction) {
        if (!m_db.transaction()) {
            m_errorMessage = m_db.lastError().text();
            return false;
        }
        m_inTransaction = true;
    }
    QSqlQuery query(m_db);
    if (!run(query, sql, bound))
        return false;
    const QVariant id = query.lastInsertId();
    if (id.isValid())
        m_lastRowId = id.toLongLong();
    return true;
}

bool SqlConnection::execute(const QString &sql, const QVariantList &bound)
{
    return write(sql, bound);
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
                 bound);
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
        bound);
}

bool SqlConnection::beginWrite()
{
    if (m_inTransaction)
        return true;
    QSqlQuery query(m_db);
    if (!run(query, QStringLiteral("BEGIN IMMEDIATE"), {}))
        return false;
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

void SqlConnection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_db.rollback();
}
