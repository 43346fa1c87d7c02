#include "App.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyhawk"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYHAWK_VERSION));
#ifdef Q_OS_MACOS
    // The global menu bar keeps the program reachable with no window open.
    QApplication::setQuitOnLastWindowClosed(false);
#endif
    App app(QApplication::applicationDirPath());
    QTimer::singleShot(0, &app, &App::Event_Open);
    return QApplication::exec();
}
