#include "TestEnvironment.h"
#include "platform/Clock.h"
#include "util/Contrast.h"
#include "util/Credentials.h"
#include "util/DateStamp.h"
#include "util/Halo.h"
#include "util/NumberFormat.h"
#include "util/SqlText.h"
#include "util/TextNumber.h"

#include <QColor>
#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#include <limits>

class TestUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scrubSql_data();
    void scrubSql();
    void dateStamp_data();
    void dateStamp();
    void dateStampCrossesMidnight();
    void formats_data();
    void formats();
    void formatsFollowTheLocale();
    void formatInteger_data();
    void formatInteger();
    void numericValue_data();
    void numericValue();
    void decodeHalo_data();
    void decodeHalo();
    void encodeHalo_data();
    void encodeHalo();
    void withoutCredentials_data();
    void withoutCredentials();
    void contrastRatio_data();
    void contrastRatio();
    void readableOn_data();
    void readableOn();
};

void TestUtil::scrubSql_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrubbed");
    QTest::newRow("one quote") << "Joe's"
                               << "Joe''s";
    QTest::newRow("two quotes") << "''"
                                << "''''";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("others pass") << "a\\b\";c\nd"
                                 << "a\\b\";c\nd";
}

void TestUtil::scrubSql()
{
    QFETCH(QString, text);
    QFETCH(QString, scrubbed);
    QCOMPARE(code::ScrubSQL(text), scrubbed);
}

void TestUtil::dateStamp_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("padded") << QDate(2013, 3, 5) << "2013-03-05";
    QTest::newRow("year end") << QDate(2012, 12, 31) << "2012-12-31";
    QTest::newRow("year start") << QDate(2013, 1, 1) << "2013-01-01";
    QTest::newRow("short year") << QDate(999, 7, 4) << "999-07-04";
}

void TestUtil::dateStamp()
{
    QFETCH(QDate, date);
    QFETCH(QString, stamp);
    Clock::setFixedDate(date);
    QCOMPARE(code::DateStamp(), stamp);
    Clock::setFixedDate(std::nullopt);
}

void TestUtil::dateStampCrossesMidnight()
{
    Clock::setFixedDate(QDate(2012, 12, 31));
    const QString before = code::DateStamp();
    Clock::setFixedDate(QDate(2013, 1, 1));
    QVERIFY(code::DateStamp() != before);
    Clock::setFixedDate(std::nullopt);
    QCOMPARE(code::DateStamp(), QDate::currentDate().toString(Qt::ISODate));
}

void TestUtil::formats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("rank");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("wholeOrZero");
    QTest::newRow("zero") << 0.0 << ""
                          << ""
                          << ""
                          << "0";
    QTest::newRow("grouped") << 1234567.0 << "1,234,567"
                             << "1,234,567"
                             << "1234567"
                             << "1234567";
    QTest::newRow("negative") << -1234.0 << "1,234"
                              << "-1,234"
                              << "1234"
                              << "1234";
    QTest::newRow("minus seven") << -7.0 << "7"
                                 << "-7"
                                 << "7"
                                 << "7";
    QTest::newRow("thirteen digits") << 1234567890123.0 << "1,234,567,890,123"
                                     << "1,234,567,890,123"
                                     << "1234567890123"
                                     << "1234567890123";
    QTest::newRow("rounds down") << 0.4 << ""
                                 << ""
                                 << ""
                                 << "0";
    QTest::newRow("rounds up") << 12.6 << "13"
                               << "13"
                               << "13"
                               << "13";
    QTest::newRow("half away from zero") << 2.5 << "3"
                                         << "3"
                                         << "3"
                                         << "3";
    QTest::newRow("negative half") << -2.5 << "3"
                                   << "-3"
                                   << "3"
                                   << "3";
    QTest::newRow("small negative is zero") << -0.4 << ""
                                            << ""
                                            << ""
                                            << "0";
    // Whole numbers print the same on either side of 2^53, where doubles stop being exact.
    QTest::newRow("just below 2^53") << 9007199254740991.0 << "9,007,199,254,740,991"
                                     << "9,007,199,254,740,991"
                                     << "9007199254740991"
                                     << "9007199254740991";
    QTest::newRow("far beyond 2^53") << -1e20 << "100,000,000,000,000,000,000"
                                     << "-100,000,000,000,000,000,000"
                                     << "100000000000000000000"
                                     << "100000000000000000000";
    QTest::newRow("no-rank value") << 999999999.0 << "999,999,999"
                                   << "999,999,999"
                                   << "999999999"
                                   << "999999999";
}

