#pragma once

#include "RankLog.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class HttpClient;
class SqlConnection;

// Fills the days a site's log misses from its past ranks, asked of the rank service: one site
// at a time, the others waiting their turn, and never holding up the window that asks. Each
// fill ends with a status text saying what was filled, or why nothing was.
class HistoryFill : public QObject
{
    Q_OBJECT

public:
    // The service paces its questions to the archive and turns away what would wait longer;
    // this is well past the longest it takes to answer.
    static constexpr int kTimeoutMs = 45000;
    // How often days that arrived while the file was busy try again.
    static constexpr int kRetryMs = 250;

    struct Site {
        qint64 id = 0;
        QString url;
        QString name; // as the status bar names it
        // A service without history requests is not told about when the fill was not asked
        // for by the user.
        bool quietIfNotOffered = false;
    };

    // The log is written through db, which must outlive this object.
    explicit HistoryFill(SqlConnection &db, QObject *parent = nullptr);

    // While the gate says no (the database file is busy with work of its own), days that have
    // arrived wait rather than the window waiting for the file's lock.
    void setWriteGate(std::function<bool()> mayWrite) { m_mayWrite = std::move(mayWrite); }

    // Fills the site's missing days once those before it are done; a site already waiting is
    // not asked for twice.
    void fill(const Site &site);
    bool isBusy() const { return m_current.has_value(); }

Q_SIGNALS:
    // A fill has ended; text says how (empty when there is nothing to tell).
    void finished(const QString &text);

private:
    void next();
    void received(int status, const QByteArray &answer);
    // Logs the days that arrived for the current site, once the gate allows.
    void write();
    void end(const QString &text);
    QString noHistory(const QString &why) const;

    SqlConnection &m_db;
    HttpClient *m_client;
    QList<Site> m_waiting;
    std::optional<Site> m_current;
    QList<RankLog::Day> m_days; // arrived for the current site, not yet written
    std::function<bool()> m_mayWrite;
    QTimer m_retry;
};
