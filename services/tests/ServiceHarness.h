#pragma once

#include "RankArchive.h"
#include "RankListFile.h"
#include "ServiceServer.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// What a request to the service got back.
struct HttpReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A service answering on 127.0.0.1 from a list file in a temporary folder, and a client
// for it.
class ServiceHarness
{
public:
    // Writes listText to the list file and starts the service; check ok() afterwards.
    explicit ServiceHarness(const QByteArray &listText, const services::ServerLimits &limits = {});

    bool ok() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // The service's address, such as http://127.0.0.1:41234.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString listPath() const;
    const services::RankListFile &ranks() const { return *m_ranks; }
    services::RankListFile &ranks() { return *m_ranks; }

    // Sends pathAndQuery (such as "/data?cli=10&url=example.com") as the program does: the
    // text is appended to the base address and parsed leniently, never encoded by hand.
    HttpReply get(const QString &pathAndQuery);
    HttpReply post(const QString &pathAndQuery, const QByteArray &formBody = {});

    // Answers history requests from the archive at base from now on.
    void setArchive(const QUrl &base, services::RankArchive::Timing timing = {});

    // Replaces the list file the way a daily download does: written beside it, renamed over it.
    bool replaceList(const QByteArray &listText) const;

private:
    HttpReply finish(class QNetworkReply *reply);

    QTemporaryDir m_dir;
    std::unique_ptr<services::RankListFile> m_ranks;
    std::unique_ptr<services::RankArchive> m_archive; // outlives the server
    std::unique_ptr<services::ServiceServer> m_server;
    QNetworkAccessManager m_client;
    quint16 m_port = 0;
};
