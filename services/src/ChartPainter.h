#pragma once

#include "ChartSpec.h"

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QRectF>

class QPainter;

namespace services
{

// Draws a ChartSpec with QPainter: white ground, title above the plot, axes with their labels
// in the margins, and each series as a line through points spaced evenly from the plot's left
// edge to its right edge; a point with no neighbour to join is drawn as a dot.
class ChartPainter
{
public:
    explicit ChartPainter(const ChartSpec &spec);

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
    void drawTitle(QPainter &painter) const;
    void drawAxis(QPainter &painter, const ChartSpec::Axis &axis) const;
    void drawLabels(QPainter &painter, const ChartSpec::Axis &axis) const;
    LabelPlace placeLabel(const ChartSpec::Axis &axis, qreal share, QSizeF size) const;
    void drawSeries(QPainter &painter, const ChartSpec::Series &series) const;
    QPointF pointAt(const ChartSpec::Series &series, qsizetype index) const;

    const ChartSpec &m_spec;
    const QRectF m_plot; // measured once: it needs the title font's metrics
};

} // namespace services
