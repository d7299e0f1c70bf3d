#include "RadialArrayCommand.h"

#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RadialArrayDialog.h"
#include "UndoChangeSelection.h"
#include "UndoGroupShapes.h"
#include "UndoImportShape.h"
#include "UndoManager.h"

#include <QCoreApplication>

void RadialArrayCommand::finish(RadialArrayDialog *dialog, int result)
{
    if (!dialog || result == 0)
        return;
    RadialArrayParams &params = dialog->params();
    const QVector<Shape *> copies = params.copies;
    if (copies.isEmpty())
        return;
    // The step adds them again; it must find them free, and their use counts taken once.
    if (CurrentDocument)
        for (Shape *copy : copies)
            CurrentDocument->removeShape(copy, true);
    const QString name = QCoreApplication::translate("MainWindow", "Create Circular Array",
                                                     "undo name for 'Create circular array'");
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QCoreApplication::translate("MainWindow", "Create Circular Array"));
    GlobalUndoManager.addUndo(new UndoImportShape(copies, name));
    const Prefs *prefs = dialog->prefs();
    const bool select = prefs && prefs->radialArraySelectResults;
    const bool group = prefs && prefs->radialArrayGroupResults;
    if (select || group) {
        QVector<Shape *> results = params.sources;
        // The centre marker is left out only when it was one: a lone source is copied.
        if (params.useLastAsCenter && results.size() > 1)
            results.removeLast();
        results += copies;
        GlobalUndoManager.addUndo(new UndoChangeSelection(results));
        if (group)
            GlobalUndoManager.addUndo(new UndoGroupShapes(results));
    }
    GlobalUndoManager.endGroup();
    // They belong to the undo history now.
    params.copies.clear();
}
