/*
 * Serves rank-history lookups from an archive one query at a time, sharing each answer among all
 * clients asking for the same domain. lookup() answers from the day's kept replies, joins a
 * waiting query or queues a new one within the caps. schedule() turns away queries waited too long
 * and starts the next once the spacing allows. checkSize() and the deadline can cut a reply short,
 * and finished() turns it into an answer, keeps it on success, delivers it and schedules again.
 */
#include "RankArchive.h"

#include "DomainHistory.h"
#include "ServiceLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace services
{

namespace
{

const QByteArray kJson = QByteArrayLiteral("application/json");

} // namespace

RankArchive::RankArchive(const QUrl &base, Timing timing, QObject *parent)
    : QObject(parent), m_base(base), m_timing(timing)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &RankArchive::schedule);
    m_deadline.setSingleShot(true);
    // A reply past replyTimeout is aborted; m_timedOut lets replyOf report the timeout instead of
    // the cancelled transfer.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort(); // finishes the reply
    });
}

// Disconnected first so the abort's finished signal never runs finished() while the object is
// being destroyed.
RankArchive::~RankArchive()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

// Kept answers are dated by the UTC day, so they last until UTC midnight whatever the local zone.
QDate RankArchive::today()
{
    return QDateTime::currentDateTimeUtc().date();
}

