#include "HintWindow.h"

#include "WindowPlacement.h"

#include <QLabel>

HintWindow::HintWindow(const QString &title, const QString &text, QSize content, QSize labelSize)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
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

void HintWindow::addHeight(int pixels)
{
    setFixedSize(width(), height() + pixels);
    m_label1->resize(m_label1->width(), m_label1->height() + pixels);
    centerOnMainScreen(this);
}
