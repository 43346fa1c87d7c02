/*
 * Declares the second hint window, which also tracks whether it is open.
 */
#pragma once

#include "HintWindow.h"

class Hint2 : public HintWindow
{
    Q_OBJECT

public:
    Hint2();

protected:
    void closeEvent(QCloseEvent *event) override;
};
