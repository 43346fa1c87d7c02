/*
 * Watches one window and calls back when a close event is followed by a hide that leaves the
 * window not visible.
 */
#include "CloseWatcher.h"

#include <QEvent>
#include <QWidget>

CloseWatcher::CloseWatcher(QWidget *window, std::function<void()> closed)
    : QObject(window), m_closed(std::move(closed))
{
    window->installEventFilter(this);
}

bool CloseWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        m_closing = true;
    } else if (event->type() == QEvent::Hide && m_closing) {
        m_closing = false;
        if (!static_cast<QWidget *>(watched)->isVisible())
            m_closed();
    }
    // Returning false leaves every event to the window as usual.
    return false;
}
