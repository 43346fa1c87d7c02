/*
 * The third and last hint, about daily updates and graphs, made 20 pixels taller. It keeps no open
 * flag, since AdvanceHints only closes the first two hints.
 */
#include "Hint3.h"

Hint3::Hint3()
    : HintWindow(QStringLiteral("Hint - Graphs"),
                 QStringLiteral("Alexa updates once per day. So, the \"Update\" button is disabled "
                                "after you update a category. When you run the program tomorrow, "
                                "you will be able to do another update.\n\nAfter a few days, you "
                                "will have some data and will be able to make graphs with the "
                                "\"Graph\" button."),
                 QSize(393, 123), QSize(353, 99))
{
    addHeight(20);
}
