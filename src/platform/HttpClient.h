#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;

// An HTTP client control: one request at a time; starting a request abandons the one in
// flight, whose reply is then never delivered. A whole page, whatever its status, arrives
// through pageReceived; a page longer than the limit set reports pageTooLarge instead, and a
// request that brings no page (no connection, no reply in time, a redirect to another scheme,
// host or port) reports failed.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QNetworkReply::RawHeaderPair>;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    void get(const QString &url);
    // A POST without a body; the parameters travel in the URL.
    void post(const QString &url);
    // The time a request may take to bring its whole page.
    void setTimeout(int milliseconds) { m_timer.setInterval(milliseconds); }
    // The longest page read, in bytes; reading stops as soon as a page is known to be longer,
    // and pageTooLarge reports it instead of the page. Negative: no limit (the default).
    void setMaxPageSize(qint64 bytes) { m_maxPageSize = bytes; }
    bool isBusy() const { return !m_reply.isNull(); }
    // Why the last failed request failed; NoError before any failure.
    QNetworkReply::NetworkError lastFailure() const { return m_lastFailure; }

    // The URL text as it goes on the wire: spaces and "#" are escaped, since neither can travel
    // in a request line; everything else is sent as written.
    static QUrl requestUrl(const QString &url);

Q_SIGNALS:
    void pageReceived(const QString &url, int status, const HttpClient::Headers &headers,
                      const QByteArray &content);
    void failed(const QString &url, const QString &error);
    void pageTooLarge(const QString &url);

private:
    void start(QNetworkReply *reply, const QString &url);
    void abandon();
    void finished();
    void timedOut();
    // True, with the transfer stopped and pageTooLarge sent, when the reply is over the limit.
    bool stopIfTooLarge(QNetworkReply *reply);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QString m_url;
    QTimer m_timer;
    qint64 m_maxPageSize = -1;
    QNetworkReply::NetworkError m_lastFailure = QNetworkReply::NoError;
};
