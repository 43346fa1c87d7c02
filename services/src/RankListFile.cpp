#include "RankListFile.h"

#include "ServiceLog.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtConcurrent>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace services
{

namespace
{

// How often a retired table is checked for holders.
constexpr int kRetiredCheckMs = 50;
// The niceness of the thread that reads changed lists.
constexpr int kReaderNiceness = 10;

} // namespace

RankListFile::RankListFile(const QString &path, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()),
      m_table(std::make_shared<const RankTable>()), m_retiredCheck(this), m_watcher(this),
      m_settle(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    m_retiredCheck.setInterval(kRetiredCheckMs);
    m_reader.setMaxThreadCount(1);
    connect(&m_settle, &QTimer::timeout, this, &RankListFile::onSettled);
    connect(&m_retiredCheck, &QTimer::timeout, this, &RankListFile::releaseRetired);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &RankListFile::onFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &RankListFile::onDirectoryChanged);
}

std::shared_ptr<const RankTable> RankListFile::table() const
{
    const std::lock_guard lock(m_tableMutex);
    return m_table;
}

RankListFile::Answering RankListFile::answering() const
{
    const std::lock_guard lock(m_tableMutex);
    return {m_table, m_fallback, m_modified};
}

bool RankListFile::loadWithFallback(const QString &fallbackPath, QString *error)
{
    if (QFileInfo::exists(m_path)) {
        if (load(error))
            return true;
        qCWarning(serviceLog).noquote()
            << QStringLiteral("%1; answering from %2 until it holds a list")
                   .arg(*error, fallbackPath);
    }
    auto bytes = RankListReader::readBytes(fallbackPath, error);
    if (!bytes)
        return false;
    RankListReader::Stats stats;
    auto table = RankListReader::readText(std::move(*bytes), nullptr, &stats, fallbackPath, error);
    if (!table)
        return false;
    swapIn(std::make_shared<const RankTable>(std::move(*table)), true, {});
    m_stats = stats;
    // The file as it stands (missing, or unreadable) is what the fallback stands in for: any
    // change to it is read, and no hash is kept, so even the fallback's own bytes are taken.
    m_loadedStamp = currentStamp();
    m_loadedHash.clear();
    qCInfo(serviceLog).noquote() << QStringLiteral(
                                        "loaded %1 domains from %2 until %3 holds a list")
                                        .arg(stats.domains)
                                        .arg(fallbackPath, m_path);
    watch();
    return true;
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
    swapIn(std::make_shared<const RankTable>(std::move(*table)), false, stamp.modified);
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

RankListFile::Stamp RankListFile::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

RankListFile::Stamp RankListFile::currentStamp() const
{
    return stampOf(m_path);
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
    // One reading at a time; its end looks at the file again.
    if (m_reading)
        return;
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

RankListFile::Reading RankListFile::read(const QString &path, const Stamp &stamp,
                                         const QByteArray &loadedHash,
                                         const std::shared_ptr<const RankTable> &previous)
{
    Reading reading;
    auto bytes = RankListReader::readBytes(path, &reading.error);
    if (!bytes)
        return reading;
    if (stampOf(path) != stamp) {
        reading.outcome = Reading::Outcome::ChangedWhileRead;
        return reading;
    }
    reading.hash = contentHash(*bytes);
    if (reading.hash == loadedHash) {
        reading.outcome = Reading::Outcome::SameBytes;
        return reading;
    }
    auto table = RankListReader::readText(std::move(*bytes), previous.get(), &reading.stats, path,
                                          &reading.error);
    if (!table)
        return reading;
    reading.table = std::make_shared<const RankTable>(std::move(*table));
    reading.outcome = Reading::Outcome::Loaded;
    return reading;
}

void RankListFile::reload(const Stamp &stamp)
{
    m_reading = true;
    // A list taking over from the fallback has no earlier list to tell its changes from.
    const Answering now = answering();
    std::shared_ptr<const RankTable> previous;
    if (!now.fallback)
        previous = now.table;
    QtConcurrent::run(&m_reader, &RankListFile::readAside, m_path, stamp, m_loadedHash, previous)
        .then(this, [this, stamp](const Reading &reading) { finishReload(stamp, reading); });
}

RankListFile::Reading RankListFile::readAside(const QString &path, const Stamp &stamp,
                                              const QByteArray &loadedHash,
                                              const std::shared_ptr<const RankTable> &previous)
{
    // Building a large table takes a core for most of a second: at a lower priority it leaves
    // the cores to the threads answering requests whenever they have work, yet goes on when
    // they are busy. (A thread may only lower its own priority, so this holds for good.)
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kReaderNiceness);
    return read(path, stamp, loadedHash, previous);
}

void RankListFile::finishReload(const Stamp &stamp, const Reading &reading)
{
    m_reading = false;
    switch (reading.outcome) {
    case Reading::Outcome::ChangedWhileRead:
        // Wait for it to hold still again.
        m_settle.start();
        return;
    case Reading::Outcome::SameBytes:
        m_loadedStamp = stamp;
        qCInfo(serviceLog).noquote()
            << QStringLiteral("%1 changed on disk but holds the same list; keeping it").arg(m_path);
        emit reloadSkipped();
        break;
    case Reading::Outcome::Loaded:
        swapIn(reading.table, false, stamp.modified);
        m_stats = reading.stats;
        m_loadedStamp = stamp;
        m_loadedHash = reading.hash;
        m_failedStamp.reset();
        logLoaded(QStringLiteral("reloaded"));
        emit reloaded(reading.stats);
        break;
    case Reading::Outcome::Failed:
        m_failedStamp = stamp;
        qCWarning(serviceLog).noquote()
            << QStringLiteral("reload failed: %1; keeping the %2 domains loaded before")
                   .arg(reading.error)
                   .arg(table()->size());
        emit reloadFailed(reading.error);
        break;
    }
    // The file may have changed again while it was read.
    if (currentStamp() != m_loadedStamp)
        m_settle.start();
}

void RankListFile::swapIn(std::shared_ptr<const RankTable> table, bool fallback,
                          const QDateTime &modified)
{
    {
        const std::lock_guard lock(m_tableMutex);
        m_table.swap(table);
        m_fallback = fallback;
        m_modified = modified;
    }
    // table now holds the old one, which requests on other threads may still be reading.
    m_retired = std::move(table);
    releaseRetired();
}

void RankListFile::releaseRetired()
{
    // Nobody else can take the retired table any more, so a count of one is final.
    if (m_retired && m_retired.use_count() > 1) {
        m_retiredCheck.start();
        return;
    }
    m_retiredCheck.stop();
    if (!m_retired)
        return;
    m_retired.reset();
    // A large list leaves free pages scattered through the heap of the thread that built it;
    // give them back rather than keep the old list's size for good.
    malloc_trim(0);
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
