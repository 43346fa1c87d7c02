// Rank lists: the formats the public lists use, the demo list, and reloading a changed file.

#include "ServiceHarness.h"

#include "RankListReader.h"
#include "store/SeedData.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace
{

const QByteArray kMajesticHeader = QByteArrayLiteral(
    "GlobalRank,TldRank,Domain,TLD,RefSubNets,RefIPs,IDN_Domain,IDN_TLD,PrevGlobalRank,"
    "PrevTldRank,PrevRefSubNets,PrevRefIPs\n");

// The rank and change a rank reply holds; rank 0 when it holds none.
struct Answer {
    // Stays 0 when the reply has no TEXT attribute, because toInt on the empty capture gives 0; an
    // unknown site therefore reads as rank 0.
    int rank = 0;
    // The signed change as the reply writes it, such as "-10" or "+0", kept as bytes so tests
    // compare it exactly; it is empty when the reply has no DELTA attribute.
    QByteArray delta;
};

// Sends the same data request the program sends, with the site text appended unencoded, then takes
// the first TEXT="digits" and DELTA="sign digits" from the body; a missing match leaves rank 0 and
// an empty delta.
Answer askRank(ServiceHarness &service, const QString &site)
{
    const QByteArray body = service.get(QStringLiteral("/data?cli=10&url=") + site).body;
    static const QRegularExpression rank(QStringLiteral("TEXT=\"(\\d+)\""));
    static const QRegularExpression delta(QStringLiteral("DELTA=\"([-+]\\d+)\""));
    const QString text = QString::fromUtf8(body);
    return {rank.match(text).captured(1).toInt(), delta.match(text).captured(1).toLatin1()};
}

// Four ways the list file can get its bytes: a new file renamed over it, the same file truncated
// and rewritten, the file absent for a moment, or only its modification time moved on.
enum class Replace { RenamedOver, RewrittenInPlace, DeletedThenWritten, Touched };

bool rewriteInPlace(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // True only if the open succeeds and every byte is written; a failed open short-circuits, and
    // the file is closed when the QFile leaves scope.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Gives the list file the text in the way how says; a touch only moves its modification time
// on, so the file must hold the text already.
bool replace(ServiceHarness &service, Replace how, const QByteArray &text)
{
    // Read once so that the delete-then-write case recreates the file at the same path it removed.
    const QString path = service.listPath();
    switch (how) {
    case Replace::RenamedOver:
        return service.replaceList(text);
    case Replace::RewrittenInPlace:
        return rewriteInPlace(path, text);
    case Replace::DeletedThenWritten:
        // The remove must succeed first; if the file was already missing, nothing is written and
        // the step reports failure.
        return QFile::remove(path) && rewriteInPlace(path, text);
    case Replace::Touched: {
        QFile file(path);
        // The new time is the file's own time plus 5 seconds, so it moves forward even within one
        // clock tick; opening ReadWrite does not truncate, so the content stays as it was.
        const QDateTime later = QFileInfo(file).lastModified().addSecs(5);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(later, QFileDevice::FileModificationTime);
    }
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

} // namespace

// Lets Replace serve as a QTest data column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(Replace)

class TestRankLists : public QObject
{
    Q_OBJECT

private slots:
    void readsFormat_data();
    void readsFormat();
    void demoListHoldsSeedSites_data();
    void demoListHoldsSeedSites();
    void reloadsReplacedFile_data();
    void reloadsReplacedFile();
    void keepsListWhenReplacementUnreadable_data();
    void keepsListWhenReplacementUnreadable();
    void sameBytesKeepChangeFigures_data();
    void sameBytesKeepChangeFigures();
    void waitsForPausedWriter();
    void answersThroughReload();
};

// Each row gives the list bytes, a site to ask for, its expected rank, and the counts of domains
// loaded and lines skipped.
void TestRankLists::readsFormat_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("domains");
    QTest::addColumn<int>("skipped");

    QTest::newRow("rank,domain") << QByteArray("1,google.com\n2,youtube.com\n") << "youtube.com"
                                 << 2 << 2 << 0;
    QTest::newRow("CRLF, no final newline")
        << QByteArray("1,google.com\r\n2,youtube.com") << "youtube.com" << 2 << 2 << 0;
    QTest::newRow("DNS names and suffixes")
        << QByteArray("1,com\n2,www.google.com\n3,google.com\n") << "www.google.com" << 2 << 3 << 0;
    // The recognised header row is neither a domain nor a skipped line, and the domain comes from
    // the third column.
    QTest::newRow("Majestic with header")
        << kMajesticHeader + "1,1,google.com,com,1,1,google.com,com,1,1,1,1\n"
                             "2,2,facebook.com,com,1,1,facebook.com,com,2,2,1,1\n"
        << "facebook.com" << 2 << 2 << 0;
    // Comments, empty lines and whitespace-only lines are not counted as skipped, and the
    // commented-out "# 9,b.com" leaves b.com at rank 2.
    QTest::newRow("comments and blank lines")
        << QByteArray("# made up\n\n1,a.com\n   \n# 9,b.com\n2,b.com\n") << "b.com" << 2 << 2 << 0;
    // Trace: only "1,a.com" and "7,f.com" load; nonsense, "2", ",b.com", "3,", rank 0, rank -4,
    // "five", a name with a space and the rank too large for an int are the 9 skipped lines.
    QTest::newRow("malformed lines")
        << QByteArray("1,a.com\nnonsense\n2\n,b.com\n3,\n0,c.com\n-4,d.com\nfive,e.com\n"
                      "6,has space.com\n99999999999,g.com\n7,f.com\n")
        << "f.com" << 7 << 2 << 9;
    // Unlike the recognised header, an unknown header counts as one skipped line.
    QTest::newRow("unknown header") << QByteArray("rank,site\n1,a.com\n") << "a.com" << 1 << 1 << 1;
    // The loaded name is lower-cased and loses its trailing dot, so it matches example.com.
    QTest::newRow("case and trailing dot")
        << QByteArray("1,Example.COM.\n") << "example.com" << 1 << 1 << 0;
    // The byte order mark is dropped before the first line is read, so it does not spoil the rank
    // "1" or the header match.
    QTest::newRow("UTF-8 byte order mark, rank,domain")
        << QByteArray("\xEF\xBB\xBF"
                      "1,google.com\n2,youtube.com\n")
        << "google.com" << 1 << 2 << 0;
    QTest::newRow("UTF-8 byte order mark, Majestic header")
        << "\xEF\xBB\xBF" + kMajesticHeader + "1,1,google.com,com,1,1,google.com,com,1,1,1,1\n"
        << "google.com" << 1 << 1 << 0;
    // A second line for a domain already loaded neither replaces its rank nor counts as skipped.
    QTest::newRow("duplicate keeps first")
        << QByteArray("1,a.com\n2,a.com\n") << "a.com" << 1 << 1 << 0;
}

// Checks the reader's counts and then asks over HTTP, so both parsing and lookup are covered.
void TestRankLists::readsFormat()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, site);
    QFETCH(int, rank);
    QFETCH(int, domains);
    QFETCH(int, skipped);

    ServiceHarness service(list);
    QVERIFY(service.ok());
    QCOMPARE(service.ranks().stats().domains, domains);
    QCOMPARE(service.ranks().stats().skippedLines, skipped);
    QCOMPARE(askRank(service, site).rank, rank);
}

