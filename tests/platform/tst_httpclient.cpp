/*
 * Exercises HttpClient against ScriptedHttpServer, a local server whose script maps each request
 * target to a reply, or to no reply to hold the request. Results come back as signals:
 * pageReceived with the address, status, headers and body, pageTooLarge with the address, or
 * failed with the address. Each test spies on them and checks which one fired and how often. The
 * cases cover any status counting as a page, POSTs without a body, a new request replacing one in
 * flight, the page size limit, a server that never ends its page, and which redirects are
 * followed.
 */
#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"
#include "platform/HttpClient.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageOfAnyStatus_data();
    void pageOfAnyStatus();
    void postSendsNoBody();
    void newRequestAbandonsTheOneInFlight();
    void pageSizeLimit_data();
    void pageSizeLimit();
    void endlessPageIsNotRead();
    void redirects_data();
    void redirects();
};

void TestHttpClient::pageOfAnyStatus_data()
{
    QTest::addColumn<int>("status");
    // 404 and 500 are delivered as pages, not failures: the status goes to the caller to judge.
    QTest::newRow("200") << 200;
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
}

void TestHttpClient::pageOfAnyStatus()
{
    QFETCH(int, status);
    ScriptedHttpServer server;
    server.setScript([status](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({status, "text/html", "the page"});
    });
    HttpClient client;
    QSignalSpy pages(&client, &HttpClient::pageReceived);
    QSignalSpy failures(&client, &HttpClient::failed);
    client.get(server.base() + "/anything");
    QVERIFY(pages.wait());
    QCOMPARE(pages.at(0).at(0).toString(), server.base() + "/anything");
    QCOMPARE(pages.at(0).at(1).toInt(), status);
    const auto headers = pages.at(0).at(2).value<HttpClient::Headers>();
    QVERIFY(headers.contains({"Content-Type", "text/html"}));
    QCOMPARE(pages.at(0).at(3).toByteArray(), QByteArray("the page"));
    QVERIFY(failures.isEmpty());
    QVERIFY(!client.isBusy());
}

void TestHttpClient::postSendsNoBody()
{
    ScriptedHttpServer server;
    server.setScript([](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({200, "image/png", "PNG"});
    });
    HttpClient client;
    QSignalSpy pages(&client, &HttpClient::pageReceived);
    client.post(server.base() + "/chart?cht=lc&chd=t:1,2");
    QVERIFY(pages.wait());
    // requestHeads holds each request's head as the server received it; a POST with nothing to
    // send must still state Content-Length: 0.
    const QByteArray head = server.requestHeads.constFirst();
    QVERIFY(head.startsWith("POST /chart?cht=lc&chd=t:1,2 HTTP/1.1\r\n"));
    QVERIFY(head.contains("\r\nContent-Length: 0"));
}

void TestHttpClient::newRequestAbandonsTheOneInFlight()
{
    ScriptedHttpServer server;
    server.setScript([](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
        // Returning nullopt makes the server hold the request unanswered until release, and
        // heldCount counts it.
        if (target == "/first")
            return std::nullopt; // held
        return ScriptedHttpServer::Reply{200, "text/plain", "second"};
    });
    HttpClient client;
    QSignalSpy pages(&client, &HttpClient::pageReceived);
    QSignalSpy failures(&client, &HttpClient::failed);
    client.get(server.base() + "/first");
    // Waiting until the server holds the first request makes sure it was really sent before the
    // second replaces it.
    QTRY_COMPARE(server.heldCount(), 1);
    client.get(server.base() + "/second");
    QVERIFY(pages.wait());
    // Answering the abandoned request late must not produce a second page; the 100 ms wait gives
    // such a stray reply time to arrive.
    server.release({200, "text/plain", "first"});
    QTest::qWait(100);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(3).toByteArray(), QByteArray("second"));
    QVERIFY(failures.isEmpty());
}

void TestHttpClient::pageSizeLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("delivered");
    // A body of exactly the limit is delivered; one byte more gives pageTooLarge instead, and a
    // limit of -1 lets a body of any size through.
    QTest::newRow("at the limit") << 65536 << 65536 << true;
    QTest::newRow("one byte past") << 65536 << 65537 << false;
    QTest::newRow("far past") << 65536 << 4400000 << false;
    QTest::newRow("no limit") << -1 << 4400000 << true;
}

void TestHttpClient::pageSizeLimit()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QFETCH(bool, delivered);
    ScriptedHttpServer server;
    server.setScript([size](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({200, "text/xml", QByteArray(size, 'x')});
    });
    HttpClient client;
    client.setMaxPageSize(limit);
    QSignalSpy pages(&client, &HttpClient::pageReceived);
    QSignalSpy tooLarge(&client, &HttpClient::pageTooLarge);
    QSignalSpy failures(&client, &HttpClient::failed);
    client.get(server.base() + "/page");
    // Waits for either outcome, since which one comes is what each row decides.
    QTRY_COMPARE(pages.size() + tooLarge.size(), 1);
    QCOMPARE(pages.size(), delivered ? 1 : 0);
    if (delivered)
        QCOMPARE(pages.at(0).at(3).toByteArray().size(), size);
    else
        QCOMPARE(tooLarge.at(0).at(0).toString(), server.base() + "/page");
    QVERIFY(failures.isEmpty());
    QVERIFY(!client.isBusy());
    // Waiting again catches a second signal, such as failed arriving after pageTooLarge, which the
    // total of 1 would rule out.
    QTest::qWait(50);
    QCOMPARE(pages.size() + tooLarge.size() + failures.size(), 1);
}

