#include "AppFixture.h"
#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "WriteLock.h"
#include "app/App.h"
#include "dialogs/EditCategory.h"
#include "dialogs/EditSite.h"
#include "dialogs/NewCategory.h"
#include "dialogs/NewSite.h"
#include "mainwindow/DroppedLink.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteAddress.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"

#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace
{
const QString kInfoBase = QStringLiteral("http://127.0.0.1:9");

} // namespace

// A category "Fixture" (ID 6) with three sites, each with two logged days.
class TestSiteCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noSiteSelected_data();
    void noSiteSelected();
    void deleteSite();
    void deleteSiteAskedByUrl();
    void deleteLastRow();
    void deleteSiteAnsweredNo();
    void deleteSiteWithBlankId();
    void failedDeleteKeepsTheSite();
    void commandsWhileRequestInFlight_data();
    void commandsWhileRequestInFlight();
    void siteAddedWhileRequestInFlight();
    void deleteCategory_data();
    void deleteCategory();
    void deleteCategoryAnsweredNo_data();
    void deleteCategoryAnsweredNo();
    void deleteCategoryWithBlankId();
    void deleteLastCategory();
    void failedCategoryDeleteKeepsEverything();
    void deleteCategoryTakesSitesAddedElsewhere();
    void commandsWhileDeleting_data();
    void commandsWhileDeleting();
    void quitDuringDeletionKeepsTheCategory();
    void siteAddresses_data();
    void siteAddresses();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void noBrowser();
    void droppedLink_data();
    void droppedLink();
    void drop_data();
    void drop();
    void dropOfUriListTakesTheText();
    void dropRefusals_data();
    void dropRefusals();
    void dropWhileRequestInFlight();
    void failedDropStoresNothing();
    void dropOnACategoryAnotherCopyDeleted();

private:
    Main *openFixture();
    QStringList column(int column) const;
    int countOf(const QString &sql) const;
    // Waits until the window's background deletion has committed or failed.
    void finishWork() const;
    QString status() const;

    std::unique_ptr<AppFixture> m_fixture;
    TestEnvironment *m_env = nullptr;
    ScriptedHttpServer *m_server = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestSiteCommands::initTestCase()
{
    // A write that meets another program's lock fails quickly.
    SqlConnection::setDefaultBusyTimeout(50);
}

void TestSiteCommands::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    m_env = m_fixture->environment();
    m_server = m_fixture->server();
    m_fixture->answerEveryRank(4321);
    Endpoints::setSiteInfoService(kInfoBase);
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Fixture')",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(101, 'Alpha', 'http://alpha.example/', '2013-03-04', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(102, 'Beta', 'beta.example', '2013-03-04', 6)",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(103, '', 'gamma.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 12, 0, 101)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 10, -2, 101)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 22, 0, 102)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 20, -2, 102)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-03', 32, 0, 103)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 30, -2, 103)",
    });
}

void TestSiteCommands::cleanup()
{
    m_main = nullptr;
    m_fixture.reset();
}

Main *TestSiteCommands::openFixture()
{
    m_main = SingleInstance<Main>::get();
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("Fixture"));
    return m_main;
}

QStringList TestSiteCommands::column(int column) const
{
    return AppFixture::column(*m_main, column);
}

int TestSiteCommands::countOf(const QString &sql) const
{
    return int(TestEnvironment::select(sql).count());
}

void TestSiteCommands::finishWork() const
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->isWorking(), 30000);
}

QString TestSiteCommands::status() const
{
    return m_main->findChild<QLabel *>("stStatus")->text();
}

void TestSiteCommands::noSiteSelected_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Delete Site") << "delete";
    QTest::newRow("Go to Site") << "go";
    QTest::newRow("Alexa Page") << "alexa";
}

void TestSiteCommands::noSiteSelected()
{
    QFETCH(QString, command);
    openFixture();
    m_platform->expectMessage("Please select a website first.");
    if (command == "delete")
        QVERIFY(m_main->_mDeleteSite_Action());
    else if (command == "go")
        QTest::mouseClick(m_main->findChild<QPushButton *>("pbGoToSite"), Qt::LeftButton);
    else
        QTest::mouseClick(m_main->findChild<QPushButton *>("pbGoAlexa"), Qt::LeftButton);
    QCOMPARE(m_platform->messages, QStringList{"Please select a website first."});
    QVERIFY(m_platform->questions.isEmpty());
    QVERIFY(m_platform->opened.isEmpty());
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
}

