#pragma once

#include "ListInstaller.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace services
{

// One download of a top-sites list: the body is written to a temporary file beside the list
// file, then installed over it on a worker thread (ListInstaller) so that unpacking and reading
// a large list never hold up the thread it was started on.
class ListDownload : public QObject
{
    Q_OBJECT

public:
    // The most a download may take: the largest public lists are under 100 MB even unpacked.
    static constexpr qint64 kMaxDownloadBytes = qint64(512) << 20;

    ListDownload(QNetworkAccessManager &network, const QUrl &url, const QString &listPath,
                 qsizetype currentDomains, QObject *parent = nullptr);

    void start();

signals:
    // Emitted once: the list was installed, or why not.
    void finished(const services::ListInstaller::Result &result);

private:
    // Writes what has arrived; false when the download failed on it and has said so.
    bool onReadyRead();
    void onReplyFinished();
    void fail(const QString &error);

    QNetworkAccessManager &m_network;
    const QUrl m_url;
    const QString m_listPath;
    const qsizetype m_currentDomains;
    QTemporaryFile m_file;
    QPointer<QNetworkReply> m_reply;
    QFuture<void> m_install;
};

} // namespace services
