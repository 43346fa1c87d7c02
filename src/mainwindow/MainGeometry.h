#pragma once

#include <QRect>
#include <QSize>

namespace code
{

// Where the main window opens, from the values stored in Settings: a top of 0 or less opens at
// 70, a negative left at 50, a size below `minimum` at the minimum. A position off every screen
// is kept as saved.
QRect RestoredMainGeometry(qint64 top, qint64 left, qint64 height, qint64 width, QSize minimum);
// Whether a closing main window's geometry is stored: only with top, left and height above 0.
bool IsStoredMainGeometry(const QRect &geometry);

} // namespace code
