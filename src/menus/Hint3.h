/*
 * Declares the third hint window, which has no close handling of its own.
 */
#pragma once

#include "HintWindow.h"

class Hint3 : public HintWindow
{
    Q_OBJECT

public:
    Hint3();
};
