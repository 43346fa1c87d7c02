#pragma once

#include <QWidget>

class QLabel;

// A small floating window with one text that guides a new user. It floats above the program's
// main window: a tool window with a parent stays in front of it.
class HintWindow : public QWidget
{
    Q_OBJECT

public:
    QLabel *label() const { return m_label1; }

    // Shows the hint in front of `window`, the main window, as soon as that window is shown.
    void showAbove(QWidget *window);

protected:
    HintWindow(const QString &title, const QString &text, QSize content, QSize labelSize);
    // Makes the window taller by `pixels`; the label grows with it.
    void addHeight(int pixels);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape closes the hint. A tool window never becomes the application's active window, so
    // a window shortcut would not reach it; its keys do.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label1 = nullptr;
    bool m_waitingForParent = false;
};
