#pragma once

#include "RankListReader.h"
#include "RankTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace services
{

// The rank list file the service answers from. It loads the list at start and again whenever
// the file changes on disk (a daily download replacing it), keeping the list it has when the
// new file can't be read. Each load is logged with the number of domains and skipped lines.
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

    // Loads the list for the first time; false, with a message in error, when it can't.
    bool load(QString *error);

    const RankTable &table() const { return m_table; }
    // What reading the list that now answers found.
    RankListReader::Stats stats() const { return m_stats; }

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

    static QByteArray contentHash(const QByteArray &bytes);
    Stamp currentStamp() const;
    void watch();
    void onFileChanged();
    void onDirectoryChanged();
    void onSettled();
    void reload(const Stamp &stamp);
    void logLoaded(const QString &verb) const;

    const QString m_path;
    RankTable m_table;
    RankListReader::Stats m_stats;
    Stamp m_loadedStamp;
    QByteArray m_loadedHash;
    // The stamp seen when the settle period last ran out, while waiting for it to hold still.
    std::optional<Stamp> m_settlingStamp;
    // The stamp of a version that could not be read, so that it is reported only once.
    std::optional<Stamp> m_failedStamp;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace services
