/*
 * Implements the loopback HTTP server that tests script. accept takes each new socket, and
 * readRequest buffers that socket's bytes until the head's blank line. It then records the target
 * and either replies at once through respond or parks the socket in m_held until release answers
 * it. Every reply closes the connection, so each request arrives on a socket of its own.
 */
#include "ScriptedHttpServer.h"

#include <QTcpSocket>

ScriptedHttpServer::ScriptedHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::accept);
    // Port 0 lets the system pick a free port, which base() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void ScriptedHttpServer::accept()
{
    // The loop drains every pending connection, since one signal can stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting makes the server delete any socket still open when it goes.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Each buffer is dropped when its socket is deleted, so a later socket at the same address
        // cannot inherit stale bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void ScriptedHttpServer::readRequest(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Only the head up to the blank line is used; anything after it, such as a body, is dropped
    // along with the buffer.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    buffer.clear();
    // A request line like "GET /data?x HTTP/1.1" gives the target at index 1; value() yields an
    // empty target for a malformed line.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    std::optional<Reply> reply;
    if (isSideTarget(target)) {
        sideTargets << target;
        reply = m_sideScript ? m_sideScript(target)
                             : Reply{404, "text/html", "<html><body>Not Found</body></html>"};
    } else {
        requestHeads << head;
        targets << target;
        // The signal fires before the script runs, so listeners see held requests too.
        Q_EMIT requestArrived(target);
        reply = m_script ? m_script(target) : std::nullopt;
    }
    if (reply)
        respond(socket, *reply);
    else
        m_held << socket;
}

bool ScriptedHttpServer::isSideTarget(const QByteArray &target)
{
    return target == "/status" || target.startsWith("/history?");
}

void ScriptedHttpServer::respond(QTcpSocket *socket, const Reply &reply)
{
    // The reason phrase is always "Status", whatever the code.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    response += "Content-Type: " + reply.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        response += name + ": " + value + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += reply.body;
    socket->write(response);
    // disconnectFromHost closes only after the pending write has gone out.
    socket->disconnectFromHost();
}

void ScriptedHttpServer::release(const Reply &reply)
{
    // The list is emptied up front, so each held request is answered at most once, even if release
    // is called again.
    const auto held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket> &socket : held) {
        // Sockets that were deleted or closed by the client meanwhile are skipped.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            respond(socket, reply);
    }
}

int ScriptedHttpServer::heldCount() const
{
    int count = 0;
    for (const QPointer<QTcpSocket> &socket : m_held)
        count += socket && socket->state() == QAbstractSocket::ConnectedState;
    return count;
}