void TestUtil::formats()
{
    QFETCH(double, value);
    QFETCH(QString, rank);
    QFETCH(QString, change);
    QFETCH(QString, whole);
    QFETCH(QString, wholeOrZero);
    QCOMPARE(code::FormatRank(value), rank);
    QCOMPARE(code::FormatChange(value), change);
    QCOMPARE(code::FormatWhole(value), whole);
    QCOMPARE(code::FormatWholeOrZero(value), wholeOrZero);
}

void TestUtil::formatsFollowTheLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(code::FormatRank(1234567), QStringLiteral("1.234.567"));
    QCOMPARE(code::FormatWhole(1234567), QStringLiteral("1234567"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestUtil::formatInteger_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("one digit") << qint64(7);
    QTest::newRow("negative") << qint64(-1234);
    QTest::newRow("no-rank value") << qint64(999999999);
    QTest::newRow("largest") << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
}

void TestUtil::formatInteger()
{
    QFETCH(qint64, value);
    QCOMPARE(code::FormatInteger(value), QString::number(value));
    // Never grouped, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(code::FormatInteger(value), QString::number(value));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestUtil::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "1500" << qint64(1500);
    QTest::newRow("negative") << "-300" << qint64(-300);
    QTest::newRow("trailing text") << "42abc" << qint64(42);
    QTest::newRow("leading spaces") << "  7" << qint64(7);
    QTest::newRow("no number") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("grouped stops at comma") << "1,234" << qint64(1);
    QTest::newRow("plus sign") << "+12" << qint64(12);
    QTest::newRow("sign alone") << "-x" << qint64(0);
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    QTest::newRow("beyond the largest") << "9223372036854775808" << qint64(0);
    QTest::newRow("beyond the smallest") << "-9223372036854775809" << qint64(0);
    QTest::newRow("far beyond") << "123456789012345678901234567890" << qint64(0);
}

void TestUtil::numericValue()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(code::NumericValue(text), value);
}

void TestUtil::decodeHalo_data()
{
    QTest::addColumn<QString>("halo");
    QTest::addColumn<bool>("isColour");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << "255,0,0" << true << QColor(255, 0, 0);
    QTest::newRow("three pieces") << "12,200,7" << true << QColor(12, 200, 7);
    QTest::newRow("letters read as 0") << "a,b,c" << true << QColor(0, 0, 0);
    QTest::newRow("two pieces") << "255,0" << false << QColor();
    QTest::newRow("four pieces") << "1,2,3,4" << false << QColor();
    QTest::newRow("empty") << "" << false << QColor();
    QTest::newRow("out of range, clamped") << "300,-5,1000" << true << QColor(255, 0, 255);
    QTest::newRow("spaces and trailing text") << " 12, 200x,7 " << true << QColor(12, 200, 7);
}

void TestUtil::decodeHalo()
{
    QFETCH(QString, halo);
    QFETCH(bool, isColour);
    QFETCH(QColor, colour);
    const auto decoded = code::DecodeHalo(halo);
    QCOMPARE(decoded.has_value(), isColour);
    if (isColour)
        QCOMPARE(*decoded, colour);
}

void TestUtil::encodeHalo_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("halo");
    QTest::newRow("black") << QColor(0, 0, 0) << "0,0,0";
    QTest::newRow("red") << QColor(255, 0, 0) << "255,0,0";
    QTest::newRow("mixed") << QColor(12, 200, 7) << "12,200,7";
    QTest::newRow("longest") << QColor(255, 255, 255) << "255,255,255";
}

