// The program's own rank reply reader, fed the bytes this service sends.

#include "ServiceHarness.h"

#include "tracking/RankReply.h"

#include <QTest>

class TestReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void programReadsReply_data();
    void programReadsReply();
};

void TestReplyReader::programReadsReply_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("rank");

    QTest::newRow("known") << "http://www.example.com/" << 4321;
    QTest::newRow("known by its domain") << "news.example.com/a?b=1&c=2" << 4321;
    QTest::newRow("unknown") << "unknown-site.net" << int(code::kNoRank);
}

// Hands the service's reply text to the program's reader, which must give the listed rank, or
// code::kNoRank for a site not in the list.
void TestReplyReader::programReadsReply()
{
    QFETCH(QString, site);
    QFETCH(int, rank);

    // One list for every row; news.example.com must resolve to example.com's 4321.
    ServiceHarness service("4321,example.com\n");
    QVERIFY(service.ok());
    const HttpReply reply = service.get(QStringLiteral("/data?cli=10&url=") + site);
    QCOMPARE(code::ReadRankReply(QString::fromUtf8(reply.body)), rank);
}

QTEST_GUILESS_MAIN(TestReplyReader)
#include "tst_replyreader.moc"
