// Charts over HTTP: the picture for the program's chart request, and the error page.

#include "ServiceHarness.h"
#include "ServiceServer.h"

#include <QImage>
#include <QTest>

namespace
{

// The request the program sends for a site ranked 100, 120 and 90 on three days.
const QString kProgramQuery = QStringLiteral(
    "cht=lc&chtt=Site+Name&chts=000000,12&chxt=x,y&chs=500x250&chma=40,5,10,15&chco=00FF00"
    "&chds=120,90&chxl=0:|2013-01-01|2013-01-03|1:|120|114|108|102|96|90"
    "&chxs=1N*sz0*,000000,11,0,lt&chd=t:100,120,90");

const QRgb kLineColor = qRgb(0x00, 0xff, 0x00);

// The mean height of the line's pixels in column x; -1 when the column has none.
double lineHeightAt(const QImage &image, int x)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == kLineColor) {
            sum += y;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// The pixels of the line's colour in columns from left to right, both included.
int lineColorPixels(const QImage &image, int left = 0, int right = -1)
{
    if (right < 0)
        right = image.width() - 1;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x <= right; ++x)
            count += image.pixel(x, y) == kLineColor;
    }
    return count;
}

// The program's request with the parameter of the same name as each change replaced (or
// added); a change of "name" alone removes the parameter.
QString programQueryWith(const QStringList &changes)
{
    QStringList params = kProgramQuery.split(QLatin1Char('&'));
    for (const QString &change : changes) {
        const QString name = change.section(QLatin1Char('='), 0, 0);
        params.removeIf([&](const QString &p) { return p.startsWith(name + QLatin1Char('=')); });
        if (change.contains(QLatin1Char('=')))
            params.append(change);
    }
    return params.join(QLatin1Char('&'));
}

// The first and last rows holding a pixel that test() accepts; {-1, -1} when none does.
template <typename Test> std::pair<int, int> rowsWhere(const QImage &image, Test test)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixel(x, y))) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void programRequestGivesPicture();
    void betterRankPlotsHigher();
    void sameChartWhicheverWaySent_data();
    void sameChartWhicheverWaySent();
    void isolatedPointIsDrawn_data();
    void isolatedPointIsDrawn();
    void axisLabelsDoNotOverlap_data();
    void axisLabelsDoNotOverlap();
    void labelsLieInsideThePicture_data();
    void labelsLieInsideThePicture();
    void undrawableRequestGetsErrorPage_data();
    void undrawableRequestGetsErrorPage();
    void drawsProgramsLargestChart();
    void oversizedRequestGetsErrorPage_data();
    void oversizedRequestGetsErrorPage();

private:
    QImage chartOf(const HttpReply &reply) const;

    std::unique_ptr<ServiceHarness> m_service;
};

void TestCharts::initTestCase()
{
    m_service = std::make_unique<ServiceHarness>("1,example.com\n");
    QVERIFY(m_service->ok());
}

void TestCharts::cleanupTestCase()
{
    m_service.reset();
}

QImage TestCharts::chartOf(const HttpReply &reply) const
{
    if (reply.status != 200 || reply.contentType != "image/png")
        return {};
    return QImage::fromData(reply.body, "PNG");
}

void TestCharts::programRequestGivesPicture()
{
    const QImage image = chartOf(m_service->post(QStringLiteral("/chart?") + kProgramQuery));
    QCOMPARE(image.size(), QSize(500, 250));
    // The line is drawn in its colour, not only blended at its edges.
    QVERIFY(lineColorPixels(image) > 200);
}

void TestCharts::betterRankPlotsHigher()
{
    const QImage image = chartOf(m_service->post(QStringLiteral("/chart?") + kProgramQuery));
    QVERIFY(!image.isNull());
    // The plot runs from x 40 to x 495: rank 120 is the middle point, rank 90 the last.
    const double middle = lineHeightAt(image, 267);
    const double last = lineHeightAt(image, 492);
    QVERIFY(middle >= 0 && last >= 0);
    QVERIFY2(last < middle, qPrintable(QStringLiteral("%1 vs %2").arg(last).arg(middle)));
}

void TestCharts::sameChartWhicheverWaySent_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("GET") << false << QStringLiteral("/chart?") + kProgramQuery << QByteArray();
    QTest::newRow("POST, form body")
        << true << QStringLiteral("/chart")
        << QByteArray(kProgramQuery.toLatin1()).replace("|", "%7C").replace("*", "%2A");
    QTest::newRow("space written %20")
        << true << QStringLiteral("/chart?") + QString(kProgramQuery).replace("+", "%20")
        << QByteArray();
}

void TestCharts::sameChartWhicheverWaySent()
{
    QFETCH(bool, post);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    const HttpReply expected = m_service->post(QStringLiteral("/chart?") + kProgramQuery);
    const HttpReply reply = post ? m_service->post(path, body) : m_service->get(path);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, expected.body);
}

