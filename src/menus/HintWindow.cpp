#include "HintWindow.h"

#include "WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>

HintWindow::HintWindow(const QString &title, const QString &text, QSize content, QSize labelSize)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(title);
    setFixedSize(content);
    m_label1 = new QLabel(text, this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(QRect(QPoint(20, 14), labelSize));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette black = m_label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_label1->setPalette(black);
    centerOnMainScreen(this);
}

void HintWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A hint floats above the program's main window, not above every program; the window
    // system keeps a tool window in front of the window it is transient for.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A main window still opening counts; one that was closed does not.
        const bool closed =
            window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (qobject_cast<QMainWindow *>(window) && !closed && windowHandle()) {
            window->winId(); // makes its native window if it has none yet
            windowHandle()->setTransientParent(window->windowHandle());
            break;
        }
    }
}

void HintWindow::addHeight(int pixels)
{
    setFixedSize(width(), height() + pixels);
    m_label1->resize(m_label1->width(), m_label1->height() + pixels);
    centerOnMainScreen(this);
}
