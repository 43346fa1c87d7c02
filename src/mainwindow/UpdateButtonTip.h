#pragma once

#include <QObject>

class QComboBox;
class QPushButton;

// Keeps the Update button's tooltip saying what the button does, or why it is unavailable.
class UpdateButtonTip : public QObject
{
    Q_OBJECT

public:
    // Watches `button`, whose category popup is `categories`; a child of the button.
    UpdateButtonTip(QPushButton *button, const QComboBox *categories);

    // The tooltip for a button that is `enabled`, with or without a category shown.
    static QString text(bool enabled, bool categoryShown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QPushButton *m_button;
    const QComboBox *m_categories;
};
