#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// A panel that places its controls at fixed positions from a design size and keeps each
// control's distance to the edges it is anchored to when the panel is resized. The design is a
// minimum: when a control's text needs more room in the current font, the whole design grows
// by the factor that gives it, positions and sizes alike, and so does the panel's size hint.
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

    // The factor the design grows by in the current fonts; 1 when every text fits.
    qreal scale() const;
    // A size of the design grown by scale().
    QSize scaled(QSize designSize) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placement {
        QWidget *control;
        QRect rect;
        Qt::Alignment anchors;
    };
    QRect geometryFor(const Placement &placement, qreal scale) const;
    void layoutControls();

    QSize m_design;
    QList<Placement> m_placements;
};
