#include "StreamServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace
{

// The filler the client has read far enough into to be sent more: enough to keep a fast
// reader busy without queuing more than a few pieces.
constexpr qint64 kQueuedBytes = 256 * 1024;

} // namespace

StreamServer::StreamServer(QObject *parent) : QObject(parent), m_server(this)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StreamServer::onConnection);
    m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString StreamServer::url(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(name);
}

void StreamServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The request is answered once its headers have ended; its contents do not matter.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->property("answered").toBool())
                return;
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->setProperty("answered", true);
            ++m_requests;
            respond(socket);
        });
    }
}

void StreamServer::respond(QTcpSocket *socket)
{
    const Body body = m_body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(body.status) +
                      (body.status == 200 ? " OK" : " Failed") +
                      "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    // A body without end has no length; one that pauses says its length up front.
    if (body.pace == Pace::Whole || body.pace == Pace::Paused)
        head += "Content-Length: " + QByteArray::number(body.content.size()) + "\r\n";
    socket->write(head + "\r\n");
    switch (body.pace) {
    case Pace::Whole:
        socket->write(body.content);
        socket->disconnectFromHost();
        return;
    case Pace::Paused: {
        const qsizetype half = body.content.size() / 2;
        socket->write(body.content.left(half));
        QTimer::singleShot(body.pauseMs, socket, [socket, rest = body.content.mid(half)] {
            socket->write(rest);
            socket->disconnectFromHost();
        });
        return;
    }
    case Pace::Dripping: {
        socket->write(body.content);
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [socket, byte = body.filler.left(1)] { socket->write(byte); });
        timer->start(body.pauseMs);
        return;
    }
    case Pace::Endless: {
        socket->write(body.content);
        QByteArray block;
        while (block.size() < 64 * 1024)
            block += body.filler;
        const auto feed = [socket, block] {
            while (socket->bytesToWrite() < kQueuedBytes)
                socket->write(block);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
        return;
    }
    }
}
