/*
 * Declares the first hint window, which also tracks whether it is open.
 */
#pragma once

#include "HintWindow.h"

class Hint1 : public HintWindow
{
    Q_OBJECT

public:
    Hint1();

protected:
    void closeEvent(QCloseEvent *event) override;
};
