/*
 * Drives the Add Site and Change Site dialogs through menu commands, clicks and typing, and then
 * checks the Site and Log tables, the main window's site model and the rank requests the scripted
 * HTTP server received. init makes a fresh AppFixture whose server answers every rank request with
 * 777, and it adds category Fixture with sites Alpha and Beta. Most tests then call openFixture to
 * show the main window on that category before opening a dialog. ScriptedPlatform records shown
 * messages and supplies answers to questions and colour pickers. WriteLock, a raised busy timeout
 * and held server requests make the window fail or stay busy while a save is tried.
 */
#include "AppFixture.h"
#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "WriteLock.h"
#include "app/App.h"
#include "dialogs/ColourSwatch.h"
#include "dialogs/EditSite.h"
#include "dialogs/NewSite.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "menus/MenuBar.h"
#include "platform/Code.h"
#include "platform/Endpoints.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace
{
// Alpha's stored halo, '255,0,0' in init, and also the text colour of Add Site's drag hint and the
// picker's answer in addSiteWithColour.
const QColor kRed(255, 0, 0);
using Controls = QList<QPair<QString, QRect>>;
} // namespace

// A category "Fixture" (ID 6) with two sites: Alpha with a red halo and Beta with none.
class TestSiteDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void design_data();
    void design();
    void newSiteRefusals_data();
    void newSiteRefusals();
    void duplicateLeavesAClosedMainWindowClosed();
    void addSite();
    void addSiteStoresTextAsTyped_data();
    void addSiteStoresTextAsTyped();
    void addSiteWithColour();
    void cancelledPickerChangesNothing();
    void addSiteWithoutCategory();
    void failedAddKeepsTheDialog();
    void addSiteIsOneWindow();
    void savesWhileTheWindowIsBusy_data();
    void savesWhileTheWindowIsBusy();
    void editSiteLoads();
    void editNameOnlyEditsTheRow();
    void editColourRebuildsTheList();
    void secondSiteKeepsTheColour();
    void editAfterCategoryChange();
    void editAcceptsEmptyAndRepeatedUrl();
    void longTextsKeptWhole_data();
    void longTextsKeptWhole();
    void changeSiteNeedsASelection();
    void doubleClickOpensChangeSite();
    void missingSiteClosesTheDialog();
    void failedEditKeepsTheList();
    void editOfASiteAnotherCopyDeleted();
    void addToACategoryAnotherCopyDeleted();
    void noDatabaseConnection();
    void textFollowsADarkPalette();

private:
    Main *openFixture();
    NewSite *openNewSite();
    EditSite *openEditSite(int row);
    QStringList column(int column) const;
    int countOf(const QString &sql) const;

    std::unique_ptr<AppFixture> m_fixture;
    // Taken from m_fixture in init; m_fixture is reset in cleanup, and these pointers are not used
    // after that.
    TestEnvironment *m_env = nullptr;
    ScriptedHttpServer *m_server = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestSiteDialogs::initTestCase()
{
    // With a 50 ms busy timeout, saves blocked by a WriteLock fail at once.
    // savesWhileTheWindowIsBusy raises the timeout for its deletion and restores it afterwards.
    SqlConnection::setDefaultBusyTimeout(50);
}

void TestSiteDialogs::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    m_env = m_fixture->environment();
    m_server = m_fixture->server();
    // Each rank request the server receives gets 777, the rank addSite expects. Tests that need a
    // request held replace this answer with setScript.
    m_fixture->answerEveryRank(777);
    // Category 6 gets sites 101 and 102: Alpha with halo '255,0,0' and Beta with no halo, one log
    // row each. With the seed sites this gives the 26 Site rows newSiteRefusals counts and the 2
    // Log rows editNameOnlyEditsTheRow counts.
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Fixture')",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID, Notes, Halo) values "
        "(101, 'Alpha', 'alpha.example', '2013-03-04', 6, 'first', '255,0,0')",
        "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values "
        "(102, 'Beta', 'beta.example', '2013-03-04', 6)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 10, 0, 101)",
        "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', 20, 0, 102)",
    });
}

void TestSiteDialogs::cleanup()
{
    m_main = nullptr;
    m_fixture.reset();
}

Main *TestSiteDialogs::openFixture()
{
    // Choosing Fixture in the popup fills the list with Alpha in row 0 and Beta in row 1, the rows
    // the tests select.
    m_main = SingleInstance<Main>::get();
    m_main->show();
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("Fixture"));
    return m_main;
}

NewSite *TestSiteDialogs::openNewSite()
{
    // Add Site goes to the main window, so m_main must be set before this is called.
    m_main->handleMenuCommand("mAddSite");
    return SingleInstance<NewSite>::existing();
}

EditSite *TestSiteDialogs::openEditSite(int row)
{
    // Change Site edits the selected row, so the row is chosen first.
    m_main->SiteList()->setSelectedRow(row);
    m_main->handleMenuCommand("mEditSite");
    return SingleInstance<EditSite>::existing();
}

