/*
 * Sends the clipboard commands to the line edit inside a focused number field and reports whether
 * there was one, so the caller knows when the command is still free for something else. Undo is
 * judged apart from focus, by the canvas tool's state.
 */
#include "EditCommands.h"

#include "UITool.h"

#include <QLineEdit>
#include <QMetaObject>

namespace {

bool isNumberFieldClass(const QWidget *w)
{
    const char *name = w->metaObject()->className();
    return qstrcmp(name, "QNumEntry") == 0 || qstrcmp(name, "QSpinBox") == 0 || qstrcmp(name, "QDoubleSpinBox") == 0;
}

} // namespace

QLineEdit *EditCommands::focusedNumberField(QWidget *focus)
{
    if (!focus)
        return nullptr;
    // A spin box hands its focus to its line edit.
    QWidget *field = focus;
    if (qobject_cast<QLineEdit *>(focus) && focus->parentWidget() && isNumberFieldClass(focus->parentWidget()))
        field = focus->parentWidget();
    if (!isNumberFieldClass(field))
        return nullptr;
    return field->findChild<QLineEdit *>();
}

bool EditCommands::cutText(QWidget *focus)
{
    QLineEdit *edit = focusedNumberField(focus);
    if (edit)
        edit->cut();
    // True even if nothing was selected to cut: the field claims the command by having the focus.
    return edit != nullptr;
}

bool EditCommands::copyText(QWidget *focus)
{
    QLineEdit *edit = focusedNumberField(focus);
    if (edit)
        edit->copy();
    return edit != nullptr;
}

bool EditCommands::pasteText(QWidget *focus)
{
    QLineEdit *edit = focusedNumberField(focus);
    if (edit)
        edit->paste();
    return edit != nullptr;
}

bool EditCommands::undoAllowed(UITool *tool)
{
    // Without a tool undo is allowed; with one, both tests must pass.
    return !tool || (!tool->hasActiveEdit() && tool->isIdle());
}
