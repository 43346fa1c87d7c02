// The buttons each window asks for and gets: x11_session.sh runs this test under openbox. The
// program asks through the Motif hints; openbox lists what it offers in _NET_WM_ALLOWED_ACTIONS.
// Openbox offers minimising to every window but menus and toolbars, and maximising to every
// window that can be resized, whatever the hints ask.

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
#include "menus/About.h"
#include "menus/Hint1.h"
#include "menus/Hint2.h"
#include "menus/Hint3.h"
#include "platform/RecordSet.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <functional>

namespace
{
QString property(QWidget *window, const QString &name)
{
    QProcess process;
    process.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(window->winId()), name});
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The actions the window manager allows on a window; empty until it has managed it.
QString allowedActions(QWidget *window)
{
    const QString text = property(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    return text.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")) ? text : QString();
}

// The functions the window asks for in its Motif hints: the second number.
uint motifFunctions(QWidget *window)
{
    const QString text = property(window, QStringLiteral("_MOTIF_WM_HINTS"));
    return text.section(QLatin1Char('='), 1)
        .section(QLatin1Char(','), 1, 1)
        .trimmed()
        .toUInt(nullptr, 16);
}

constexpr uint kMotifMinimise = 0x08;
constexpr uint kMotifMaximise = 0x10;
} // namespace

class TestWindowHints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { ScriptedPlatform::install(); }
    void cleanup() { ScriptedPlatform::uninstall(); }
    void buttons_data();
    void buttons();
};

void TestWindowHints::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: x11_session.sh runs this test");
}

using Opener = std::function<QWidget *()>;
Q_DECLARE_METATYPE(Opener)

void TestWindowHints::buttons_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<bool>("minimise");  // asked for
    QTest::addColumn<bool>("resizable"); // and so offered maximising by openbox
    QTest::newRow("main window") << Opener([] { return SingleInstance<Main>::existing(); }) << true
                                 << true;
    QTest::newRow("chart") << Opener([]() -> QWidget * {
        return AlexaChart::open(QImage(AlexaChart::kSize, QImage::Format_RGB32));
    }) << true << false;
    QTest::newRow("data view") << Opener([]() -> QWidget * {
        return SiteData::open(QStringLiteral("Site"), RecordSet());
    }) << true << true;
    QTest::newRow("About") << Opener([] { return SingleInstance<About>::showInFront(); }) << true
                           << false;
    QTest::newRow("Add Site") << Opener([] { return SingleInstance<NewSite>::showInFront(); })
                              << true << false;
    QTest::newRow("Change Site") << Opener([] { return SingleInstance<EditSite>::showInFront(); })
                                 << true << false;
    QTest::newRow("Add Category") << Opener([] {
        return SingleInstance<NewCategory>::showInFront();
    }) << true << false;
    QTest::newRow("Change Category")
        << Opener([] { return SingleInstance<EditCategory>::showInFront(); }) << true << false;
    for (const auto &[name, hint] : {std::pair<const char *, Opener>{
                                         "first hint", [] { return SingleInstance<Hint1>::get(); }},
                                     {"second hint", [] { return SingleInstance<Hint2>::get(); }},
                                     {"third hint", [] { return SingleInstance<Hint3>::get(); }}})
        QTest::newRow(name) << Opener([hint] {
            QWidget *window = hint();
            static_cast<HintWindow *>(window)->showAbove(SingleInstance<Main>::existing());
            return window;
        }) << false << false;
}

void TestWindowHints::buttons()
{
    QFETCH(Opener, open);
    QFETCH(bool, minimise);
    QFETCH(bool, resizable);
    TestEnvironment env;
    env.createDatabase();
    App app(env.folder());
    app.Event_Open();
    QVERIFY(QTest::qWaitForWindowExposed(SingleInstance<Main>::existing()));
    QWidget *window = open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QString actions;
    QTRY_VERIFY_WITH_TIMEOUT(!(actions = allowedActions(window)).isEmpty(), 10000);
    // Only the main window asks for a maximise button; only the hints go without minimising.
    const bool isMain = window == SingleInstance<Main>::existing();
    const uint functions = motifFunctions(window);
    QCOMPARE(bool(functions & kMotifMaximise), isMain);
    QCOMPARE(bool(functions & kMotifMinimise), minimise);
    // Windows of a fixed size get no maximise button from openbox either.
    QCOMPARE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")), resizable);
}

int main(int argc, char *argv[])
{
    // The About window asks the rank service: a closed loopback port here.
    qputenv("TALLYHAWK_RANK_SERVICE", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    TestWindowHints test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowhints.moc"
