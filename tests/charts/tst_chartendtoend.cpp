/*
 * Runs the whole chart path against a chart service started by ServiceHarness from the DEMO_LIST
 * file, rather than against the scripted server. It seeds the history fixture, presses Graph for
 * two sites and checks that each press opens one more chart window showing a picture of the
 * requested size. The service is started and its address set before the App exists. The scripted
 * platform is installed around the environment's scope, so any message shown during the run is
 * recorded and has to stay empty.
 */
#include "HistoryFixture.h"
#include "ScriptedPlatform.h"
#include "ServiceHarness.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "charts/AlexaChart.h"
#include "mainwindow/Main.h"
#include "platform/Endpoints.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The chart of a logged site, drawn by the local chart service.
class TestChartEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartOfALoggedSite();
};

void TestChartEndToEnd::chartOfALoggedSite()
{
    QFile list(QStringLiteral(DEMO_LIST));
    QVERIFY(list.open(QIODevice::ReadOnly));
    // The harness is built from the file's contents, and ok() is checked before its base address
    // is used.
    ServiceHarness service(list.readAll());
    QVERIFY(service.ok());
    Endpoints::setChartService(service.base());

    ScriptedPlatform *platform = ScriptedPlatform::install();
    {
        TestEnvironment env;
        env.createDatabase();
        App app(env.folder());
        HistoryFixture::insert();
        Main *main = HistoryFixture::open();
        // Counts every top-level chart window, visible or not, so comparing the count before and
        // after a press shows whether the press opened exactly one.
        auto chartWindows = [] {
            QList<AlexaChart *> charts;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *chart = qobject_cast<AlexaChart *>(window))
                    charts << chart;
            }
            return charts;
        };
        // A title holding "&", then a long history.
        for (const char *site : {HistoryFixture::kTwoDays, HistoryFixture::kLong}) {
            const qsizetype before = chartWindows().size();
            HistoryFixture::select(main, site);
            QTest::mouseClick(main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);
            // Allows up to 15 seconds, since the picture has to come back from the service.
            QTRY_COMPARE_WITH_TIMEOUT(chartWindows().size(), before + 1, 15000);
        }
        for (const AlexaChart *chart : chartWindows()) {
            // The service's picture, with its green rank line.
            QCOMPARE(chart->cvChart()->pixmap().size(), QSize(500, 250));
            // A plain white picture is grayscale, so a pixmap that isn't grayscale shows the
            // service actually drew the rank line.
            QVERIFY(!chart->cvChart()->pixmap().toImage().isGrayscale());
        }
        // No temporary picture file may remain in the application folder once the windows are
        // shown.
        QCOMPARE(QDir(env.folder()).entryList({"*.png"}, QDir::Files), QStringList());
        QVERIFY(platform->messages.isEmpty());
    }
    // Uninstalled only after the environment and the App have gone out of scope.
    ScriptedPlatform::uninstall();
}

TALLYHAWK_TEST_MAIN(TestChartEndToEnd)
#include "tst_chartendtoend.moc"
