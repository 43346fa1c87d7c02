#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 that answers from a script and records every request head
// byte for byte. A request the script does not answer is held open until release() is called.
class ScriptedHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "text/xml";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {}; // sent besides the type and length
    };
    // Given the request target (path and query as sent), the reply, or nullopt to hold it.
    using Script = std::function<std::optional<Reply>(const QByteArray &target)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);

    void setScript(Script script) { m_script = std::move(script); }
    // The requests for the rank service's status document and site histories ("/status",
    // "/history?...") go to this script instead, and are recorded in sideTargets, so that the
    // rank script and the counts of targets see rank requests alone. Without one they get 404,
    // as from a rank service that serves neither.
    void setSideScript(Script script) { m_sideScript = std::move(script); }
    // Whether a target is one of those.
    static bool isSideTarget(const QByteArray &target);
    // The base URL, such as http://127.0.0.1:41234.
    QString base() const;

    QList<QByteArray> requestHeads; // every request head, up to the blank line
    QList<QByteArray> targets;      // every request target, in order
    QList<QByteArray> sideTargets;  // every status and history request target, in order

    // Answers every held request with `reply`.
    void release(const Reply &reply);
    int heldCount() const;

Q_SIGNALS:
    void requestArrived(const QByteArray &target);

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    static void respond(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    Script m_script;
    Script m_sideScript;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
};
