// Rank requests over HTTP: which domain a site text finds, the reply bytes, other paths.

#include "ServiceHarness.h"

#include <QTest>

#include <initializer_list>

namespace
{

// A DNS-based list ranks bare public suffixes too.
const QByteArray kList = QByteArrayLiteral("1,com\n"
                                           "2,co.uk\n"
                                           "3,com.au\n"
                                           "4,blogspot.com\n"
                                           "50,example.org\n"
                                           "100,example.com\n"
                                           "200,example.co.uk\n"
                                           "250,example.com.au\n"
                                           "300,blog.example.org\n"
                                           "400,10.0.0.1\n"
                                           "401,0.0.1\n"
                                           "5000,example.net\n");

// A host of labels of the given lengths in front of example.com.
QString hostBefore(std::initializer_list<int> labelLengths)
{
    QString host;
    char letter = 'a';
    // Each label uses the next letter, for example {63,63,63,49} gives 3 × 64 + 50 + 11 = 253
    // characters and {63,63,63,50} gives 254.
    for (const int length : labelLengths)
        host += QString(length, QLatin1Char(letter++)) + QLatin1Char('.');
    return host + QStringLiteral("example.com");
}

// Because nothing is encoded, "&", "?" and spaces in the site text reach the service raw, and the
// service must split the query itself.
QString rankPath(const QString &siteText)
{
    // Appended as the program appends it: no encoding of its own.
    return QStringLiteral("/data?cli=10&url=") + siteText;
}

} // namespace

class TestRankRequests : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test row, so each row gets a fresh service loaded with kList.
    void init();
    void cleanup();
    void findsDomain_data();
    void findsDomain();
    void knownReplyBytes();
    void unknownReplyBytes();
    void siteInfoPage_data();
    void siteInfoPage();
    void otherPathsAreNotFound_data();
    void otherPathsAreNotFound();

private:
    // Owned here, created in init and destroyed in cleanup.
    std::unique_ptr<ServiceHarness> m_service;
};

void TestRankRequests::init()
{
    m_service = std::make_unique<ServiceHarness>(kList);
    QVERIFY(m_service->ok());
}

void TestRankRequests::cleanup()
{
    m_service.reset();
}

// Rows pin the lookup rules: a held subdomain is answered for itself, otherwise the registrable
// domain under a held suffix is used, and a bare suffix is answered only when asked for exactly.
void TestRankRequests::findsDomain_data()
{
    QTest::addColumn<QString>("siteText");
    QTest::addColumn<QString>("domain"); // empty: the list does not hold the site
    QTest::addColumn<int>("rank");

    QTest::newRow("bare host") << "example.com"
                               << "example.com" << 100;
    QTest::newRow("http scheme") << "http://example.com"
                                 << "example.com" << 100;
    QTest::newRow("https, trailing slash") << "https://example.com/"
                                           << "example.com" << 100;
    QTest::newRow("www") << "www.example.com"
                         << "example.com" << 100;
    QTest::newRow("www and path") << "www.example.com/some/page.html"
                                  << "example.com" << 100;
    QTest::newRow("port") << "http://example.com:8080/x"
                          << "example.com" << 100;
    QTest::newRow("port, no scheme") << "example.com:8080"
                                     << "example.com" << 100;
    QTest::newRow("upper case") << "HTTP://WWW.EXAMPLE.COM/"
                                << "example.com" << 100;
    QTest::newRow("trailing dot") << "example.com./"
                                  << "example.com" << 100;
    QTest::newRow("two-part suffix") << "www.shop.example.co.uk/"
                                     << "example.co.uk" << 200;
    QTest::newRow("unknown under co.uk") << "http://www.unknown.co.uk/"
                                         << "" << 0;
    QTest::newRow("unknown under com.au") << "http://shop.unknown.com.au/"
                                          << "" << 0;
    QTest::newRow("unknown under com") << "www.unknown.com"
                                       << "" << 0;
    QTest::newRow("known under com.au") << "http://shop.example.com.au/"
                                        << "example.com.au" << 250;
    QTest::newRow("suffix asked for itself") << "co.uk"
                                             << "co.uk" << 2;
    // With www in front, the bare suffix co.uk is not used as the answer.
    QTest::newRow("suffix with www") << "www.co.uk"
                                     << "" << 0;
    // blogspot.com is held at rank 4 but still acts as a suffix, so someone.blogspot.com finds
    // nothing.
    QTest::newRow("private suffix") << "someone.blogspot.com"
                                    << "" << 0;
    QTest::newRow("IP address held") << "http://10.0.0.1/"
                                     << "10.0.0.1" << 400;
    QTest::newRow("IP address never shortened") << "http://192.0.0.1/"
                                                << "" << 0;
    QTest::newRow("IPv6 address") << "http://[::1]:8080/"
                                  << "" << 0;
    QTest::newRow("subdomain held") << "blog.example.org/post"
                                    << "blog.example.org" << 300;
    QTest::newRow("subdomain not held") << "news.example.org"
                                        << "example.org" << 50;
    QTest::newRow("& and ? in path") << "http://www.example.com/p?a=1&b=2"
                                     << "example.com" << 100;
    QTest::newRow("? without path") << "example.com?ref=x&url=y"
                                    << "example.com" << 100;
    QTest::newRow("space in path") << "example.com/a page"
                                   << "example.com" << 100;
    QTest::newRow("missing host") << "unknown-site.net"
                                  << "" << 0;
    // com is held, yet a name under it is never answered with the bare suffix.
    QTest::newRow("one label never alone") << "nothere.com"
                                           << "" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
    // DNS allows 253 characters in all and 63 a label; longer is no host at all.
    QTest::newRow("host of 253") << hostBefore({63, 63, 63, 49}) << "example.com" << 100;
    QTest::newRow("host of 254") << hostBefore({63, 63, 63, 50}) << "" << 0;
    QTest::newRow("label of 63") << "http://" + hostBefore({63}) + "/"
                                 << "example.com" << 100;
    QTest::newRow("label of 64") << "http://" + hostBefore({64}) + "/"
                                 << "" << 0;
    // 7000 labels make 14011 characters, far past the 253 limit.
    QTest::newRow("7,000 labels") << QString("a.").repeated(7000) + "example.com"
                                  << "" << 0;
}

