/*
 * Serves published files from a local server. Every request is counted, including those for
 * unknown names, which get a 404 page.
 */
#include "ListServer.h"

#include <QHttpServerResponse>

ListServer::ListServer()
{
    m_http.route(QStringLiteral("/<arg>"), [this](const QString &name) {
        ++m_requests;
        const File file = m_files.value(name, {"no such file", 404});
        return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), file.content,
                                   QHttpServerResponse::StatusCode(file.status));
    });
    // Port 0 picks a free port; when listening fails, m_port stays 0 and ok() is false.
    m_port = m_http.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString ListServer::url(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name);
}

void ListServer::publish(const QString &name, const QByteArray &content, int status)
{
    m_files.insert(name, {content, status});
}
