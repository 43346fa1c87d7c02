/*
 * Checks how RankSource turns the rank service's JSON status document into sentences, and how
 * UpdateStatus words the end of an update run using that source. provenance feeds documents of
 * each list kind and download state, plus documents that must be refused, and compares describe()
 * and unranked(2). endOfARun drives an UpdateStatus through one or three fetches and checks
 * ended() and explained(). explained() gives text only once ended() has been called, and again
 * none after the next fetching() call.
 */
#include "TestEnvironment.h"
#include "tracking/RankSource.h"
#include "tracking/UpdateStatus.h"

#include <QApplication>
#include <QTest>

// Where ranks come from, in words, read from the rank service's status document.
class TestRankSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void provenance_data();
    void provenance();
    void endOfARun_data();
    void endOfARun();
};

void TestRankSource::provenance_data()
{
    // Each row holds the raw status bytes; an empty described means read must return no value.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("described"); // empty: not a status document, nothing is shown
    QTest::addColumn<QString>("unranked");  // what two sites without a rank are told

    // Sizes are shown with thousands separators and the date as day, short month and year; a
    // downloaded list names its provider, and unranked sites are told they are not in the top N.
    QTest::newRow("real list")
        << QByteArray(R"({"list":"downloaded","provider":"Tranco","date":"2026-12-12",)"
                      R"("domains":1000000,"download":"ok"})")
        << "Ranks from the Tranco list of 12 Dec 2026, 1,000,000 sites"
        << "2 sites are not in the top 1,000,000";
    // A demo list shows no date and tells unranked sites they are not in the demo list; its
    // download state adds why no real list is in use, and never and pending read alike.
    QTest::newRow("demo, never downloaded")
        << QByteArray(R"({"list":"demo","domains":57,"download":"never"})")
        << "Ranks from the demo list, 57 sites: no list downloaded yet"
        << "2 sites are not in the demo list";
    QTest::newRow("demo, first download under way")
        << QByteArray(R"({"list":"demo","domains":57,"download":"pending"})")
        << "Ranks from the demo list, 57 sites: no list downloaded yet"
        << "2 sites are not in the demo list";
    // A failed download adds its error text after a colon for the demo list, and after a semicolon
    // for a real list, whose own description stays in front.
    QTest::newRow("demo after a failure")
        << QByteArray(R"({"list":"demo","domains":57,"download":"failed",)"
                      R"("error":"connection refused"})")
        << "Ranks from the demo list, 57 sites: the last download failed: connection refused"
        << "2 sites are not in the demo list";
    QTest::newRow("demo, downloads off")
        << QByteArray(R"({"list":"demo","domains":57,"download":"off"})")
        << "Ranks from the demo list, 57 sites: no list address is set"
        << "2 sites are not in the demo list";
    // A kept file has no provider, so no provider name appears, and a size of one takes the
    // singular site.
    QTest::newRow("a kept file of unknown origin")
        << QByteArray(R"({"list":"file","date":"2026-01-02","domains":1,"download":"off"})")
        << "Ranks from the list of 2 Jan 2026, 1 site"
        << "2 sites are not in the top 1";
    QTest::newRow("real list, its refresh failed")
        << QByteArray(R"({"list":"downloaded","provider":"Majestic","date":"2026-12-11",)"
                      R"("domains":999000,"download":"failed","error":"timed out"})")
        << "Ranks from the Majestic list of 11 Dec 2026, 999,000 sites; the last download "
           "failed: timed out"
        << "2 sites are not in the top 999,000";
    const QString none;
    // Each of these must make read return no value: no JSON, JSON that is no object or of another
    // shape, an unknown list kind, a size that is not a non-negative whole number, or a date that
    // does not exist.
    QTest::newRow("no status document: 404 page")
        << QByteArray("<html>Not Found</html>") << none << none;
    QTest::newRow("no status document: empty") << QByteArray() << none << none;
    QTest::newRow("a rank reply") << QByteArray("<ALEXA VER=\"0.9\" URL=\"404\"/>") << none << none;
    QTest::newRow("JSON of another shape") << QByteArray(R"({"ranks":[]})") << none << none;
    QTest::newRow("unknown list kind")
        << QByteArray(R"({"list":"other","domains":5,"download":"ok"})") << none << none;
    QTest::newRow("fractional size")
        << QByteArray(R"({"list":"file","domains":5.5,"download":"off"})") << none << none;
    QTest::newRow("negative size")
        << QByteArray(R"({"list":"file","domains":-5,"download":"off"})") << none << none;
    QTest::newRow("size as text") << QByteArray(R"({"list":"file","domains":"5","download":"off"})")
                                  << none << none;
    QTest::newRow("bad date")
        << QByteArray(R"({"list":"file","date":"2026-13-01","domains":5,"download":"off"})") << none
        << none;
    QTest::newRow("an array") << QByteArray("[1,2]") << none << none;
}