void TestSiteCommands::deleteSite()
{
    openFixture();
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103"}));
    m_main->siteModel()->setCell(2, 100, "red");
    m_main->SiteList()->setSelectedRow(1);
    m_platform->answerNext(true);
    QVERIFY(m_main->handleMenuCommand("mDeleteSite"));
    QCOMPARE(m_platform->questions, QStringList{"Are you sure that you want to delete Beta?"});
    QCOMPARE(m_platform->questionDefaults, QList<bool>{false});
    finishWork();
    QCOMPARE(countOf("Select * from Site where ID=102"), 0);
    QCOMPARE(countOf("Select * from Log where SiteID=102"), 0);
    QCOMPARE(countOf("Select * from Log"), 4);
    // The row goes; the others keep their cells, jump marker included, unsorted.
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "103"}));
    QCOMPARE(column(100), (QStringList{"", "red"}));
    QCOMPARE(m_main->SiteList()->selectedRow(), 0);
}

void TestSiteCommands::deleteSiteAskedByUrl()
{
    openFixture();
    m_main->SiteList()->setSelectedRow(2);
    m_platform->answerNext(true);
    m_main->_mDeleteSite_Action();
    QCOMPARE(m_platform->questions,
             QStringList{"Are you sure that you want to delete gamma.example?"});
    finishWork();
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 2);
}

void TestSiteCommands::deleteLastRow()
{
    TestEnvironment::execute({"Delete from Site where ID<>101"});
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(true);
    m_main->_mDeleteSite_Action();
    finishWork();
    QCOMPARE(m_main->siteModel()->rowCount(), 0);
    QCOMPARE(m_main->SiteList()->selectedRow(), -1);
    QCOMPARE(countOf("Select * from Site"), 0);
}

void TestSiteCommands::deleteSiteAnsweredNo()
{
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(false);
    m_main->_mDeleteSite_Action();
    QCOMPARE(m_platform->questions.size(), 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
    QCOMPARE(countOf("Select * from Log"), 6);
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
}

void TestSiteCommands::deleteSiteWithBlankId()
{
    openFixture();
    m_main->siteModel()->setCell(0, code::kSiteID, "");
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(true);
    m_platform->expectMessage("Sorry, can't delete. There is a blank Site ID.");
    m_main->_mDeleteSite_Action();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
}

void TestSiteCommands::failedDeleteKeepsTheSite()
{
    openFixture();
    m_main->SiteList()->setSelectedRow(1);
    {
        WriteLock lock;
        m_platform->answerNext(true);
        m_platform->expectMessageStarting("Couldn't delete Beta.\n\n");
        m_main->_mDeleteSite_Action();
        // The row stays until the deletion has committed.
        QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103"}));
        finishWork();
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY2(m_platform->messages.constFirst().contains("locked"),
                 qPrintable(m_platform->messages.constFirst()));
    }
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103"}));
    // Nothing of the failed delete lands with the window's next commit.
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(true);
    m_main->_mDeleteSite_Action();
    finishWork();
    QCOMPARE(column(code::kSiteID), (QStringList{"102", "103"}));
    QCOMPARE(countOf("Select * from Site where ID=102"), 1);
    QCOMPARE(countOf("Select * from Log where SiteID=102"), 2);
}

void TestSiteCommands::commandsWhileRequestInFlight_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"mDeleteSite", "mDeleteCategory", "mEditSite", "mAddSite",
                                "mChangeCategory", "mNewCategory"})
        QTest::newRow(command) << command;
}