void TestUtil::encodeHalo()
{
    QFETCH(QColor, colour);
    QFETCH(QString, halo);
    QCOMPARE(code::EncodeHalo(colour), halo);
    QCOMPARE(*code::DecodeHalo(halo), colour);
}

void TestUtil::withoutCredentials_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("kept");
    const QStringList untouched = {"http://www.example.com",
                                   "HTTP://WWW.MixedCase.COM/",
                                   "shop.example/?a=1&b=2:3",
                                   "http://example.com/@home",
                                   "http://a');DROP TABLE Site;--.com",
                                   "my site.example",
                                   "http://example.com/a%20b?q=%26"};
    for (const QString &url : untouched)
        QTest::newRow(qPrintable("as written: " + url)) << url << url;
    QTest::newRow("user and password") << "http://user:s3cret@creds.example/path"
                                       << "http://creds.example/path";
    QTest::newRow("user only") << "https://user@creds.example:8443/"
                               << "https://creds.example:8443/";
    QTest::newRow("empty password") << "http://user:@creds.example"
                                    << "http://creds.example";
    QTest::newRow("no scheme") << "user:s3cret@creds.example/x"
                               << "creds.example/x";
}

void TestUtil::withoutCredentials()
{
    QFETCH(QString, url);
    QFETCH(QString, kept);
    QCOMPARE(code::WithoutCredentials(url), kept);
}

void TestUtil::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same") << QColor(40, 90, 200) << QColor(40, 90, 200) << 1.0;
    QTest::newRow("grey 118 on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
    QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(Qt::white) << 4.0;
}

void TestUtil::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY(std::abs(code::ContrastRatio(a, b) - ratio) < 0.01);
    QCOMPARE(code::ContrastRatio(b, a), code::ContrastRatio(a, b));
}

void TestUtil::readableOn_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    // The backgrounds a list row is drawn on: base, alternate base and selection of the default
    // light palette, a dark palette and a high-contrast one.
    const QList<std::pair<const char *, QColor>> backgrounds = {
        {"light base", QColor(255, 255, 255)},
        {"light alternate", QColor(247, 247, 247)},
        {"light selection", QColor(48, 140, 198)},
        {"dark base", QColor(35, 38, 41)},
        {"dark alternate", QColor(49, 54, 59)},
        {"dark selection", QColor(61, 174, 233)},
        {"contrast base", QColor(0, 0, 0)},
        {"contrast selection", QColor(255, 255, 0)},
        {"contrast white selection", QColor(Qt::white)}};
    // Markers, halos users pick, and the palette text colours themselves.
    const QList<std::pair<const char *, QColor>> colours = {
        {"red", QColor(255, 0, 0)},          {"blue", QColor(0, 0, 255)},
        {"green", QColor(0, 128, 0)},        {"yellow", QColor(255, 255, 0)},
        {"orange", QColor(255, 165, 0)},     {"grey", QColor(128, 128, 128)},
        {"black", QColor(0, 0, 0)},          {"white", QColor(255, 255, 255)},
        {"pale blue", QColor(200, 220, 255)}};
    for (const auto &[backgroundName, background] : backgrounds)
        for (const auto &[colourName, colour] : colours)
            QTest::addRow("%s on %s", colourName, backgroundName) << colour << background;
}

void TestUtil::readableOn()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    const QColor readable = code::ReadableOn(colour, background);
    QVERIFY2(code::ContrastRatio(readable, background) >= 4.5,
             qPrintable(readable.name() + " on " + background.name()));
    // A colour that is readable already stays as it is.
    if (code::ContrastRatio(colour, background) >= 4.5)
        QCOMPARE(readable, colour);
    // The hue stays, unless the colour had to go all the way to black or white.
    const float lightness = readable.lightnessF();
    if (colour.hslHue() >= 0 && lightness > 0.02f && lightness < 0.98f)
        QVERIFY2(std::abs(readable.hslHue() - colour.hslHue()) <= 2,
                 qPrintable(readable.name() + " from " + colour.name()));
}

int main(int argc, char *argv[])
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication app(argc, argv);
    TestUtil test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_util.moc"
