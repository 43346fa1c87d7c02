/*
 * Sets up a service under test. The list text is written into a temporary folder, loaded into a
 * RankListFile and served by a ServiceServer on a free localhost port. get and post block until
 * each reply has finished.
 */
#include "ServiceHarness.h"

#include <QFile>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSignalSpy>

namespace
{

bool writeFile(const QString &path, const QByteArray &text)
{
    QSaveFile file(path); // writes beside the target and renames over it on commit
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

ServiceHarness::ServiceHarness(const QByteArray &listText, const services::ServerLimits &limits)
{
    // Each early return leaves m_port at 0, so ok() reports the failed step and the members after
    // it are never created.
    if (!m_dir.isValid() || !writeFile(listPath(), listText))
        return;
    m_ranks = std::make_unique<services::RankListFile>(listPath());
    QString error;
    if (!m_ranks->load(&error))
        return;
    m_server = std::make_unique<services::ServiceServer>(*m_ranks, limits);
    // Port 0 asks for a free port; listen returns the one it got.
    m_port = m_server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString ServiceHarness::listPath() const
{
    return m_dir.filePath(QStringLiteral("top-sites.csv"));
}

HttpReply ServiceHarness::get(const QString &pathAndQuery)
{
    // The text is placed into the URL string as it is and left to QUrl's lenient parsing.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
    return finish(m_client.get(QNetworkRequest(url)));
}

HttpReply ServiceHarness::post(const QString &pathAndQuery, const QByteArray &formBody)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
    QNetworkRequest request(url);
    // Said even for an empty body, where the service does not look at it, to keep the
    // client from warning that it guessed.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return finish(m_client.post(request, formBody));
}

void ServiceHarness::setArchive(const QUrl &base, services::RankArchive::Timing timing)
{
    auto archive = std::make_unique<services::RankArchive>(base, timing);
    // The server is pointed at the new archive before the member takes it over. A previous archive
    // is therefore destroyed only after the server stops using it. Declaring m_archive before
    // m_server makes it outlive the server.
    m_server->setArchive(archive.get());
    m_archive = std::move(archive);
}

bool ServiceHarness::replaceList(const QByteArray &listText) const
{
    return writeFile(listPath(), listText);
}

HttpReply ServiceHarness::finish(QNetworkReply *reply)
{
    // The spy connects before the check, so a finish in between is not missed. wait gives up after
    // its default timeout, and a reply that is still unfinished then yields status 0.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait();
    HttpReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    // The reply belongs to the caller and is freed once control returns to the event loop.
    reply->deleteLater();
    return result;
}