void TestSiteDialogs::textFollowsADarkPalette()
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(35, 38, 41));
    dark.setColor(QPalette::WindowText, QColor(239, 240, 241));
    QApplication::setPalette(dark);
    openFixture();
    NewSite *dialog = openNewSite();
    // The category hint label must take its text colour from the application palette, here the
    // light WindowText of the dark palette.
    const QColor categoryHint =
        dialog->findChild<QLabel *>("Label3")->palette().color(QPalette::WindowText);
    // The palette is restored before the comparison, because a failing QCOMPARE returns at once
    // and would otherwise leave the dark palette in place for later tests.
    QApplication::setPalette(before);
    QCOMPARE(categoryHint, QColor(239, 240, 241));
}

QStringList TestSiteDialogs::column(int column) const
{
    // Every value of one model column, row by row, as AppFixture reads it from the main window.
    return AppFixture::column(*m_main, column);
}

int TestSiteDialogs::countOf(const QString &sql) const
{
    // Number of rows a query returns, as an int so it compares directly with literals.
    return int(TestEnvironment::select(sql).count());
}

void TestSiteDialogs::design_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("content");
    // controls pairs each child's object name with its expected geometry inside the central
    // widget.
    QTest::addColumn<Controls>("controls");
    // Add Site has two hint labels at the top, Label2 and Label3, so its fields sit lower than in
    // Change Site (tfName at y 67 against 14) and its content is taller, 241 against 187.
    QTest::newRow("NewSite") << false << "Make a New Site" << QSize(539, 241)
                             << Controls{
                                    {"Label2", {9, 8, 521, 20}},
                                    {"Label3", {9, 33, 521, 20}},
                                    {"lbName", {9, 68, 78, 20}},
                                    {"tfName", {99, 67, 420, 22}},
                                    {"lbURL", {9, 100, 78, 20}},
                                    {"tfURL", {99, 99, 420, 22}},
                                    {"lbNote", {9, 133, 78, 20}},
                                    {"tfNote", {99, 132, 420, 22}},
                                    {"lbHalo", {9, 165, 78, 20}},
                                    {"recHalo", {99, 165, 47, 20}},
                                    {"pbChangeColor", {156, 162, 107, 22}},
                                    {"Label1", {273, 165, 239, 20}},
                                    {"pbSave", {229, 200, 80, 22}},
                                };
    QTest::newRow("EditSite") << true << "Edit Site" << QSize(539, 187)
                              << Controls{
                                     {"lbName", {9, 15, 78, 20}},
                                     {"tfName", {99, 14, 420, 22}},
                                     {"lbURL", {9, 47, 78, 20}},
                                     {"tfURL", {99, 46, 420, 22}},
                                     {"lbNote", {9, 80, 78, 20}},
                                     {"tfNote", {99, 79, 420, 22}},
                                     {"lbHalo", {9, 112, 78, 20}},
                                     {"recHalo", {99, 112, 47, 20}},
                                     {"pbChangeColor", {156, 109, 107, 22}},
                                     {"Label1", {273, 112, 246, 20}},
                                     {"pbSave", {229, 145, 80, 22}},
                                 };
}

void TestSiteDialogs::design()
{
    QFETCH(bool, edit);
    QFETCH(QString, title);
    QFETCH(QSize, content);
    QFETCH(Controls, controls);
    openFixture();
    // Change Site opens on row 0, Alpha, whose red halo the swatch must then show.
    SiteDialog *dialog = edit ? static_cast<SiteDialog *>(openEditSite(0)) : openNewSite();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->centralWidget()->size(), content);
    // The window has a minimise button but no maximise button.
    QVERIFY(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The edit-only menu bar, inside the window.
    auto *bar = qobject_cast<MenuBar *>(dialog->menuBar());
    QVERIFY(bar);
    QCOMPARE(bar->actions().size(), 1);
    QCOMPARE(bar->actions().constFirst()->objectName(), QStringLiteral("EditMenu"));
    // Each listed control is found by object name under the central widget. A missing control
    // fails with its name in the message.
    for (const auto &[name, rect] : controls) {
        QWidget *control = dialog->centralWidget()->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), rect);
    }
    QCOMPARE(dialog->recHalo()->fillColour(), edit ? kRed : QColor(Qt::black));
    QVERIFY(dialog->pbSave()->isDefault());
    QCOMPARE(dialog->pbSave()->isEnabled(), edit); // filling the fields is a change
    // The walk follows the focus chain and skips widgets without Tab focus, such as labels and the
    // swatch. Tab must therefore go name, URL, note, colour button, Save.
    QWidget *next = dialog->tfName();
    for (QWidget *expected : {static_cast<QWidget *>(dialog->tfURL()), (QWidget *)dialog->tfNote(),
                              (QWidget *)dialog->pbChangeColor(), (QWidget *)dialog->pbSave()}) {
        do
            next = next->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus));
        QCOMPARE(next, expected);
    }
    // Each field and the swatch carry their label's text as accessible name.
    const QList<QPair<QWidget *, QString>> named = {{dialog->tfName(), "Site Name:"},
                                                    {dialog->tfURL(), "Site URL:"},
                                                    {dialog->tfNote(), "Site Note:"},
                                                    {dialog->recHalo(), "Halo Color:"}};
    for (const auto &[control, name] : named)
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), name);
    // Only Add Site has the drag hint, which is red and centred.
    if (!edit) {
        const QLabel *dragHint = dialog->findChild<QLabel *>("Label2");
        QCOMPARE(dragHint->palette().color(QPalette::WindowText), kRed);
        QVERIFY(dragHint->alignment() & Qt::AlignHCenter);
    }
    // Field labels are right-aligned.
    QVERIFY(dialog->findChild<QLabel *>("lbURL")->alignment() & Qt::AlignRight);
}

