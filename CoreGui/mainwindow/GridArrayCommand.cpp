/*
 * Finds the virtual array a selection belongs to and turns the closed grid array dialog into undo
 * steps. The dialog has been changing real objects for its preview, so finish() first takes the
 * preview back or restores the saved parameters and then records the change. An accepted result
 * ends as an edited, new or flattened array or as plain copies; a rejected one leaves no step.
 */
#include "GridArrayCommand.h"

#include "ArrayShape.h"
#include "GridArrayDialog.h"
#include "MainWindowTr.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoEditArray.h"
#include "UndoGroupShapes.h"
#include "UndoImportShape.h"
#include "UndoManager.h"

#include <QCoreApplication>

namespace {

// Needs a dialog that is editing, since the edited array is used without a test. Regenerating
// brings the instances back in line with the restored parameters.
void restoreSaved(GridArrayDialog *dialog)
{
    ArrayShape *array = dialog->editedArray();
    array->params.copyParameters(dialog->savedParams());
    array->regenerate(true);
}

// The copies go into the document as one step; with the preferences, the sources and copies
// are selected and grouped.
void addCopies(GridArrayDialog *dialog)
{
    const QVector<Shape *> copies = dialog->copyParams().takeInstances();
    if (copies.isEmpty())
        return;
    // The copies leave the document before the import step is made, so that the step accounts for
    // them and not the preview.
    if (CurrentDocument)
        for (Shape *copy : copies)
            CurrentDocument->removeShape(copy, true);
    GlobalUndoManager.addUndo(new UndoImportShape(copies, tr("Create Grid Array", "undo name for 'Create grid array'")));
    const Prefs *prefs = dialog->prefs();
    const bool select = prefs && prefs->gridArraySelectResults;
    const bool group = prefs && prefs->gridArrayGroupResults;
    // Grouping alone also records the selection step: only with both preferences off does the
    // command end at the import.
    if (!select && !group)
        return;
    const QVector<Shape *> results = dialog->copyParams().sources + copies;
    GlobalUndoManager.addUndo(new UndoChangeSelection(results));
    if (group)
        GlobalUndoManager.addUndo(new UndoGroupShapes(results));
}

} // namespace

ArrayShape *GridArrayCommand::arrayToEdit(const ShapeList *selection)
{
    if (!selection || selection->count() == 0)
        return nullptr;
    bool found = false;
    bool mixed = false;
    bool onlyMembers = false;
    Shape *array = nullptr;
    selection->splitForArray(&found, &mixed, &onlyMembers, &array);
    // The array must be the only thing selected: loose shapes beside it, or an owner of another
    // kind, give null. The type test also makes the cast below valid.
    if (!found || mixed || !onlyMembers || !array || array->type() != Shape::Kind_VirtualArray)
        return nullptr;
    return static_cast<ArrayShape *>(array);
}

void GridArrayCommand::finish(GridArrayDialog *dialog, int result)
{
    if (!dialog)
        return;
    const ArrayParams *active = dialog->activeParams();
    // Only a virtual grid can count as one by one, and missing parameters count so too. Three
    // columns by one row is a real grid; a 1 x 1 grid of plain copies still takes the normal path.
    const bool oneByOne = dialog->isVirtual() && (!active || (active->numCols == 1 && active->numRows == 1));
    const bool editing = dialog->isEditing();
    if (result != 0 && !oneByOne) {
        GlobalUndoManager.beginGroup();
        if (dialog->isVirtual() && editing) {
            ArrayShape *array = dialog->editedArray();
            // The new values are saved first because the next steps overwrite them with the old
            // ones. The undo step is then made with the array in its former state and the edit
            // passed beside it.
            const ArrayParams edited = array->params.parametersOnly();
            dialog->on_GridArrayDialog_cancelled();
            array->params.copyParameters(dialog->savedParams());
            dialog->commitVirtualArray(false);
            GlobalUndoManager.setGroupName(tr("Edit Grid Array"));
            GlobalUndoManager.addUndo(new UndoEditArray(array, edited));
        } else if (dialog->isVirtual()) {
            // Fetched before the dialog cleans up and commits, and tested afterwards, as there may
            // be none.
            ArrayShape *array = dialog->arrayShape();
            dialog->on_GridArrayDialog_cancelled();
            dialog->commitVirtualArray(true);
            if (array) {
                array->mirrorXAtSetup = dialog->prefs() && dialog->prefs()->mirrorX;
                array->mirrorYAtSetup = dialog->prefs() && dialog->prefs()->mirrorY;
                GlobalUndoManager.setGroupName(tr("Create Grid Array"));
                GlobalUndoManager.addUndo(new UndoEditArray(array));
            }
        } else if (editing) {
            ArrayShape *array = dialog->editedArray();
            // The array gets its former parameters back before its deletion is recorded, so the
            // step holds the array as it was before the dialog.
            array->params.copyParameters(dialog->savedParams());
            dialog->commitVirtualArray(false);
            GlobalUndoManager.setGroupName(tr("Edit and Flatten Grid Array"));
            GlobalUndoManager.addUndo(new UndoDeleteShapes(static_cast<Shape *>(array)));
            addCopies(dialog);
        } else {
            GlobalUndoManager.setGroupName(tr("Create Grid Array"));
            dialog->discardTemporaryArray();
            addCopies(dialog);
        }
        dialog->copyParams().takeInstances();
        dialog->on_GridArrayDialog_cancelled();
        GlobalUndoManager.endGroup();
        return;
    }
    // Only a virtual 1 x 1 result gets here, as every other accepted one returned above.
    if (result != 0 && editing) {
        // A virtual 1 x 1 grid is no array: its sources become plain shapes again.
        ArrayShape *array = dialog->editedArray();
        dialog->on_GridArrayDialog_cancelled();
        restoreSaved(dialog);
        const QVector<Shape *> sources = array->sources();
        GlobalUndoManager.addUndo(new UndoEditArray(array, QList<Shape *>(sources.begin(), sources.end()), true));
        dialog->commitVirtualArray(false);
        return;
    }
    // Reached on rejection and also when a new virtual array was accepted as 1 x 1, which creates
    // nothing.
    dialog->on_GridArrayDialog_cancelled();
    if (editing)
        restoreSaved(dialog);
    dialog->restoreVirtualArray();
}