void TestSiteCommands::commandsWhileRequestInFlight()
{
    QFETCH(QString, command);
    openFixture();
    m_server->setScript([](const QByteArray &) { return std::nullopt; });
    m_main->SiteList()->setSelectedRow(1);
    m_platform->answerNext(true);
    m_main->_mUpdateOneSite_Action();
    QTRY_COMPARE(m_server->heldCount(), 1);
    // The selected row is the request's cursor: a command picks it, so none may start.
    QVERIFY(m_fixture->app()->handleMenuCommand(command) || m_main->handleMenuCommand(command));
    QCOMPARE(status(), QStringLiteral(
                           "Sites and categories can't be changed while a rank is being fetched."));
    QCOMPARE(m_platform->questions.size(), 1);
    QVERIFY(!m_main->isWorking());
    QVERIFY(!SingleInstance<EditSite>::existing());
    QVERIFY(!SingleInstance<NewSite>::existing());
    QVERIFY(!SingleInstance<EditCategory>::existing());
    QVERIFY(!SingleInstance<NewCategory>::existing());
    m_server->release({200, "text/xml", RankReplies::known("beta.example", 5)});
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
    QCOMPARE(status(), QStringLiteral("Updated Beta"));
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103"}));
    QCOMPARE(countOf("Select * from Log where SiteID=102 and Rank=5"), 1);
    QCOMPARE(countOf("Select * from Category where ID=6"), 1);
    QCOMPARE(m_server->targets.size(), 1);
}

void TestSiteCommands::siteAddedWhileRequestInFlight()
{
    openFixture();
    m_server->setScript([](const QByteArray &) { return std::nullopt; });
    m_main->SiteList()->setSelectedRow(1);
    m_platform->answerNext(true);
    m_main->_mUpdateOneSite_Action();
    QTRY_COMPARE(m_server->heldCount(), 1);
    // Site dialogs opened before the request save meanwhile: the rows show, the request in
    // flight keeps its cursor, and no second request starts while it is in flight.
    TestEnvironment::execute({"Insert into Site (ID, Name, URL, CategoryID) values "
                              "(104, 'Delta', 'delta.example', 6), "
                              "(105, 'Echo', 'echo.example', 6)"});
    m_main->ShowNewSite(SiteRow::fromSite("Delta", "delta.example", {}, {}, {}, 104, 0, 0));
    m_main->ShowNewSite(SiteRow::fromSite("Echo", "echo.example", {}, {}, {}, 105, 0, 0));
    QCOMPARE(m_main->SiteList()->selectedRow(), 1);
    QCOMPARE(m_server->targets.size(), 1);
    m_server->release({200, "text/xml", RankReplies::known("beta.example", 5)});
    QTRY_COMPARE(countOf("Select * from Log where SiteID=102 and Rank=5"), 1);
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103", "104", "105"}));
    // Once the request has ended, each new site's first rank is asked for in turn.
    for (const char *site : {"delta.example", "echo.example"}) {
        QTRY_COMPARE(m_server->heldCount(), 1);
        QVERIFY(m_server->targets.constLast().contains(site));
        m_server->release({200, "text/xml", RankReplies::known(site, 7)});
    }
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
    QCOMPARE(countOf("Select * from Log where SiteID in (104, 105) and Rank=7"), 2);
    QCOMPARE(m_server->targets.size(), 3);
}

void TestSiteCommands::deleteCategory_data()
{
    QTest::addColumn<int>("sites");
    QTest::addColumn<QStringList>("questions");
    const QString first = QStringLiteral("Are you sure that you want to delete Fixture?");
    QTest::newRow("three sites")
        << 3
        << QStringList{first, "There are 3 websites in this category. Are you sure that you want "
                              "to delete them?"};
    QTest::newRow("one site") << 1 << QStringList{first};
    QTest::newRow("no site") << 0 << QStringList{first};
}

