/*
 * Drives the Add Category and Change Category dialogs the way a user would, through menu commands,
 * typing and clicks, and then checks the Category table, the main window's category popup and its
 * site list. Each test runs against a fresh AppFixture made in init and dropped in cleanup, with
 * the main window shown. ScriptedPlatform records every message the code shows, and a test
 * registers each message it expects before the step that shows it. WriteLock and the SqlConnection
 * busy timeout hold the database file so that saves can be made to fail or to wait.
 */
#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "WriteLock.h"
#include "app/App.h"
#include "dialogs/EditCategory.h"
#include "dialogs/NewCategory.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "menus/MenuBar.h"
#include "platform/Code.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"
#include "platform/SqlConnection.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The seed categories, in name order: Investing (ID 2), News, SEO, Shopping, Social Networks.
class TestCategoryDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void design_data();
    void design();
    void addCategory_data();
    void addCategory();
    void sameNameTwice();
    void emptiedNameIsSaved();
    void renameMovesInTheOrder();
    void changeCategoryReusesTheDialog();
    void changeCategoryWithEmptyPopup();
    void unreadableCategory();
    void addCategoryWithMainClosed();
    void failedSave_data();
    void failedSave();
    void saveWhileDeleting_data();
    void saveWhileDeleting();
    void noDatabaseConnection_data();
    void noDatabaseConnection();

private:
    QStringList popup() const;
    NewCategory *openNewCategory();
    EditCategory *openEditCategory();

    std::unique_ptr<AppFixture> m_fixture;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestCategoryDialogs::initTestCase()
{
    // With a 50 ms busy timeout, a write blocked by a WriteLock fails almost at once, so
    // failedSave gets its error quickly. saveWhileDeleting raises the timeout for its deletion and
    // sets it back to 50 afterwards.
    SqlConnection::setDefaultBusyTimeout(50);
}

void TestCategoryDialogs::init()
{
    // A new fixture per test, so every test starts from the five seed categories.
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    // get() yields a main window to show, whereas existing(), used elsewhere, only reports whether
    // one is open and may be null.
    m_main = SingleInstance<Main>::get();
    m_main->show();
}

void TestCategoryDialogs::cleanup()
{
    // Cleared before the fixture goes, so no window pointer is kept past the teardown.
    m_main = nullptr;
    m_fixture.reset();
}

QStringList TestCategoryDialogs::popup() const
{
    // Collects every entry of the main window's category popup in display order, so tests can
    // compare it with the sorted names they expect.
    QStringList names;
    for (int i = 0; i < m_main->pmCategory()->count(); ++i)
        names << m_main->pmCategory()->itemText(i);
    return names;
}

NewCategory *TestCategoryDialogs::openNewCategory()
{
    // The application object handles Add Category, whichever window is in front.
    m_fixture->app()->handleMenuCommand("mNewCategory");
    // Null when the command opened no dialog.
    return SingleInstance<NewCategory>::existing();
}

EditCategory *TestCategoryDialogs::openEditCategory()
{
    // Change Category goes to the main window and loads the category chosen in its popup. With the
    // seed data that is Investing, ID 2, at index 0.
    m_main->handleMenuCommand("mChangeCategory");
    // Null when no dialog was opened, as changeCategoryWithEmptyPopup checks.
    return SingleInstance<EditCategory>::existing();
}

void TestCategoryDialogs::design_data()
{
    // "edit" picks which dialog opens, and "title" is the window title it must show.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("title");
    QTest::newRow("NewCategory") << false << "Make a New Category";
    QTest::newRow("EditCategory") << true << "Change Category";
}

