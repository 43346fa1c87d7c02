// Rank request latency while slow clients crowd the service: 600 clients that send part of a
// request and wait, connecting again whenever they are closed, from the client's own address
// and from eight other loopback addresses. Beside it, the floor: the same requests to the same
// service in the same run before the slow clients come.
//
//   bench_services_slowclients [SERVICE_BIN] [LIST]
//     (defaults: tallyhawk-services beside this program, data/demo-top-sites.csv)
//
// Each rank request opens a connection of its own, as a new client would.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <list>
#include <vector>

namespace
{

constexpr quint16 kPort = 18790;
constexpr int kSlowClients = 600;
constexpr int kRequests = 2000;

std::atomic<int> slowConnections{0};

// Sends the start of a request and nothing more; connects again whenever it is closed.
class SlowClient
{
public:
    explicit SlowClient(const QHostAddress &from) : m_from(from)
    {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] {
            ++slowConnections;
            m_socket.write("GET /data?cli=10&url=exa");
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket,
                         [this] { QTimer::singleShot(0, &m_socket, [this] { connect(); }); });
        connect();
    }

private:
    void connect()
    {
        m_socket.abort();
        m_socket.bind(m_from);
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), kPort);
    }

    const QHostAddress m_from;
    QTcpSocket m_socket;
};

// One rank request on a connection of its own; its latency in milliseconds, -1 on failure.
double rankRequest()
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), kPort);
    if (!socket.waitForConnected(30000))
        return -1;
    socket.write("GET /data?cli=10&url=example.com HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Connection: close\r\n\r\n");
    QByteArray reply;
    while (!reply.contains("</ALEXA>") && socket.waitForReadyRead(30000))
        reply += socket.readAll();
    return reply.startsWith("HTTP/1.1 200") ? timer.nsecsElapsed() / 1e6 : -1;
}

struct Latencies {
    double median = 0;
    double p99 = 0;
    double worst = 0;
    int failed = 0;
};

Latencies measure()
{
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < kRequests; ++i) {
        const double latency = rankRequest();
        if (latency < 0)
            ++failed;
        else
            ms.push_back(latency);
    }
    if (ms.empty())
        return {0, 0, 0, failed};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(),
            failed};
}

void print(const char *name, const Latencies &l)
{
    std::printf("%-44s %9.2f %9.2f %9.2f %7d\n", name, l.median, l.p99, l.worst, l.failed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Room for the slow clients' sockets.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    const QStringList args = app.arguments();
    const QString service = args.value(1, QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/tallyhawk-services"));
    const QString list = args.value(2, QStringLiteral("data/demo-top-sites.csv"));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(service,
                 {QStringLiteral("--list"), list, QStringLiteral("--port"), QString::number(kPort),
                  QStringLiteral("--workers"), QStringLiteral("2")});
    server.waitForStarted();
    QElapsedTimer started;
    started.start();
    while (rankRequest() < 0) {
        if (started.elapsed() > 30000 || server.state() != QProcess::Running) {
            std::fprintf(stderr, "the service at %s did not answer\n", qPrintable(service));
            return 1;
        }
        QThread::msleep(100);
    }

    const Latencies floor = measure();

    // The slow clients live on a thread of their own, which keeps them connecting.
    QThread crowd;
    QObject onCrowd;
    onCrowd.moveToThread(&crowd);
    std::list<SlowClient> *clients = nullptr;
    crowd.start();
    QMetaObject::invokeMethod(
        &onCrowd,
        [&clients] {
            clients = new std::list<SlowClient>;
            for (int i = 0; i < kSlowClients; ++i)
                clients->emplace_back(QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + i % 9)));
        },
        Qt::BlockingQueuedConnection);
    while (slowConnections < kSlowClients)
        QThread::msleep(10);
    // Connections the server has not taken yet wait in the kernel's queue, already connected
    // for the client: give the server time to take them all and to start closing some.
    QThread::sleep(3);
    const int settled = slowConnections;
    const Latencies crowded = measure();
    const int churn = slowConnections - settled;
    QMetaObject::invokeMethod(
        &onCrowd, [&clients] { delete clients; }, Qt::BlockingQueuedConnection);
    crowd.quit();
    crowd.wait();
    server.terminate();
    server.waitForFinished();

    std::printf("%d rank requests, each on a new connection; service --workers 2, "
                "--max-connections 512\n",
                kRequests);
    std::printf("%-44s %9s %9s %9s %7s\n", "latency, ms", "median", "99%", "worst", "failed");
    print("no other clients (floor)", floor);
    print("600 slow clients, 9 addresses", crowded);
    std::printf("slow clients closed and connecting again meanwhile: %d\n", churn);
    std::printf("goal: worst latency among slow clients <= 1000 ms\n");
    return 0;
}