void TestSiteCommands::deleteCategory()
{
    QFETCH(int, sites);
    QFETCH(QStringList, questions);
    TestEnvironment::execute({QStringLiteral("Delete from Site where ID>%1").arg(100 + sites),
                              QStringLiteral("Delete from Log where SiteID>%1").arg(100 + sites)});
    openFixture();
    QCOMPARE(m_main->siteModel()->rowCount(), sites);
    for (int i = 0; i < questions.size(); ++i)
        m_platform->answerNext(true);
    QVERIFY(m_main->handleMenuCommand("mDeleteCategory"));
    QCOMPARE(m_platform->questions, questions);
    // Nothing is shown as deleted before the deletion has committed.
    QCOMPARE(m_main->pmCategory()->currentText(), QStringLiteral("Fixture"));
    finishWork();
    QCOMPARE(countOf("Select * from Category where ID=6"), 0);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 0);
    QCOMPARE(countOf("Select * from Log where SiteID>100"), 0);
    QCOMPARE(countOf("Select * from Site"), 24);
    QStringList names;
    for (int i = 0; i < m_main->pmCategory()->count(); ++i)
        names << m_main->pmCategory()->itemText(i);
    QCOMPARE(names, (QStringList{"Investing", "News", "SEO", "Shopping", "Social Networks"}));
    QCOMPARE(m_main->pmCategory()->currentIndex(), 0);
    QCOMPARE(m_main->siteModel()->rowCount(), 4);
}

void TestSiteCommands::deleteCategoryAnsweredNo_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::newRow("no to the first") << QList<bool>{false};
    QTest::newRow("no to the second") << QList<bool>{true, false};
}

void TestSiteCommands::deleteCategoryAnsweredNo()
{
    QFETCH(QList<bool>, answers);
    openFixture();
    for (bool answer : answers)
        m_platform->answerNext(answer);
    m_main->_mDeleteCategory_Action();
    QCOMPARE(m_platform->questions.size(), answers.size());
    QCOMPARE(countOf("Select * from Category where ID=6"), 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
    QCOMPARE(countOf("Select * from Log"), 6);
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
    QCOMPARE(m_main->pmCategory()->currentText(), QStringLiteral("Fixture"));
}

void TestSiteCommands::deleteCategoryWithBlankId()
{
    openFixture();
    m_main->pmCategory()->setItemData(m_main->pmCategory()->currentIndex(), QString());
    m_platform->answerNext(true);
    m_platform->answerNext(true);
    m_platform->expectMessage("Sorry, can't delete. There is a blank Category ID.");
    m_main->_mDeleteCategory_Action();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
}

void TestSiteCommands::deleteLastCategory()
{
    TestEnvironment::execute({"Delete from Category where ID<>6"});
    openFixture();
    m_platform->answerNext(true);
    m_platform->answerNext(true);
    m_main->_mDeleteCategory_Action();
    finishWork();
    QCOMPARE(m_main->pmCategory()->count(), 0);
    QCOMPARE(m_main->pmCategory()->currentIndex(), -1);
    QCOMPARE(m_main->siteModel()->rowCount(), 0);
    QVERIFY(!m_main->pbUpdate()->isEnabled());
    m_platform->expectMessage("Please select a category first.");
    m_main->_mDeleteCategory_Action();
    QCOMPARE(m_platform->messages.size(), 1);
}

void TestSiteCommands::failedCategoryDeleteKeepsEverything()
{
    openFixture();
    {
        WriteLock lock;
        m_platform->answerNext(true);
        m_platform->answerNext(true);
        m_platform->expectMessageStarting("Couldn't delete Fixture.\n\n");
        m_main->_mDeleteCategory_Action();
        finishWork();
        QCOMPARE(m_platform->messages.size(), 1);
    }
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103"}));
    QCOMPARE(m_main->pmCategory()->currentText(), QStringLiteral("Fixture"));
    // The window's next commit lands nothing of the failed delete.
    m_main->SiteList()->setSelectedRow(0);
    m_platform->answerNext(true);
    m_main->_mDeleteSite_Action();
    finishWork();
    QCOMPARE(countOf("Select * from Category where ID=6"), 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 2);
    QCOMPARE(countOf("Select * from Log"), 4);
}

void TestSiteCommands::deleteCategoryTakesSitesAddedElsewhere()
{
    openFixture();
    // Another copy of the program adds a site to the category and logs it, after this window
    // listed the category.
    TestEnvironment::execute({
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(104, 'Delta', 'delta.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 40, 0, 104)",
    });
    m_platform->answerNext(true);
    m_platform->answerNext(true);
    m_main->_mDeleteCategory_Action();
    finishWork();
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 0);
    QCOMPARE(countOf("Select * from Log where SiteID not in (Select ID from Site)"), 0);
    QCOMPARE(countOf("Select * from Site where CategoryID not in (Select ID from Category)"), 0);
    QCOMPARE(countOf("Select * from Site"), 24);
}

void TestSiteCommands::commandsWhileDeleting_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command :
         {"mDeleteSite", "mDeleteCategory", "mEditSite", "mAddSite", "mChangeCategory",
          "mNewCategory", "mUpdateOneSite", "mViewData", "mExport"})
        QTest::newRow(command) << command;
    QTest::newRow("Update") << "pbUpdate";
    QTest::newRow("Graph") << "pbGraph";
}

