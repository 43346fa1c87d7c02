// Charts over HTTP: the picture for the program's chart request, and the error page.

#include "ServiceHarness.h"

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

int lineColorPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == kLineColor;
    }
    return count;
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
    void undrawableRequestGetsErrorPage_data();
    void undrawableRequestGetsErrorPage();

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
                                        << "is neither a number nor _";
    QTest::newRow("bad colour") << "chco=green"
                                << "chco:";
    QTest::newRow("empty range") << "chds=90,90"
                                 << "must differ";
    QTest::newRow("label axis missing") << "chxl=5:|a|b"
                                        << "chxl:";
    QTest::newRow("margins fill it") << "chma=300,300,0,0"
                                     << "no room";
    QTest::newRow("unknown parameter") << "chf=bg,s,000000"
                                       << "chf: this parameter";
}

void TestCharts::undrawableRequestGetsErrorPage()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);

    const QString name = change.section(QLatin1Char('='), 0, 0);
    QStringList params = kProgramQuery.split(QLatin1Char('&'));
    params.removeIf([&](const QString &p) { return p.startsWith(name + QLatin1Char('=')); });
    params.append(change);

    const HttpReply reply = m_service->post(QStringLiteral("/chart?") + params.join('&'));
    QCOMPARE(reply.status, 400);
    QVERIFY(reply.contentType.startsWith("text/html"));
    // What the program looks for, and a line that says what was wrong.
    QVERIFY(reply.body.contains("<title>Error 400 (Bad Request)</title>"));
    QVERIFY2(reply.body.contains(reason.toUtf8()), reply.body.constData());
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
