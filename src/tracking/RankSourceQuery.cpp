/*
 * Fetches the status document through an HttpClient capped in size and time, and emits known()
 * only for a 200 reply that RankSource::read accepts; any other reply is dropped without a signal.
 */
#include "RankSourceQuery.h"

#include "platform/Endpoints.h"
#include "platform/HttpClient.h"

RankSourceQuery::RankSourceQuery(QObject *parent) : QObject(parent), m_client(new HttpClient(this))
{
    m_client->setMaxPageSize(kMaxDocumentSize);
    m_client->setTimeout(kTimeoutMs);
    connect(m_client, &HttpClient::pageReceived, this,
            [this](const QString &, int status, const HttpClient::Headers &,
                   const QByteArray &content) {
                if (status != 200)
                    return;
                if (const auto source = RankSource::read(content))
                    Q_EMIT known(*source);
            });
}

void RankSourceQuery::ask()
{
    m_client->get(Endpoints::rankService() + QStringLiteral("/status"));
}