void TestSiteCommands::commandsWhileDeleting()
{
    QFETCH(QString, command);
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    {
        // The deletion waits for another program's lock, and then fails.
        WriteLock lock;
        SqlConnection::setDefaultBusyTimeout(2000);
        m_platform->answerNext(true);
        m_platform->answerNext(true);
        m_main->_mDeleteCategory_Action();
        SqlConnection::setDefaultBusyTimeout(50);
        QVERIFY(m_main->isWorking());
        QVERIFY(!m_main->pmCategory()->isEnabled());
        if (command == "pbUpdate")
            m_main->pbUpdate_Action();
        else if (command == "pbGraph")
            m_main->pbGraph_Action();
        else
            QVERIFY(m_fixture->app()->handleMenuCommand(command) ||
                    m_main->handleMenuCommand(command));
        QCOMPARE(status(),
                 QStringLiteral("Deleting category Fixture: please wait until it is done."));
        QCOMPARE(m_platform->questions.size(), 2);
        QVERIFY(m_server->targets.isEmpty());
        QVERIFY(!SingleInstance<EditSite>::existing());
        QVERIFY(!SingleInstance<NewSite>::existing());
        QVERIFY(!SingleInstance<EditCategory>::existing());
        QVERIFY(!SingleInstance<NewCategory>::existing());
        m_platform->expectMessageStarting("Couldn't delete Fixture.\n\n");
        finishWork();
    }
    QVERIFY(m_main->pmCategory()->isEnabled());
    QCOMPARE(column(code::kSiteID), (QStringList{"101", "102", "103"}));
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
}

void TestSiteCommands::quitDuringDeletionKeepsTheCategory()
{
    openFixture();
    {
        // The deletion waits for another program's lock when the window closes.
        WriteLock lock;
        SqlConnection::setDefaultBusyTimeout(2000);
        m_platform->answerNext(true);
        m_platform->answerNext(true);
        m_main->_mDeleteCategory_Action();
        SqlConnection::setDefaultBusyTimeout(50);
        QVERIFY(m_main->isWorking());
        m_main->close();
    }
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(countOf("Select * from Category where ID=6"), 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
    QCOMPARE(countOf("Select * from Log"), 6);
}

void TestSiteCommands::siteAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("info");
    const QString longPath = QString(1200, QLatin1Char('p'));
    QTest::newRow("http and host") << "http://www.example.com"
                                   << "http://www.example.com"
                                   << "/siteinfo/www.example.com";
    QTest::newRow("https, host and path") << "https://example.org/a/b.html"
                                          << "https://example.org/a/b.html"
                                          << "/siteinfo/example.org/a/b.html";
    QTest::newRow("bare host") << "example.net"
                               << "http://example.net"
                               << "/siteinfo/example.net";
    QTest::newRow("bare host and path") << "example.net/news/"
                                        << "http://example.net/news/"
                                        << "/siteinfo/example.net/news/";
    QTest::newRow("over 999 characters")
        << "http://long.example/" + longPath << "http://long.example/" + longPath
        << "/siteinfo/" + ("long.example/" + longPath).left(999);
    QTest::newRow("over 999 characters, no scheme")
        << "long.example/" + longPath << "http://long.example/" + longPath
        << "/siteinfo/long.example/" + longPath;
    // The browser goes to the site as stored; the site information service never learns them.
    QTest::newRow("user name and password") << "http://user:s3cret@creds.example/p"
                                            << "http://user:s3cret@creds.example/p"
                                            << "/siteinfo/creds.example/p";
}