void TestRankSource::provenance()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, described);
    QFETCH(QString, unranked);
    // read returns an optional, whose presence must match whether the row expects a description.
    const auto source = RankSource::read(document);
    QCOMPARE(source.has_value(), !described.isEmpty());
    if (!source)
        return;
    QCOMPARE(source->describe(), described);
    QCOMPARE(source->unranked(2), unranked);
}

void TestRankSource::endOfARun_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("withoutRank");
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("explained");

    // The source sentence that explained appends to the ended text, after a full stop.
    const QString source = QStringLiteral(". Ranks from the Tranco list of 12 Dec 2026, "
                                          "1,000,000 sites");
    // A run of several sites counts them as Updated N; a single-site run names the site instead,
    // here C.
    QTest::newRow("run, all ranked") << false << 0 << "Updated 3 sites"
                                     << "Updated 3 sites" + source;
    QTest::newRow("run, one unranked")
        << false << 1 << "Updated 3 sites; 1 without a rank"
        << "Updated 3 sites; 1 site is not in the top 1,000,000" + source;
    QTest::newRow("run, two unranked") << false << 2 << "Updated 3 sites; 2 without a rank"
                                       << "Updated 3 sites; 2 sites are not in the top "
                                          "1,000,000" +
                                              source;
    QTest::newRow("one site, ranked") << true << 0 << "Updated C"
                                      << "Updated C" + source;
    QTest::newRow("one site, unranked") << true << 1 << "Updated C; without a rank"
                                        << "Updated C; not in the top 1,000,000" + source;
}

void TestRankSource::endOfARun()
{
    QFETCH(bool, single);
    QFETCH(int, withoutRank);
    QFETCH(QString, ended);
    QFETCH(QString, explained);
    const auto source = RankSource::read(R"({"list":"downloaded","provider":"Tranco",)"
                                         R"("date":"2026-12-12","domains":1000000,)"
                                         R"("download":"ok"})");
    QVERIFY(source);

    UpdateStatus status;
    // Sites whose index is below withoutRank are reported unranked, so withoutRank 1 marks the
    // first of three.
    const int count = single ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        // fetching takes whether the run is single, the site's index, the total and its name;
        // ranked then records whether that site got a rank.
        status.fetching(single, i, count, single ? QStringLiteral("C") : QStringLiteral("S"));
        status.ranked(i >= withoutRank);
    }
    QCOMPARE(status.explained(*source), QString()); // nothing has ended yet
    // ended counts unranked sites as without a rank; explained words them with the source's
    // unranked text instead and appends the description.
    QCOMPARE(status.ended(), ended);
    QCOMPARE(status.explained(*source), explained);
    // Once another request starts, the ended text is no longer the one shown.
    status.fetching(true, 0, 1, QStringLiteral("D"));
    QCOMPARE(status.explained(*source), QString());
}

TALLYHAWK_TEST_MAIN(TestRankSource)
#include "tst_ranksource.moc"