void TestRankRequests::findsDomain()
{
    QFETCH(QString, siteText);
    QFETCH(QString, domain);
    QFETCH(int, rank);

    // Even a site that is not held gets status 200 and text/xml; it is told apart only by having
    // no <SD> element.
    const HttpReply reply = m_service->get(rankPath(siteText));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("text/xml"));
    if (domain.isEmpty()) {
        QVERIFY2(!reply.body.contains("<SD>"), reply.body.left(200).constData());
        return;
    }
    // The URL attribute holds the found domain with a trailing slash; on failure the body is
    // printed.
    const QByteArray url = "URL=\"" + domain.toLatin1() + "/\"";
    QVERIFY2(reply.body.contains(url), reply.body.constData());
    QVERIFY2(reply.body.contains("TEXT=\"" + QByteArray::number(rank) + "\""),
             reply.body.constData());
}

void TestRankRequests::knownReplyBytes()
{
    const HttpReply reply = m_service->get(rankPath(QStringLiteral("http://www.example.com/")));
    // DELTA is "+0" because the list was loaded once and has no earlier rank; REACH repeats the
    // rank.
    QCOMPARE(reply.body, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<ALEXA VER=\"0.9\" URL=\"example.com/\" HOME=\"0\" AID=\"=\" "
                                    "IDN=\"example.com/\"><SD><POPULARITY URL=\"example.com/\" "
                                    "TEXT=\"100\" SOURCE=\"panel\"/><REACH RANK=\"100\"/>"
                                    "<RANK DELTA=\"+0\"/></SD></ALEXA>\n"));
}

void TestRankRequests::unknownReplyBytes()
{
    const HttpReply reply = m_service->get(rankPath(QStringLiteral("Unknown-Site.net/x")));
    // The host is lower-cased and its path dropped, and the root element closes empty with no
    // <SD>.
    QCOMPARE(reply.body, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<ALEXA VER=\"0.9\" URL=\"unknown-site.net/\" HOME=\"0\" "
                                    "AID=\"=\" IDN=\"unknown-site.net/\"/>\n"));
}

void TestRankRequests::siteInfoPage_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("bare host") << "example.com" << QByteArray("Rank: 100");
    QTest::newRow("address with path") << "http://www.example.co.uk/a/b" << QByteArray("Rank: 200");
    // The page writes 5000 with a thousands separator, as "5,000".
    QTest::newRow("large rank") << "www.example.net" << QByteArray("Rank: 5,000");
    QTest::newRow("not held") << "unknown-site.net"
                              << QByteArray("The loaded list does not hold unknown-site.net.");
}

void TestRankRequests::siteInfoPage()
{
    QFETCH(QString, site);
    QFETCH(QByteArray, expected);

    const HttpReply reply = m_service->get(QStringLiteral("/siteinfo/") + site);
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.contentType.startsWith("text/html"));
    QVERIFY2(reply.body.contains(expected), reply.body.constData());
}

void TestRankRequests::otherPathsAreNotFound_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("path");

    QTest::newRow("root") << false << "/";
    QTest::newRow("longer name") << false << "/database?cli=10&url=example.com";
    QTest::newRow("below data") << false << "/data/x";
    QTest::newRow("below chart") << false << "/chart/x?cht=lc";
    // Only GET on exactly /data is served; the same path by POST also gets the 404 page.
    QTest::newRow("post to data") << true << "/data?cli=10&url=example.com";
}

void TestRankRequests::otherPathsAreNotFound()
{
    QFETCH(bool, post);
    QFETCH(QString, path);

    const HttpReply reply = post ? m_service->post(path) : m_service->get(path);
    QCOMPARE(reply.status, 404);
    QVERIFY(reply.body.contains("<title>Error 404"));
}

QTEST_GUILESS_MAIN(TestRankRequests)
#include "tst_rankrequests.moc"
