/*
 * Carries out the Edit menu's commands on whichever text widget has the focus, choosing the
 * command by its object name. canRun decides whether the focused line edit, rich text edit or
 * plain text edit can do the command now, and is used to enable the menu items. run applies the
 * same test again before acting, so it never acts where canRun says no. Any other focused widget,
 * or none, makes every command unavailable.
 */
#include "EditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{
// These names match the Edit items' object names in MenuBar, so an item's name picks its command
// directly.
const QString kUndo = QStringLiteral("EditUndo");
const QString kCut = QStringLiteral("EditCut");
const QString kCopy = QStringLiteral("EditCopy");
const QString kPaste = QStringLiteral("EditPaste");
const QString kClear = QStringLiteral("EditClear");
const QString kSelectAll = QStringLiteral("EditSelectAll");

bool clipboardHasText()
{
    // Only text counts, so a clipboard holding just an image leaves Paste disabled.
    return !QApplication::clipboard()->text().isEmpty();
}

bool canRunLine(const QString &item, const QLineEdit *edit)
{
    const bool writable = !edit->isReadOnly();
    if (item == kUndo)
        return writable && edit->isUndoAvailable();
    if (item == kCut || item == kClear)
        return writable && edit->hasSelectedText();
    if (item == kCopy)
        return edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal;
    if (item == kPaste)
        return writable && clipboardHasText();
    // Any other name, which after the checks above is Select All, needs some text to select.
    return !edit->text().isEmpty();
}

void runLine(const QString &item, QLineEdit *edit)
{
    if (item == kUndo)
        edit->undo();
    else if (item == kCut)
        edit->cut();
    else if (item == kCopy)
        edit->copy();
    else if (item == kPaste)
        edit->paste();
    else if (item == kClear)
        edit->del();
    else
        edit->selectAll();
}

// Works for both QTextEdit and QPlainTextEdit through the text cursor and document interface they
// share.
template <class Edit> bool canRunText(const QString &item, const Edit *edit)
{
    const bool writable = !edit->isReadOnly();
    const bool selected = edit->textCursor().hasSelection();
    if (item == kUndo)
        return writable && edit->document()->isUndoAvailable();
    if (item == kCut || item == kClear)
        return writable && selected;
    if (item == kCopy)
        return selected;
    if (item == kPaste)
        return writable && clipboardHasText();
    return !edit->document()->isEmpty();
}

// Clear removes the selection through a copy of the text cursor, which still edits the same
// document.
template <class Edit> void runText(const QString &item, Edit *edit)
{
    if (item == kUndo)
        edit->undo();
    else if (item == kCut)
        edit->cut();
    else if (item == kCopy)
        edit->copy();
    else if (item == kPaste)
        edit->paste();
    else if (item == kClear)
        edit->textCursor().removeSelectedText();
    else
        edit->selectAll();
}
} // namespace

namespace EditCommands
{

bool isEditItem(const QString &item)
{
    return item == kUndo || item == kCut || item == kCopy || item == kPaste || item == kClear ||
           item == kSelectAll;
}

bool canRun(const QString &item, QWidget *focus)
{
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return canRunLine(item, line);
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return canRunText(item, text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return canRunText(item, plain);
    return false;
}

void run(const QString &item, QWidget *focus)
{
    if (!canRun(item, focus))
        return;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        runLine(item, line);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        runText(item, text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        runText(item, plain);
}

} // namespace EditCommands
