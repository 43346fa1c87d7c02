#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class SqlConnection;

// Runs one piece of database work on a thread of its own, on a connection opened in that
// thread, so that a long write never holds up the window that asked for it. The work reports
// how far it is; cancel() stops it at its next step, and the work's transaction is rolled back.
class DatabaseWorker : public QObject
{
    Q_OBJECT

public:
    // Tells the window how far the work is; false once the work is to stop.
    using Progress = std::function<bool(int done, int total)>;
    // The work: true when it committed; false with the reason in the connection's
    // errorMessage(). It is given the connection and the progress reporter.
    using Work = std::function<bool(SqlConnection &db, const Progress &progress)>;

    explicit DatabaseWorker(QObject *parent = nullptr);
    // Cancels the work that runs and waits for its rollback.
    ~DatabaseWorker() override;

    // Starts the work on the database `file`; false, and nothing started, while other work runs.
    bool start(const QString &file, Work work);
    bool isRunning() const { return bool(m_thread); }
    // Stops the work at its next step, the statement that runs included; finished() follows
    // with ok false.
    void cancel();
    // Cancels the work that runs and waits until it has ended; finished() is not emitted.
    void abandon();

Q_SIGNALS:
    void progress(int done, int total);
    // The work ended: committed, or not with the reason. A cancelled work reports ok false.
    void finished(bool ok, const QString &error);

private:
    void run(const QString &file, const Work &work);
    void ended(quint64 generation);

    std::unique_ptr<QThread> m_thread;
    quint64 m_generation = 0; // of the thread that runs, so that a late end of another is ignored
    std::atomic<bool> m_cancelled{false};
    bool m_ok = false;
    QString m_error;
};
