#pragma once

#include "RankListReader.h"
#include "RankTable.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace services
{

// The rank list file the service answers from. It loads the list at start and again whenever
// the file changes on disk (a daily download replacing it), keeping the list it has when the
// new file can't be read. Each load is logged with the number of domains and skipped lines.
class RankListFile : public QObject
{
    Q_OBJECT

public:
    explicit RankListFile(const QString &path, QObject *parent = nullptr);

    // Loads the list for the first time; false, with a message in error, when it can't.
    bool load(QString *error);

    const RankTable &table() const { return m_table; }
    // What reading the list that now answers found.
    RankListStats stats() const { return m_stats; }
    QString path() const { return m_path; }

signals:
    // A changed file was read and its list now answers.
    void reloaded(const services::RankListStats &stats);
    // A changed file could not be read; the list loaded before still answers.
    void reloadFailed(const QString &error);

private:
    // What tells one version of the file from another without reading it.
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };

    Stamp currentStamp() const;
    void watch();
    void onFileChanged();
    void onDirectoryChanged();
    void reload();

    const QString m_path;
    RankTable m_table;
    RankListStats m_stats;
    Stamp m_loadedStamp;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace services
