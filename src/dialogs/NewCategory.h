#pragma once

#include "CategoryDialog.h"

// The Add Category dialog: stores a new category and shows it in the main window.
class NewCategory : public CategoryDialog
{
    Q_OBJECT

public:
    NewCategory();

protected:
    void pbSave_Action() override;
};
