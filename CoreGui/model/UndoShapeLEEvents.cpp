/*
 * Sends the same two notifications when the step is created, undone and redone, without keeping
 * any state.
 */
#include "UndoShapeLEEvents.h"

#include "LaserEvent.h"

namespace {

void tell()
{
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_DocumentModified);
}

} // namespace

UndoShapeLEEvents::UndoShapeLEEvents()
{
    tell();
}

void UndoShapeLEEvents::undo()
{
    tell();
}

void UndoShapeLEEvents::redo()
{
    tell();
}
