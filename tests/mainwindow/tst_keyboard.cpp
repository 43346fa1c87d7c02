// Everything the mouse does on the site list, and closing the windows, from the keyboard.

#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "charts/AlexaChart.h"
#include "charts/SiteData.h"
#include "dialogs/EditCategory.h"
#include "dialogs/EditSite.h"
#include "dialogs/NewCategory.h"
#include "dialogs/NewSite.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "menus/About.h"
#include "menus/Hint1.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>

namespace
{
// The names and addresses the file holds, sites and categories.
QStringList stored()
{
    // "union all" keeps duplicate pairs that a plain union would merge. Categories contribute an
    // empty URL, so each entry is "Name|URL" and a change to either table shows up.
    const RecordSet rows = TestEnvironment::select(
        "Select Name, URL from Site union all Select Name, '' from Category");
    QStringList texts;
    for (qsizetype row = 0; row < rows.count(); ++row)
        texts << rows.text(row, 0) + '|' + rows.text(row, 1);
    return texts;
}
} // namespace

using Opener = std::function<QWidget *(Main *)>;
// Registering the metatype lets a std::function be used as a QTest data column.
Q_DECLARE_METATYPE(Opener)

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowKeys_data();
    void rowKeys();
    void contextMenu_data();
    void contextMenu();
    void escapeCloses_data();
    void escapeCloses();

private:
    // The site list, focused in the active main window, with `row` selected (-1: none).
    SiteListView *focusList(int row);
    // Returns null when no popup is active or the active popup is not a QMenu.
    QMenu *openMenu() const;

    std::unique_ptr<AppFixture> m_fixture;
    // Owned by the fixture, so it is valid only while m_fixture lives.
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestKeyboard::init()
{
    // The fixture comes first, so the platform and database exist before the rows are inserted.
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    TestEnvironment::execute({
        "Insert into Category (ID, Name) values (6, 'Fixture')",
        "Insert into Site (ID, Name, URL, CategoryID) values (101, 'Alpha', 'alpha.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (102, 'Beta', 'beta.example', 6)",
    });
    // Main is shown after the inserts, so its category box lists "Fixture". Choosing it fills the
    // list with Alpha and Beta, and the wait for activation makes key clicks reach the window.
    m_main = SingleInstance<Main>::showInFront();
    m_main->pmCategory()->setCurrentIndex(m_main->pmCategory()->findText("Fixture"));
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void TestKeyboard::cleanup()
{
    // Cleared before the fixture goes, so no test can reach a destroyed window.
    m_main = nullptr;
    m_fixture.reset();
}

SiteListView *TestKeyboard::focusList(int row)
{
    SiteListView *list = m_main->SiteList();
    list->setFocus();
    // Row -1 leaves nothing selected.
    list->setSelectedRow(row);
    return list;
}

QMenu *TestKeyboard::openMenu() const
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void TestKeyboard::rowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("opensChangeSite");
    QTest::addColumn<bool>("asksToDelete");
    // Row 1 is Beta, site 102; the dialog name check in rowKeys relies on this.
    QTest::newRow("Return") << int(Qt::Key_Return) << 1 << true << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << 1 << true << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << 1 << true << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 1 << false << true;
    QTest::newRow("F2, no selection") << int(Qt::Key_F2) << -1 << false << false;
    QTest::newRow("Delete, no selection") << int(Qt::Key_Delete) << -1 << false << false;
}

void TestKeyboard::rowKeys()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(bool, opensChangeSite);
    QFETCH(bool, asksToDelete);
    SiteListView *list = focusList(row);
    // The scripted platform declines the next question, so Delete asks but keeps the site.
    if (asksToDelete)
        m_platform->answerNext(false);
    QTest::keyClick(list, Qt::Key(key));
    // existing() gives null when no EditSite dialog was opened.
    EditSite *dialog = SingleInstance<EditSite>::existing();
    QCOMPARE(bool(dialog), opensChangeSite);
    if (dialog)
        QCOMPARE(dialog->tfName()->text(), QStringLiteral("Beta"));
    // Every question asked is recorded, so Delete must ask exactly once and the other keys not at
    // all.
    QCOMPARE(m_platform->questions, asksToDelete
                                        ? QStringList{"Are you sure that you want to delete Beta?"}
                                        : QStringList{});
    // No key removes a row: either the deletion was declined or nothing was selected.
    QCOMPARE(m_main->siteModel()->rowCount(), 2);
}

