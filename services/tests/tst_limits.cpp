// Limits every client is held to: sizes, timeouts and the number of connections.

#include "ConnectionGuard.h"
#include "ServiceHarness.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <list>

#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

const QByteArray kList = QByteArrayLiteral("100,example.com\n");

// A client speaking raw HTTP, to send what no well-behaved client would.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        m_connected = m_socket.waitForConnected(2000);
        QObject::connect(&m_socket, &QTcpSocket::readyRead,
                         [this] { m_received += m_socket.readAll(); });
    }

    bool connected() const
    {
        return m_connected && m_socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits for the server to close the connection; false when it is still open after ms.
    bool waitForClose(int ms)
    {
        return QTest::qWaitFor(
            [this] { return m_socket.state() != QAbstractSocket::ConnectedState; }, ms);
    }
    // Waits for a whole status line; 0 when none came within ms.
    int waitForStatus(int ms)
    {
        if (!QTest::qWaitFor([this] { return m_received.contains("\r\n"); }, ms))
            return 0;
        return m_received.startsWith("HTTP/1.1 ") ? m_received.mid(9, 3).toInt() : 0;
    }
    const QByteArray &received() const { return m_received; }
    void close() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
};

// A client that sends the start of a request and nothing more, from a given local address,
// and connects again whenever the server closes it.
class SlowClient
{
public:
    SlowClient(const QHostAddress &from, quint16 port) : m_from(from), m_port(port)
    {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] {
            ++s_connections;
            m_socket.write("GET /data?cli=10&url=exa");
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket,
                         [this] { QTimer::singleShot(0, &m_socket, [this] { connect(); }); });
        connect();
    }
    // Connections made by all slow clients so far.
    static int connections() { return s_connections; }

private:
    void connect()
    {
        m_socket.abort();
        m_socket.bind(m_from);
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
    }

    static inline int s_connections = 0;
    const QHostAddress m_from;
    const quint16 m_port;
    QTcpSocket m_socket;
};

// A rank request of exactly size bytes, request line and headers with the blank line.
QByteArray requestOfSize(qsizetype size)
{
    const QByteArray start = "GET /data?pad=";
    const QByteArray end = "&cli=10&url=example.com HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    return start + QByteArray(size - start.size() - end.size(), 'a') + end;
}

// A rank request whose headers add up to size bytes.
QByteArray requestWithHeadersOfSize(qsizetype size)
{
    QByteArray request = "GET /data?cli=10&url=example.com HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const QByteArray name = "X-Padding: ";
    while (request.size() + 2 < size) {
        const qsizetype room = size - request.size() - 2 - name.size() - 2;
        request += name + QByteArray(qBound(qsizetype(1), room, qsizetype(100)), 'a') + "\r\n";
    }
    return request + "\r\n";
}

} // namespace

class TestLimits : public QObject
{
    Q_OBJECT

private slots:
    void headerSize_data();
    void headerSize();
    void bodyRefusedBeforeSent_data();
    void bodyRefusedBeforeSent();
    void chunkedBodyOverLimit_data();
    void chunkedBodyOverLimit();
    void idleClientDisconnected();
    void slowClientDisconnected();
    void keepAliveClockRestartsAfterReply();
    void idleConnectionsMakeRoom();
    void slowClientsDelayNoOne_data();
    void slowClientsDelayNoOne();
    void historyWaitersLeaveRoom_data();
    void historyWaitersLeaveRoom();
    void overShareClosesOneWaiting_data();
    void overShareClosesOneWaiting();
};

void TestLimits::headerSize_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QList<int>>("statuses");

    QTest::newRow("16 KiB request") << requestOfSize(16384) << QList<int>{200};
    QTest::newRow("a byte over") << requestOfSize(16385) << QList<int>{431};
    // Beyond what a connection may hold at all, the server refuses before reading more. It
    // closes with the rest unread, so TCP may reset the connection and drop the refusal before
    // the client reads it (0: no status, and the connection closed).
    QTest::newRow("1 MiB request line") << requestOfSize(1 << 20) << QList<int>{414, 431, 0};
    QTest::newRow("headers of 16 KiB") << requestWithHeadersOfSize(16384) << QList<int>{200};
    QTest::newRow("headers a byte over") << requestWithHeadersOfSize(16385) << QList<int>{431};
    QTest::newRow("headers beyond what a connection holds")
        << requestWithHeadersOfSize(256 * 1024) << QList<int>{431, 0};
}

