#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QString>

// A server on 127.0.0.1 that publishes files at /NAME, as a list publisher does, and counts
// the requests it answers.
class ListServer
{
public:
    ListServer();

    bool ok() const { return m_port != 0; }
    QString url(const QString &name) const;

    // Serves content at /name from now on; a status other than 200 is sent with an error page.
    void publish(const QString &name, const QByteArray &content, int status = 200);
    int requests() const { return m_requests; }

private:
    struct File {
        QByteArray content;
        int status = 200;
    };

    QHttpServer m_http;
    QHash<QString, File> m_files;
    int m_requests = 0;
    quint16 m_port = 0;
};
