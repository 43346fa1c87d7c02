/*
 * Keeps the latest download outcome behind a mutex, so any thread gets a consistent snapshot, and
 * names a list's publisher from its URL.
 */
#include "DownloadStatus.h"

namespace services
{

namespace
{

// Matches the domain itself or any subdomain; the leading dot keeps notmajestic.com from matching
// majestic.com.
bool isHostOrBelow(const QString &host, const QString &domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

} // namespace

void DownloadStatus::setUrl(const QUrl &url)
{
    const std::lock_guard lock(m_mutex);
    // A new address resets the state to Never and drops any earlier error.
    m_now = {State::Never, url, {}};
}

void DownloadStatus::started()
{
    const std::lock_guard lock(m_mutex);
    // Only the first download moves Never to Pending; later starts keep the last Ok or Failed.
    if (m_now.state == State::Never)
        m_now.state = State::Pending;
}

void DownloadStatus::finished(bool ok, const QString &error)
{
    const std::lock_guard lock(m_mutex);
    m_now.state = ok ? State::Ok : State::Failed;
    m_now.error = ok ? QString() : error;
}

DownloadStatus::Snapshot DownloadStatus::snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return m_now;
}

QString DownloadStatus::providerOf(const QUrl &url)
{
    // The host is lowercased so the comparisons ignore case.
    const QString host = url.host().toLower();
    if (isHostOrBelow(host, QStringLiteral("tranco-list.eu")))
        return QStringLiteral("Tranco");
    // Cisco publishes its list from a storage bucket named after it.
    if (url.toString().contains(QLatin1String("umbrella-static"), Qt::CaseInsensitive))
        return QStringLiteral("Cisco Umbrella");
    if (isHostOrBelow(host, QStringLiteral("majestic.com")))
        return QStringLiteral("Majestic");
    return {};
}

} // namespace services