void TestCharts::isolatedPointIsDrawn_data()
{
    QTest::addColumn<QString>("chd");
    QTest::addColumn<int>("x"); // where the point stands; the plot runs from x 40 to x 495

    QTest::newRow("one point") << "t:100" << 40;
    QTest::newRow("gaps on both sides") << "t:_,100,_" << 267;
    QTest::newRow("after a gap, at the end") << "t:100,120,_,90" << 494;
    QTest::newRow("before a gap, at the start") << "t:100,_,120,90" << 40;
}

void TestCharts::isolatedPointIsDrawn()
{
    QFETCH(QString, chd);
    QFETCH(int, x);

    const QImage image = chartOf(m_service->get(QStringLiteral("/chart?") +
                                                programQueryWith({QStringLiteral("chd=") + chd})));
    QVERIFY(!image.isNull());
    QVERIFY(lineColorPixels(image, x - 1, x + 1) > 0);
}

void TestCharts::axisLabelsDoNotOverlap_data()
{
    QTest::addColumn<QString>("margins"); // chma, or "chma" alone for the default margins

    QTest::newRow("the program's margins") << "chma=40,5,10,15";
    QTest::newRow("default margins") << "chma";
}

void TestCharts::axisLabelsDoNotOverlap()
{
    QFETCH(QString, margins);

    // Date labels in red below the plot, rank labels in blue on its left; no lines or ticks.
    const QString styles = QStringLiteral("chxs=0,FF0000,11,0,_|1,0000FF,11,0,_");
    const QImage image =
        chartOf(m_service->get(QStringLiteral("/chart?") + programQueryWith({margins, styles})));
    QVERIFY(!image.isNull());
    const auto red = rowsWhere(image, [](QRgb c) { return qRed(c) > qBlue(c) + 20; });
    const auto blue = rowsWhere(image, [](QRgb c) { return qBlue(c) > qRed(c) + 20; });
    QVERIFY(red.first >= 0 && blue.first >= 0);
    // The lowest rank label, beside the plot's bottom corner, ends above the date labels,
    // with a clear row between them and the dates wholly inside the picture.
    QVERIFY(red.second < image.height() - 1);
    QVERIFY2(blue.second + 1 < red.first,
             qPrintable(QStringLiteral("rank labels end at row %1, dates start at row %2")
                            .arg(blue.second)
                            .arg(red.first)));
}

void TestCharts::labelsLieInsideThePicture_data()
{
    QTest::addColumn<QString>("margins"); // chma
    QTest::addColumn<int>("size");        // of the date labels, in pixels
    QTest::newRow("the program's chart") << "chma=40,5,10,15" << 11;
    QTest::newRow("large dates") << "chma=40,5,10,15" << 18;
    QTest::newRow("no margins") << "chma=0,0,0,0" << 11;
    QTest::newRow("no margins, large dates") << "chma=0,0,0,0" << 24;
}

void TestCharts::labelsLieInsideThePicture()
{
    QFETCH(QString, margins);
    QFETCH(int, size);
    // The dates in red, the ranks in blue; every label's ink keeps clear of the picture's edges,
    // where a cut glyph would end.
    const QString styles = QStringLiteral("chxs=0,FF0000,%1,0,_|1,0000FF,11,0,_").arg(size);
    const QImage image =
        chartOf(m_service->get(QStringLiteral("/chart?") + programQueryWith({margins, styles})));
    QVERIFY(!image.isNull());
    const auto onEdge = [&](auto isLabel) {
        for (int x = 0; x < image.width(); ++x) {
            if (isLabel(image.pixel(x, 0)) || isLabel(image.pixel(x, image.height() - 1)))
                return true;
        }
        for (int y = 0; y < image.height(); ++y) {
            if (isLabel(image.pixel(0, y)) || isLabel(image.pixel(image.width() - 1, y)))
                return true;
        }
        return false;
    };
    const auto red = [](QRgb c) { return qRed(c) > qBlue(c) + 20 && qRed(c) > qGreen(c) + 20; };
    const auto blue = [](QRgb c) { return qBlue(c) > qRed(c) + 20 && qBlue(c) > qGreen(c) + 20; };
    QVERIFY(rowsWhere(image, red).first >= 0);
    QVERIFY2(!onEdge(red), "a date label touches the picture's edge");
    QVERIFY2(!onEdge(blue), "a rank label touches the picture's edge");
}