void TestSiteCommands::siteAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, site);
    QFETCH(QString, info);
    TestEnvironment::execute({"Update Site Set URL='" + url + "' where ID=101"});
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGoToSite"), Qt::LeftButton);
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGoAlexa"), Qt::LeftButton);
    QCOMPARE(m_platform->opened.size(), 2);
    QCOMPARE(m_platform->opened.at(0).toString(), site);
    QCOMPARE(m_platform->opened.at(1).toString(), kInfoBase + info);
    QCOMPARE(code::AlexaPageAddress(kInfoBase, url), kInfoBase + info);
}

void TestSiteCommands::onlyWebAddressesOpen_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("infoBase");
    QTest::addColumn<QStringList>("refused");
    const QString alpha = kInfoBase + "/siteinfo/alpha.example/";
    QTest::newRow("file") << "file:///etc/passwd" << kInfoBase << QStringList{"file:///etc/passwd"};
    QTest::newRow("script") << "javascript:alert(1)" << kInfoBase
                            << QStringList{"javascript:alert(1)"};
    QTest::newRow("ftp") << "ftp://files.example/" << kInfoBase
                         << QStringList{"ftp://files.example/"};
    QTest::newRow("site information elsewhere")
        << "http://alpha.example/"
        << "file:///tmp" << QStringList{"file:///tmp/siteinfo/alpha.example/"};
}

// Go to Site and the site information command open web addresses only.
void TestSiteCommands::onlyWebAddressesOpen()
{
    QFETCH(QString, url);
    QFETCH(QString, infoBase);
    QFETCH(QStringList, refused);
    TestEnvironment::execute({"Update Site Set URL='" + url + "' where ID=101"});
    Endpoints::setSiteInfoService(infoBase);
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    for (const QString &address : refused)
        m_platform->expectMessage("Couldn't open " + address + " in a web browser.");
    m_main->pbGoToSite_Action();
    m_main->pbGoAlexa_Action();
    QCOMPARE(m_platform->messages.size(), refused.size());
    QCOMPARE(m_platform->opened.size(), 2 - refused.size());
    for (const QUrl &opened : std::as_const(m_platform->opened))
        QVERIFY2(opened.scheme() == "http", qPrintable(opened.toString()));
}

void TestSiteCommands::noBrowser()
{
    openFixture();
    m_main->SiteList()->setSelectedRow(1);
    m_platform->browserFails = true;
    m_platform->expectMessage("Couldn't open http://beta.example in a web browser.");
    m_platform->expectMessage("Couldn't open " + kInfoBase +
                              "/siteinfo/beta.example in a web browser.");
    m_main->pbGoToSite_Action();
    m_main->pbGoAlexa_Action();
    QCOMPARE(m_platform->messages.size(), 2);
}

void TestSiteCommands::droppedLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("three-label host and path") << "http://www.example.com/some/page.html"
                                               << "http://www.example.com"
                                               << "Example";
    QTest::newRow("https, two labels and /") << "https://sample.org/"
                                             << "https://sample.org"
                                             << "Sample";
    QTest::newRow("co.uk") << "http://www.shop.co.uk/x"
                           << "http://www.shop.co.uk"
                           << "Co";
    QTest::newRow("bare host and path") << "news.example.net/story?id=1"
                                        << "news.example.net"
                                        << "Example";
    QTest::newRow("port kept") << "http://www.example.com:8080/a"
                               << "http://www.example.com:8080"
                               << "Example";
    QTest::newRow("letter case") << "http://WWW.MixedCase.COM/"
                                 << "http://WWW.MixedCase.COM"
                                 << "Mixedcase";
    QTest::newRow("no dot: the host as it stands") << "http://localhost:8080/x"
                                                   << "http://localhost:8080"
                                                   << "localhost:8080";
    QTest::newRow("quotes") << "http://a');DROP TABLE Site;--.com/"
                            << "http://a');DROP TABLE Site;--.com"
                            << "A');drop Table Site;--";
    QTest::newRow("user name and password dropped") << "http://user:s3cret@creds.example/path"
                                                    << "http://creds.example"
                                                    << "Creds";
    QTest::newRow("https, user name dropped") << "https://someone@www.creds.example:8443/"
                                              << "https://www.creds.example:8443"
                                              << "Creds";
    const QString longest = "http://long.example/" + QString(2048 - 20, QLatin1Char('p'));
    QTest::newRow("2,048 characters") << longest << "http://long.example"
                                      << "Long";
}