void TestSiteDialogs::newSiteRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    // Saving with no URL is refused, whatever the name.
    QTest::newRow("no URL") << "Name"
                            << ""
                            << "Please enter a URL.";
    // A URL already used in the Fixture category is refused.
    QTest::newRow("URL in this category") << ""
                                          << "beta.example"
                                          << "You have already added this site.";
    // The duplicate check covers every category, so a URL stored with another category's sites is
    // refused too.
    QTest::newRow("URL in another category") << ""
                                             << "https://moz.com/"
                                             << "You have already added this site.";
}

void TestSiteDialogs::newSiteRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, message);
    openFixture();
    NewSite *dialog = openNewSite();
    QTest::keyClicks(dialog->tfName(), name);
    dialog->tfURL()->setText(url);
    dialog->tfNote()->setText("a note");
    // Each refusal shows exactly its own message and changes nothing: the dialog and its note
    // stay, the Site table keeps 26 rows, the list keeps 2, and no rank is requested.
    m_platform->expectMessage(message);
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages, QStringList{message});
    QCOMPARE(SingleInstance<NewSite>::existing(), dialog);
    QCOMPARE(dialog->tfNote()->text(), QStringLiteral("a note"));
    QCOMPARE(countOf("Select * from Site"), 26);
    QCOMPARE(m_main->siteModel()->rowCount(), 2);
    QVERIFY(m_server->targets.isEmpty());
}

void TestSiteDialogs::duplicateLeavesAClosedMainWindowClosed()
{
    openFixture();
    NewSite *dialog = openNewSite();
    // The main window is closed while Add Site stays open, and a refused duplicate must not bring
    // the window back.
    m_main->close();
    QVERIFY(!SingleInstance<Main>::existing());
    dialog->tfURL()->setText("https://moz.com/");
    m_platform->expectMessage("You have already added this site.");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(!SingleInstance<Main>::existing());
}

void TestSiteDialogs::addSite()
{
    openFixture();
    NewSite *dialog = openNewSite();
    // Save starts disabled, and the first typed letter enables it.
    QVERIFY(!dialog->pbSave()->isEnabled());
    QTest::keyClicks(dialog->tfName(), "Gamma");
    QVERIFY(dialog->pbSave()->isEnabled());
    QTest::keyClicks(dialog->tfURL(), "http://gamma.example/");
    QTest::keyClicks(dialog->tfNote(), "third");
    QTest::keyClick(dialog->tfNote(), Qt::Key_Return); // Return presses Save
    QVERIFY(!SingleInstance<NewSite>::existing());

    const RecordSet site = TestEnvironment::select("Select * from Site where Name='Gamma'");
    QCOMPARE(site.count(), 1);
    QCOMPARE(site.text(0, "URL"), QStringLiteral("http://gamma.example/"));
    QCOMPARE(site.text(0, "Notes"), QStringLiteral("third"));
    // The swatch starts black, so a site added without picking a colour is stored with halo
    // '0,0,0'.
    QCOMPARE(site.text(0, "Halo"), QStringLiteral("0,0,0"));
    QCOMPARE(site.integer(0, "CategoryID"), 6);
    const QString id = QString::number(site.integer(0, "ID"));

    // The new last row, selected, while its rank is fetched.
    const QList<int> columns = {0, 1, 2, 3, 4, 5, 96, 97, 98, 99, 100};
    // Row 2 is read right after the save: name, URL, three empty cells, note, then '0', '0', the
    // halo text, the new ID and an empty cell.
    QStringList cells;
    for (int c : columns)
        cells << m_main->siteModel()->cell(2, c);
    QCOMPARE(cells, (QStringList{"Gamma", "http://gamma.example/", "", "", "", "third", "0", "0",
                                 "0,0,0", id, ""}));
    QCOMPARE(m_main->SiteList()->selectedRow(), 2);
    // While the rank is fetched the list is disabled and updateOne reports true.
    QVERIFY(!m_main->SiteList()->isEnabled());
    QVERIFY(m_main->updateOne());

    // The list is re-enabled once the fetch ends. Exactly one request was sent, for the new URL.
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
    QCOMPARE(m_server->targets.size(), 1);
    QCOMPARE(RankReplies::siteOf(m_server->targets.constFirst()),
             QByteArray("http://gamma.example/"));
    // The rank 777 from init is shown with delta 0, and a single Log row stores it.
    QCOMPARE(m_main->siteModel()->cell(2, code::kRankDisplay), QStringLiteral("777"));
    QCOMPARE(m_main->siteModel()->cell(2, code::kLastUpdate), QStringLiteral("2013-03-05"));
    QCOMPARE(m_main->siteModel()->cell(2, code::kDelta), QStringLiteral("0"));
    QCOMPARE(column(code::kSiteName), (QStringList{"Alpha", "Beta", "Gamma"}));
    const RecordSet log = TestEnvironment::select("Select * from Log where SiteID=" + id);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.integer(0, "Rank"), 777);
    QCOMPARE(log.integer(0, "MyDelta"), 0);
    QCOMPARE(log.text(0, "LogDate"), QStringLiteral("2013-03-05"));
}