void TestLimits::headerSize()
{
    QFETCH(QByteArray, request);
    QFETCH(QList<int>, statuses);

    ServiceHarness service(kList);
    QVERIFY(service.ok());
    RawClient client(service.port());
    QVERIFY(client.connected());
    client.send(request);
    const int status = client.waitForStatus(5000);
    QVERIFY2(statuses.contains(status), client.received().left(200).constData());
    if (status == 0)
        QVERIFY(client.waitForClose(1000));
    if (status == 200)
        QVERIFY(QTest::qWaitFor([&] { return client.received().contains("TEXT=\"100\""); }));
}

void TestLimits::bodyRefusedBeforeSent_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<int>("status");

    // A body a little over the limit is read and dropped so that the client reads the refusal;
    // a large one is refused on the headers alone.
    QTest::newRow("64 KiB") << qsizetype(65536) << 400; // read, and found to be no chart
    QTest::newRow("a byte over") << qsizetype(65537) << 413;
    QTest::newRow("1 MiB") << qsizetype(1 << 20) << 413;
    QTest::newRow("a byte over 1 MiB") << qsizetype((1 << 20) + 1) << 413;
    QTest::newRow("300 MB") << qsizetype(300) * 1000 * 1000 << 413;
}

void TestLimits::bodyRefusedBeforeSent()
{
    QFETCH(qsizetype, length);
    QFETCH(int, status);

    ServiceHarness service(kList);
    QVERIFY(service.ok());
    RawClient client(service.port());
    QVERIFY(client.connected());
    client.send("POST /chart HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                "application/x-www-form-urlencoded\r\nContent-Length: " +
                QByteArray::number(length) + "\r\n\r\n");
    if (length > services::ServerLimits::kMaxDroppedBodyBytes) {
        // Not a byte of the body is needed for the refusal, and the connection closes.
        QCOMPARE(client.waitForStatus(5000), 413);
        QVERIFY(client.received().contains("body is larger than 65536 bytes"));
        QVERIFY(client.waitForClose(5000));
        return;
    }
    client.send(QByteArray(length, 'a'));
    QCOMPARE(client.waitForStatus(5000), status);
}

void TestLimits::chunkedBodyOverLimit_data()
{
    QTest::addColumn<int>("chunks");
    QTest::addColumn<int>("status"); // 0: closed without a reply

    // Chunks of 16 KiB: a body sent in chunks gives no length beforehand.
    QTest::newRow("5 chunks") << 5 << 413;
    QTest::newRow("65 chunks") << 65 << 0;
}