void TestRankLists::demoListHoldsSeedSites_data()
{
    // Every site a new tracker database starts with has a rank in the demo list.
    QTest::addColumn<QString>("site");
    // One row per seed site, named after its URL, so a failure names the site.
    for (const store::SeedCategory &category : store::seedCategories()) {
        for (const store::SeedCategory::Site &site : category.sites)
            QTest::newRow(qPrintable(site.url)) << site.url;
    }
}

void TestRankLists::demoListHoldsSeedSites()
{
    QFETCH(QString, site);

    QFile file(QStringLiteral(DEMO_LIST));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The demo list's first line states its ranks are not measurements; the seek back gives the
    // harness the whole file, and even that line must not count as skipped.
    QVERIFY(file.readLine().contains("not measurements"));
    file.seek(0);
    ServiceHarness service(file.readAll());
    QVERIFY(service.ok());
    QCOMPARE(service.ranks().stats().skippedLines, 0);
    QVERIFY(askRank(service, site).rank > 0);
}

void TestRankLists::reloadsReplacedFile_data()
{
    QTest::addColumn<Replace>("how");
    QTest::newRow("renamed over") << Replace::RenamedOver;
    QTest::newRow("rewritten in place") << Replace::RewrittenInPlace;
    QTest::newRow("deleted, then written") << Replace::DeletedThenWritten;
}

void TestRankLists::reloadsReplacedFile()
{
    QFETCH(Replace, how);

    ServiceHarness service("100,example.com\n50,gone.com\n");
    QVERIFY(service.ok());
    // The spy is connected before the file changes, so a reload that fires quickly is still
    // caught.
    QSignalSpy reloaded(&service.ranks(), &services::RankListFile::reloaded);
    const QByteArray next = "90,example.com\n7,new.com\nbad line\n";
    QVERIFY(replace(service, how, next));
    QVERIFY(reloaded.wait());
    // Only "bad line" in the new text is skipped.
    QCOMPARE(service.ranks().stats().skippedLines, 1);

    const Answer kept = askRank(service, QStringLiteral("example.com"));
    QCOMPARE(kept.rank, 90);
    // The change is the new rank minus the old: 90 - 100 = -10.
    QCOMPARE(kept.delta, QByteArray("-10"));
    const Answer added = askRank(service, QStringLiteral("new.com"));
    QCOMPARE(added.rank, 7);
    // A site absent from the previous list reports "+0".
    QCOMPARE(added.delta, QByteArray("+0"));
    // A domain dropped from the new list is no longer answered.
    QCOMPARE(askRank(service, QStringLiteral("gone.com")).rank, 0);
}

