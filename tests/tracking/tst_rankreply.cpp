/*
 * Checks code::ReadRankReply against a table of reply bodies, each decoded from UTF-8, and
 * compares the rank it returns, with code::kNoRank standing for a reply that holds none. The rows
 * cover well-formed replies built by RankReplies and bodies that are not rank replies. They also
 * cover where a POPULARITY TEXT figure is looked for under the first SD of ALEXA, and large or
 * costly inputs that must be read in one pass and give no rank. read_data builds the rows and read
 * runs one comparison per row.
 */
#include "RankReplies.h"
#include "TestEnvironment.h"
#include "tracking/RankReply.h"

#include <QCoreApplication>
#include <QTest>

class TestRankReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
};

void TestRankReply::read_data()
{
    // Each row pairs raw reply bytes with the rank expected back.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint32>("rank");
    // The value returned whenever a reply holds no usable rank; rows compare against it rather
    // than against 0, which is a real rank.
    const qint32 none = code::kNoRank;
    // Prefix shared by the hand-built replies: an XML declaration ended by CRLF and an open ALEXA
    // root, which each row closes itself.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ALEXA VER=\"0.9\">";

    // The helpers build replies in the service's own shape; the number is the rank they carry, and
    // the row name marks the false argument as a reply without a country.
    QTest::newRow("known site") << RankReplies::known("example.com", 20162) << 20162;
    QTest::newRow("small site, no country")
        << RankReplies::known("tiny.example", 7654321, false) << 7654321;
    QTest::newRow("unknown: root alone") << RankReplies::unknownRoot("nobody.example") << none;
    QTest::newRow("unknown: 404 line") << RankReplies::unknown404() << none;
    QTest::newRow("plain Okay") << QByteArray("Okay") << none;
    QTest::newRow("empty body") << QByteArray() << none;
    QTest::newRow("HTML 404 page")
        << QByteArray(
               "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>")
        << none;
    // An empty SD matches in any letter case and may hold a line feed, and still gives no rank.
    QTest::newRow("empty SD, capitals") << head + "<SD></SD></ALEXA>" << none;
    QTest::newRow("empty SD, line feed") << head + "<sd>\n</sd></ALEXA>" << none;
    // A carriage return is no empty-SD form: the reply is read and holds no popularity.
    QTest::newRow("SD with CRLF") << head + "<SD>\r\n</SD></ALEXA>" << none;
    QTest::newRow("popularity 42") << head + "<SD><POPULARITY TEXT=\"42\"/></SD></ALEXA>" << 42;
    QTest::newRow("any letter case") << head + "<SD><Popularity TEXT=\"42\"/></SD></ALEXA>" << 42;
    // An SD without a popularity figure holds no rank: it is not rank 0, the best there is.
    QTest::newRow("no popularity") << head + "<SD><REACH RANK=\"5\"/></SD></ALEXA>" << none;
    QTest::newRow("no popularity, bare root")
        << QByteArray("<ALEXA VER=\"0.9\" URL=\"x/\"><SD><REACH RANK=\"5\"/></SD></ALEXA>") << none;
    QTest::newRow("empty TEXT") << head + "<SD><POPULARITY TEXT=\"\"/></SD></ALEXA>" << none;
    QTest::newRow("no TEXT") << head + "<SD><POPULARITY/></SD></ALEXA>" << none;
    QTest::newRow("TEXT without digits")
        << head + "<SD><POPULARITY TEXT=\"n/a 12\"/></SD></ALEXA>" << none;
    // Zero is read as a rank in its own right, unlike a missing or digit-less TEXT.
    QTest::newRow("TEXT of zero") << head + "<SD><POPULARITY TEXT=\"0\"/></SD></ALEXA>" << 0;
    // Only leading digits count, after leading spaces are skipped: "12abc" gives 12 and " 77"
    // gives 77, while "n/a 12" starts with no digit and gives none.
    QTest::newRow("leading number") << head + "<SD><POPULARITY TEXT=\"12abc\"/></SD></ALEXA>" << 12;
    QTest::newRow("spaces before the number")
        << head + "<SD><POPULARITY TEXT=\" 77\"/></SD></ALEXA>" << 77;
    // Each POPULARITY in the SD replaces the one before it, so a later one without digits clears
    // an earlier figure.
    QTest::newRow("last popularity wins")
        << head + "<SD><POPULARITY TEXT=\"5\"/>x<POPULARITY TEXT=\"7\"/></SD></ALEXA>" << 7;
    QTest::newRow("last popularity without digits wins")
        << head + "<SD><POPULARITY TEXT=\"5\"/><POPULARITY TEXT=\"\"/></SD></ALEXA>" << none;
    // Only a POPULARITY that is a direct child of the first SD, itself a direct child of ALEXA,
    // counts; names are matched with their prefix, so a namespaced reply gives none.
    QTest::newRow("only first SD is read")
        << head + "<SD><REACH RANK=\"1\"/></SD><SD><POPULARITY TEXT=\"9\"/></SD></ALEXA>" << none;
    QTest::newRow("popularity nested deeper is not read")
        << head + "<SD><X><POPULARITY TEXT=\"9\"/></X></SD></ALEXA>" << none;
    QTest::newRow("SD nested deeper is not read")
        << head + "<X><SD><POPULARITY TEXT=\"9\"/></SD></X></ALEXA>" << none;
    QTest::newRow("prefixed names are other names")
        << QByteArray("<a:ALEXA xmlns:a=\"u\"><a:SD><a:POPULARITY TEXT=\"9\"/></a:SD></a:ALEXA>")
        << none;
    // Character references in TEXT are resolved before the digits are read, so "&#52;2" reads as
    // 42.
    QTest::newRow("entities in TEXT")
        << head + "<SD><POPULARITY TEXT=\"&#52;2\"/></SD></ALEXA>" << 42;
    // Other elements in the SD, such as a RANK with a negative DELTA, leave the figure alone.
    QTest::newRow("DELTA has no influence")
        << head + "<SD><POPULARITY TEXT=\"300\"/><RANK DELTA=\"-999\"/></SD></ALEXA>" << 300;
    // 2147483647 is the largest qint32; one more, further down, does not fit and reads as none.
    QTest::newRow("largest rank") << head + "<SD><POPULARITY TEXT=\"2147483647\"/></SD></ALEXA>"
                                  << 2147483647;
    // Replies the service never sends, read as holding no rank.
    QTest::newRow("malformed XML") << head + "<SD><POPULARITY TEXT=\"42\"></SD>" << none;
    // A reply that is not one whole well-formed document with ALEXA at its root gives none, even
    // where a figure was already found.
    QTest::newRow("SD not under ALEXA")
        << QByteArray("<OTHER><SD><POPULARITY TEXT=\"42\"/></SD></OTHER>") << none;
    QTest::newRow("TEXT beyond 32 bits")
        << head + "<SD><POPULARITY TEXT=\"2147483648\"/></SD></ALEXA>" << none;
    QTest::newRow("text after the document")
        << head + "<SD><POPULARITY TEXT=\"42\"/></SD></ALEXA><SD>" << none;

    // The shapes that once froze the window: they are read in one pass, and hold no rank.
    const QByteArray depth = QByteArray("<N>").repeated(20000) + QByteArray("</N>").repeated(20000);
    // 20000 levels of nesting, opened then closed, must neither stall reading nor hide a figure
    // found before them; left open, the document is malformed and gives none.
    QTest::newRow("deep nesting in SD") << head + "<SD>" + depth + "</SD></ALEXA>" << none;
    QTest::newRow("deep nesting after the rank")
        << head + "<SD><POPULARITY TEXT=\"42\"/>" + depth + "</SD></ALEXA>" << 42;
    QTest::newRow("deep nesting left open")
        << head + "<SD><POPULARITY TEXT=\"42\"/>" + QByteArray("<N>").repeated(20000) << none;
    // Markup no rank reply holds, whose reading cost can outgrow its length.
    QTest::newRow("document type declaration")
        << "<!DOCTYPE ALEXA>" + head.mid(head.indexOf("<ALEXA")) +
               "<SD><POPULARITY TEXT=\"42\"/></SD></ALEXA>"
        << none;
    // Any DOCTYPE, bare or declaring an entity used a thousand times, makes the reply give none
    // even though it holds a valid figure.
    QTest::newRow("entity expansion") << "<!DOCTYPE ALEXA [<!ENTITY e \"" + QByteArray(1000, 'x') +
                                             "\">]><ALEXA><SD><POPULARITY TEXT=\"42\"/>" +
                                             QByteArray("&e;").repeated(1000) + "</SD></ALEXA>"
                                      << none;
    // Appends empty attributes a0, a1 and so on until the text reaches at least size bytes, so its
    // length only just passes size.
    const auto attributes = [](int size) {
        QByteArray text;
        for (int i = 0; text.size() < size; ++i)
            text += " a" + QByteArray::number(i) + "=\"\"";
        return text;
    };
    // A single tag or text run longer than 8 KiB gives none, while a tag holding about 8000 bytes
    // of attributes is still read.
    QTest::newRow("tag past 8 KiB")
        << head + "<SD><POPULARITY TEXT=\"42\"" + attributes(9000) + "/></SD></ALEXA>" << none;
    QTest::newRow("tag under 8 KiB")
        << head + "<SD><POPULARITY TEXT=\"42\"" + attributes(8000) + "/></SD></ALEXA>" << 42;
    QTest::newRow("text past 8 KiB")
        << head + "<SD><POPULARITY TEXT=\"42\"/>" + QByteArray(9000, 't') + "</SD></ALEXA>" << none;
    // Characters beyond the basic plane arrive whole where the reply is cut into pieces (here
    // one falls on a piece's edge).
    const QByteArray clef = "\xF0\x9D\x84\x9E";
    // The figure sits between 3000 such characters on each side and must still come back as 42.
    QTest::newRow("characters beyond the basic plane")
        << head + "<SD>" + clef.repeated(3000) + "<POPULARITY TEXT=\"42\"/>" + clef.repeated(3000) +
               "</SD></ALEXA>"
        << 42;
    // 50000 sibling elements without a popularity make a flat but large SD that must be read
    // through, giving none.
    QTest::newRow("huge flat SD") << head + "<SD>" +
                                         QByteArray("<REACH RANK=\"5\"/>").repeated(50000) +
                                         "</SD></ALEXA>"
                                  << none;
}

void TestRankReply::read()
{
    QFETCH(QByteArray, content);
    QFETCH(qint32, rank);
    // The reader only ever sees a QString, so each row's bytes go through UTF-8 decoding first.
    QCOMPARE(code::ReadRankReply(QString::fromUtf8(content)), rank);
}

QTEST_GUILESS_MAIN(TestRankReply)
#include "tst_rankreply.moc"
