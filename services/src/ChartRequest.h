#pragma once

#include "FormValues.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QStringList>

#include <optional>

namespace services
{

// A line chart as the image-chart API's parameters describe it.
struct ChartRequest {
    // One visible axis of a chart (chxt), with its labels (chxl) and style (chxs).
    struct Axis {
        char side = 'x'; // x bottom, y left, r right, t top
        QStringList labels;
        QColor color = QColor(0x66, 0x66, 0x66);
        int labelSize = 11;
        bool drawLine = true;
        bool drawTicks = true;
    };

    // One data line (chd) with its colour (chco) and the values at the bottom and top of the
    // plot (chds: bottom first, so a bottom larger than the top turns the axis over).
    struct Series {
        QList<std::optional<double>> values; // no value: a gap in the line
        QColor color = QColor(0xff, 0x99, 0x00);
        double bottom = 0;
        double top = 100;
    };

    // The largest picture drawn, a side and in all.
    static constexpr int kMaxSide = 1000;
    static constexpr int kMaxPixels = 300000;
    // The most a chart may hold: values of all series, title lines, axes, labels of all axes.
    static constexpr qsizetype kMaxValues = 10000;
    static constexpr qsizetype kMaxTitleLines = 10;
    static constexpr qsizetype kMaxAxes = 8;
    static constexpr qsizetype kMaxLabels = 1000;

    QSize size;
    QMargins margins = QMargins(40, 10, 10, 20); // chma: around the plot, labels inside
    QStringList titleLines;                      // chtt: "|" breaks the line
    QColor titleColor = Qt::black;
    int titleSize = 12;
    Qt::Alignment titleAlignment = Qt::AlignHCenter;
    QList<Series> series;
    QList<Axis> axes;

    // The chart the values describe, or nothing with the reason in error.
    static std::optional<ChartRequest> parse(const FormValues &values, QString *error);
};

} // namespace services
