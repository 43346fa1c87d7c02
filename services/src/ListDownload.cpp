#include "ListDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent>

namespace services
{

namespace
{

// A stalled download gives up after this long without a byte.
constexpr int kTransferTimeoutMs = 60 * 1000;

} // namespace

ListDownload::ListDownload(QNetworkAccessManager &network, const QUrl &url, const QString &listPath,
                           qsizetype currentDomains, QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_listPath(listPath),
      m_currentDomains(currentDomains), m_file(listPath + QStringLiteral(".download-XXXXXX"))
{
}

void ListDownload::start()
{
    if (!m_file.open()) {
        fail(QStringLiteral("can't write beside %1: %2").arg(m_listPath, m_file.errorString()));
        return;
    }
    QNetworkRequest request(m_url);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_reply = m_network.get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::readyRead, this, &ListDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ListDownload::onReplyFinished);
}

bool ListDownload::onReadyRead()
{
    const QByteArray bytes = m_reply->readAll();
    if (m_file.size() + bytes.size() > kMaxDownloadBytes) {
        m_reply->disconnect(this);
        m_reply->abort();
        fail(QStringLiteral("the download is larger than %1 MB").arg(kMaxDownloadBytes >> 20));
        return false;
    }
    if (m_file.write(bytes) != bytes.size()) {
        m_reply->disconnect(this);
        m_reply->abort();
        fail(QStringLiteral("can't write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return false;
    }
    return true;
}

void ListDownload::onReplyFinished()
{
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    if (!onReadyRead())
        return;
    if (!m_file.flush()) {
        fail(m_file.errorString());
        return;
    }
    m_install =
        QtConcurrent::run(&ListInstaller::install, m_file.fileName(), m_listPath, m_currentDomains)
            .then(this, [this](const ListInstaller::Result &result) {
                m_file.remove();
                emit finished(result);
            });
}

void ListDownload::fail(const QString &error)
{
    m_file.remove();
    ListInstaller::Result result;
    result.error = error;
    emit finished(result);
}

} // namespace services
