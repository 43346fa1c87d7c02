/*
 * Queues sites and fetches each one's past ranks, one request at a time. fill adds to m_waiting,
 * next moves the first site into m_current and sends its request, and an answer or a client error
 * leads to end, which clears m_current, emits finished and starts the next site. Arrived days wait
 * in m_days until the write gate allows them to be written.
 */
#include "HistoryFill.h"

#include "RankRequest.h"
#include "SiteHistory.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/SqlConnection.h"

#include <utility>

HistoryFill::HistoryFill(SqlConnection &db, QObject *parent)
    : QObject(parent), m_db(db), m_client(new HttpClient(this))
{
    m_client->setObjectName(QStringLiteral("HistoryService"));
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    // Each timeout calls write again, which restarts the timer while the gate still refuses, so
    // the days retry every kRetryMs until they are written.
    connect(&m_retry, &QTimer::timeout, this, &HistoryFill::write);
    m_client->setTimeout(kTimeoutMs);
    m_client->setMaxPageSize(SiteHistory::kMaxAnswerSize);
    connect(m_client, &HttpClient::pageReceived, this,
            [this](const QString &, int status, const HttpClient::Headers &,
                   const QByteArray &content) { received(status, content); });
    connect(m_client, &HttpClient::failed, this, [this](const QString &, const QString &error) {
        end(noHistory(QStringLiteral("the rank service gave no answer (%1)").arg(error)));
    });
    connect(m_client, &HttpClient::pageTooLarge, this, [this] {
        end(noHistory(QStringLiteral("the rank service's answer is larger than %1 KiB")
                          .arg(SiteHistory::kMaxAnswerSize / 1024)));
    });
}

void HistoryFill::fill(const Site &site)
{
    // A site that is current or already waiting is dropped, compared by ID only, so a second
    // request with different fields changes nothing.
    if (m_current && m_current->id == site.id)
        return;
    for (const Site &waiting : std::as_const(m_waiting)) {
        if (waiting.id == site.id)
            return;
    }
    m_waiting.append(site);
    // Only an idle filler starts a request; otherwise end picks this site up later.
    if (!m_current)
        next();
}

void HistoryFill::next()
{
    if (m_waiting.isEmpty())
        return;
    m_current = m_waiting.takeFirst();
    m_client->get(code::HistoryRequestUrl(m_current->url));
}

QString HistoryFill::noHistory(const QString &why) const
{
    return QStringLiteral("No history for %1: %2").arg(m_current->name, why);
}

void HistoryFill::received(int status, const QByteArray &answer)
{
    const SiteHistory::Reading reading = SiteHistory::read(status, answer, Clock::today());
    switch (reading.outcome) {
    case SiteHistory::Outcome::NotOffered:
        // An empty text still goes through end, so the queue moves on even when nothing is
        // reported.
        return end(m_current->quietIfNotOffered
                       ? QString()
                       : noHistory(QStringLiteral("the rank service has no past ranks")));
    case SiteHistory::Outcome::Failed:
        return end(noHistory(reading.failure));
    case SiteHistory::Outcome::Days:
        break;
    }
    if (reading.days.isEmpty())
        return end(noHistory(QStringLiteral("the archive has no past ranks for it")));
    m_days = reading.days;
    write();
}

void HistoryFill::write()
{
    if (m_mayWrite && !m_mayWrite()) {
        m_retry.start();
        return;
    }
    int filled = 0;
    // std::exchange hands the days over and empties m_days, so no retry and no later site writes
    // them again.
    switch (RankLog::FillDays(m_db, m_current->id, std::exchange(m_days, {}), &filled)) {
    case RankLog::Outcome::SiteGone:
        return end(noHistory(QStringLiteral("it has been deleted")));
    case RankLog::Outcome::Failed:
        return end(
            noHistory(QStringLiteral("its ranks could not be saved: %1").arg(m_db.errorMessage())));
    case RankLog::Outcome::Saved:
        break;
    }
    // filled counts only days that were not logged yet: 5 days arriving, of which 3 are already
    // logged, gives "Filled 2 days".
    if (filled == 0)
        return end(noHistory(QStringLiteral("every day the archive gives is logged already")));
    end(filled == 1
            ? QStringLiteral("Filled 1 day of history for %1").arg(m_current->name)
            : QStringLiteral("Filled %1 days of history for %2").arg(filled).arg(m_current->name));
}

void HistoryFill::end(const QString &text)
{
    // Cleared before finished is emitted, so receivers see isBusy() as false.
    m_current.reset();
    Q_EMIT finished(text);
    next();
}
