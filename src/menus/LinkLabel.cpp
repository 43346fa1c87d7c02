/*
 * Makes a plain label act as a link that can be reached from the keyboard. It takes focus by Tab
 * or click and shows a pointing hand. A mouse release after a press, or Return, Enter or Space,
 * emits activated.
 */
#include "LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With no text interaction, clicks and keys reach the handlers below instead of selecting
    // text.
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes the release come here, wherever the pointer is then.
    m_pressed = true;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release with no earlier press on this label does nothing.
    if (!m_pressed)
        return;
    m_pressed = false;
    Q_EMIT activated();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT activated();
        return;
    }
    QLabel::keyPressEvent(event);
}