void TestLimits::chunkedBodyOverLimit()
{
    QFETCH(int, chunks);
    QFETCH(int, status);

    ServiceHarness service(kList);
    QVERIFY(service.ok());
    RawClient client(service.port());
    QVERIFY(client.connected());
    client.send("POST /chart HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray chunk = QByteArray(16 * 1024, 'a');
    for (int i = 0; i < chunks && client.connected(); ++i)
        client.send(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    client.send("0\r\n\r\n");
    if (status == 0) {
        QVERIFY(client.waitForClose(5000));
        QVERIFY(client.received().isEmpty());
        return;
    }
    QCOMPARE(client.waitForStatus(5000), status);
}

void TestLimits::idleClientDisconnected()
{
    services::ServerLimits limits;
    limits.idleTimeout = 1s;
    ServiceHarness service(kList, limits);
    QVERIFY(service.ok());
    RawClient client(service.port());
    QVERIFY(client.connected());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(client.waitForClose(5000));
    QVERIFY(timer.elapsed() >= 900);
    QVERIFY(client.received().isEmpty());
}

void TestLimits::slowClientDisconnected()
{
    // One byte every 200 ms is never idle for a second, yet the request is never whole.
    services::ServerLimits limits;
    limits.idleTimeout = 1s;
    limits.requestTimeout = 2s;
    ServiceHarness service(kList, limits);
    QVERIFY(service.ok());
    RawClient client(service.port());
    QVERIFY(client.connected());
    const QByteArray request = requestOfSize(200);
    QElapsedTimer timer;
    timer.start();
    qsizetype sent = 0;
    while (sent < request.size() - 1 && !client.waitForClose(200))
        client.send(request.mid(sent++, 1));
    QVERIFY2(timer.elapsed() < 4000, "the slow client was not disconnected");
    QVERIFY(timer.elapsed() >= 1900);
    QVERIFY(client.received().isEmpty());
}

void TestLimits::keepAliveClockRestartsAfterReply()
{
    // Requests sent promptly one after another on one connection are each within the limit,
    // though together they take longer than it.
    services::ServerLimits limits;
    limits.requestTimeout = 1s;
    ServiceHarness service(kList, limits);
    QVERIFY(service.ok());
    RawClient client(service.port());
    QVERIFY(client.connected());
    for (int i = 0; i < 4; ++i) {
        client.send(requestOfSize(200));
        QVERIFY(QTest::qWaitFor([&] { return client.received().count("TEXT=\"100\"") == i + 1; },
                                2000));
        QCOMPARE(client.received().count("TEXT=\"100\""), i + 1);
        QTest::qWait(400);
    }
}

void TestLimits::idleConnectionsMakeRoom()
{
    services::ServerLimits limits;
    limits.maxConnections = 4; // room for three, and one more while the oldest closes
    ServiceHarness service(kList, limits);
    QVERIFY(service.ok());
    std::list<RawClient> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(service.port());
        QVERIFY(held.back().connected());
        // A request answered shows the connection was taken.
        held.back().send(requestOfSize(200));
        QCOMPARE(held.back().waitForStatus(2000), 200);
    }

    // The connection that has waited longest for its next request makes room for a new one.
    RawClient newcomer(service.port());
    newcomer.send(requestOfSize(200));
    QCOMPARE(newcomer.waitForStatus(3000), 200);
    QVERIFY(held.front().waitForClose(3000));
    held.back().send(requestOfSize(200));
    QVERIFY(
        QTest::qWaitFor([&] { return held.back().received().count("TEXT=\"100\"") == 2; }, 3000));
}

void TestLimits::slowClientsDelayNoOne_data()
{
    QTest::addColumn<QStringList>("slowAddresses");

    // Every 127.x.y.z address reaches this machine: slow clients may share the ordinary
    // client's address, or come from many others.
    QTest::newRow("from the client's own address") << QStringList{"127.0.0.1"};
    QStringList many;
    for (int i = 2; i < 10; ++i)
        many << QStringLiteral("127.0.0.%1").arg(i);
    QTest::newRow("from eight other addresses") << many;
}

void TestLimits::slowClientsDelayNoOne()
{
    QFETCH(QStringList, slowAddresses);

    services::ServerLimits limits;
    limits.maxConnections = 64;
    // A client stuck behind the slow ones would wait for them to time out: a minute.
    limits.idleTimeout = 60s;
    limits.requestTimeout = 60s;
    ServiceHarness service(kList, limits);
    QVERIFY(service.ok());
    // Far more slow clients than connections: each sends part of its headers and waits, and
    // connects again at once when closed.
    std::list<SlowClient> slow;
    for (int i = 0; i < 200; ++i)
        slow.emplace_back(QHostAddress(slowAddresses[i % slowAddresses.size()]), service.port());
    QVERIFY(QTest::qWaitFor([&] { return SlowClient::connections() >= 200; }, 30000));

    qint64 slowest = 0;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        RawClient client(service.port());
        QVERIFY(client.connected());
        client.send(requestOfSize(200));
        // A second is the promise; the bench measures it. Here only a wait as long as the
        // timeouts fails, however slow the build or the machine.
        QCOMPARE(client.waitForStatus(30000), 200);
        slowest = qMax(slowest, timer.elapsed());
    }
    QVERIFY2(slowest < 30000, qPrintable(QStringLiteral("slowest reply: %1 ms").arg(slowest)));
}

