#include "App.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    App::identify();
#ifdef Q_OS_MACOS
    // The global menu bar keeps the program reachable with no window open.
    QApplication::setQuitOnLastWindowClosed(false);
#endif
    App app(QApplication::applicationDirPath());
    QTimer::singleShot(0, &app, &App::Event_Open);
    const int status = QApplication::exec();
    // Windows without a menu bar, such as About, may still be open after the last main window
    // closed and ended the program.
    QApplication::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