void TestSiteCommands::droppedLink()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(QString, name);
    const auto link = DroppedLink::read(text);
    QVERIFY(link);
    QCOMPARE(link->url, url);
    QCOMPARE(link->name, name);
}

void TestSiteCommands::drop_data()
{
    droppedLink_data();
}

void TestSiteCommands::drop()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(QString, name);
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    m_main->SiteList_DropObject(text);
    const int row = 3;
    QCOMPARE(m_main->siteModel()->rowCount(), 4);
    QCOMPARE(m_main->SiteList()->selectedRow(), row);
    QVERIFY(!m_main->SiteList()->isEnabled());
    QVERIFY(!m_main->pmCategory()->isEnabled());
    QVERIFY(m_main->updateOne());

    const RecordSet stored = TestEnvironment::select("Select * from Site where ID>103");
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.text(0, "Name"), name);
    QCOMPARE(stored.text(0, "URL"), url);
    QCOMPARE(stored.integer(0, "CategoryID"), 6);
    QCOMPARE(TestEnvironment::select("Select * from Site where ID>103 and Notes is null and Halo "
                                     "is null and LastUpdate is null")
                 .count(),
             1);
    QCOMPARE(m_main->siteModel()->cell(row, code::kSiteID),
             QString::number(stored.integer(0, "ID")));
    QCOMPARE(m_main->siteModel()->cell(row, code::kSiteName), name);
    QCOMPARE(m_main->siteModel()->cell(row, code::kSiteURL), url);
    QCOMPARE(m_main->siteModel()->cell(row, code::kRank), QStringLiteral("0"));
    QCOMPARE(m_main->siteModel()->cell(row, code::kDelta), QStringLiteral("0"));
    QVERIFY(m_main->siteModel()->cell(row, code::kHalo).isEmpty());

    QTRY_VERIFY(m_main->SiteList()->isEnabled());
    QCOMPARE(m_server->targets.size(), 1);
    QCOMPARE(RankReplies::siteOf(m_server->targets.constFirst()), url.toUtf8());
    QCOMPARE(m_main->siteModel()->cell(row, code::kRankDisplay), QStringLiteral("4,321"));
    QCOMPARE(m_main->siteModel()->cell(row, code::kLastUpdate), QStringLiteral("2013-03-05"));
    QCOMPARE(m_main->siteModel()->cell(row, code::kDeltaDisplay), QString());
    QCOMPARE(m_main->siteModel()->rowCount(), 4); // still the last row: not sorted
    const RecordSet log = TestEnvironment::select("Select * from Log where SiteID=" +
                                                  QString::number(stored.integer(0, "ID")));
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.integer(0, "Rank"), 4321);
    QCOMPARE(log.integer(0, "MyDelta"), 0);
    QCOMPARE(countOf("Select * from Site"), 28);
}

void TestSiteCommands::dropOfUriListTakesTheText()
{
    openFixture();
    QMimeData mime;
    mime.setUrls({QUrl("http://www.other.example/from-list")});
    mime.setText("http://www.dropped.example/page");
    // A drop reaches the widget that took the drag when it entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main->SiteList()->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main->SiteList()->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(m_main->siteModel()->cell(3, code::kSiteURL),
                 QStringLiteral("http://www.dropped.example"));
    QCOMPARE(m_main->siteModel()->cell(3, code::kSiteName), QStringLiteral("Dropped"));
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
}

