#include "AlexaChart.h"

#include "menus/EscapeCloses.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

AlexaChart::AlexaChart(const QImage &picture, QWidget *parent)
    : QWidget(parent, Qt::Window), m_cvChart(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Chart"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(kSize);
    closeOnEscape(this);
    // A chart has no menu bar: left open alone it would keep a program nobody can reach.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The canvas shows the picture at its top left and draws nothing else.
    m_cvChart->setObjectName(QStringLiteral("cvChart"));
    m_cvChart->setAccessibleName(QStringLiteral("Rank chart"));
    m_cvChart->setGeometry(QRect(QPoint(0, 0), kSize));
    m_cvChart->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cvChart->setPixmap(QPixmap::fromImage(picture));
}

AlexaChart *AlexaChart::open(const QImage &picture)
{
    auto *window = new AlexaChart(picture); // owns itself: deleted when it closes
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
