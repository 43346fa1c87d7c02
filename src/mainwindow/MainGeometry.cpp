#include "MainGeometry.h"

#include <algorithm>

namespace
{
constexpr qint64 kMaximumSide = 32000;

// The area `geometry` overlaps most, or the first one when it overlaps none.
QRect HomeArea(const QRect &geometry, const QList<QRect> &areas)
{
    QRect home = areas.constFirst();
    qint64 best = 0;
    for (const QRect &area : areas) {
        const QRect common = area.intersected(geometry);
        const qint64 overlap = qint64(common.width()) * common.height();
        if (overlap > best) {
            best = overlap;
            home = area;
        }
    }
    return home;
}

// One side of the window: shrunk to the area's length but not below `minimum`, then moved so
// that it ends inside the area and starts inside it.
void FitSide(int &start, int &length, int areaStart, int areaLength, int minimum)
{
    length = std::max(std::min(length, areaLength), minimum);
    start = std::min(start, areaStart + areaLength - length);
    start = std::max(start, areaStart);
}
} // namespace

namespace code
{

QRect RestoredMainGeometry(qint64 top, qint64 left, qint64 height, qint64 width, QSize minimum)
{
    return QRect(int(left >= 0 ? left : 50), int(top > 0 ? top : 70),
                 int(std::clamp<qint64>(width, minimum.width(), kMaximumSide)),
                 int(std::clamp<qint64>(height, minimum.height(), kMaximumSide)));
}

bool IsStoredMainGeometry(const QRect &geometry)
{
    return geometry.top() > 0 && geometry.left() > 0 && geometry.height() > 0;
}

QRect FitOnScreen(const QRect &geometry, const QList<QRect> &areas, QSize minimum, int titleBar)
{
    if (areas.isEmpty())
        return geometry;
    // The geometry is the window's inside; its frame's title bar lies above it.
    const QRect area = HomeArea(geometry, areas).adjusted(0, titleBar, 0, 0);
    int left = geometry.left();
    int top = geometry.top();
    int width = geometry.width();
    int height = geometry.height();
    FitSide(left, width, area.left(), area.width(), minimum.width());
    FitSide(top, height, area.top(), area.height(), minimum.height());
    return QRect(left, top, width, height);
}

} // namespace code
