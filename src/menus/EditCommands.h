#pragma once

#include <QString>

class QWidget;

// The standard editing commands, carried out by the focused text field.
namespace EditCommands
{

bool isEditItem(const QString &item);
// Whether the focused widget can carry out the command now.
bool canRun(const QString &item, QWidget *focus);
void run(const QString &item, QWidget *focus);

} // namespace EditCommands
