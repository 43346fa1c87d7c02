#include "MainGeometry.h"

#include <algorithm>

namespace
{
constexpr qint64 kMaximumSide = 32000;
}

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

} // namespace code
