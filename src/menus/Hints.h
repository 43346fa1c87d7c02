#pragma once

class QWidget;

namespace code
{

// Moves the first-run hints on by one: the first Update replaces Hint1 by Hint2, the second
// replaces Hint2 by Hint3. The hints float above `mainWindow`.
void AdvanceHints(QWidget *mainWindow);

} // namespace code
