#include "ChartPainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace services
{

namespace
{

constexpr int kTickLength = 4;
constexpr int kLabelGap = 2;
constexpr int kEdgeClearance = 1;
constexpr qreal kLineWidth = 2;
constexpr qreal kDotRadius = kLineWidth;

// Sizes are given in points as the chart API took them; at its 72 dots per inch a point is a
// pixel, so fonts are sized in pixels and do not depend on the screen's resolution.
QFont fontOfSize(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

ChartPainter::ChartPainter(const ChartRequest &request)
    : m_request(request), m_plot(computePlotArea())
{
}

QImage ChartPainter::image() const
{
    QImage image(m_request.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawTitle(painter);
    for (const ChartRequest::Axis &axis : m_request.axes)
        drawAxis(painter, axis);
    for (const ChartRequest::Series &series : m_request.series)
        drawSeries(painter, series);
    return image;
}

QByteArray ChartPainter::png() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 80 is zlib's fastest level: half the time of the default for a third more bytes,
    // which a loopback connection does not notice.
    image().save(&buffer, "PNG", 80);
    return bytes;
}

int ChartPainter::titleHeight() const
{
    if (m_request.titleLines.isEmpty())
        return 0;
    const QFontMetrics metrics(fontOfSize(m_request.titleSize));
    return int(m_request.titleLines.size()) * metrics.height() + kLabelGap;
}

QRectF ChartPainter::computePlotArea() const
{
    const QRect inside = QRect(QPoint(0, 0), m_request.size).marginsRemoved(m_request.margins);
    // The title takes what it needs above the plot, but leaves the plot at least a pixel.
    const int title = qMin(titleHeight(), inside.height() - 1);
    QRect plot = inside.adjusted(0, qMax(title, 0), 0, 0);
    // Labels below or above the plot need their room inside the picture: a margin too narrow
    // for them gives the plot up instead of cutting the labels at the picture's edge.
    for (const ChartRequest::Axis &axis : m_request.axes) {
        if (axis.labels.isEmpty() || (axis.side != 'x' && axis.side != 't'))
            continue;
        const int reach = kTickLength + kLabelGap + labelHeight(axis) + kEdgeClearance;
        if (axis.side == 'x')
            plot.setBottom(
                qMax(plot.top(), qMin(plot.bottom(), m_request.size.height() - 1 - reach)));
        else
            plot.setTop(qMin(plot.bottom(), qMax(plot.top(), reach)));
    }
    return QRectF(plot);
}

int ChartPainter::labelHeight(const ChartRequest::Axis &axis)
{
    const QFontMetricsF metrics(fontOfSize(axis.labelSize));
    qreal height = 0;
    for (const QString &text : axis.labels)
        height = qMax(height, metrics.tightBoundingRect(text).height());
    return qCeil(height);
}

void ChartPainter::drawTitle(QPainter &painter) const
{
    if (m_request.titleLines.isEmpty())
        return;
    painter.setFont(fontOfSize(m_request.titleSize));
    painter.setPen(m_request.titleColor);
    const int lineHeight = painter.fontMetrics().height();
    for (qsizetype i = 0; i < m_request.titleLines.size(); ++i) {
        const QRect line(0, m_request.margins.top() + int(i) * lineHeight, m_request.size.width(),
                         lineHeight);
        painter.drawText(line, int(m_request.titleAlignment | Qt::AlignVCenter),
                         m_request.titleLines.at(i));
    }
}

void ChartPainter::drawAxis(QPainter &painter, const ChartRequest::Axis &axis) const
{
    const QRectF plot = plotArea();
    painter.setPen(QPen(axis.color, 1));
    if (axis.drawLine) {
        switch (axis.side) {
        case 'x':
            painter.drawLine(plot.bottomLeft(), plot.bottomRight());
            break;
        case 't':
            painter.drawLine(plot.topLeft(), plot.topRight());
            break;
        case 'y':
            painter.drawLine(plot.topLeft(), plot.bottomLeft());
            break;
        default:
            painter.drawLine(plot.topRight(), plot.bottomRight());
            break;
        }
    }
    drawLabels(painter, axis);
}

void ChartPainter::drawLabels(QPainter &painter, const ChartRequest::Axis &axis) const
{
    const qsizetype count = axis.labels.size();
    painter.setFont(fontOfSize(axis.labelSize));
    const QFontMetricsF metrics(painter.font());
    for (qsizetype i = 0; i < count; ++i) {
        // Evenly from the lowest position (left, or bottom) to the highest.
        const qreal share = count > 1 ? qreal(i) / qreal(count - 1) : 0;
        const QString &text = axis.labels.at(i);
        // Placed by the ink the text leaves, relative to its baseline origin: the font's
        // line height adds room for descenders and leading that dates and numbers never use,
        // and would push labels out of a narrow margin onto their neighbours.
        const QRectF ink = metrics.tightBoundingRect(text);
        const LabelPlace place = placeLabel(axis, share, ink.size());
        if (axis.drawTicks)
            painter.drawLine(place.tick);
        painter.drawText(place.box.topLeft() - ink.topLeft(), text);
    }
}

ChartPainter::LabelPlace ChartPainter::placeLabel(const ChartRequest::Axis &axis, qreal share,
                                                  QSizeF size) const
{
    const QRectF plot = plotArea();
    const qreal outward = (axis.side == 'x' || axis.side == 'r') ? 1 : -1;
    QLineF tick;
    QPointF corner;
    if (axis.side == 'x' || axis.side == 't') {
        const qreal x = plot.left() + share * plot.width();
        const qreal edge = axis.side == 'x' ? plot.bottom() : plot.top();
        tick = QLineF(x, edge, x, edge + outward * kTickLength);
        const qreal reach = kTickLength + kLabelGap;
        corner = QPointF(x - size.width() / 2,
                         axis.side == 'x' ? edge + reach : edge - reach - size.height());
    } else {
        const qreal y = plot.bottom() - share * plot.height();
        const qreal edge = axis.side == 'y' ? plot.left() : plot.right();
        tick = QLineF(edge, y, edge + outward * kTickLength, y);
        const qreal reach = kTickLength + kLabelGap;
        corner = QPointF(axis.side == 'y' ? edge - reach - size.width() : edge + reach,
                         y - size.height() / 2);
    }
    // Labels near the picture's edges are moved in rather than cut off, clear of the edge by
    // the pixel that smoothing spreads a glyph's outline over.
    const qreal clear = kEdgeClearance;
    corner.setX(qBound(clear, corner.x(),
                       qMax(clear, m_request.size.width() - clear - qCeil(size.width()))));
    corner.setY(qBound(clear, corner.y(),
                       qMax(clear, m_request.size.height() - clear - qCeil(size.height()))));
    return {tick, QRectF(corner, size)};
}

QPointF ChartPainter::pointAt(const ChartRequest::Series &series, qsizetype index) const
{
    const QRectF plot = plotArea();
    const qsizetype count = series.values.size();
    const qreal x =
        count > 1 ? plot.left() + plot.width() * qreal(index) / qreal(count - 1) : plot.left();
    // Linear from bottom to top; a bottom larger than the top turns the axis over.
    const double low = qMin(series.bottom, series.top);
    const double high = qMax(series.bottom, series.top);
    const double value = qBound(low, *series.values.at(index), high);
    const double share = (value - series.bottom) / (series.top - series.bottom);
    return QPointF(x, plot.bottom() - share * plot.height());
}

void ChartPainter::drawSeries(QPainter &painter, const ChartRequest::Series &series) const
{
    // Segment by segment, with round caps closing the corners: one stroked path through all
    // the points crosses itself wherever the line doubles back, and filling that outline
    // costs over ten times as much.
    painter.setPen(QPen(series.color, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    const auto &values = series.values;
    for (qsizetype i = 1; i < values.size(); ++i) {
        // A gap (no value) leaves out both segments that would touch it.
        if (values.at(i - 1) && values.at(i))
            painter.drawLine(pointAt(series, i - 1), pointAt(series, i));
    }
    // A value with a gap or the end on both sides has no segment: a dot shows it.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(series.color);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const bool joinedBefore = i > 0 && values.at(i - 1);
        const bool joinedAfter = i + 1 < values.size() && values.at(i + 1);
        if (values.at(i) && !joinedBefore && !joinedAfter)
            painter.drawEllipse(pointAt(series, i), kDotRadius, kDotRadius);
    }
    painter.restore();
}

} // namespace services
