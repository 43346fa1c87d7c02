/*
 * Keeps a button's tooltip in step with the button's enabled state and with the category popup. An
 * event filter catches each enable or disable of the button, and the combo box's signal catches a
 * change of category; both call refresh, which picks the text from the static text function.
 */
#include "UpdateButtonTip.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>

UpdateButtonTip::UpdateButtonTip(QPushButton *button, const QComboBox *categories)
    : QObject(button), m_button(button), m_categories(categories)
{
    // A change of enabled state sends no signal, so the event filter is how it reaches refresh.
    button->installEventFilter(this);
    connect(categories, &QComboBox::currentIndexChanged, this, &UpdateButtonTip::refresh);
    // Sets the tooltip once for the state at the time of construction.
    refresh();
}

QString UpdateButtonTip::text(bool enabled, bool categoryShown)
{
    if (enabled)
        return QStringLiteral("Fetch today's rank of every website in this category (F5)");
    // The button is off only for a category updated today, or with no category at all.
    if (categoryShown)
        return QStringLiteral("Updated today; available again tomorrow");
    return QStringLiteral("There is no category to update");
}

bool UpdateButtonTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::EnabledChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void UpdateButtonTip::refresh()
{
    m_button->setToolTip(text(m_button->isEnabled(), m_categories->currentIndex() >= 0));
}
