#include "HintWindow.h"

#include "WindowPlacement.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

HintWindow::HintWindow(const QString &title, const QString &text, QSize content, QSize labelSize)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(title);
    // A hint left open never keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_label1 = new QLabel(text, this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    // The design's height is a minimum: a large font needs more lines, and the hint grows.
    const int extra = qMax(0, m_label1->heightForWidth(labelSize.width()) - labelSize.height());
    setFixedSize(content.width(), content.height() + extra);
    m_label1->setGeometry(QRect(QPoint(20, 14), labelSize + QSize(0, extra)));
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    centerOnMainScreen(this);
}

void HintWindow::showAbove(QWidget *window)
{
    if (parentWidget() != window) {
        // The parent must be set before the hint's native window is made: Qt then makes the
        // hint transient for the main window from its first showing, which is when a window
        // manager decides to keep it above that window.
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(window, windowFlags());
        window->installEventFilter(this);
        centerOnMainScreen(this);
    }
    if (window->isVisible()) {
        show();
        raise();
    } else {
        m_waitingForParent = true;
    }
}

bool HintWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Show && m_waitingForParent) {
            m_waitingForParent = false;
            // The main window is put on the screen after its show event: showing the hint
            // after that keeps it on top without a window manager too.
            QMetaObject::invokeMethod(this, &QWidget::show, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && !parentWidget()->isVisible()) {
            // The main window was closed, not minimised: its hint goes with it.
            m_waitingForParent = false;
            close();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HintWindow::addHeight(int pixels)
{
    setFixedSize(width(), height() + pixels);
    m_label1->resize(m_label1->width(), m_label1->height() + pixels);
    centerOnMainScreen(this);
}

void HintWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
