#pragma once

#include "ServiceRoutes.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

namespace services
{

// Asks the list provider's archive (GET <base>/api/ranks/domain/<domain>) for the daily ranks
// of domains, for every client of the service, and answers each with the service's history
// answer (DomainHistory) or a failure in words.
//
// The archive allows one query a second from an address: queries go out one at a time, each
// starting a while after the reply to the one before has come, however many clients ask. A
// domain's answer is kept for the rest of the (UTC) day. Clients that would wait too long are
// told the service is busy rather than kept waiting: past a queue of domains, past a number of
// clients (each holds a connection of the service while it waits), or once one has waited its
// limit. A reply is read up to 64 KiB and for a limited time.
//
// Lives on one thread (the service's main thread), which calls lookup() and gets the answers.
class RankArchive : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(const ServiceReply &)>;
    struct Timing {
        // From the end of one reply to the start of the next query: a second, and a margin.
        // Counted from the reply rather than the query's start, so that queries arrive at the
        // archive more than a second apart however long each takes on its way.
        std::chrono::milliseconds spacing{1100};
        std::chrono::milliseconds replyTimeout{10 * 1000}; // for a whole reply
        std::chrono::milliseconds longestWait{15 * 1000};  // before a query starts
    };
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;
    static constexpr int kMaxWaitingDomains = 16;
    // Clients waiting for one domain, and for all together, the query under way included.
    static constexpr int kMaxWaitersPerDomain = 8;
    static constexpr int kMaxWaiters = 32;
    static constexpr int kMaxKeptDomains = 4096;

    explicit RankArchive(const QUrl &base, Timing timing, QObject *parent = nullptr);
    explicit RankArchive(const QUrl &base, QObject *parent = nullptr)
        : RankArchive(base, Timing(), parent)
    {
    }
    ~RankArchive() override;

    // Answers with the domain's daily ranks, at once when it was asked today already, later
    // otherwise; answer is dropped if context is gone by then.
    void lookup(const QByteArray &domain, QObject *context, Answer answer);

    // The failures a client of the service is told about before any query.
    static ServiceReply off();
    static ServiceReply unknownDomain();
    static ServiceReply stopping();

private:
    struct Waiter {
        QPointer<QObject> context;
        Answer answer;
    };
    struct Query {
        QByteArray domain;
        QList<Waiter> waiters;
        QElapsedTimer queued;
    };
    struct Kept {
        QDate day;
        QByteArray answer;
    };

    static ServiceReply failure(int status, const char *code, const QString &message);
    ServiceReply tooManyWaiting() const;
    int waiterCount() const;
    static void deliver(const QList<Waiter> &waiters, const ServiceReply &reply);
    static QDate today();
    Query *waitingFor(const QByteArray &domain);
    // Starts the next query when the spacing allows, turning away those waited too long.
    void schedule();
    void startNext();
    static bool overCap(const QNetworkReply &reply);
    void checkSize();
    void finished();
    ServiceReply replyOf(QNetworkReply &reply) const;
    void keep(const QByteArray &domain, const QByteArray &answer);

    const QUrl m_base;
    const Timing m_timing;
    QNetworkAccessManager m_network;
    QList<Query> m_queue;
    std::optional<Query> m_current;
    QPointer<QNetworkReply> m_reply;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    QElapsedTimer m_lastReply; // since the last reply finished
    QTimer m_next;
    QTimer m_deadline;
    QHash<QByteArray, Kept> m_kept;
};

} // namespace services
