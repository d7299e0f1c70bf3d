/*
 * Swaps the current selection between two stored lists. The selection in force is captured in the
 * initialiser list, before the constructor's redo() replaces it, so a step must be built before
 * the selection is changed by other means.
 */
#include "UndoChangeSelection.h"

#include "ShapeList.h"

UndoChangeSelection::UndoChangeSelection(const QVector<Shape *> &shapes)
    : newSelection(shapes), previousSelection(CurrentSelectionShapes())
{
    redo();
}

UndoChangeSelection::UndoChangeSelection(const QList<Shape *> &shapes)
    : UndoChangeSelection(shapes.toVector())
{
}

// A null shape gives an empty list, which clears the selection.
UndoChangeSelection::UndoChangeSelection(Shape *shape)
    : UndoChangeSelection(shape ? QVector<Shape *>{shape} : QVector<Shape *>())
{
}

QString UndoChangeSelection::name() const
{
    switch (newSelection.size()) {
    case 0:
        return QStringLiteral("Clear selection");
    case 1:
        return QStringLiteral("Select object");
    default:
        return QStringLiteral("Select objects");
    }
}

void UndoChangeSelection::undo()
{
    SetCurrentSelection(previousSelection);
}

void UndoChangeSelection::redo()
{
    SetCurrentSelection(newSelection);
}
