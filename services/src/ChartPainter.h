#pragma once

#include "ChartRequest.h"

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QRectF>

class QPainter;

namespace services
{

// Draws a ChartRequest with QPainter: white ground, title above the plot, axes with their labels
// in the margins, and each series as a line through points spaced evenly from the plot's left
// edge to its right edge; a point with no neighbour to join is drawn as a dot.
class ChartPainter
{
public:
    explicit ChartPainter(const ChartRequest &request);

    QImage image() const;
    QByteArray png() const;

private:
    // Where one axis label goes: its tick mark and the box its text's ink fills.
    struct LabelPlace {
        QLineF tick;
        QRectF box;
    };

    // Where the data is drawn: the picture less the title and the margins.
    QRectF plotArea() const { return m_plot; }

    int titleHeight() const;
    QRectF computePlotArea() const;
    // The height of the tallest label of the axis, in whole pixels.
    static int labelHeight(const ChartRequest::Axis &axis);
    void drawTitle(QPainter &painter) const;
    void drawAxis(QPainter &painter, const ChartRequest::Axis &axis) const;
    void drawLabels(QPainter &painter, const ChartRequest::Axis &axis) const;
    LabelPlace placeLabel(const ChartRequest::Axis &axis, qreal share, QSizeF size) const;
    void drawSeries(QPainter &painter, const ChartRequest::Series &series) const;
    QPointF pointAt(const ChartRequest::Series &series, qsizetype index) const;

    const ChartRequest &m_request;
    const QRectF m_plot; // measured once: it needs the title font's metrics
};

} // namespace services