void TestSiteDialogs::addSiteStoresTextAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("note");
    // Quotes and statement-like text must reach the table and the list unchanged.
    QTest::newRow("quotes") << "Joe's \"Place\""
                            << "http://joe's.example/'); DROP TABLE Site; --"
                            << "it's ''quoted''";
    // Surrounding spaces are not trimmed.
    QTest::newRow("spaces kept") << "  spaced  "
                                 << " spaced.example "
                                 << " ";
    // An empty name and an empty note are accepted.
    QTest::newRow("no name, no note") << ""
                                      << "bare.example"
                                      << "";
    // The duplicate check compares exact text. A different letter case or a trailing slash makes a
    // new site rather than a copy of beta.example.
    QTest::newRow("other letter case") << "Upper"
                                       << "BETA.example"
                                       << "";
    QTest::newRow("trailing slash") << "Slash"
                                    << "beta.example/"
                                    << "";
}

void TestSiteDialogs::addSiteStoresTextAsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, note);
    openFixture();
    NewSite *dialog = openNewSite();
    dialog->tfName()->setText(name);
    dialog->tfURL()->setText(url);
    dialog->tfNote()->setText(note);
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QVERIFY(!SingleInstance<NewSite>::existing());
    // The not-null conditions require an empty name or note to be stored as empty text, not NULL,
    // for the row to be found.
    const RecordSet site = TestEnvironment::select("Select * from Site where ID>102 and Name is "
                                                   "not null and Notes is not null");
    QCOMPARE(site.count(), 1);
    QCOMPARE(site.text(0, "Name"), name);
    QCOMPARE(site.text(0, "URL"), url);
    QCOMPARE(site.text(0, "Notes"), note);
    QCOMPARE(m_main->siteModel()->cell(2, code::kSiteName), name);
    QCOMPARE(m_main->siteModel()->cell(2, code::kSiteURL), url);
    // Waits for the new site's rank fetch to end before Add Site is opened again.
    QTRY_VERIFY(m_main->SiteList()->isEnabled());

    // The very same URL again is refused, quotes and all.
    dialog = openNewSite();
    // The repeat of the exact URL is refused, so the table holds 26 rows from init plus the one
    // added, 27.
    dialog->tfURL()->setText(url);
    m_platform->expectMessage("You have already added this site.");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(countOf("Select * from Site"), 27);
}

void TestSiteDialogs::addSiteWithColour()
{
    openFixture();
    NewSite *dialog = openNewSite();
    // The picker will answer red. The click shows one prompt, "Select a Color", starting from the
    // black swatch.
    m_platform->answerColour(kRed);
    QTest::mouseClick(dialog->pbChangeColor(), Qt::LeftButton);
    QCOMPARE(m_platform->colourPrompts, QStringList{"Select a Color"});
    QCOMPARE(m_platform->colourStarts, QList<QColor>{QColor(Qt::black)});
    QCOMPARE(dialog->recHalo()->fillColour(), kRed);
    QVERIFY(!dialog->pbSave()->isEnabled()); // a colour alone does not enable Save
    dialog->tfURL()->setText("red.example");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(
        TestEnvironment::select("Select Halo from Site where URL='red.example'").text(0, "Halo"),
        QStringLiteral("255,0,0"));
    // The halo is stored and listed as '255,0,0'. Once the site is ranked, the row's text is drawn
    // red.
    QCOMPARE(m_main->siteModel()->cell(2, code::kHalo), QStringLiteral("255,0,0"));
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
    QCOMPARE(m_main->siteModel()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), kRed);
}

void TestSiteDialogs::cancelledPickerChangesNothing()
{
    openFixture();
    NewSite *dialog = openNewSite();
    // A nullopt answer cancels the picker, so the swatch stays black and Save stays disabled.
    m_platform->answerColour(std::nullopt);
    dialog->pbChangeColor_Action();
    QCOMPARE(dialog->recHalo()->fillColour(), QColor(Qt::black));
    QVERIFY(!dialog->pbSave()->isEnabled());
    // Emptying a field leaves Save enabled.
    QTest::keyClick(dialog->tfName(), Qt::Key_A);
    QTest::keyClick(dialog->tfName(), Qt::Key_Backspace);
    QVERIFY(dialog->pbSave()->isEnabled());
}

