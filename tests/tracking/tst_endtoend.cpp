/*
 * Runs the whole program once against a local rank service that answers from the demo list. The
 * program opens on an empty folder, the SEO category is chosen and the Update button is clicked.
 * The test then checks the status bar text, the five model rows in rising rank order, the hint
 * counter and the Log and Category tables. ScriptedPlatform is installed before the environment
 * and uninstalled after its scope, so windows close while the double is still installed.
 */
#include "ScriptedPlatform.h"
#include "ServiceHarness.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

// Tallyhawk's first launch and first Update, answered by the local rank service from the
// demo list.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstUpdateOfTheSeedSites();
};

void TestEndToEnd::firstUpdateOfTheSeedSites()
{
    QFile list(QStringLiteral(DEMO_LIST));
    QVERIFY(list.open(QIODevice::ReadOnly));
    ServiceHarness service(list.readAll());
    QVERIFY(service.ok());
    // Set before the program opens, so its rank requests go to this harness.
    Endpoints::setRankService(service.base());

    ScriptedPlatform::install();
    {
        TestEnvironment env;
        App app(env.folder());
        app.Event_Open();
        // TestEnvironment only sets the folder and no database exists yet, so opening takes the
        // first-launch path.
        QVERIFY(code::FirstRun);
        Main *main = SingleInstance<Main>::existing();
        QVERIFY(main);
        main->pmCategory()->setCurrentIndex(main->pmCategory()->findText("SEO"));
        QTest::mouseClick(main->pbUpdate(), Qt::LeftButton);
        // Waits up to 15 s for the site list to be enabled again, which marks the end of the
        // update.
        QTRY_VERIFY_WITH_TIMEOUT(main->SiteList()->isEnabled(), 15000);
        // The status bar says where the ranks came from: the service's list file, its day and size.
        const QDate listDay = QFileInfo(service.listPath()).lastModified().toUTC().date();
        QTRY_COMPARE(main->statusBar()->findChild<QLabel *>("stStatus")->text(),
                     QStringLiteral("Updated 5 sites. Ranks from the list of %1, %2 sites")
                         .arg(listDay.toString("d MMM yyyy"))
                         .arg(service.ranks().table()->size()));

        const SiteListModel *model = main->siteModel();
        QCOMPARE(model->rowCount(), 5);
        // Each rank must be higher than the row before it; starting at 0 means the first rank only
        // has to be positive.
        qint64 previous = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const qint64 rank = model->cell(row, code::kRank).toLongLong();
            QVERIFY2(rank > previous, qPrintable(model->cell(row, code::kSiteURL)));
            QVERIFY(rank < 999999999);
            QCOMPARE(model->cell(row, code::kDelta), QString::number(rank)); // first ever rank
            previous = rank;
        }
        QCOMPARE(model->cell(0, code::kSiteURL), QStringLiteral("https://moz.com/"));
        QCOMPARE(model->cell(0, code::kRankDisplay), QStringLiteral("300"));
        QVERIFY(!main->pbUpdate()->isEnabled());
        QCOMPARE(code::HintCounter, 2);

        SqlConnection db;
        db.setDatabaseFile(code::fGlobalDB);
        QVERIFY(db.databaseConnect());
        // One Log row for each of the five updated sites.
        QCOMPARE(db.select("Select * from Log")->count(), 5);
        // Category 1 is stamped with the date the environment fixes.
        QCOMPARE(db.select("Select LastUpdate from Category where ID=1")->text(0, "LastUpdate"),
                 QStringLiteral("2013-03-05"));
    }
    ScriptedPlatform::uninstall();
}

TALLYHAWK_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
