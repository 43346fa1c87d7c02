#include "RankListFile.h"

#include "ServiceLog.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace services
{

RankListFile::RankListFile(const QString &path, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_watcher(this), m_settle(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &RankListFile::onSettled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &RankListFile::onFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &RankListFile::onDirectoryChanged);
}

bool RankListFile::load(QString *error)
{
    const Stamp stamp = currentStamp();
    auto bytes = RankListReader::readBytes(m_path, error);
    if (!bytes)
        return false;
    QByteArray hash = contentHash(*bytes);
    RankListReader::Stats stats;
    auto table = RankListReader::readText(std::move(*bytes), nullptr, &stats, m_path, error);
    if (!table)
        return false;
    m_table = std::move(*table);
    m_stats = stats;
    m_loadedStamp = stamp;
    m_loadedHash = std::move(hash);
    logLoaded(QStringLiteral("loaded"));
    watch();
    return true;
}

QByteArray RankListFile::contentHash(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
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
    // Still being written: the file has to hold still for a whole period from now.
    m_settlingStamp.reset();
    m_settle.start();
}

void RankListFile::onDirectoryChanged()
{
    // Other files in the same directory come and go; only a change to ours matters.
    watch();
    if (currentStamp() != m_loadedStamp) {
        m_settlingStamp.reset();
        m_settle.start();
    }
}

void RankListFile::onSettled()
{
    watch();
    const Stamp stamp = currentStamp();
    if (stamp == m_loadedStamp || stamp == m_failedStamp) {
        m_settlingStamp.reset();
        return;
    }
    // A writer may pause for longer than the settle period without the file being complete;
    // it is read only when it has not changed across a whole period.
    if (stamp != m_settlingStamp) {
        m_settlingStamp = stamp;
        m_settle.start();
        return;
    }
    m_settlingStamp.reset();
    reload(stamp);
}

void RankListFile::reload(const Stamp &stamp)
{
    QString error;
    auto bytes = RankListReader::readBytes(m_path, &error);
    if (bytes && currentStamp() != stamp) {
        // Changed while it was read: wait for it to hold still again.
        m_settle.start();
        return;
    }
    if (bytes) {
        QByteArray hash = contentHash(*bytes);
        if (hash == m_loadedHash) {
            m_loadedStamp = stamp;
            qCInfo(serviceLog).noquote()
                << QStringLiteral("%1 changed on disk but holds the same list; keeping it")
                       .arg(m_path);
            emit reloadSkipped();
            return;
        }
        RankListReader::Stats stats;
        auto table = RankListReader::readText(std::move(*bytes), &m_table, &stats, m_path, &error);
        if (table) {
            m_table = std::move(*table);
            m_stats = stats;
            m_loadedStamp = stamp;
            m_loadedHash = std::move(hash);
            m_failedStamp.reset();
            logLoaded(QStringLiteral("reloaded"));
            emit reloaded(stats);
            return;
        }
    }
    m_failedStamp = stamp;
    qCWarning(serviceLog).noquote()
        << QStringLiteral("reload failed: %1; keeping the %2 domains loaded before")
               .arg(error)
               .arg(m_table.size());
    emit reloadFailed(error);
}

void RankListFile::logLoaded(const QString &verb) const
{
    qCInfo(serviceLog).noquote() << QStringLiteral("%1 %2 domains from %3, skipped %4 lines")
                                        .arg(verb)
                                        .arg(m_stats.domains)
                                        .arg(m_path)
                                        .arg(m_stats.skippedLines);
}

} // namespace services