void TestSiteDialogs::addSiteWithoutCategory()
{
    // With every category deleted, nothing can be chosen in the popup. The main window is created
    // here but never shown.
    TestEnvironment::execute({"Delete from Category"});
    m_main = SingleInstance<Main>::get();
    NewSite *dialog = openNewSite();
    dialog->tfURL()->setText("nowhere.example");
    // Save is refused with this message; the dialog stays, and nothing is stored or requested.
    m_platform->expectMessage("Please select or add a category first.");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(SingleInstance<NewSite>::existing(), dialog);
    QCOMPARE(countOf("Select * from Site where URL='nowhere.example'"), 0);
    QVERIFY(m_server->targets.isEmpty());
}

void TestSiteDialogs::failedAddKeepsTheDialog()
{
    openFixture();
    NewSite *dialog = openNewSite();
    dialog->tfURL()->setText("locked.example");
    {
        // While the lock is held the insert fails after the 50 ms timeout. The message's fixed
        // text is followed by a blank line and then the error.
        WriteLock lock;
        m_platform->expectMessageStarting(
            "Someting went wrong. New site not added to database.\n\n");
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
    }
    // After the failure the dialog stays, the list keeps its two rows and is enabled again, and no
    // rank was requested.
    QCOMPARE(SingleInstance<NewSite>::existing(), dialog);
    QCOMPARE(m_main->siteModel()->rowCount(), 2);
    QVERIFY(m_main->SiteList()->isEnabled());
    QVERIFY(m_server->targets.isEmpty());
    QCOMPARE(countOf("Select * from Site where URL='locked.example'"), 0);
    // Once the file is free again the same entry saves.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QVERIFY(!SingleInstance<NewSite>::existing());
    QCOMPARE(countOf("Select * from Site where URL='locked.example'"), 1);
    QTRY_VERIFY(m_main->SiteList()->isEnabled());
}

void TestSiteDialogs::savesWhileTheWindowIsBusy_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("deleting");   // else a rank request is in flight
    QTest::addColumn<QString>("refusal"); // empty when the save goes through
    // During a deletion both dialogs are refused, and the message names the site being deleted,
    // Alpha.
    const QString deleting = "Deleting Alpha: please wait until it is done.";
    QTest::newRow("Change Site, deletion") << false << true << deleting;
    QTest::newRow("Add Site, deletion") << true << true << deleting;
    // While a rank is being fetched, Change Site is refused.
    QTest::newRow("Change Site, rank request")
        << false << false << "Sites and categories can't be changed while a rank is being fetched.";
    // A new site is listed at once and ranked after the request in flight.
    QTest::newRow("Add Site, rank request") << true << false << QString();
}

// A dialog opened before the window became busy saves while it is: a refused save keeps the
// dialog and its edits, and goes through once the window is free.
void TestSiteDialogs::savesWhileTheWindowIsBusy()
{
    QFETCH(bool, adding);
    QFETCH(bool, deleting);
    QFETCH(QString, refusal);
    openFixture();
    // Change Site edits Beta in row 1, so the dialog is not acting on the site being deleted or
    // ranked.
    SiteDialog *dialog = adding ? static_cast<SiteDialog *>(openNewSite()) : openEditSite(1);
    dialog->tfURL()->setText("gamma.example");
    const QString saved = "Select * from Site where URL='gamma.example'";
    std::optional<WriteLock> lock;
    // answerNext(true) says yes to the deletion's confirmation. Row 0, Alpha, is the site the
    // deletion or the rank update acts on.
    m_platform->answerNext(true);
    m_main->SiteList()->setSelectedRow(0);
    if (deleting) {
        // The deletion of Alpha waits for another program's lock.
        lock.emplace();
        // A long timeout keeps the deletion waiting on the lock instead of failing.
        SqlConnection::setDefaultBusyTimeout(60000);
        m_main->_mDeleteSite_Action();
        QVERIFY(m_main->isWorking());
    } else {
        // The script answers nothing, so the request for Alpha is held until release(). heldCount
        // reaching 1 shows the request is in flight.
        m_server->setScript([](const QByteArray &) { return std::nullopt; });
        m_main->_mUpdateOneSite_Action();
        QTRY_COMPARE(m_server->heldCount(), 1);
    }
    if (!refusal.isEmpty())
        m_platform->expectMessage(refusal);
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    // A refused save shows one message and stores nothing. A save that goes through stores the
    // site and lists it last, with no message.
    QCOMPARE(m_platform->messages.size(), refusal.isEmpty() ? 0 : 1);
    QCOMPARE(countOf(saved), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty()) {
        QVERIFY(!SingleInstance<NewSite>::existing());
        QCOMPARE(column(code::kSiteURL).constLast(), QStringLiteral("gamma.example"));
    } else {
        QCOMPARE(dialog->tfURL()->text(), QStringLiteral("gamma.example"));
    }
    // The window is free again.
    if (deleting) {
        // Releasing the lock lets the deletion finish; the timeout goes back to 50 ms afterwards.
        lock.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->isWorking(), 30000);
        SqlConnection::setDefaultBusyTimeout(50);
    } else {
        // Releasing Alpha's reply with rank 5 ends the held request. For Add Site, a second
        // request, for gamma.example, is then held, and its reply of 7 must reach the Log table.
        m_server->release({200, "text/xml", RankReplies::known("alpha.example", 5)});
        if (adding) {
            QTRY_COMPARE(m_server->heldCount(), 1);
            QVERIFY(RankReplies::siteOf(m_server->targets.constLast()) == "gamma.example");
            m_server->release({200, "text/xml", RankReplies::known("gamma.example", 7)});
            QTRY_COMPARE(countOf("Select * from Log where Rank=7 and SiteID=(Select ID from Site "
                                 "where URL='gamma.example')"),
                         1);
        }
        QTRY_VERIFY(m_main->SiteList()->isEnabled());
    }
    if (!refusal.isEmpty()) {
        // The refused save, clicked again, now goes through.
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
        QCOMPARE(countOf(saved), 1);
        QTRY_VERIFY(m_main->SiteList()->isEnabled());
    }
    // There is still at most one message, because the retry showed none.
    QCOMPARE(m_platform->messages.size(), refusal.isEmpty() ? 0 : 1);
}

