#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Tells when a window has been closed: a close that was accepted, and so hid the window.
// Windows that delete themselves on close live on until the event loop deletes them; this lets
// their accessors forget them at once.
class CloseWatcher : public QObject
{
    Q_OBJECT

public:
    CloseWatcher(QWidget *window, std::function<void()> closed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_closed;
    bool m_closing = false;
};
