/*
 * Stores the typed name as a new category and passes the returned ID on as decimal text.
 */
#include "NewCategory.h"

#include "store/CategoryRecords.h"

#include <QLineEdit>

NewCategory::NewCategory() : CategoryDialog(QStringLiteral("Make a New Category")) {}

void NewCategory::pbSave_Action()
{
    if (!maySave())
        return;
    const std::optional<qint64> id = CategoryRecords::insert(*db, tfName()->text());
    if (!id) {
        saveFailed();
        return;
    }
    showSaved(QString::number(*id));
}
