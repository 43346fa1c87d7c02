#pragma once

class QWidget;

#include <QList>
#include <QRect>

// Centres a top-level window on the primary screen.
void centerOnMainScreen(QWidget *window);

// Where a window with the frame size `frame` opens beside the window whose frame is `anchor`:
// centred on it, moved as little as needed to lie wholly in the available area of the screen
// that holds the anchor's centre (the first area when none does); the top left corner shows
// when the frame is larger than the area.
QRect PlacedOnAnchorScreen(QSize frame, const QRect &anchor, const QList<QRect> &screenAreas);

// Moves `window` where PlacedOnAnchorScreen() puts it beside `anchor`, a frame on the screens.
void placeOnScreenOf(QWidget *window, const QRect &anchor);
