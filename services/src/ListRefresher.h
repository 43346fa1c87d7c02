#pragma once

#include "ListInstaller.h"
#include "ListLimits.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace services
{

class ListDownload;
class RankListFile;

// Keeps the list file current from an address that publishes a new list regularly: downloads
// it when the file is missing or older than the interval, and again every interval. A new list
// is put in place by renaming it over the file, which RankListFile then reloads; a failed or
// short download leaves the file as it is and is logged with the reason, and is tried again
// an hour later.
class ListRefresher : public QObject
{
    Q_OBJECT

public:
    ListRefresher(const RankListFile &ranks, const QUrl &url, std::chrono::milliseconds interval,
                  const ListLimits &limits = {}, QObject *parent = nullptr);

    // Downloads now when the file is missing or older than the interval, otherwise when it
    // will be; then every interval.
    void start();
    // Downloads now, unless a download is under way; the next one follows an interval later.
    void refreshNow();

signals:
    // A download was installed over the list file.
    void refreshed(qsizetype domains);
    // A download failed or was refused; the list file is as it was.
    void refreshFailed(const QString &error);

private:
    std::chrono::milliseconds untilDue() const;
    void onFinished(const ListInstaller::Result &result);

    const RankListFile &m_ranks;
    const QUrl m_url;
    const std::chrono::milliseconds m_interval;
    const ListLimits m_limits;
    QNetworkAccessManager m_network;
    QTimer m_timer;
    ListDownload *m_download = nullptr; // a child while under way
};

} // namespace services