void TestLimits::historyWaitersLeaveRoom_data()
{
    QTest::addColumn<int>("domains");
    QTest::addColumn<int>("waiting"); // of the requests, those left waiting for the archive

    using services::RankArchive;
    QTest::newRow("one domain") << 1 << RankArchive::kMaxWaitersPerDomain;
    QTest::newRow("six domains") << 6 << RankArchive::kMaxWaiters;
}

void TestLimits::historyWaitersLeaveRoom()
{
    QFETCH(int, domains);
    QFETCH(int, waiting);

    QTcpServer silent; // takes the archive's first query and never answers it
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    // As many history requests as the address may hold connections, so that those left waiting
    // on the archive would keep any further request of the address out.
    services::ServerLimits limits;
    limits.maxConnectionsPerAddress = 48;
    ServiceHarness service(kList, limits);
    QVERIFY(service.ok());
    service.setArchive(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())),
                       {1100ms, 60s, 60s});
    std::list<RawClient> asking;
    for (int i = 0; i < limits.maxConnectionsPerAddress; ++i) {
        asking.emplace_back(service.port());
        QVERIFY(asking.back().connected());
        asking.back().send("GET /history?url=site" + QByteArray::number(i % domains) +
                           ".example HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    const auto answered = [&] {
        return std::count_if(asking.cbegin(), asking.cend(),
                             [](const RawClient &client) { return !client.received().isEmpty(); });
    };
    // Those beyond the waiters allowed are told at once; waiting, they would wait a minute.
    const qsizetype busy = limits.maxConnectionsPerAddress - waiting;
    QTRY_COMPARE_WITH_TIMEOUT(answered(), busy, 30000);
    const QByteArray tooMany = "{\"error\":\"busy\",\"message\":\"too many clients";
    for (RawClient &client : asking) {
        if (!client.received().isEmpty()) {
            QCOMPARE(client.waitForStatus(1000), 503);
            QVERIFY(client.received().contains(tooMany));
        }
    }
    // A rank request of the same address is answered meanwhile.
    RawClient rank(service.port());
    QVERIFY(rank.connected());
    rank.send(requestOfSize(200));
    QCOMPARE(rank.waitForStatus(30000), 200);
    QCOMPARE(answered(), busy);
}

void TestLimits::overShareClosesOneWaiting_data()
{
    QTest::addColumn<QList<bool>>("haveRequests"); // of the two connections already open
    QTest::addColumn<int>("closed");               // 2: the new, third one

    QTest::newRow("both wait") << QList<bool>{false, false} << 0;
    QTest::newRow("the second waits") << QList<bool>{true, false} << 1;
    QTest::newRow("neither waits") << QList<bool>{true, true} << 2;
}

void TestLimits::overShareClosesOneWaiting()
{
    QFETCH(QList<bool>, haveRequests);
    QFETCH(int, closed);

    // Two connections an address, each a socket pair whose other end tells whether it was shut.
    services::ConnectionGuard guard(10s, 2, 100);
    int pairs[3][2];
    char keys[3]; // the connections are only told apart by their addresses
    const auto connection = [&keys](int i) { return reinterpret_cast<MHD_Connection *>(&keys[i]); };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pairs[i]), 0);
        guard.opened(connection(i), pairs[i][0], "address");
        if (i < 2 && haveRequests[i])
            guard.requestReceived(connection(i));
    }
    for (int i = 0; i < 3; ++i) {
        char byte = 0;
        const bool shut = ::recv(pairs[i][1], &byte, 1, MSG_DONTWAIT) == 0;
        QCOMPARE(shut, i == closed);
        guard.closed(connection(i));
        ::close(pairs[i][0]);
        ::close(pairs[i][1]);
    }
}

QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
