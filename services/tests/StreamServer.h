#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

// A server on 127.0.0.1 that answers every request with one body, sent the way a slow or
// hostile publisher sends it: whole, with a pause part-way, a byte at a time for ever, or
// without end as fast as the client reads. It counts the requests it has taken.
class StreamServer : public QObject
{
    Q_OBJECT

public:
    enum class Pace {
        Whole,    // the content, then the connection closes
        Paused,   // the first half, a pause of pauseMs, then the rest
        Dripping, // the content, then a byte of filler every pauseMs, for ever
        Endless,  // the content, then filler for ever, as fast as the client takes it
    };
    struct Body {
        QByteArray content;
        Pace pace = Pace::Whole;
        int status = 200;
        int pauseMs = 100;
        QByteArray filler = QByteArrayLiteral("1,example.com\n");
    };

    explicit StreamServer(QObject *parent = nullptr);

    bool ok() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Any path is answered alike; name is for the log.
    QString url(const QString &name) const;
    void serve(const Body &body) { m_body = body; }
    int requests() const { return m_requests; }

private:
    void onConnection();
    void respond(class QTcpSocket *socket);

    QTcpServer m_server;
    Body m_body;
    int m_requests = 0;
};