void TestSiteDialogs::addSiteIsOneWindow()
{
    openFixture();
    NewSite *dialog = openNewSite();
    // A second Add Site returns the open dialog with its typing intact. Once that dialog is
    // closed, the next one starts empty.
    dialog->tfName()->setText("typed");
    QCOMPARE(openNewSite(), dialog);
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("typed"));
    dialog->close();
    QVERIFY(!SingleInstance<NewSite>::existing());
    QCOMPARE(openNewSite()->tfName()->text(), QString());
}

void TestSiteDialogs::editSiteLoads()
{
    openFixture();
    EditSite *dialog = openEditSite(1);
    // Beta loads with no note and a black swatch, since its halo is empty, and haloChanged is
    // false.
    QCOMPARE(dialog->siteID(), QStringLiteral("102"));
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("Beta"));
    QCOMPARE(dialog->tfURL()->text(), QStringLiteral("beta.example"));
    QCOMPARE(dialog->tfNote()->text(), QString());
    QCOMPARE(dialog->recHalo()->fillColour(), QColor(Qt::black)); // no halo
    QVERIFY(!dialog->haloChanged());
    // Saving without changes writes the swatch colour, so Beta's empty halo becomes '0,0,0'.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QVERIFY(!SingleInstance<EditSite>::existing());
    QCOMPARE(TestEnvironment::select("Select Halo from Site where ID=102").text(0, "Halo"),
             QStringLiteral("0,0,0"));
}

void TestSiteDialogs::editNameOnlyEditsTheRow()
{
    openFixture();
    // Column 100 of row 0 gets a marker, which survives only if the list is edited in place rather
    // than rebuilt.
    m_main->siteModel()->setCell(0, 100, "blue");
    EditSite *dialog = openEditSite(1);
    dialog->tfName()->setText("Beta Renamed");
    dialog->tfNote()->setText("changed");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QVERIFY(!SingleInstance<EditSite>::existing());
    const RecordSet site = TestEnvironment::select("Select * from Site where ID=102");
    QCOMPARE(site.text(0, "Name"), QStringLiteral("Beta Renamed"));
    QCOMPARE(site.text(0, "Notes"), QStringLiteral("changed"));
    QCOMPARE(site.integer(0, "CategoryID"), 6);
    // A name and note edit leaves the category, the last update and the Log rows untouched.
    QCOMPARE(site.text(0, "LastUpdate"), QStringLiteral("2013-03-04"));
    // Edited in place: the list was not rebuilt, so the jump marker stays.
    QCOMPARE(column(code::kSiteName), (QStringList{"Alpha", "Beta Renamed"}));
    QCOMPARE(column(code::kNotes), (QStringList{"first", "changed"}));
    QCOMPARE(column(100), (QStringList{"blue", ""}));
    QCOMPARE(column(code::kHalo), (QStringList{"255,0,0", ""}));
    QCOMPARE(countOf("Select * from Log"), 2);
}

void TestSiteDialogs::editColourRebuildsTheList()
{
    openFixture();
    m_main->siteModel()->setCell(0, 100, "blue");
    EditSite *dialog = openEditSite(1);
    // Green from the picker sets haloChanged. Saving then rebuilds the list: the marker is gone,
    // and row 1 lists and draws the new halo.
    m_platform->answerColour(QColor(0, 128, 0));
    QTest::mouseClick(dialog->pbChangeColor(), Qt::LeftButton);
    QVERIFY(dialog->haloChanged());
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(column(code::kHalo), (QStringList{"255,0,0", "0,128,0"}));
    QCOMPARE(column(100), (QStringList{"", ""}));
    QCOMPARE(m_main->siteModel()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
             QColor(0, 128, 0));
}

