/*
 * Shared base for the category dialogs: a single name field with Save. It also has the two
 * outcomes a subclass reports after a save attempt: the database connection's error message, or a
 * return to the main window with the category selected.
 */
#include "CategoryDialog.h"

#include "SiteListHost.h"
#include "platform/Platform.h"
#include "platform/SqlConnection.h"

#include <QLineEdit>
#include <QPushButton>

CategoryDialog::CategoryDialog(const QString &title) : EditingDialog(title, {483, 84})
{
    m_tfName = addField("tfName", {20, 14, 443, 22});
    // No label: the title says what the field holds.
    m_tfName->setAccessibleName(QStringLiteral("Category name"));
    addSaveButton({201, 48, 80, 22});
    setTabOrder(m_tfName, pbSave());
}

void CategoryDialog::saveFailed()
{
    Platform::instance().message(this, QStringLiteral("Couldn't save category. Error: ") +
                                           db->errorMessage());
}

void CategoryDialog::showSaved(const QString &categoryId)
{
    // When no main window can be reached, the dialog just closes.
    SiteListHost *main = SiteListHost::reach();
    if (main)
        main->raiseWindow();
    close();
    if (main)
        main->SelectCategory(categoryId);
}
