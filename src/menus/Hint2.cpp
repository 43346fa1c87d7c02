/*
 * The second hint, pointing to the category list. It is made 20 pixels taller and keeps Hint2Open
 * set while it is open, for AdvanceHints.
 */
#include "Hint2.h"

#include "platform/Code.h"

#include <QCloseEvent>

Hint2::Hint2()
    : HintWindow(QStringLiteral("Hint - Categories"),
                 QStringLiteral("Switch to the next category in the drop-down list to the left of "
                                "the Update button, and update that one too."),
                 QSize(212, 89), QSize(172, 75))
{
    code::Hint2Open = true;
    addHeight(20);
}

void Hint2::closeEvent(QCloseEvent *event)
{
    HintWindow::closeEvent(event);
    code::Hint2Open = false;
}
