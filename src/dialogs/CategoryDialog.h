#pragma once

#include "EditingDialog.h"

// The Add Category and Change Category dialogs: one name field and Save.
class CategoryDialog : public EditingDialog
{
    Q_OBJECT

public:
    QLineEdit *tfName() const { return m_tfName; }

protected:
    explicit CategoryDialog(const QString &title);

    // Tells the user why the category was not saved.
    void saveFailed();
    // After a save: shows the main window with the saved category selected, and closes.
    void showSaved(const QString &categoryId);

private:
    QLineEdit *m_tfName = nullptr;
};
