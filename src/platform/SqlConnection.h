#pragma once

#include "RecordSet.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlQuery;

// One named connection to an SQLite file. Every window that touches the database owns one.
// Writes open a transaction that lasts until commit(), so a handler's writes land together.
class SqlConnection
{
public:
    using Values = QList<QPair<QString, QVariant>>;

    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    void setDatabaseFile(const QString &path);
    // Creates a new database file (or opens an existing one) and connects to it.
    bool createDatabaseFile();
    // Connects to an existing database file. Never creates or changes the file; fails when
    // the file is missing or is not an SQLite database.
    bool databaseConnect();
    // How long a statement waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }
    // The busy timeout of connections made from now on (5 seconds unless changed).
    static void setDefaultBusyTimeout(int milliseconds);

    // Runs a query; nullopt when it fails.
    std::optional<RecordSet> select(const QString &sql, const QVariantList &bound = {});
    bool execute(const QString &sql, const QVariantList &bound = {});
    bool insertRecord(const QString &table, const Values &values);
    // Edits the row of `table` whose ID is `id`.
    bool updateRecord(const QString &table, qint64 id, const Values &values);
    // Starts a write transaction at once, waiting up to the busy timeout for the file's write
    // lock, so that what is read before the writes cannot change under them. Inside a
    // transaction already open, the statements join it.
    bool beginWrite();
    bool commit();
    void rollback();

    bool error() const { return !m_errorMessage.isEmpty(); }
    QString errorMessage() const { return m_errorMessage; }
    qint64 lastRowId() const { return m_lastRowId; }

private:
    bool open(const QString &mode);
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &bound);
    bool write(const QString &sql, const QVariantList &bound);

    QString m_name;
    QSqlDatabase m_db;
    QString m_file;
    QString m_errorMessage;
    qint64 m_lastRowId = 0;
    bool m_inTransaction = false;
    int m_busyTimeout;
};