void TestCategoryDialogs::design()
{
    QFETCH(bool, edit);
    QFETCH(QString, title);
    // Both dialogs are checked through CategoryDialog, so one body covers the layout they share.
    CategoryDialog *dialog = edit ? static_cast<CategoryDialog *>(openEditCategory())
                                  : static_cast<CategoryDialog *>(openNewCategory());
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    // Pixel sizes and positions are fixed values, so any change to the layout fails here.
    QCOMPARE(dialog->centralWidget()->size(), QSize(483, 84));
    QCOMPARE(dialog->tfName()->geometry(), QRect(20, 14, 443, 22));
    QCOMPARE(dialog->pbSave()->geometry(), QRect(201, 48, 80, 22));
    // The new dialog starts empty, while Change Category loads the selected category, Investing.
    QCOMPARE(dialog->tfName()->text(), edit ? QStringLiteral("Investing") : QString());
    // Save starts disabled in the empty new dialog and enabled in Change Category.
    QCOMPARE(dialog->pbSave()->isEnabled(), edit);
    QVERIFY(dialog->pbSave()->isDefault());
    // Tab moves from the name field straight to Save.
    QCOMPARE(dialog->tfName()->nextInFocusChain(), dialog->pbSave());
    // The name field must carry a non-empty accessible name.
    QVERIFY(!QAccessible::queryAccessibleInterface(dialog->tfName())
                 ->text(QAccessible::Name)
                 .isEmpty());
    auto *bar = qobject_cast<MenuBar *>(dialog->menuBar());
    QVERIFY(bar);
    // The menu bar has exactly one top-level entry.
    QCOMPARE(bar->actions().size(), 1);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestCategoryDialogs::addCategory_data()
{
    QTest::addColumn<QString>("name");
    // index is the position the new name must take in the sorted popup of six. For example,
    // "Joe's" lands after Investing and before News, at index 1, and "zzz" follows Social
    // Networks, at index 5.
    QTest::addColumn<int>("index");
    QTest::newRow("quote") << "Joe's" << 1;
    QTest::newRow("sorts first") << "AAA" << 0;
    QTest::newRow("sorts last") << "zzz" << 5;
    // Statement-like text with quotes is stored exactly as typed. Because it starts with a quote
    // mark, it sorts before every letter, at index 0.
    QTest::newRow("statement text") << "'); DROP TABLE Category; --" << 0;
}

void TestCategoryDialogs::addCategory()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    NewCategory *dialog = openNewCategory();
    // Return in the name field presses the default Save button, which saves and closes the dialog.
    QTest::keyClicks(dialog->tfName(), name);
    QTest::keyClick(dialog->tfName(), Qt::Key_Return);
    QVERIFY(!SingleInstance<NewCategory>::existing());
    // The seed IDs are at most 5, so ID>5 matches only the row just added.
    const RecordSet stored = TestEnvironment::select("Select * from Category where ID>5");
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.text(0, "Name"), name);
    // Five seed names plus the new one.
    QCOMPARE(popup().size(), 6);
    QCOMPARE(m_main->pmCategory()->currentIndex(), index);
    QCOMPARE(m_main->pmCategory()->currentText(), name);
    // The chosen category's tag is the new row's ID as text.
    QCOMPARE(m_main->selectedCategoryTag(), QString::number(stored.integer(0, "ID")));
    // A new category has no sites yet.
    QCOMPARE(m_main->siteModel()->rowCount(), 0);
    QVERIFY(m_main->pbUpdate()->isEnabled()); // a category never updated
}

void TestCategoryDialogs::sameNameTwice()
{
    // Names need not be unique. The same name saved twice makes two rows, IDs 6 and 7, and two
    // popup entries.
    for (int i = 0; i < 2; ++i) {
        NewCategory *dialog = openNewCategory();
        dialog->tfName()->setText("Twin");
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
        // Each save selects its own new category, by ID.
        QCOMPARE(m_main->selectedCategoryTag(), QString::number(6 + i));
    }
    QCOMPARE(TestEnvironment::select("Select * from Category where Name='Twin'").count(), 2);
    QCOMPARE(popup().count("Twin"), 2);
}

void TestCategoryDialogs::emptiedNameIsSaved()
{
    NewCategory *dialog = openNewCategory();
    // Typing one letter and deleting it leaves the field empty but counts as a change, so Save is
    // enabled and an empty name gets stored.
    QTest::keyClick(dialog->tfName(), Qt::Key_X);
    QTest::keyClick(dialog->tfName(), Qt::Key_Backspace);
    QVERIFY(dialog->pbSave()->isEnabled());
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(TestEnvironment::select("Select * from Category where Name=''").count(), 1);
    // The empty name sorts before all others, so it sits at index 0, with ID 6.
    QCOMPARE(m_main->pmCategory()->currentIndex(), 0);
    QCOMPARE(m_main->selectedCategoryTag(), QStringLiteral("6"));
}