void TestCharts::undrawableRequestGetsErrorPage_data()
{
    QTest::addColumn<QString>("change"); // replaces the parameter of the same name
    QTest::addColumn<QString>("reason");

    QTest::newRow("wider than 1000") << "chs=1001x100"
                                     << "at most 1000 pixels a side";
    QTest::newRow("over 300000 in all") << "chs=600x600"
                                        << "300000 pixels in all";
    QTest::newRow("no size") << "chs="
                             << "WIDTHxHEIGHT";
    QTest::newRow("bar chart") << "cht=bvs"
                               << "only line charts";
    QTest::newRow("no values") << "chd=t:"
                               << "chd:";
    QTest::newRow("value not a number") << "chd=t:1,x,3"
                                        << "is neither a finite number nor _";
    QTest::newRow("value nan") << "chd=t:1,nan,3"
                               << "is neither a finite number nor _";
    QTest::newRow("value infinite") << "chd=t:1,2,inf"
                                    << "is neither a finite number nor _";
    QTest::newRow("range nan") << "chds=nan,1"
                               << "is not a finite number";
    QTest::newRow("range infinite") << "chds=-inf,inf"
                                    << "is not a finite number";
    QTest::newRow("range wider than a double") << "chds=-1e308,1e308"
                                               << "too wide";
    QTest::newRow("title size nan") << "chts=000000,nan"
                                    << "chts:";
    QTest::newRow("too many values")
        << "chd=t:" + QStringList(2001, QStringLiteral("1")).join(',') << "at most 2000 values";
    // Each segment from the bottom to the top of the plot: a line of some 230,000 pixels.
    QTest::newRow("lines too long") << "chd=t:" + QStringLiteral("90,120,").repeated(500) + "90"
                                    << "lines are too long to draw";
    QTest::newRow("labels too large")
        << "chxl=0:|" + QStringList(100, QStringLiteral("2013-01-01")).join('|') +
               "&chxs=0,000000,72"
        << "too much text";
    QTest::newRow("title too long") << "chtt=" + QString(200, QLatin1Char('a')) + "&chts=000000,72"
                                    << "too much text";
    QTest::newRow("too many title lines") << "chtt=" + QString("a|").repeated(10) + "a"
                                          << "at most 10 lines";
    QTest::newRow("too many axes") << "chxt=x,y,x,y,x,y,x,y,x"
                                   << "at most 8 axes";
    QTest::newRow("too many labels")
        << "chxl=0:|" + QStringList(1001, QStringLiteral("a")).join('|') << "at most 1000 axis";
    QTest::newRow("bad colour") << "chco=green"
                                << "chco:";
    QTest::newRow("empty range") << "chds=90,90"
                                 << "must differ";
    QTest::newRow("label axis missing") << "chxl=5:|a|b"
                                        << "chxl:";
    QTest::newRow("margins fill it") << "chma=300,300,0,0"
                                     << "no room";
    QTest::newRow("margin wider than any picture") << "chma=1001,0,0,0"
                                                   << "a margin may be at most 1000 pixels";
    QTest::newRow("margins past the integer range") << "chma=2147483647,2147483647,0,0"
                                                    << "a margin may be at most 1000 pixels";
    QTest::newRow("unknown parameter") << "chf=bg,s,000000"
                                       << "chf: this parameter";
}

void TestCharts::undrawableRequestGetsErrorPage()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);

    // Sent as a form body: the largest requests here would not fit in the request line.
    const QByteArray form = programQueryWith({change}).toLatin1().replace("|", "%7C");
    const HttpReply reply = m_service->post(QStringLiteral("/chart"), form);
    QCOMPARE(reply.status, 400);
    QVERIFY(reply.contentType.startsWith("text/html"));
    // What the program looks for, and a line that says what was wrong.
    QVERIFY(reply.body.contains("<title>Error 400 (Bad Request)</title>"));
    QVERIFY2(reply.body.contains(reason.toUtf8()), reply.body.constData());
}

void TestCharts::drawsProgramsLargestChart()
{
    // The program charts at most 100 days; they may swing from the bottom to the top each day.
    const QString swings = "chd=t:" + QStringLiteral("90,120,").repeated(49) + "90,120";
    const HttpReply reply = m_service->post(QStringLiteral("/chart?") + programQueryWith({swings}));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("image/png"));
}

void TestCharts::oversizedRequestGetsErrorPage_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("inBody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");

    // The request line and headers are refused beyond 16 KiB, a body beyond 64 KiB.
    QTest::newRow("GET query") << false << false << 431
                               << QByteArray("headers are larger than 16384 bytes");
    QTest::newRow("POST query") << true << false << 431
                                << QByteArray("headers are larger than 16384 bytes");
    QTest::newRow("POST form body")
        << true << true << 413 << QByteArray("body is larger than 65536 bytes");
}

void TestCharts::oversizedRequestGetsErrorPage()
{
    QFETCH(bool, post);
    QFETCH(bool, inBody);
    QFETCH(int, status);
    QFETCH(QByteArray, message);

    // Just over the limit for where the request is sent.
    const qsizetype limit =
        inBody ? services::ServerLimits::kMaxBodyBytes : services::ServerLimits::kMaxHeaderBytes;
    const QString query = programQueryWith({"chtt=" + QString(limit, QLatin1Char('a'))});
    const HttpReply reply =
        !post    ? m_service->get(QStringLiteral("/chart?") + query)
        : inBody ? m_service->post(QStringLiteral("/chart"), query.toLatin1().replace("|", "%7C"))
                 : m_service->post(QStringLiteral("/chart?") + query);
    QCOMPARE(reply.status, status);
    QVERIFY(reply.body.contains("<title>Error " + QByteArray::number(status)));
    QVERIFY2(reply.body.contains(message), reply.body.constData());
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