void TestSiteCommands::dropRefusals_data()
{
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("added");
    QTest::newRow("no / after the ninth character")
        << QStringList{"http://example.com"}
        << "Sorry, can't figure out this URL. Please add it manually." << 0;
    QTest::newRow("the same link twice")
        << QStringList{"http://www.twice.example/a", "http://www.twice.example/b"}
        << "You have already added this site." << 1;
    QTest::newRow("with and without www")
        << QStringList{"http://www.twice.example/a", "http://twice.example/a"} << QString() << 2;
    QTest::newRow("stored in another category")
        << QStringList{"https://moz.com/"} << "You have already added this site." << 0;
    const QString cantFigure = "Sorry, can't figure out this URL. Please add it manually.";
    QTest::newRow("over 2,048 characters")
        << QStringList{"http://long.example/" + QString(2048 - 19, QLatin1Char('p'))} << cantFigure
        << 0;
    QTest::newRow("file link") << QStringList{"file:///home/user/notes.example/x"} << cantFigure
                               << 0;
    QTest::newRow("ftp link") << QStringList{"ftp://files.example/pub/"} << cantFigure << 0;
    QTest::newRow("script") << QStringList{"javascript:alert(1)//x.example/"} << cantFigure << 0;
    QTest::newRow("other scheme with credentials")
        << QStringList{"user:s3cret@creds.example/x"} << cantFigure << 0;
}

void TestSiteCommands::dropRefusals()
{
    QFETCH(QStringList, drops);
    QFETCH(QString, message);
    QFETCH(int, added);
    TestEnvironment::execute({"Update Site Set URL='https://moz.com' where ID=1"});
    openFixture();
    if (!message.isEmpty())
        m_platform->expectMessage(message);
    for (const QString &text : drops) {
        m_main->SiteList_DropObject(text);
        QTRY_VERIFY(m_main->SiteList()->isEnabled());
    }
    QCOMPARE(m_platform->messages.size(), message.isEmpty() ? 0 : 1);
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3 + added);
    QCOMPARE(m_main->siteModel()->rowCount(), 3 + added);
    QCOMPARE(m_server->targets.size(), added);
}

void TestSiteCommands::dropWhileRequestInFlight()
{
    openFixture();
    m_main->SiteList()->setSelectedRow(0);
    m_main->DisableWindow();
    m_main->SiteList_DropObject("http://www.late.example/");
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
    QCOMPARE(m_main->SiteList()->selectedRow(), 0);
}

void TestSiteCommands::failedDropStoresNothing()
{
    openFixture();
    {
        WriteLock lock;
        m_platform->expectMessageStarting("Couldn't add http://www.locked.example.\n\n");
        m_main->SiteList_DropObject("http://www.locked.example/");
        QCOMPARE(m_platform->messages.size(), 1);
    }
    QCOMPARE(m_main->siteModel()->rowCount(), 3);
    QVERIFY(m_main->SiteList()->isEnabled());
    QVERIFY(m_server->targets.isEmpty());
    QCOMPARE(countOf("Select * from Site where CategoryID=6"), 3);

    TestEnvironment::execute({"Delete from Category"});
    m_main->LoadCategories();
    m_platform->expectMessage("Please select or add a category first.");
    m_main->SiteList_DropObject("http://www.nocategory.example/");
    QCOMPARE(m_platform->messages.size(), 2);
    QCOMPARE(countOf("Select * from Site where URL like '%nocategory%'"), 0);
}

// Another copy of the program deletes the shown category, its sites with it, before the drop.
void TestSiteCommands::dropOnACategoryAnotherCopyDeleted()
{
    openFixture();
    TestEnvironment::execute({"Delete from Log where SiteID in (101, 102, 103)",
                              "Delete from Site where CategoryID=6",
                              "Delete from Category where ID=6"});
    const QString message = "Couldn't add http://www.late.example: its category no longer exists.";
    m_platform->expectMessage(message);
    m_main->SiteList_DropObject("http://www.late.example/");
    QCOMPARE(m_platform->messages, QStringList{message});
    QCOMPARE(countOf("Select * from Site where URL='http://www.late.example'"), 0);
    QCOMPARE(countOf("Select * from Site where CategoryID not in (Select ID from Category)"), 0);
    QCOMPARE(m_main->pmCategory()->findText("Fixture"), -1);
    QCOMPARE(m_main->pmCategory()->currentIndex(), 0);
    QCOMPARE(m_main->siteModel()->rowCount(),
             countOf("Select * from Site where CategoryID=" + m_main->selectedCategoryTag()));
    QVERIFY(m_main->SiteList()->isEnabled());
    QVERIFY(m_server->targets.isEmpty());
}

TALLYHAWK_TEST_MAIN(TestSiteCommands)
#include "tst_sitecommands.moc"
