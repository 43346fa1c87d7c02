#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"
#include "platform/HttpClient.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageOfAnyStatus_data();
    void pageOfAnyStatus();
    void postSendsNoBody();
    void newRequestAbandonsTheOneInFlight();
};

void TestHttpClient::pageOfAnyStatus_data()
{
    QTest::addColumn<int>("status");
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
    const QByteArray head = server.requestHeads.constFirst();
    QVERIFY(head.startsWith("POST /chart?cht=lc&chd=t:1,2 HTTP/1.1\r\n"));
    QVERIFY(head.contains("\r\nContent-Length: 0"));
}

void TestHttpClient::newRequestAbandonsTheOneInFlight()
{
    ScriptedHttpServer server;
    server.setScript([](const QByteArray &target) -> std::optional<ScriptedHttpServer::Reply> {
        if (target == "/first")
            return std::nullopt; // held
        return ScriptedHttpServer::Reply{200, "text/plain", "second"};
    });
    HttpClient client;
    QSignalSpy pages(&client, &HttpClient::pageReceived);
    QSignalSpy failures(&client, &HttpClient::failed);
    client.get(server.base() + "/first");
    QTRY_COMPARE(server.heldCount(), 1);
    client.get(server.base() + "/second");
    QVERIFY(pages.wait());
    server.release({200, "text/plain", "first"});
    QTest::qWait(100);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(3).toByteArray(), QByteArray("second"));
    QVERIFY(failures.isEmpty());
}

TALLYHAWK_TEST_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
