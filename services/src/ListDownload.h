#pragma once

#include "ListInstaller.h"
#include "ListLimits.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace services
{

// One download of a top-sites list: the body is written to a temporary file beside the list
// file piece by piece as it arrives, within the limits' size and deadlines, then installed
// over it on a worker thread (ListInstaller) so that unpacking and checking a large list never
// hold up the thread it was started on.
class ListDownload : public QObject
{
    Q_OBJECT

public:
    ListDownload(QNetworkAccessManager &network, const QUrl &url, const QString &listPath,
                 qsizetype currentDomains, const ListLimits &limits, QObject *parent = nullptr);

    void start();

signals:
    // Emitted once: the list was installed, or why not.
    void finished(const services::ListInstaller::Result &result);

private:
    // Writes what has arrived; false when the download failed on it and has said so.
    bool onReadyRead();
    void onReplyFinished();
    void onDeadline();
    // Ends the transfer, if one is under way, and reports error.
    void fail(const QString &error);

    QNetworkAccessManager &m_network;
    const QUrl m_url;
    const QString m_listPath;
    const qsizetype m_currentDomains;
    const ListLimits m_limits;
    QTemporaryFile m_file;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    QFuture<void> m_install;
};

} // namespace services
