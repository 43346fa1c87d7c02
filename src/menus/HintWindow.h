#pragma once

#include <QWidget>

class QLabel;

// A small floating window with one text that guides a new user.
class HintWindow : public QWidget
{
    Q_OBJECT

public:
    QLabel *label() const { return m_label1; }

protected:
    void showEvent(QShowEvent *event) override;
    HintWindow(const QString &title, const QString &text, QSize content, QSize labelSize);
    // Makes the window taller by `pixels`; the label grows with it.
    void addHeight(int pixels);

private:
    QLabel *m_label1 = nullptr;
};
