#pragma once

class QWidget;

// Centres a top-level window on the primary screen.
void centerOnMainScreen(QWidget *window);
