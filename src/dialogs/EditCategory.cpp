/*
 * Loads one category's name into the dialog and, on Save, renames that category by its ID.
 */
#include "EditCategory.h"

#include "platform/Platform.h"
#include "platform/SqlConnection.h"
#include "store/CategoryRecords.h"
#include "util/TextNumber.h"

#include <QLineEdit>

EditCategory::EditCategory() : CategoryDialog(QStringLiteral("Change Category")) {}

void EditCategory::Init()
{
    const auto rows = db->select(QStringLiteral("Select * from Category where ID=?"),
                                 {code::NumericValue(CategoryID)});
    // A failed query and a missing row both leave the field as it was, and the dialog stays open.
    if (!rows || rows->isEmpty()) {
        Platform::instance().message(this, QStringLiteral("Whoops. Something went wrong."));
        return;
    }
    tfName()->setText(rows->text(0, QStringLiteral("Name")));
}

void EditCategory::pbSave_Action()
{
    // maySave refuses while the main window works on the file, reads a list or waits for a rank;
    // the typed name stays in the field.
    if (!maySave())
        return;
    if (!CategoryRecords::rename(*db, code::NumericValue(CategoryID), tfName()->text())) {
        saveFailed();
        return;
    }
    showSaved(CategoryID);
}
