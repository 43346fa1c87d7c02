// Every window at a large application font: no text is cut.

#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "dialogs/EditCategory.h"
#include "dialogs/EditSite.h"
#include "dialogs/NewCategory.h"
#include "dialogs/NewSite.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListView.h"
#include "menus/About.h"
#include "menus/Hint1.h"
#include "menus/Hint2.h"
#include "menus/Hint3.h"
#include "platform/SingleInstance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <functional>

namespace
{
// Why the text of `control` does not fit it; empty when it fits.
QString cutText(const QWidget *control)
{
    // Measures in the control's own font, which the enlarged application font has set.
    const QFontMetrics metrics = control->fontMetrics();
    // The contents rectangle leaves out the widget's contents margins, so text is judged against
    // the room it is drawn in.
    const QRect room = control->contentsRect();
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        if (label->text().isEmpty())
            return {};
        // A wrapping label is judged by the height its text needs at the label's current width,
        // not by the width of one line.
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                return QStringLiteral("wrapped text taller than its label");
        } else if (metrics.horizontalAdvance(label->text()) > room.width()) {
            return QStringLiteral("text wider than its label");
        }
        // A label that fits across must still have room for one line's height.
        return metrics.height() > room.height() ? QStringLiteral("line taller than its label")
                                                : QString();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        if (button->text().isEmpty())
            return {};
        // The style's button margin is counted on both sides of the caption.
        const int margin =
            2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // An '&' marks a mnemonic and is not drawn, so every '&' is removed before the caption is
        // measured.
        if (metrics.horizontalAdvance(QString(button->text()).remove('&')) + margin > room.width())
            return QStringLiteral("caption wider than its button");
        return metrics.height() > room.height() ? QStringLiteral("caption taller than its button")
                                                : QString();
    }
    // Only the current item is measured, against the combo box's own contents rectangle.
    if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        if (metrics.height() > room.height())
            return QStringLiteral("line taller than the popup");
        if (metrics.horizontalAdvance(combo->currentText()) > room.width())
            return QStringLiteral("item wider than the popup");
    }
    // Widgets of any other kind are never reported as cut.
    return {};
}
} // namespace

using Opener = std::function<QWidget *(Main *)>;
// Registers the opener type so that a QTest data column can carry it.
Q_DECLARE_METATYPE(Opener)

class TestLargeFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets the 16-point application font once, before any row opens a window, so every window is
    // laid out in it.
    void initTestCase();
    void init();
    void cleanup();
    void textsFit_data();
    void textsFit();

private:
    std::unique_ptr<AppFixture> m_fixture;
    Main *m_main = nullptr;
};

void TestLargeFont::initTestCase()
{
    QFont large = QApplication::font();
    large.setPointSize(16);
    QApplication::setFont(large);
}

// Each row starts with a new fixture and the main window shown in front, which the row's opener
// receives.
void TestLargeFont::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_main = SingleInstance<Main>::showInFront();
}

void TestLargeFont::cleanup()
{
    // The main window pointer is cleared before the fixture is destroyed.
    m_main = nullptr;
    m_fixture.reset();
}

void TestLargeFont::textsFit_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QSize>("design"); // the window's size as designed, a minimum
    QTest::newRow("main window") << Opener([](Main *main) { return main; }) << QSize(907, 400);
    QTest::newRow("About") << Opener([](Main *) { return SingleInstance<About>::showInFront(); })
                           << QSize(428, 260);
    // Wraps a getter into an opener that shows the hint above the main window and returns it,
    // calling the getter once for each.
    auto hint = [](auto window) {
        return Opener([window](Main *main) {
            window()->showAbove(main);
            return window();
        });
    };
    QTest::newRow("first hint") << hint([] { return SingleInstance<Hint1>::get(); })
                                << QSize(212, 89);
    // A size of 0 by 0 sets no minimum, as for the second and third hints.
    QTest::newRow("second hint") << hint([] { return SingleInstance<Hint2>::get(); })
                                 << QSize(0, 0);
    QTest::newRow("third hint") << hint([] { return SingleInstance<Hint3>::get(); }) << QSize(0, 0);
    QTest::newRow("Add Site") << Opener([](Main *) {
        return SingleInstance<NewSite>::showInFront();
    }) << QSize(539, 241);
    // Selects the first site before asking the main window to edit it, then takes the dialog that
    // call opened.
    QTest::newRow("Change Site") << Opener([](Main *main) {
        main->SiteList()->setSelectedRow(0);
        main->EditSite();
        return SingleInstance<EditSite>::existing();
    }) << QSize(539, 187);
    QTest::newRow("Add Category") << Opener([](Main *) {
        return SingleInstance<NewCategory>::showInFront();
    }) << QSize(483, 84);
    QTest::newRow("Change Category") << Opener([](Main *main) {
        // Opens the dialog through the menu command's name, as the menu would.
        main->handleMenuCommand(QStringLiteral("mChangeCategory"));
        return SingleInstance<EditCategory>::existing();
    }) << QSize(483, 84);
}

void TestLargeFont::textsFit()
{
    QFETCH(Opener, open);
    QFETCH(QSize, design);
    QWidget *window = open(m_main);
    // An opener that returns null ends the row here.
    QVERIFY(window);
    // Shows the window and waits until the platform exposes it, so its size and layout are final
    // before anything is measured.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window must be at least its designed size in both directions once the large font has
    // grown its layout.
    QVERIFY(window->width() >= design.width() && window->height() >= design.height());
    int checked = 0;
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        // Controls hidden within the window are skipped, and so is the menu bar.
        if (!control->isVisibleTo(window) || control->inherits("QMenuBar"))
            continue;
        const QString cut = cutText(control);
        QVERIFY2(cut.isEmpty(), qPrintable(control->objectName() + ": " + cut));
        // Every control lies inside its window.
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(control->objectName()));
        // A true cast adds 1, so only labels and buttons count; a window where none was measured
        // fails below instead of passing with nothing checked.
        checked +=
            qobject_cast<const QLabel *>(control) || qobject_cast<const QAbstractButton *>(control);
    }
    QVERIFY(checked > 0);
}

TALLYHAWK_TEST_MAIN_ON_SCREEN(TestLargeFont, 3000, 2000)
#include "tst_largefont.moc"
