/*
 * The first hint, telling the user to click Update. It keeps the shared Hint1Open flag set while
 * it is open, so AdvanceHints knows whether to close it.
 */
#include "Hint1.h"

#include "platform/Code.h"

#include <QCloseEvent>

Hint1::Hint1()
    : HintWindow(QStringLiteral("Hint - Click Update"),
                 QStringLiteral("Click the \"Update\" button, and Tallyhawk will fetch the Alexa "
                                "rank for each website in the list."),
                 QSize(212, 89), QSize(172, 75))
{
    code::Hint1Open = true;
}

void Hint1::closeEvent(QCloseEvent *event)
{
    HintWindow::closeEvent(event);
    code::Hint1Open = false;
}