void TestSiteDialogs::secondSiteKeepsTheColour()
{
    openFixture();
    // The dialog opened on Alpha shows red.
    EditSite *dialog = openEditSite(0);
    QCOMPARE(dialog->recHalo()->fillColour(), kRed);
    // Change Site on Beta reuses the open dialog and loads Beta's fields but keeps the red swatch,
    // so the save writes red to Beta.
    QCOMPARE(openEditSite(1), dialog);
    QCOMPARE(dialog->siteID(), QStringLiteral("102"));
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("Beta"));
    QCOMPARE(dialog->recHalo()->fillColour(), kRed);
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(TestEnvironment::select("Select Halo from Site where ID=102").text(0, "Halo"),
             QStringLiteral("255,0,0"));
}

void TestSiteDialogs::editAfterCategoryChange()
{
    openFixture();
    EditSite *dialog = openEditSite(1);
    // The popup switches to SEO while Beta is being edited.
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("SEO"));
    const QStringList seoNames = column(code::kSiteName);
    dialog->tfName()->setText("Elsewhere");
    // The save writes Beta's row, but the SEO list is left as it was.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(TestEnvironment::select("Select Name from Site where ID=102").text(0, "Name"),
             QStringLiteral("Elsewhere"));
    QCOMPARE(column(code::kSiteName), seoNames);
}

void TestSiteDialogs::editAcceptsEmptyAndRepeatedUrl()
{
    openFixture();
    EditSite *dialog = openEditSite(1);
    // Unlike Add Site, Change Site accepts a URL another site already has, which leaves two rows
    // with alpha.example.
    dialog->tfURL()->setText("alpha.example");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(countOf("Select * from Site where URL='alpha.example'"), 2);
    dialog = openEditSite(1);
    // An empty URL is stored and listed as empty.
    dialog->tfURL()->clear();
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(TestEnvironment::select("Select URL from Site where ID=102").text(0, "URL"), "");
    QCOMPARE(m_main->siteModel()->cell(1, code::kSiteURL), QString());
}

void TestSiteDialogs::longTextsKeptWhole_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("name") << "Name";
    QTest::newRow("URL") << "URL";
    QTest::newRow("note") << "Notes";
}

// A stored text longer than a text field holds by default is shown and saved whole.
void TestSiteDialogs::longTextsKeptWhole()
{
    QFETCH(QString, column);
    // 40000 x's plus "end" gives 40003 characters, more than QLineEdit's default maximum length of
    // 32767.
    const QString text = QString(40000, QLatin1Char('x')) + "end";
    // The text is only letters, so it can go straight into the statement.
    TestEnvironment::execute({"Update Site Set " + column + "='" + text + "' where ID=102"});
    openFixture();
    EditSite *dialog = openEditSite(1);
    const QHash<QString, QLineEdit *> fields = {
        {"Name", dialog->tfName()}, {"URL", dialog->tfURL()}, {"Notes", dialog->tfNote()}};
    // The field for the chosen column shows the whole text.
    QCOMPARE(fields.value(column)->text(), text);
    // The cursor moves to the end of the name, so the "!" is appended. Only the name gains it; a
    // long URL or note must be saved back whole and unchanged.
    dialog->tfName()->end(false);
    QTest::keyClicks(dialog->tfName(), "!");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QVERIFY(!SingleInstance<EditSite>::existing());
    const RecordSet site = TestEnvironment::select("Select * from Site where ID=102");
    QCOMPARE(site.text(0, column), column == "Name" ? text + "!" : text);
}

void TestSiteDialogs::changeSiteNeedsASelection()
{
    openFixture();
    // After openFixture no row is selected, so Change Site is handled and returns true, but it
    // only shows this message.
    m_platform->expectMessage("Please select a website first.");
    QVERIFY(m_main->handleMenuCommand("mEditSite"));
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(!SingleInstance<EditSite>::existing());
}

void TestSiteDialogs::doubleClickOpensChangeSite()
{
    openFixture();
    QWidget *viewport = m_main->SiteList()->viewport();
    // Double-clicking the centre of row 1 opens Change Site for Beta, ID 102.
    const QPoint onRow = m_main->SiteList()->visualRect(m_main->siteModel()->index(1, 0)).center();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onRow);
    QVERIFY(SingleInstance<EditSite>::existing());
    QCOMPARE(SingleInstance<EditSite>::existing()->siteID(), QStringLiteral("102"));
    SingleInstance<EditSite>::existing()->close();

    // Below the last row with nothing selected: as Change Site with no selection.
    m_main->SiteList()->setSelectedRow(-1);
    m_platform->expectMessage("Please select a website first.");
    // A point 5 px above the viewport's bottom edge lies below both rows.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 5));
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(!SingleInstance<EditSite>::existing());
}

void TestSiteDialogs::missingSiteClosesTheDialog()
{
    openFixture();
    // The row is deleted from the table while the list still shows it. Change Site reports it
    // missing and leaves no dialog open.
    TestEnvironment::execute({"Delete from Site where ID=102"});
    m_platform->expectMessage("Can't find website record in databse.");
    openEditSite(1);
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(!SingleInstance<EditSite>::existing());
}

