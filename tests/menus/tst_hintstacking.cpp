// Hints in front of the main window on a real X server: x11_session.sh runs this test with the
// openbox window manager, and once with none.

#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "menus/About.h"
#include "menus/Hint1.h"
#include "menus/Hint2.h"
#include "menus/Hints.h"
#include "platform/Code.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace
{
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The hexadecimal window ids in `text`, in order.
QList<WId> windowIds(const QString &text)
{
    QList<WId> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &match : id.globalMatch(text))
        ids << match.captured().toULongLong(nullptr, 16);
    return ids;
}

bool windowManagerRunning()
{
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QStringLiteral("window id"));
}

// The top-level windows from the bottom of the stack to the top: the window manager's list of
// its clients, or without one, the children of the root window (xwininfo lists them top first).
QList<WId> stacking()
{
    if (windowManagerRunning()) {
        return windowIds(
            run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                          QStringLiteral("_NET_CLIENT_LIST_STACKING")})
                .section(QLatin1Char(':'), 1));
    }
    const QString tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    QList<WId> ids = windowIds(tree.section(QStringLiteral("children:"), 1));
    std::reverse(ids.begin(), ids.end());
    return ids;
}

// Whether `upper` lies above `lower` in the window stack.
bool isAbove(QWidget *upper, QWidget *lower)
{
    const QList<WId> stack = stacking();
    const qsizetype up = stack.indexOf(upper->winId());
    const qsizetype down = stack.indexOf(lower->winId());
    return up >= 0 && down >= 0 && up > down;
}

// Clicks into `window` as a user would, through the X server.
void click(QWidget *window, QPoint at)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window->winId()),
         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}
} // namespace

class TestHintStacking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { ScriptedPlatform::install(); }
    void cleanup() { ScriptedPlatform::uninstall(); }
    void firstHintOpensInFront();
    void hintsStayInFrontWhenMainWindowIsClicked();
};

void TestHintStacking::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: x11_session.sh runs this test");
}

void TestHintStacking::firstHintOpensInFront()
{
    TestEnvironment env; // no database yet: a first run
    App app(env.folder());
    app.Event_Open();
    Main *main = SingleInstance<Main>::existing();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QTRY_VERIFY(SingleInstance<Hint1>::existing()->isVisible());
    Hint1 *hint = SingleInstance<Hint1>::existing();
    QVERIFY(QTest::qWaitForWindowExposed(hint));
    QTRY_VERIFY(isAbove(hint, main));
}

void TestHintStacking::hintsStayInFrontWhenMainWindowIsClicked()
{
    if (!windowManagerRunning())
        QSKIP("without a window manager a click raises no window");
    TestEnvironment env;
    App app(env.folder());
    app.Event_Open();
    Main *main = SingleInstance<Main>::existing();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QTRY_VERIFY(SingleInstance<Hint1>::existing()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(SingleInstance<Hint1>::existing()));

    // Another window of the program comes in front of the main window...
    app._mAbout_Action();
    About *about = SingleInstance<About>::existing();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTRY_VERIFY(isAbove(about, main));
    // ...until a click on the main window raises it, and its hint with it.
    const QPoint inList(60, main->height() - 60);
    click(main, inList);
    QTRY_VERIFY(isAbove(main, about));
    QVERIFY(isAbove(SingleInstance<Hint1>::existing(), main));

    // The hint that the first Update opens stays in front the same way.
    code::AdvanceHints(main);
    Hint2 *hint2 = SingleInstance<Hint2>::existing();
    QVERIFY(QTest::qWaitForWindowExposed(hint2));
    QTRY_VERIFY(isAbove(hint2, main));
    // About chosen again comes to the front; a click on the main window raises it again.
    app._mAbout_Action();
    QTRY_VERIFY(isAbove(about, main));
    click(main, inList);
    QTRY_VERIFY(isAbove(main, about));
    QVERIFY(isAbove(hint2, main));
}

int main(int argc, char *argv[])
{
    // The About window asks the rank service: a closed loopback port here.
    qputenv("TALLYHAWK_RANK_SERVICE", "http://127.0.0.1:9");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    TestHintStacking test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hintstacking.moc"