void TestRankLists::keepsListWhenReplacementUnreadable_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("no domains in it") << false;
    QTest::newRow("file removed") << true;
}

void TestRankLists::keepsListWhenReplacementUnreadable()
{
    QFETCH(bool, remove);

    ServiceHarness service("100,example.com\n");
    QVERIFY(service.ok());
    QSignalSpy failed(&service.ranks(), &services::RankListFile::reloadFailed);
    if (remove)
        QVERIFY(QFile::remove(service.listPath()));
    else
        // Another size than the list before, so the change shows even within one clock tick.
        QVERIFY(service.replaceList("# being written, no domains yet\n"));
    QVERIFY(failed.wait());
    QCOMPARE(askRank(service, QStringLiteral("example.com")).rank, 100);
}

void TestRankLists::sameBytesKeepChangeFigures_data()
{
    QTest::addColumn<Replace>("how");
    QTest::newRow("touched") << Replace::Touched;
    QTest::newRow("renamed over") << Replace::RenamedOver;
    QTest::newRow("rewritten in place") << Replace::RewrittenInPlace;
    QTest::newRow("deleted, then written") << Replace::DeletedThenWritten;
}

void TestRankLists::sameBytesKeepChangeFigures()
{
    QFETCH(Replace, how);

    ServiceHarness service("100,example.com\n");
    QVERIFY(service.ok());
    QSignalSpy reloaded(&service.ranks(), &services::RankListFile::reloaded);
    QSignalSpy skipped(&service.ranks(), &services::RankListFile::reloadSkipped);
    const QByteArray next = "90,example.com\n";
    // A real first reload sets example.com's change to -10; the touched case relies on the file
    // now holding next.
    QVERIFY(service.replaceList(next));
    QVERIFY(reloaded.wait());
    QCOMPARE(askRank(service, QStringLiteral("example.com")).delta, QByteArray("-10"));

    QVERIFY(replace(service, how, next));
    // Identical bytes emit reloadSkipped instead of reloading; a reload would have computed 90 -
    // 90 and reset the change to "+0".
    QVERIFY(skipped.wait());
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(askRank(service, QStringLiteral("example.com")).delta, QByteArray("-10"));
}

void TestRankLists::waitsForPausedWriter()
{
    ServiceHarness service("100,example.com\n");
    QVERIFY(service.ok());
    QSignalSpy reloaded(&service.ranks(), &services::RankListFile::reloaded);
    // A writer that stops for longer than the settle period half-way through a line (but well
    // short of the two periods the file must hold still for).
    QFile file(service.listPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The flush makes the half-written line "7,new" visible in the file during the pause.
    QVERIFY(file.write("90,example.com\n7,new") > 0 && file.flush());
    // Pauses for 1.25 settle periods, in integer arithmetic.
    QTest::qWait(services::RankListFile::kSettleMs * 5 / 4);
    QVERIFY(file.write(".com\n8,more.com\n") > 0);
    file.close();

    QVERIFY(reloaded.wait());
    // The first list taken is the whole file.
    QCOMPARE(service.ranks().stats().domains, 3);
    QCOMPARE(askRank(service, QStringLiteral("new.com")).rank, 7);
    // -10 shows that exactly one reload happened, taken from the original list.
    QCOMPARE(askRank(service, QStringLiteral("example.com")).delta, QByteArray("-10"));
}

void TestRankLists::answersThroughReload()
{
    // A list large enough to take a while to read, replaced while requests keep arriving:
    // each is answered from the old list or the new one, never from neither.
    const auto listOf = [](int first) {
        QByteArray text;
        for (int i = 0; i < 100000; ++i)
            text += QByteArray::number(first + i) + ",site" + QByteArray::number(i) + ".com\n";
        return text;
    };
    ServiceHarness service(listOf(1));
    QVERIFY(service.ok());
    QSignalSpy reloaded(&service.ranks(), &services::RankListFile::reloaded);
    QVERIFY(service.replaceList(listOf(1001)));
    QSet<int> ranks;
    int asked = 0;
    // Asking stops once the reload signal arrives or after 10000 asks; hitting the cap leaves the
    // count at 0 and fails the next check.
    while (reloaded.isEmpty() && asked < 10000) {
        ranks.insert(askRank(service, QStringLiteral("site7.com")).rank);
        ++asked;
    }
    QCOMPARE(reloaded.count(), 1);
    // One more ask after the reload ensures 1008 is in the set even if no ask in the loop came
    // after the swap; any 0 would make the set differ from {8, 1008}.
    ranks.insert(askRank(service, QStringLiteral("site7.com")).rank);
    QCOMPARE(ranks, (QSet<int>{8, 1008}));
}

// Builds main without a GUI application object; the .moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRankLists)
#include "tst_ranklists.moc"
