#pragma once

#include "CloseWatcher.h"

#include <QPointer>
#include <QWidget>

// Single-instance windows: asking for one returns the open window of that class, or makes a
// new one. A closed window deletes itself and is forgotten at once, so the next request makes
// it afresh.
template <class Window> class SingleInstance
{
public:
    static Window *get()
    {
        QPointer<Window> &window = slot();
        if (!window) {
            window = new Window(); // owns itself: deleted when it closes
            window->setAttribute(Qt::WA_DeleteOnClose);
            new CloseWatcher(window, [] { slot() = nullptr; }); // child of the window
        }
        return window;
    }
    // The window of get(), shown, raised and made active.
    static Window *showInFront()
    {
        Window *window = get();
        // Raising a minimised window would leave it minimised.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    // The open window, or nullptr; never makes one.
    static Window *existing() { return slot(); }

private:
    static QPointer<Window> &slot()
    {
        static QPointer<Window> window;
        return window;
    }
};
