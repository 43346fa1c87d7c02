#pragma once

#include "DownloadStatus.h"
#include "RankListReader.h"
#include "RankTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>

namespace services
{

// The rank list file the service answers from. It loads the list at start and again whenever
// the file changes on disk (a daily download replacing it), keeping the list it has when the
// new file can't be read. Each load is logged with the number of domains and skipped lines.
//
// A reload is read and built on a worker thread and then swapped in, so that requests go on
// being answered from the old table meanwhile; table() may be called from any thread. Once
// the last request holding the old table lets go, its memory is handed back to the system.
//
// A changed file is read only once its size and modification time have stayed the same for
// a whole settle period with no change reported in it, and again after reading, so that a
// file still being written is not taken half-way. A file whose bytes are those of the list
// that answers (touched, or written again unchanged) is not loaded again: that would turn
// every change figure into +0.
class RankListFile : public QObject
{
    Q_OBJECT

public:
    // How long a changed file must stay quiet, in milliseconds, before it is looked at again.
    static constexpr int kSettleMs = 500;

    explicit RankListFile(const QString &path, QObject *parent = nullptr);

    // What answers now, as one consistent picture.
    struct Answering {
        std::shared_ptr<const RankTable> table;
        bool fallback = false; // the fallback list, while the list file has none to give
        QDateTime modified;    // the list file's modification time; invalid for the fallback
    };

    // Loads the list for the first time; false, with a message in error, when it can't.
    bool load(QString *error);
    // Loads the list, or, when the file is missing or can't be read, the list in fallbackPath
    // until the file holds one; false, with a message in error, when neither can be read.
    bool loadWithFallback(const QString &fallbackPath, QString *error);

    // The list file's absolute path.
    const QString &path() const { return m_path; }
    // The table that answers now; holders keep it alive across a reload.
    std::shared_ptr<const RankTable> table() const;
    Answering answering() const;
    // What reading the list that now answers found.
    RankListReader::Stats stats() const { return m_stats; }
    // What the downloads keeping the file current have come to; whoever downloads reports here.
    DownloadStatus &downloads() const { return m_downloads; }

signals:
    // A changed file was read and its list now answers.
    void reloaded(const services::RankListReader::Stats &stats);
    // A changed file could not be read; the list loaded before still answers.
    void reloadFailed(const QString &error);
    // A changed file held the same bytes as the list that answers, which goes on answering.
    void reloadSkipped();

private:
    // What tells one version of the file from another without reading it.
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };

    // What reading a changed file on the worker thread found.
    struct Reading {
        enum class Outcome { Loaded, SameBytes, ChangedWhileRead, Failed };
        Outcome outcome = Outcome::Failed;
        std::shared_ptr<const RankTable> table;
        RankListReader::Stats stats;
        QByteArray hash;
        QString error;
    };

    static QByteArray contentHash(const QByteArray &bytes);
    static Stamp stampOf(const QString &path);
    static Reading read(const QString &path, const Stamp &stamp, const QByteArray &loadedHash,
                        const std::shared_ptr<const RankTable> &previous);
    static Reading readAside(const QString &path, const Stamp &stamp, const QByteArray &loadedHash,
                             const std::shared_ptr<const RankTable> &previous);
    Stamp currentStamp() const;
    void watch();
    void onFileChanged();
    void onDirectoryChanged();
    void onSettled();
    void reload(const Stamp &stamp);
    void finishReload(const Stamp &stamp, const Reading &reading);
    void swapIn(std::shared_ptr<const RankTable> table, bool fallback, const QDateTime &modified);
    void releaseRetired();
    void logLoaded(const QString &verb) const;

    const QString m_path;
    mutable std::mutex m_tableMutex;
    std::shared_ptr<const RankTable> m_table; // guarded by m_tableMutex
    bool m_fallback = false;                  // guarded by m_tableMutex
    QDateTime m_modified;                     // guarded by m_tableMutex
    // The table a reload replaced, until no request holds it any more.
    std::shared_ptr<const RankTable> m_retired;
    QTimer m_retiredCheck;
    QThreadPool m_reader; // the thread changed lists are read on
    bool m_reading = false;
    RankListReader::Stats m_stats;
    Stamp m_loadedStamp;
    QByteArray m_loadedHash;
    // The stamp seen when the settle period last ran out, while waiting for it to hold still.
    std::optional<Stamp> m_settlingStamp;
    // The stamp of a version that could not be read, so that it is reported only once.
    std::optional<Stamp> m_failedStamp;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    mutable DownloadStatus m_downloads; // safe from any thread, like a mutex
};

} // namespace services