void TestSiteDialogs::failedEditKeepsTheList()
{
    openFixture();
    EditSite *dialog = openEditSite(1);
    // Both a name change and a colour change are pending when the save fails under the lock.
    dialog->tfName()->setText("Not saved");
    m_platform->answerColour(QColor(0, 0, 200));
    dialog->pbChangeColor_Action();
    {
        WriteLock lock;
        m_platform->expectMessageStarting("Couldn't save the changes to this site.\n\n");
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
    }
    // The dialog stays, and neither the list, including its halo column, nor Beta's row in the
    // table changes.
    QCOMPARE(SingleInstance<EditSite>::existing(), dialog);
    QCOMPARE(column(code::kSiteName), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(column(code::kHalo), (QStringList{"255,0,0", ""}));
    const RecordSet site = TestEnvironment::select("Select * from Site where ID=102");
    QCOMPARE(site.text(0, "Name"), QStringLiteral("Beta"));
    QVERIFY(site.text(0, "Halo").isEmpty());
}

// Another copy of the program deletes the site while this one edits it.
void TestSiteDialogs::editOfASiteAnotherCopyDeleted()
{
    openFixture();
    EditSite *dialog = openEditSite(1);
    TestEnvironment::execute({"Delete from Log where SiteID=102", "Delete from Site where ID=102"});
    dialog->tfName()->setText("Beta Renamed");
    const QString message = "Couldn't save the changes to this site: it no longer exists.";
    m_platform->expectMessage(message);
    // The save reports that the site is gone and closes the dialog. The list drops Beta, and no
    // row is recreated under the old ID or the new name.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages, QStringList{message});
    QVERIFY(!SingleInstance<EditSite>::existing());
    QCOMPARE(column(code::kSiteName), QStringList{"Alpha"});
    QCOMPARE(countOf("Select * from Site where ID=102 or Name='Beta Renamed'"), 0);
    // No Log row is left without its site.
    QCOMPARE(countOf("Select * from Log where SiteID not in (Select ID from Site)"), 0);
}

// Another copy of the program deletes the shown category, its sites with it, while this one
// adds a site to it.
void TestSiteDialogs::addToACategoryAnotherCopyDeleted()
{
    openFixture();
    NewSite *dialog = openNewSite();
    TestEnvironment::execute({"Delete from Log where SiteID in (101, 102)",
                              "Delete from Site where CategoryID=6",
                              "Delete from Category where ID=6"});
    dialog->tfURL()->setText("new.example");
    const QString message = "Couldn't add new.example: its category no longer exists.";
    m_platform->expectMessage(message);
    // The refused add keeps the dialog open. The popup is reloaded without Fixture, its first
    // entry is chosen, and the list shows exactly that category's sites.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages, QStringList{message});
    QCOMPARE(SingleInstance<NewSite>::existing(), dialog); // the typed site is kept
    QCOMPARE(countOf("Select * from Site where URL='new.example'"), 0);
    QCOMPARE(countOf("Select * from Site where CategoryID not in (Select ID from Category)"), 0);
    QCOMPARE(m_main->pmCategory()->findText("Fixture"), -1);
    QCOMPARE(m_main->pmCategory()->currentIndex(), 0);
    QCOMPARE(m_main->siteModel()->rowCount(),
             countOf("Select * from Site where CategoryID=" + m_main->selectedCategoryTag()));
    QVERIFY(m_main->SiteList()->isEnabled());
    QVERIFY(m_server->targets.isEmpty());
}

void TestSiteDialogs::noDatabaseConnection()
{
    openFixture();
    // Row 1 is selected, so Change Site gets past its selection check and tries to read Beta.
    m_main->SiteList()->setSelectedRow(1);
    const QString file = code::fGlobalDB;
    // The path is a global, saved above and set back before the last checks.
    code::fGlobalDB = m_env->folder() + "/missing.sqlite";
    m_platform->expectMessage("Can't open database file.");
    m_platform->expectMessage("Can't find website record in databse.");
    // Change Site is called directly: the connection fails, the record cannot be found, and no
    // dialog stays open.
    m_main->EditSite();
    QVERIFY(!SingleInstance<EditSite>::existing());

    m_platform->expectMessage("Can't open database file.");
    // Add Site opens despite the failed connection. Its save then fails too, for four messages in
    // all.
    NewSite *dialog = openNewSite();
    QVERIFY(dialog);
    dialog->tfURL()->setText("offline.example");
    m_platform->expectMessageStarting("Someting went wrong. New site not added to database.\n\n");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(m_platform->messages.size(), 4);
    QCOMPARE(SingleInstance<NewSite>::existing(), dialog);
    code::fGlobalDB = file;
    QCOMPARE(m_main->siteModel()->rowCount(), 2);
    QCOMPARE(countOf("Select * from Site where URL='offline.example'"), 0);
}

TALLYHAWK_TEST_MAIN(TestSiteDialogs)
#include "tst_sitedialogs.moc"
