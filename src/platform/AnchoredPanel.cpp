/*
 * Lays out controls from rectangles in a fixed design size. scale() derives one growth factor from
 * the room each control's text needs in its current font. geometryFor() grows a placement by that
 * factor, then stretches or shifts it to keep the grown gaps to its anchored edges. Placing or
 * moving a control, a resize, and a font or style change all rerun layoutControls(); place() and
 * font or style changes also refresh the size hint, which is the grown design.
 */
#include "AnchoredPanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <cmath>

namespace
{
// Room a frame, an arrow or a bevel takes around a control's text.
constexpr int kFieldPadding = 4;

// The room a control's text needs on one line, in its own font; an empty size for a control
// without text, or one whose text wraps.
QSize TextNeed(const QWidget *control)
{
    const QFontMetrics metrics = control->fontMetrics();
    const int lineHeight = metrics.height();
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            return {};
        const int frame = 2 * (label->margin() + label->frameWidth());
        return {metrics.horizontalAdvance(label->text()) + frame, lineHeight + frame};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        if (button->text().isEmpty())
            return {};
        QString text = button->text();
        // The '&' marks a mnemonic and is not drawn, so it takes no width.
        text.remove(QLatin1Char('&'));
        const int margin =
            2 * control->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
        return {metrics.horizontalAdvance(text) + margin, lineHeight + kFieldPadding};
    }
    // The items of a popup and the text of a field change; their line must fit.
    if (qobject_cast<const QComboBox *>(control) || qobject_cast<const QLineEdit *>(control))
        return {0, lineHeight + kFieldPadding};
    return {};
}

qreal Ratio(int needed, int designed)
{
    // A design dimension of zero or less gives 1, so it never raises the factor or divides by
    // zero.
    return designed > 0 ? qreal(needed) / qreal(designed) : 1.0;
}
} // namespace

AnchoredPanel::AnchoredPanel(QSize designSize, QWidget *parent)
    : QWidget(parent), m_design(designSize)
{
    resize(designSize);
}

void AnchoredPanel::place(QWidget *control, const QRect &rect, Qt::Alignment anchors)
{
    control->setParent(this);
    m_placements.append({control, rect, anchors});
    updateGeometry();
    layoutControls();
}

void AnchoredPanel::moveControl(QWidget *control, QPoint topLeft)
{
    for (Placement &placement : m_placements) {
        if (placement.control == control)
            placement.rect.moveTopLeft(topLeft);
    }
    layoutControls();
}

qreal AnchoredPanel::scale() const
{
    qreal factor = 1.0;
    for (const Placement &placement : m_placements) {
        const QSize need = TextNeed(placement.control);
        // The largest ratio wins, so every text fits. For example, a 60-pixel button whose text
        // needs 75 gives 1.25, and the whole design grows by that. Empty needs give ratios at or
        // below zero, which never beat the starting 1.
        factor = std::max({factor, Ratio(need.width(), placement.rect.width()),
                           Ratio(need.height(), placement.rect.height())});
    }
    // A wrapped label needs more lines as it gets narrower: it is checked at the grown width.
    for (const Placement &placement : m_placements) {
        const auto *label = qobject_cast<const QLabel *>(placement.control);
        if (!label || !label->wordWrap() || label->text().isEmpty())
            continue;
        // The floor never makes the width wider than the grown control, so the height asked of
        // heightForWidth is never too small.
        const int width = int(std::floor(placement.rect.width() * factor));
        factor = std::max(factor, Ratio(label->heightForWidth(width), placement.rect.height()));
    }
    return factor;
}

QSize AnchoredPanel::scaled(QSize designSize) const
{
    const qreal factor = scale();
    return {int(std::ceil(designSize.width() * factor)),
            int(std::ceil(designSize.height() * factor))};
}

QSize AnchoredPanel::sizeHint() const
{
    return scaled(m_design);
}

QSize AnchoredPanel::minimumSizeHint() const
{
    return scaled(m_design);
}

QRect AnchoredPanel::geometryFor(const Placement &placement, qreal factor) const
{
    auto grown = [factor](int value) { return int(std::round(value * factor)); };
    const QRect &r = placement.rect;
    // These are the gaps to the design's right and bottom edges, grown like everything else. For
    // example, with design width 400 and a rect at x 300 of width 80, right() is 379 and the gap
    // is 20; at factor 1.5 the gap becomes 30.
    const int rightGap = grown(m_design.width() - r.right() - 1);
    const int bottomGap = grown(m_design.height() - r.bottom() - 1);
    int left = grown(r.left());
    int top = grown(r.top());
    int w = grown(r.width());
    int h = grown(r.height());
    // Anchored on both sides, the control stretches with the panel. Anchored right only, it keeps
    // its width and follows the right edge. Otherwise it keeps its grown position.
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
    // A panel smaller than the grown design can make a stretched size negative, so the size is
    // held at zero.
    return QRect(left, top, qMax(0, w), qMax(0, h));
}

void AnchoredPanel::layoutControls()
{
    const qreal factor = scale();
    for (const Placement &placement : m_placements)
        placement.control->setGeometry(geometryFor(placement, factor));
}

void AnchoredPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void AnchoredPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Another font or style: the texts may need another size of design.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        layoutControls();
    }
}
