#pragma once

#include "RecordSet.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>

class KeptQueries;
struct sqlite3;
class QSqlQuery;

// One named connection to an SQLite file. Every window that touches the database owns one.
// Writes open a transaction that lasts until commit(), so a handler's writes land together.
class SqlConnection
{
public:
    using Values = QList<QPair<QString, QVariant>>;

    // Whether a statement is prepared for one run, or kept prepared for the next run of the same
    // text, which then skips parsing and planning. Either way it is reset after each run and
    // holds no lock between runs.
    enum class Prepared { Once, Kept };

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
    std::optional<RecordSet> select(const QString &sql, const QVariantList &bound = {},
                                    Prepared prepared = Prepared::Once);
    // Runs a statement inside the connection's transaction. A kept one must return no rows: Qt
    // runs it, and Qt reads the columns of a statement it runs again as they were the first time.
    bool execute(const QString &sql, const QVariantList &bound = {},
                 Prepared prepared = Prepared::Once);
    // Inserts and edits keep their statements: they return no columns.
    bool insertRecord(const QString &table, const Values &values);
    // Edits the row of `table` whose ID is `id`.
    bool updateRecord(const QString &table, qint64 id, const Values &values);
    // Starts a write transaction at once, waiting up to the busy timeout for the file's write
    // lock, so that what is read before the writes cannot change under them. Inside a
    // transaction already open, the statements join it.
    bool beginWrite();
    bool commit();
    void rollback();
    // Once *stop is true, the statement that runs, or waits for another connection's lock,
    // stops at once with an error, and so does every later one. Another thread may set it;
    // nullptr makes the connection wait and run as before. Set again after a reopen.
    void stopWhen(const std::atomic<bool> *stop);

    bool error() const { return !m_errorMessage.isEmpty(); }
    QString errorMessage() const { return m_errorMessage; }
    qint64 lastRowId() const { return m_lastRowId; }

private:
    // A kept statement that returns no rows, run by Qt.
    struct Statement {
        std::unique_ptr<QSqlQuery> query;
        qsizetype boundCount = 0;
        quint64 lastUse = 0;
    };
    static constexpr qsizetype kKeptStatements = 32;

    bool open(const QString &mode);
    // Runs a statement; nullptr when it fails. The query is valid until release().
    QSqlQuery *run(const QString &sql, const QVariantList &bound, Prepared prepared);
    QSqlQuery *prepare(const QString &sql, qsizetype boundCount, Prepared prepared);
    QSqlQuery *kept(const QString &sql, qsizetype boundCount);
    // Resets the statement that last ran; a statement prepared once is finalized.
    void release(QSqlQuery *query);
    void forget(const QString &sql);
    void forgetStatements();
    bool write(const QString &sql, const QVariantList &bound, Prepared prepared);

    QString m_name;
    QSqlDatabase m_db;
    QString m_file;
    QString m_errorMessage;
    std::unique_ptr<QSqlQuery> m_once;
    // Kept queries run on SQLite's own interface: Qt's statements, run again, read their rows
    // with the columns of their first run, and copy every value twice on the way.
    std::unique_ptr<KeptQueries> m_keptQueries;
    sqlite3 *m_handle = nullptr;               // of the open connection
    const std::atomic<bool> *m_stop = nullptr; // see stopWhen()
    // Keyed by the statement's text; a move-only value, hence not a QHash.
    std::unordered_map<QString, Statement> m_statements;
    quint64 m_uses = 0;
    qint64 m_lastRowId = 0;
    bool m_inTransaction = false;
    int m_busyTimeout;
};
