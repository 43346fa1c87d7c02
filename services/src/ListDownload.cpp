/*
 * Downloads one list into a temporary file beside the list file and hands it to ListInstaller on a
 * worker thread. start() opens the file and sends the request; each readyRead drains the reply
 * into the file, and the reply's end checks its error, drains the rest, flushes and starts the
 * install. Failures and the total deadline go through fail(), which aborts the transfer, removes
 * the file and emits finished with the reason.
 */
#include "ListDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent>

namespace services
{

namespace
{

// What the network layer may hold for us at most, and what is written in one step: with a
// read buffer set, the transfer waits for us rather than buffering a fast server's bytes.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qint64 kPieceBytes = 64 * 1024;

// Whole seconds below two minutes, whole minutes from there: 90 s gives "90 seconds", 150 s gives
// "2 minutes".
QString durationText(std::chrono::milliseconds duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    if (seconds >= 120)
        return QStringLiteral("%1 minutes").arg(seconds / 60);
    return seconds == 1 ? QStringLiteral("a second") : QStringLiteral("%1 seconds").arg(seconds);
}

} // namespace

ListDownload::ListDownload(QNetworkAccessManager &network, const QUrl &url, const QString &listPath,
                           qsizetype currentDomains, const ListLimits &limits, QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_listPath(listPath),
      m_currentDomains(currentDomains), m_limits(limits),
      m_file(listPath + QStringLiteral(".download-XXXXXX")), m_deadline(this)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ListDownload::onDeadline);
}

void ListDownload::start()
{
    if (!m_file.open()) {
        fail(QStringLiteral("can't write beside %1: %2").arg(m_listPath, m_file.errorString()));
        return;
    }
    QNetworkRequest request(m_url);
    // The request gives up when nothing arrives for idleTimeout; the deadline started below bounds
    // the whole transfer.
    request.setTransferTimeout(int(m_limits.idleTimeout.count()));
    m_reply = m_network.get(request);
    m_reply->setParent(this);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &ListDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ListDownload::onReplyFinished);
    m_deadline.start(m_limits.totalTimeout);
}

bool ListDownload::onReadyRead()
{
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray piece = m_reply->read(kPieceBytes);
        // Checked before writing, so the file never grows past maxDownloadBytes; the message
        // rounds the limit down to whole MiB.
        if (m_file.size() + piece.size() > m_limits.maxDownloadBytes) {
            fail(QStringLiteral("the download is larger than %1 MB")
                     .arg(m_limits.maxDownloadBytes >> 20));
            return false;
        }
        if (m_file.write(piece) != piece.size()) {
            fail(QStringLiteral("can't write %1: %2").arg(m_file.fileName(), m_file.errorString()));
            return false;
        }
    }
    return true;
}

void ListDownload::onReplyFinished()
{
    m_deadline.stop();
    if (m_reply->error() == QNetworkReply::OperationCanceledError ||
        m_reply->error() == QNetworkReply::TimeoutError) {
        // The idle timeout of the request ran out.
        fail(QStringLiteral("nothing arrived for %1").arg(durationText(m_limits.idleTimeout)));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    // Bytes that arrived with the end of the reply are drained here, under the same size limit,
    // before the file is handed on.
    if (!onReadyRead())
        return;
    if (!m_file.flush()) {
        fail(m_file.errorString());
        return;
    }
    // The continuation runs back on this object's thread, removes the downloaded file once the
    // installer has read it, and reports.
    m_install = QtConcurrent::run(&ListInstaller::install, m_file.fileName(), m_listPath,
                                  m_currentDomains, m_limits.maxListBytes)
                    .then(this, [this](const ListInstaller::Result &result) {
                        m_file.remove();
                        emit finished(result);
                    });
}

void ListDownload::onDeadline()
{
    fail(QStringLiteral("the download took longer than %1")
             .arg(durationText(m_limits.totalTimeout)));
}

void ListDownload::fail(const QString &error)
{
    m_deadline.stop();
    if (m_reply) {
        // Disconnected before abort(), whose finished signal would otherwise reach onReplyFinished
        // and report a second time.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_file.remove();
    ListInstaller::Result result;
    result.error = error;
    emit finished(result);
}

} // namespace services
