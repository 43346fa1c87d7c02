/*
 * Checks PlacedOnAnchorScreen, which takes a window's frame size, the rectangle of the window it
 * opens over and the list of screen rectangles, and returns the rectangle the frame goes to. Each
 * data row gives these inputs and the expected result, and the test slot compares the two.
 */
#include "menus/WindowPlacement.h"

#include <QTest>

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placedOnAnchorScreen_data();
    void placedOnAnchorScreen();
};

void TestWindowPlacement::placedOnAnchorScreen_data()
{
    // Two screens side by side, the second one higher and with a panel at its top.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 30, 1280, 994)};
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("placed");
    // The anchor's centre is (550, 350); less half of 500x300 that gives the top left (300, 200),
    // well inside the first screen.
    QTest::newRow("centred on the main window")
        << screens << QRect(100, 100, 900, 500) << QSize(500, 300) << QRect(300, 200, 500, 300);
    // Centred on (1800, 200) the frame would start at x 1550 and end at 2050, past the first
    // screen's right edge of 1920, so it moves left to 1420.
    QTest::newRow("kept off the screen's right edge")
        << screens << QRect(1700, 100, 200, 200) << QSize(500, 300) << QRect(1420, 50, 500, 300);
    // The anchor's centre (2200, 50) lies on the second screen; centring gives y -100, which is
    // raised to that screen's top of 30.
    QTest::newRow("on the second screen, below its panel")
        << screens << QRect(2000, 0, 400, 100) << QSize(500, 300) << QRect(1950, 30, 500, 300);
    QTest::newRow("main window across both: the screen of its centre")
        << screens << QRect(1800, 200, 600, 400) << QSize(500, 300) << QRect(1920, 250, 500, 300);
    QTest::newRow("larger than the screen: its top left shows")
        << screens << QRect(100, 100, 200, 200) << QSize(2000, 1200) << QRect(0, 0, 2000, 1200);
    QTest::newRow("main window off every screen: the first")
        << screens << QRect(-900, -900, 200, 200) << QSize(500, 300) << QRect(0, 0, 500, 300);
}

void TestWindowPlacement::placedOnAnchorScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, anchor);
    QFETCH(QSize, frame);
    QFETCH(QRect, placed);
    QCOMPARE(PlacedOnAnchorScreen(frame, anchor, screens), placed);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
