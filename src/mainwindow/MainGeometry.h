#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace code
{

// Where the main window opens, from the values stored in Settings: a top of 0 or less opens at
// 70, a negative left at 50, a size below `minimum` at the minimum.
QRect RestoredMainGeometry(qint64 top, qint64 left, qint64 height, qint64 width, QSize minimum);
// Whether a closing main window's geometry is stored: only with top, left and height above 0.
bool IsStoredMainGeometry(const QRect &geometry);
// Keeps a restored window where it can be seen: on the screen area it overlaps most (the first
// of `areas` when it overlaps none), moved inside that area and shrunk to fit it, though never
// below `minimum`, with room above it for a title bar `titleBar` high. A window larger than the
// area even at its minimum keeps its top left corner in the area.
QRect FitOnScreen(const QRect &geometry, const QList<QRect> &areas, QSize minimum, int titleBar);

} // namespace code
