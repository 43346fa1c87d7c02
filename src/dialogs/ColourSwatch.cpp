#include "ColourSwatch.h"

#include <QPainter>

ColourSwatch::ColourSwatch(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ColourSwatch::setFillColour(const QColor &colour)
{
    m_fill = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    // The outline follows the palette, so that a dark fill stays visible on a dark window.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
