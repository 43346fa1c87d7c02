#include "ListRefresher.h"

#include "ListDownload.h"
#include "RankListFile.h"
#include "ServiceLog.h"

#include <QDateTime>
#include <QFileInfo>

namespace services
{

namespace
{

// A failed download is tried again this soon, or after the interval when that is shorter: a
// machine that was offline at start gets its list once it is online, not a day later.
constexpr std::chrono::milliseconds kRetryAfterFailure = std::chrono::hours(1);

} // namespace

ListRefresher::ListRefresher(const RankListFile &ranks, const QUrl &url,
                             std::chrono::milliseconds interval, const ListLimits &limits,
                             QObject *parent)
    : QObject(parent), m_ranks(ranks), m_url(url), m_interval(interval), m_limits(limits),
      m_network(this), m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ListRefresher::refreshNow);
    m_ranks.downloads().setUrl(url);
}

void ListRefresher::start()
{
    const std::chrono::milliseconds due = untilDue();
    if (due.count() <= 0)
        refreshNow();
    else
        m_timer.start(due);
}

std::chrono::milliseconds ListRefresher::untilDue() const
{
    const QFileInfo file(m_ranks.path());
    if (!file.exists())
        return {};
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    // A file dated in the future is not left for longer than an interval.
    return std::min(m_interval, m_interval - std::chrono::milliseconds(age));
}

void ListRefresher::refreshNow()
{
    if (m_download)
        return;
    m_timer.start(m_interval);
    qCInfo(serviceLog).noquote()
        << QStringLiteral("downloading the list from %1").arg(m_url.toDisplayString());
    // A fallback list only stands in while the file has none: any list may take over from it.
    const RankListFile::Answering now = m_ranks.answering();
    m_download = new ListDownload(m_network, m_url, m_ranks.path(),
                                  now.fallback ? 0 : now.table->size(), m_limits, this);
    connect(m_download, &ListDownload::finished, this, &ListRefresher::onFinished);
    m_ranks.downloads().started();
    m_download->start();
}

void ListRefresher::onFinished(const ListInstaller::Result &result)
{
    m_download->deleteLater();
    m_download = nullptr;
    m_ranks.downloads().finished(result.ok, result.error);
    if (!result.ok) {
        m_timer.start(std::min(m_interval, kRetryAfterFailure));
        qCWarning(serviceLog).noquote()
            << QStringLiteral("list download from %1 failed: %2; keeping %3 as it is")
                   .arg(m_url.toDisplayString(), result.error, m_ranks.path());
        emit refreshFailed(result.error);
        return;
    }
    qCInfo(serviceLog).noquote() << QStringLiteral("downloaded %1 domains from %2 into %3")
                                        .arg(result.domains)
                                        .arg(m_url.toDisplayString(), m_ranks.path());
    emit refreshed(result.domains);
}

} // namespace services
