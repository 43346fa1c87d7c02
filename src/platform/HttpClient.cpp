/*
 * Tracks one request at a time. get() and post() abandon the reply in flight, and start() connects
 * the new reply to finished(), the size check and a single-shot timeout. A request that is not
 * abandoned ends in one of pageReceived, failed or pageTooLarge, with m_reply cleared. abandon()
 * disconnects before aborting, so an old reply's late signals are never delivered.
 */
#include "HttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace
{
constexpr int kDefaultTimeout = 30000;
}

HttpClient::HttpClient(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // A redirect to another scheme, host or port would send the request to, and take the page
    // from, a server nobody configured: such a reply fails instead.
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeout);
    connect(&m_timer, &QTimer::timeout, this, &HttpClient::timedOut);
}

HttpClient::~HttpClient()
{
    abandon();
}

QUrl HttpClient::requestUrl(const QString &url)
{
    QString text = url;
    // Only these two characters are escaped: "a b#c" goes out as "a%20b%23c", and TolerantMode
    // takes the rest as written.
    text.replace(QLatin1Char(' '), QLatin1String("%20"));
    text.replace(QLatin1Char('#'), QLatin1String("%23"));
    return QUrl(text, QUrl::TolerantMode);
}

void HttpClient::get(const QString &url)
{
    abandon();
    start(m_manager->get(QNetworkRequest(requestUrl(url))), url);
}

void HttpClient::post(const QString &url)
{
    abandon();
    QNetworkRequest request(requestUrl(url));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    start(m_manager->post(request, QByteArray()), url);
}

void HttpClient::start(QNetworkReply *reply, const QString &url)
{
    m_reply = reply;
    m_url = url;
    connect(reply, &QNetworkReply::finished, this, &HttpClient::finished);
    if (m_maxPageSize >= 0) {
        // Checked as the page comes in, so that an endless page costs no more than the limit.
        const auto check = [this, reply] { stopIfTooLarge(reply); };
        connect(reply, &QNetworkReply::metaDataChanged, this, check);
        connect(reply, &QNetworkReply::readyRead, this, check);
    }
    m_timer.start();
}

void HttpClient::abandon()
{
    m_timer.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void HttpClient::finished()
{
    QNetworkReply *reply = m_reply;
    // The limit is checked once more here because the last bytes may arrive with the finish. The
    // sender check ignores signals from any other reply.
    if (!reply || sender() != reply || stopIfTooLarge(reply))
        return;
    m_timer.stop();
    m_reply = nullptr;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error status still brings a page; only a request that got no answer fails.
    if (!status.isValid() || (reply->error() != QNetworkReply::NoError &&
                              reply->error() < QNetworkReply::ContentAccessDenied)) {
        m_lastFailure = reply->error();
        Q_EMIT failed(m_url, reply->errorString());
        return;
    }
    Q_EMIT pageReceived(m_url, status.toInt(), reply->rawHeaderPairs(), reply->readAll());
}

void HttpClient::timedOut()
{
    const QString url = m_url;
    abandon();
    m_lastFailure = QNetworkReply::TimeoutError;
    // The interval is in milliseconds, so the default 30000 reads as 30 seconds.
    Q_EMIT failed(url, tr("No reply came within %1 seconds.").arg(m_timer.interval() / 1000.0));
}

bool HttpClient::stopIfTooLarge(QNetworkReply *reply)
{
    if (m_maxPageSize < 0 || reply != m_reply)
        return false;
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // A page is over the limit when the bytes already buffered or its declared Content-Length
    // exceed it. With a 1000-byte limit, a header declaring 5000 stops the transfer before any
    // body is read.
    if (reply->bytesAvailable() <= m_maxPageSize &&
        (!declared.isValid() || declared.toLongLong() <= m_maxPageSize))
        return false;
    const QString url = m_url;
    abandon();
    Q_EMIT pageTooLarge(url);
    return true;
}
