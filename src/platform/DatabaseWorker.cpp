#include "DatabaseWorker.h"

#include "SqlConnection.h"

#include <QThread>

DatabaseWorker::DatabaseWorker(QObject *parent) : QObject(parent) {}

DatabaseWorker::~DatabaseWorker()
{
    abandon();
}

bool DatabaseWorker::start(const QString &file, Work work)
{
    if (m_thread)
        return false;
    m_cancelled = false;
    m_ok = false;
    m_error.clear();
    m_thread.reset(QThread::create([this, file, work = std::move(work)] { run(file, work); }));
    // The thread's end is handled here, on the thread that started it.
    connect(m_thread.get(), &QThread::finished, this,
            [this, generation = ++m_generation] { ended(generation); });
    m_thread->start();
    return true;
}

void DatabaseWorker::run(const QString &file, const Work &work)
{
    // A connection belongs to the thread that made it: this one lives and dies here.
    SqlConnection db;
    db.setDatabaseFile(file);
    bool ok = db.databaseConnect();
    if (ok) {
        db.stopWhen(&m_cancelled);
        const Progress progress = [this](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { Q_EMIT this->progress(done, total); },
                Qt::QueuedConnection);
            return !m_cancelled;
        };
        // Work cancelled after its commit has still committed.
        ok = !m_cancelled && work(db, progress);
        // The rollback itself must not be stopped.
        db.stopWhen(nullptr);
        if (!ok)
            db.rollback();
    }
    // Read by ended() once the thread has finished.
    m_ok = ok;
    m_error = ok ? QString() : db.errorMessage();
}

void DatabaseWorker::ended(quint64 generation)
{
    if (!m_thread || generation != m_generation)
        return;
    m_thread->wait();
    m_thread.reset();
    Q_EMIT finished(m_ok, m_error);
}

void DatabaseWorker::cancel()
{
    m_cancelled = true;
}

void DatabaseWorker::abandon()
{
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    m_thread.reset();
}
