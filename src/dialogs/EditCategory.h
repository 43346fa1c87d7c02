#pragma once

#include "CategoryDialog.h"

// The Change Category dialog: renames a category and selects it again in the main window.
class EditCategory : public CategoryDialog
{
    Q_OBJECT

public:
    EditCategory();

    // The ID of the category to rename, as decimal text; set before Init().
    void setCategoryID(const QString &id) { CategoryID = id; }
    QString categoryID() const { return CategoryID; }
    // Puts the category's current name into the field.
    void Init();

protected:
    void pbSave_Action() override;

private:
    QString CategoryID;
};
