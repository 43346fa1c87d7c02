#include "RankListFile.h"

#include "ServiceLog.h"

#include <QFileInfo>

namespace services
{

namespace
{

// A download or copy writes the file in several steps; reading waits until the changes have
// been quiet this long, so that one replacement gives one reload of the whole file.
constexpr int kSettleMs = 300;

} // namespace

RankListFile::RankListFile(const QString &path, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_watcher(this), m_settle(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &RankListFile::reload);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &RankListFile::onFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &RankListFile::onDirectoryChanged);
}

bool RankListFile::load(QString *error)
{
    const Stamp stamp = currentStamp();
    RankListStats stats;
    auto table = RankListReader::readFile(m_path, nullptr, &stats, error);
    if (!table)
        return false;
    m_table = std::move(*table);
    m_stats = stats;
    m_loadedStamp = stamp;
    qCInfo(serviceLog).noquote() << QStringLiteral("loaded %1 domains from %2, skipped %3 lines")
                                        .arg(stats.domains)
                                        .arg(m_path)
                                        .arg(stats.skippedLines);
    watch();
    return true;
}

RankListFile::Stamp RankListFile::currentStamp() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

void RankListFile::watch()
{
    // The directory is watched too: a file replaced by renaming another over it, or deleted
    // and written anew, stops being watched by its own path.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    const QString directory = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(directory))
        m_watcher.addPath(directory);
}

void RankListFile::onFileChanged()
{
    watch();
    m_settle.start();
}

void RankListFile::onDirectoryChanged()
{
    // Other files in the same directory come and go; only a change to ours matters.
    watch();
    if (currentStamp() != m_loadedStamp)
        m_settle.start();
}

void RankListFile::reload()
{
    watch();
    const Stamp stamp = currentStamp();
    // An unchanged file would only turn every change figure into +0.
    if (stamp == m_loadedStamp)
        return;
    RankListStats stats;
    QString error;
    auto table = RankListReader::readFile(m_path, &m_table, &stats, &error);
    if (!table) {
        qCWarning(serviceLog).noquote() << QStringLiteral("reload failed: %1; keeping the %2 "
                                                          "domains loaded before")
                                               .arg(error)
                                               .arg(m_table.size());
        emit reloadFailed(error);
        return;
    }
    m_table = std::move(*table);
    m_stats = stats;
    m_loadedStamp = stamp;
    qCInfo(serviceLog).noquote() << QStringLiteral("reloaded %1 domains from %2, skipped %3 lines")
                                        .arg(stats.domains)
                                        .arg(m_path)
                                        .arg(stats.skippedLines);
    emit reloaded(stats);
}

} // namespace services
