/*
 * Adds a named Cancel-key shortcut, a child of the window, that closes that window.
 */
#include "EscapeCloses.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void closeOnEscape(QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence::Cancel, window); // child of the window
    shortcut->setObjectName(QStringLiteral("EscapeCloses"));
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
}
