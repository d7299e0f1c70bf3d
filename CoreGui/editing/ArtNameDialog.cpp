/*
 * Takes a name from the active DialogScript if there is one, otherwise from a modal dialog, and
 * changes the caller's string only when the answer is accepted.
 */
#include "ArtNameDialog.h"

#include "DialogScript.h"
#include "GetTargetFilenameDialog.h"

#include <QString>

bool AskArtName(QWidget *parent, const QString &title, const QString &label, int maxLength, QString &name)
{
    if (DialogScript *script = DialogScript::active()) {
        const QString typed = script->takeTextAnswer(title, label);
        // A null answer counts as Cancel; an empty one that is not null is accepted.
        if (typed.isNull())
            return false;
        // The line edit would not take more.
        name = maxLength > 0 ? typed.left(maxLength) : typed;
        return true;
    }
    GetTargetFilenameDialog dialog(parent);
    dialog.setup(title, label, name, maxLength, false, false);
    dialog.setMinimumWidth(400);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.filename();
    return true;
}