void TestCategoryDialogs::renameMovesInTheOrder()
{
    QCOMPARE(m_main->pmCategory()->currentText(), QStringLiteral("Investing"));
    EditCategory *dialog = openEditCategory();
    QCOMPARE(dialog->categoryID(), QStringLiteral("2"));
    dialog->tfName()->setText("Yield's");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QVERIFY(!SingleInstance<EditCategory>::existing());
    // Renamed to Yield's, the category moves from first to last place, index 4, and stays chosen.
    QCOMPARE(popup(), (QStringList{"News", "SEO", "Shopping", "Social Networks", "Yield's"}));
    QCOMPARE(m_main->pmCategory()->currentIndex(), 4);
    QCOMPARE(m_main->selectedCategoryTag(), QStringLiteral("2"));
    // The category keeps ID 2, and its four sites are still listed.
    QCOMPARE(m_main->siteModel()->rowCount(), 4);
    QCOMPARE(TestEnvironment::select("Select Name from Category where ID=2").text(0, "Name"),
             QStringLiteral("Yield's"));
}

void TestCategoryDialogs::changeCategoryReusesTheDialog()
{
    // The text typed next is dropped when the dialog reloads below.
    EditCategory *dialog = openEditCategory();
    dialog->tfName()->setText("typed");
    // Index 1 is News, ID 5.
    m_main->pmCategory()->setCurrentIndex(1);
    // Opening Change Category again returns the dialog already open, now loaded with News.
    QCOMPARE(openEditCategory(), dialog);
    QCOMPARE(dialog->categoryID(), QStringLiteral("5"));
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("News"));
}

void TestCategoryDialogs::changeCategoryWithEmptyPopup()
{
    // With every category deleted and the popup reloaded, Change Category is still handled and
    // returns true, but it opens no dialog and shows no message.
    TestEnvironment::execute({"Delete from Category"});
    m_main->LoadCategories();
    QVERIFY(m_main->handleMenuCommand("mChangeCategory"));
    QVERIFY(!SingleInstance<EditCategory>::existing());
    QVERIFY(m_platform->messages.isEmpty());
}

void TestCategoryDialogs::unreadableCategory()
{
    // get() builds the dialog directly, without the menu command.
    EditCategory *dialog = SingleInstance<EditCategory>::get();
    dialog->tfName()->setText("kept");
    // The seed IDs are at most 5, so ID 999 has no row for Init to read.
    dialog->setCategoryID("999");
    m_platform->expectMessage("Whoops. Something went wrong.");
    // Init shows one generic message and leaves the dialog open with its typed text intact.
    dialog->Init();
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(SingleInstance<EditCategory>::existing(), dialog);
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("kept"));
}

void TestCategoryDialogs::addCategoryWithMainClosed()
{
    // Closing the main window destroys its instance and clears code::MainOpen.
    m_main->close();
    QVERIFY(!SingleInstance<Main>::existing());
    QVERIFY(!code::MainOpen);
    // Add Category still opens, since the application object handles it.
    NewCategory *dialog = openNewCategory();
    QVERIFY(dialog);
    dialog->tfName()->setText("Reopened");
    // Saving reopens and shows the main window and selects the new category, ID 6.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    m_main = SingleInstance<Main>::existing();
    QVERIFY(m_main);
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_main->pmCategory()->currentText(), QStringLiteral("Reopened"));
    QCOMPARE(m_main->selectedCategoryTag(), QStringLiteral("6"));
}

void TestCategoryDialogs::failedSave_data()
{
    // One row per dialog; saveWhileDeleting and noDatabaseConnection reuse these rows.
    QTest::addColumn<bool>("edit");
    QTest::newRow("NewCategory") << false;
    QTest::newRow("EditCategory") << true;
}

