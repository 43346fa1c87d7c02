#include "AnchoredPanel.h"

AnchoredPanel::AnchoredPanel(QSize designSize, QWidget *parent)
    : QWidget(parent), m_design(designSize)
{
    resize(designSize);
}

void AnchoredPanel::place(QWidget *control, const QRect &rect, Qt::Alignment anchors)
{
    control->setParent(this);
    m_placements.append({control, rect, anchors});
    control->setGeometry(geometryFor(m_placements.constLast()));
}

void AnchoredPanel::moveControl(QWidget *control, QPoint topLeft)
{
    for (Placement &placement : m_placements) {
        if (placement.control == control) {
            placement.rect.moveTopLeft(topLeft);
            control->setGeometry(geometryFor(placement));
        }
    }
}

QRect AnchoredPanel::geometryFor(const Placement &placement) const
{
    const QRect &r = placement.rect;
    const int rightGap = m_design.width() - r.right() - 1;
    const int bottomGap = m_design.height() - r.bottom() - 1;
    int left = r.left();
    int top = r.top();
    int w = r.width();
    int h = r.height();
    if (placement.anchors & Qt::AlignRight) {
        if (placement.anchors & Qt::AlignLeft)
            w = width() - left - rightGap;
        else
            left = width() - rightGap - w;
    }
    if (placement.anchors & Qt::AlignBottom) {
        if (placement.anchors & Qt::AlignTop)
            h = height() - top - bottomGap;
        else
            top = height() - bottomGap - h;
    }
    return QRect(left, top, qMax(0, w), qMax(0, h));
}

void AnchoredPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Placement &placement : m_placements)
        placement.control->setGeometry(geometryFor(placement));
}