void TestHttpClient::endlessPageIsNotRead()
{
    // A server that sends a page without a length and would go on for 64 MiB.
    constexpr qint64 kEndless = 64 * 1024 * 1024;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    qint64 sent = 0;
    bool closed = false;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        // Keeps less than about 64 KiB queued on the socket, adding 16 KiB at a time as bytes
        // drain, so the body goes out only as fast as the client reads it, and stops at kEndless.
        const auto more = [&, socket] {
            while (socket->bytesToWrite() < 65536 && sent < kEndless)
                sent += socket->write(QByteArray(16384, 'x'));
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, more] {
            socket->readAll();
            // With no Content-Length and Connection: close the page ends only when the server
            // closes, which it does not do before kEndless.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
            more();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        connect(socket, &QTcpSocket::disconnected, socket, [&closed] { closed = true; });
    });
    HttpClient client;
    client.setMaxPageSize(65536);
    QSignalSpy tooLarge(&client, &HttpClient::pageTooLarge);
    client.get(QStringLiteral("http://127.0.0.1:%1/endless").arg(server.serverPort()));
    QVERIFY(tooLarge.wait());
    // The client dropped the connection long before the page could end.
    QTRY_VERIFY(closed);
    // A client that read on to the end would let sent reach 64 MiB; staying under half of that
    // shows it closed early.
    QVERIFY2(sent < kEndless / 2, qPrintable(QString::number(sent)));
}

void TestHttpClient::redirects_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("location"); // "%1": this server's port, "%2": another server's
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("followed");
    QTest::newRow("same host and port") << false << "http://127.0.0.1:%1/moved" << 302 << true;
    QTest::newRow("relative") << false << "/moved" << 301 << true;
    QTest::newRow("another host name") << false << "http://localhost:%1/moved" << 302 << false;
    QTest::newRow("another address") << false << "http://127.0.0.2:%1/moved" << 301 << false;
    QTest::newRow("another port") << false << "http://127.0.0.1:%2/moved" << 302 << false;
    QTest::newRow("post, same host and port") << true << "http://127.0.0.1:%1/moved" << 307 << true;
    QTest::newRow("post, another host") << true << "http://localhost:%1/moved" << 307 << false;
}

// A redirect is followed only to the same scheme, host and port; one to anywhere else fails the
// request before anything is sent there.
void TestHttpClient::redirects()
{
    QFETCH(bool, post);
    QFETCH(QString, location);
    QFETCH(int, status);
    QFETCH(bool, followed);
    ScriptedHttpServer server;
    ScriptedHttpServer other;
    const QByteArray to = location.replace("%1", QString::number(QUrl(server.base()).port()))
                              .replace("%2", QString::number(QUrl(other.base()).port()))
                              .toUtf8();
    // Every target but /moved gets the row's status with a Location header holding to.
    server.setScript([&](const QByteArray &target) {
        if (target == "/moved")
            return std::optional<ScriptedHttpServer::Reply>({200, "text/plain", "moved here"});
        return std::optional<ScriptedHttpServer::Reply>(
            {status, "text/html", "elsewhere", {{"Location", to}}});
    });
    other.setScript([](const QByteArray &) {
        return std::optional<ScriptedHttpServer::Reply>({200, "text/plain", "moved here"});
    });
    HttpClient client;
    QSignalSpy pages(&client, &HttpClient::pageReceived);
    QSignalSpy failures(&client, &HttpClient::failed);
    if (post)
        client.post(server.base() + "/start");
    else
        client.get(server.base() + "/start");
    // A followed redirect delivers the page from /moved; otherwise failed must come for /start and
    // /moved is never requested.
    QTRY_COMPARE(pages.size() + failures.size(), 1);
    QCOMPARE(pages.size(), followed ? 1 : 0);
    if (followed) {
        QCOMPARE(pages.at(0).at(3).toByteArray(), QByteArray("moved here"));
        QCOMPARE(server.targets, (QList<QByteArray>{"/start", "/moved"}));
    } else {
        QCOMPARE(failures.at(0).at(0).toString(), server.base() + "/start");
        QCOMPARE(server.targets, QList<QByteArray>{"/start"});
    }
    // No row may reach the other server, not even the one whose Location names its port.
    QVERIFY(other.targets.isEmpty());
    QVERIFY(!client.isBusy());
}

TALLYHAWK_TEST_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
