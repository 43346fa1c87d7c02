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
    static constexpr qsizetype kMaxValues = 2000;
    static constexpr qsizetype kMaxTitleLines = 10;
    static constexpr qsizetype kMaxAxes = 8;
    static constexpr qsizetype kMaxLabels = 1000;
    // What drawing costs is bounded too, so that every chart accepted is drawn in a few tens of
    // milliseconds: the length of all lines, in pixels, and the weight of all text (see
    // textWeight()). The program's largest chart, 100 days swinging from top to bottom of a
    // 500x250 picture, draws some 23,000 pixels of line.
    static constexpr qint64 kMaxLineLength = 25000;
    static constexpr qint64 kMaxTextWeight = 3000000;

    // What drawing text costs, about proportional to time: each character weighs its pixel
    // size squared (sizes under 24 as 24), and eight times that above 64 pixels, where glyphs
    // are no longer cached but drawn as outlines. 72 characters at 72 pixels, or 5,200 at 24
    // pixels or less, fill kMaxTextWeight.
    static qint64 textWeight(const QString &text, int pixelSize);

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
