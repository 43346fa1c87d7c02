#pragma once

class QWidget;

// Escape closes the window, wherever the focus is inside it; for windows without a Cancel
// button, whose edits are not saved by closing.
void closeOnEscape(QWidget *window);
