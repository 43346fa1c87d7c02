#include "App.h"
#include "platform/RunningCopy.h"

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
    const QString folder = QApplication::applicationDirPath();
    // A second start on the same folder brings the running copy forward and ends.
    RunningCopy runningCopy(folder);
    if (!runningCopy.claim())
        return 0;
    App app(folder);
    QObject::connect(&runningCopy, &RunningCopy::frontRequested, &app, &App::_mOpenMain_Action);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &runningCopy,
                     &RunningCopy::close);
    QTimer::singleShot(0, &app, &App::Event_Open);
    const int status = QApplication::exec();
    // Windows without a menu bar, such as About, may still be open after the last main window
    // closed and ended the program.
    QApplication::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
