#pragma once

#include "SiteDialog.h"

// The Add Site dialog: stores a new site in the category shown in the main window, shows it
// there as the last row and asks for its rank at once.
class NewSite : public SiteDialog
{
    Q_OBJECT

public:
    NewSite();

    void pbChangeColor_Action();

protected:
    void pbSave_Action() override;
};