void TestCategoryDialogs::failedSave()
{
    QFETCH(bool, edit);
    CategoryDialog *dialog = edit ? static_cast<CategoryDialog *>(openEditCategory())
                                  : static_cast<CategoryDialog *>(openNewCategory());
    dialog->tfName()->setText("Locked out");
    {
        // The save runs while the lock is held and fails after the 50 ms busy timeout. The lock is
        // released when the block ends.
        WriteLock lock;
        m_platform->expectMessageStarting("Couldn't save category. Error: ");
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
        // The message is longer than its fixed prefix, so the database's error text follows the
        // prefix.
        QVERIFY2(m_platform->messages.constFirst().size() >
                     QStringLiteral("Couldn't save category. Error: ").size(),
                 "the message names the error");
    }
    // After the failure the dialog stays open with its text, and neither the popup nor the table
    // changes. Index 0 is still Investing.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("Locked out"));
    QCOMPARE(popup(), (QStringList{"Investing", "News", "SEO", "Shopping", "Social Networks"}));
    QCOMPARE(m_main->pmCategory()->currentIndex(), 0);
    QCOMPARE(TestEnvironment::select("Select * from Category where Name='Locked out'").count(), 0);
    QCOMPARE(TestEnvironment::select("Select * from Category").count(), 5);
}

void TestCategoryDialogs::saveWhileDeleting_data()
{
    failedSave_data();
}

// A dialog opened before a deletion started saves while it runs: the save is refused, saying
// why, and goes through with the same entry once the deletion is done.
void TestCategoryDialogs::saveWhileDeleting()
{
    QFETCH(bool, edit);
    CategoryDialog *dialog = edit ? static_cast<CategoryDialog *>(openEditCategory())
                                  : static_cast<CategoryDialog *>(openNewCategory());
    dialog->tfName()->setText("Later");
    const QString saved = "Select * from Category where Name='Later'";
    {
        // The deletion waits for another program's lock.
        WriteLock lock;
        // A long busy timeout keeps the deletion waiting on the lock, so the main window is still
        // busy when Save is clicked.
        SqlConnection::setDefaultBusyTimeout(60000);
        // Row 0 of the shown category is the site to delete, and answerNext(true) answers the
        // deletion's confirmation with yes.
        m_main->SiteList()->setSelectedRow(0);
        m_platform->answerNext(true);
        m_main->handleMenuCommand("mDeleteSite");
        QVERIFY(m_main->isWorking());
        // The refusal names the deletion and ends with the wait request checked below.
        m_platform->expectMessageStarting("Deleting ");
        QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY2(m_platform->messages.constFirst().endsWith(": please wait until it is done."),
                 qPrintable(m_platform->messages.constFirst()));
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->tfName()->text(), QStringLiteral("Later"));
    QCOMPARE(TestEnvironment::select(saved).count(), 0);
    // The lock was released at the end of the block, so the deletion can now finish; up to 30 s
    // are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->isWorking(), 30000);
    SqlConnection::setDefaultBusyTimeout(50);
    // The same click now saves and closes the dialog without a new message, so the count stays at
    // one.
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    QCOMPARE(TestEnvironment::select(saved).count(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_platform->messages.size(), 1);
}

void TestCategoryDialogs::noDatabaseConnection_data()
{
    failedSave_data();
}

void TestCategoryDialogs::noDatabaseConnection()
{
    QFETCH(bool, edit);
    // The database path is a global, so it is saved here and set back before the last check.
    const QString file = code::fGlobalDB;
    // The file does not exist in the test folder, so every connection fails with "Can't open
    // database file."
    code::fGlobalDB = m_fixture->environment()->folder() + "/missing.sqlite";
    m_platform->expectMessage("Can't open database file.");
    // Change Category also fails to read its category, which adds the generic message.
    if (edit)
        m_platform->expectMessage("Whoops. Something went wrong.");
    CategoryDialog *dialog = edit ? static_cast<CategoryDialog *>(openEditCategory())
                                  : static_cast<CategoryDialog *>(openNewCategory());
    // The dialog opens anyway, after one or two messages.
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(m_platform->messages.size(), edit ? 2 : 1);
    dialog->tfName()->setText("Offline");
    m_platform->expectMessageStarting("Couldn't save category. Error: ");
    QTest::mouseClick(dialog->pbSave(), Qt::LeftButton);
    // The failed save adds one more message and keeps the dialog open.
    QCOMPARE(m_platform->messages.size(), edit ? 3 : 2);
    QVERIFY(dialog->isVisible());
    code::fGlobalDB = file;
    QCOMPARE(TestEnvironment::select("Select * from Category where Name='Offline'").count(), 0);
}

TALLYHAWK_TEST_MAIN(TestCategoryDialogs)
#include "tst_categorydialogs.moc"
