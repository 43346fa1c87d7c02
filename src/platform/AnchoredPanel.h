#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// A panel that places its controls at fixed positions from a design size and keeps each
// control's distance to the edges it is anchored to when the panel is resized.
class AnchoredPanel : public QWidget
{
    Q_OBJECT

public:
    AnchoredPanel(QSize designSize, QWidget *parent = nullptr);

    // Places `control` at `rect` of the design; `anchors` are the edges it keeps its distance
    // to (Qt::AlignLeft, AlignRight, AlignTop, AlignBottom).
    void place(QWidget *control, const QRect &rect, Qt::Alignment anchors);
    // Moves a placed control within the design, keeping its anchors.
    void moveControl(QWidget *control, QPoint topLeft);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement {
        QWidget *control;
        QRect rect;
        Qt::Alignment anchors;
    };
    QRect geometryFor(const Placement &placement) const;

    QSize m_design;
    QList<Placement> m_placements;
};
