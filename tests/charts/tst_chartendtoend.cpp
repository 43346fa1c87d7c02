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
        HistoryFixture::select(main, HistoryFixture::kLong);
        QTest::mouseClick(main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);

        auto chartWindow = [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *chart = qobject_cast<AlexaChart *>(window))
                    return chart;
            }
            return static_cast<AlexaChart *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(chartWindow(), 15000);
        const AlexaChart *chart = chartWindow();
        // The service's picture, with its green rank line.
        QCOMPARE(chart->cvChart()->pixmap().size(), QSize(500, 250));
        QVERIFY(!chart->cvChart()->pixmap().toImage().isGrayscale());
        QVERIFY(!QFile::exists(QDir(env.folder()).filePath("temp.png")));
        QVERIFY(platform->messages.isEmpty());
    }
    ScriptedPlatform::uninstall();
}

TALLYHAWK_TEST_MAIN(TestChartEndToEnd)
#include "tst_chartendtoend.moc"
