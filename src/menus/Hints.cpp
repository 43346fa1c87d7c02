/*
 * Counts Update clicks in the shared HintCounter. At the counts 2 and 3 it closes the open hint
 * and shows the next one above the main window; any other count changes nothing.
 */
#include "Hints.h"

#include "Hint1.h"
#include "Hint2.h"
#include "Hint3.h"
#include "platform/Code.h"
#include "platform/SingleInstance.h"

namespace code
{

void AdvanceHints(QWidget *mainWindow)
{
    ++HintCounter;
    if (HintCounter == 2) {
        if (Hint1Open)
            SingleInstance<Hint1>::get()->close();
        SingleInstance<Hint2>::get()->showAbove(mainWindow);
    } else if (HintCounter == 3) {
        if (Hint2Open)
            SingleInstance<Hint2>::get()->close();
        SingleInstance<Hint3>::get()->showAbove(mainWindow);
    }
}

} // namespace code