ServiceReply RankArchive::failure(int status, const char *code, const QString &message)
{
    const QJsonObject object{{QStringLiteral("error"), QString::fromLatin1(code)},
                             {QStringLiteral("message"), message}};
    return {status, kJson, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

ServiceReply RankArchive::off()
{
    return failure(404, "off", QStringLiteral("past ranks are turned off in the rank service"));
}

ServiceReply RankArchive::unknownDomain()
{
    return failure(400, "unknown domain", QStringLiteral("the address names no domain"));
}

ServiceReply RankArchive::stopping()
{
    return failure(503, "busy", QStringLiteral("the rank service is stopping"));
}

ServiceReply RankArchive::tooManyWaiting() const
{
    return failure(
        503, "busy",
        QStringLiteral("too many clients are waiting for %1; try again later").arg(m_base.host()));
}

int RankArchive::waiterCount() const
{
    qsizetype count = m_current ? m_current->waiters.size() : 0;
    for (const Query &query : m_queue)
        count += query.waiters.size();
    return int(count);
}

void RankArchive::deliver(const QList<Waiter> &waiters, const ServiceReply &reply)
{
    for (const Waiter &waiter : waiters) {
        if (waiter.context)
            waiter.answer(reply);
    }
}

RankArchive::Query *RankArchive::waitingFor(const QByteArray &domain)
{
    if (m_current && m_current->domain == domain)
        return &*m_current;
    for (Query &query : m_queue) {
        if (query.domain == domain)
            return &query;
    }
    return nullptr;
}

// The order matters: a kept answer costs nothing; the cap on all waiters applies before joining,
// so a client can be refused even when its domain is already asked; a domain with 8 waiters
// refuses a 9th; only a new domain counts against the queue limit.
void RankArchive::lookup(const QByteArray &domain, QObject *context, Answer answer)
{
    const auto kept = m_kept.constFind(domain);
    if (kept != m_kept.constEnd() && kept->day == today()) {
        answer({200, kJson, kept->answer});
        return;
    }
    // Each waiting client holds a suspended connection of the service, which the connection
    // guard can't close to make room: their number is bounded, or they would fill the server.
    if (waiterCount() >= kMaxWaiters) {
        answer(tooManyWaiting());
        return;
    }
    if (Query *query = waitingFor(domain)) {
        if (query->waiters.size() >= kMaxWaitersPerDomain)
            answer(tooManyWaiting());
        else
            query->waiters.append({context, std::move(answer)});
        return;
    }
    // m_current is not in m_queue, so up to 16 domains wait besides the one under way.
    if (m_queue.size() >= kMaxWaitingDomains) {
        answer(failure(503, "busy",
                       QStringLiteral("too many sites are waiting for %1; try again later")
                           .arg(m_base.host())));
        return;
    }
    Query query{domain, {{context, std::move(answer)}}, {}};
    // The wait counted against longestWait starts here, when the domain is queued.
    query.queued.start();
    m_queue.append(std::move(query));
    schedule();
}

void RankArchive::schedule()
{
    if (m_current)
        return; // finished() schedules again
    // Clients waited on for too long are told so; the archive is asked only for the others.
    while (!m_queue.isEmpty() &&
           m_queue.constFirst().queued.elapsed() > m_timing.longestWait.count()) {
        // Queries are appended in order, so the head has waited longest; the loop stops at the
        // first within its limit. With longestWait at 15 s, a head queued 16 s ago is told busy.
        deliver(
            m_queue.takeFirst().waiters,
            failure(503, "busy",
                    QStringLiteral("%1 is answering others; try again later").arg(m_base.host())));
    }
    if (m_queue.isEmpty())
        return;
    // Before any reply the timer is invalid and the first query starts at once. With spacing 1100
    // ms and 400 ms since the last reply, m_next fires in 700 ms and calls schedule again.
    if (m_lastReply.isValid()) {
        const qint64 since = m_lastReply.elapsed();
        if (since < m_timing.spacing.count()) {
            m_next.start(int(m_timing.spacing.count() - since));
            return;
        }
    }
    startNext();
}

void RankArchive::startNext()
{
    m_current = m_queue.takeFirst();
    m_tooLarge = false;
    m_timedOut = false;
    QUrl url = m_base;
    url.setPath(m_base.path() + QStringLiteral("/api/ranks/domain/") +
                QString::fromLatin1(m_current->domain));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network.get(request);
    m_reply->setParent(this);
    // The reply's buffer fills no further than one byte past the cap, which tells it is over.
    m_reply->setReadBufferSize(kMaxReplyBytes + 1);
    // metaDataChanged lets a declared Content-Length over the cap abort before any body arrives.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &RankArchive::checkSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &RankArchive::checkSize);
    connect(m_reply, &QNetworkReply::finished, this, &RankArchive::finished);
    m_deadline.start(m_timing.replyTimeout);
}

bool RankArchive::overCap(const QNetworkReply &reply)
{
    const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
    return reply.bytesAvailable() > kMaxReplyBytes ||
           (declared.isValid() && declared.toLongLong() > kMaxReplyBytes);
}

void RankArchive::checkSize()
{
    if (!m_reply || !overCap(*m_reply))
        return;
    m_tooLarge = true;
    m_reply->abort(); // finishes the reply
}

void RankArchive::finished()
{
    m_deadline.stop();
    // Every finish restarts it, timeouts and aborts included, so a failed query also spaces the
    // next one.
    m_lastReply.start();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    // Checked again at the end, covering bytes buffered after the last checkSize.
    m_tooLarge = m_tooLarge || overCap(*reply);
    // replyOf reads m_current's domain, so it runs before m_current is moved out and reset;
    // schedule returns early while m_current is set.
    const ServiceReply answer = replyOf(*reply);
    const Query query = std::move(*m_current);
    m_current.reset();
    // Only successful answers are kept; failures are logged with their JSON body.
    if (answer.status == 200)
        keep(query.domain, answer.body);
    else
        qCWarning(serviceLog).noquote()
            << QStringLiteral("no history for %1: %2")
                   .arg(QString::fromLatin1(query.domain), QString::fromUtf8(answer.body));
    deliver(query.waiters, answer);
    schedule();
}

ServiceReply RankArchive::replyOf(QNetworkReply &reply) const
{
    const QString host = m_base.host();
    // The checks run from this object's own aborts, to transport failure, to HTTP status, to the
    // body: 429 becomes a 503 busy, other failures a 502. With the default 10000 ms the timeout
    // reads "10 seconds".
    if (m_tooLarge)
        return failure(502, "bad reply",
                       QStringLiteral("the reply of %1 is larger than %2 KiB")
                           .arg(host)
                           .arg(kMaxReplyBytes / 1024));
    if (m_timedOut)
        return failure(502, "unreachable",
                       QStringLiteral("%1 gave no answer within %2 seconds")
                           .arg(host)
                           .arg(m_timing.replyTimeout.count() / 1000.0));
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return failure(502, "unreachable",
                       QStringLiteral("%1 can't be reached: %2").arg(host, reply.errorString()));
    if (status.toInt() == 429)
        return failure(
            503, "busy",
            QStringLiteral("%1 asks to slow down (HTTP 429); try again later").arg(host));
    if (status.toInt() != 200)
        return failure(502, "unreachable",
                       QStringLiteral("%1 answered HTTP %2").arg(host).arg(status.toInt()));
    if (reply.error() != QNetworkReply::NoError)
        return failure(502, "unreachable",
                       QStringLiteral("%1 broke off its reply: %2").arg(host, reply.errorString()));
    QString error;
    const auto days = DomainHistory::read(reply.readAll(), &error);
    if (!days)
        return failure(502, "bad reply",
                       QStringLiteral("the reply of %1 can't be read: %2").arg(host, error));
    return {200, kJson, DomainHistory::answer(m_current->domain, *days)};
}

void RankArchive::keep(const QByteArray &domain, const QByteArray &answer)
{
    // When full, entries from earlier days are dropped first; if 4096 of today's remain, a new
    // domain is not kept but a kept one is still refreshed.
    const QDate day = today();
    if (m_kept.size() >= kMaxKeptDomains)
        m_kept.removeIf([day](const auto &entry) { return entry.value().day != day; });
    if (m_kept.size() < kMaxKeptDomains || m_kept.contains(domain))
        m_kept.insert(domain, {day, answer});
}

} // namespace services
