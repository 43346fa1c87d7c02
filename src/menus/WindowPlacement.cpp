/*
 * Works out where a window opens and moves it there. PlacedOnAnchorScreen() does the geometry from
 * a frame size, an anchor and the screens' available areas. placeOnScreenOf() gathers those areas
 * and the frame height from a live window first. centerOnMainScreen() centres without clamping to
 * the screen.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

QRect PlacedOnAnchorScreen(QSize frame, const QRect &anchor, const QList<QRect> &screenAreas)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(anchor.center());
    if (screenAreas.isEmpty())
        return placed;
    QRect area = screenAreas.constFirst();
    for (const QRect &screen : screenAreas) {
        if (screen.contains(anchor.center())) {
            area = screen;
            break;
        }
    }
    // Clamps the frame into the area, with the right bound at right() + 1 since QRect's right() is
    // one short of left + width. For example, with area x 0 to 1919, frame width 800 and left
    // 1500: qMin gives 1120, and qMax with 0 keeps 1120. qMax is applied last, so a frame wider
    // than the area lands at area.left().
    placed.moveLeft(qMax(area.left(), qMin(placed.left(), area.right() + 1 - frame.width())));
    placed.moveTop(qMax(area.top(), qMin(placed.top(), area.bottom() + 1 - frame.height())));
    return placed;
}

void placeOnScreenOf(QWidget *window, const QRect &anchor)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    // Before the window is first shown its frame is not known; the style's title bar height
    // stands in for the window manager's decoration.
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(window);
    titleBar.titleBarFlags = window->windowFlags();
    const int title = window->isVisible() ? window->frameGeometry().height() - window->height()
                                          : window->style()->pixelMetric(QStyle::PM_TitleBarHeight,
                                                                         &titleBar, window);
    const QRect placed = PlacedOnAnchorScreen(window->size() + QSize(0, title), anchor, areas);
    window->move(placed.topLeft());
}

void centerOnMainScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