void TestKeyboard::contextMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << "mouse";
    QTest::newRow("Menu key") << "menu";
    QTest::newRow("Shift+F10") << "shift-f10";
    QTest::newRow("context menu key event") << "keyboard-event";
}

void TestKeyboard::contextMenu()
{
    QFETCH(QString, how);
    SiteListView *list = focusList(1);
    if (how == "mouse") {
        // A mouse context event at the centre of Beta's row, sent to the viewport with its global
        // position mapped.
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
    } else if (how == "menu") {
        QTest::keyClick(list, Qt::Key_Menu);
    } else if (how == "shift-f10") {
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // A keyboard-reason event placed at the viewport's corner; the menu must still open at the
        // selected row.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                list->viewport()->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(list->viewport(), &event);
    }
    // Polls until the popup appears.
    QTRY_VERIFY(openMenu());
    QMenu *menu = openMenu();
    QStringList captions;
    for (const QAction *action : menu->actions()) {
        captions << action->text();
        // Every action must be enabled, since a row is selected.
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions,
             (QStringList{"Change Site", "Delete Site", "Update One Site", "Fill Missing Days",
                          "Graph", "View Data", "Export", "Go to Site"}));
    // From the keyboard the menu opens at the selected row, not at the list's corner.
    if (how != "mouse") {
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QCOMPARE(menu->pos(), list->viewport()->mapToGlobal(row.bottomLeft()));
    }
    // The first action, "Change Site", must open EditSite for site 102, the selected row. The menu
    // is closed explicitly after the trigger.
    menu->actions().constFirst()->trigger();
    menu->close();
    QVERIFY(SingleInstance<EditSite>::existing());
    QCOMPARE(SingleInstance<EditSite>::existing()->siteID(), QStringLiteral("102"));
}

void TestKeyboard::escapeCloses_data()
{
    QTest::addColumn<Opener>("open");
    // Each opener returns the window to test. The dialogs get unsaved text typed into a field, so
    // Escape must discard edits rather than save them.
    QTest::newRow("About") << Opener([](Main *) { return SingleInstance<About>::showInFront(); });
    QTest::newRow("hint") << Opener([](Main *main) {
        Hint1 *hint = SingleInstance<Hint1>::get();
        hint->showAbove(main);
        return hint;
    });
    QTest::newRow("chart") << Opener(
        [](Main *) { return AlexaChart::open(QImage(AlexaChart::kSize, QImage::Format_RGB32)); });
    QTest::newRow("data view") << Opener(
        [](Main *) { return SiteData::open(QStringLiteral("Beta"), RecordSet()); });
    QTest::newRow("Add Site") << Opener([](Main *) {
        NewSite *dialog = SingleInstance<NewSite>::showInFront();
        dialog->tfURL()->setText(QStringLiteral("new.example"));
        return dialog;
    });
    QTest::newRow("Change Site") << Opener([](Main *main) {
        // Selects Beta and calls the same handler as "Change Site", which opens the
        // existing-instance dialog read just below.
        main->SiteList()->setSelectedRow(1);
        main->EditSite();
        EditSite *dialog = SingleInstance<EditSite>::existing();
        dialog->tfName()->setText(QStringLiteral("Changed"));
        return dialog;
    });
    QTest::newRow("Add Category") << Opener([](Main *) {
        NewCategory *dialog = SingleInstance<NewCategory>::showInFront();
        dialog->tfName()->setText(QStringLiteral("Unsaved"));
        return dialog;
    });
    QTest::newRow("Change Category") << Opener([](Main *main) {
        // Goes through the menu command path, opening EditCategory for the current category.
        main->handleMenuCommand(QStringLiteral("mChangeCategory"));
        EditCategory *dialog = SingleInstance<EditCategory>::existing();
        dialog->tfName()->setText(QStringLiteral("Changed"));
        return dialog;
    });
}

void TestKeyboard::escapeCloses()
{
    QFETCH(Opener, open);
    // A snapshot of the stored names and addresses, taken before the window opens.
    const QStringList before = stored();
    // QPointer turns null if the window deletes itself, so the check after Escape accepts either a
    // deleted or a hidden window.
    QPointer<QWidget> window = open(m_main);
    QVERIFY(window);
    // Shown and activated here even if the opener already did so, so the key click goes to this
    // window.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Escape reaches the window from the control that has the focus.
    QWidget *focus = window->focusWidget() ? window->focusWidget() : window.data();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!window || !window->isVisible());
    // Closing is leaving without saving.
    QCOMPARE(stored(), before);
}

TALLYHAWK_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
