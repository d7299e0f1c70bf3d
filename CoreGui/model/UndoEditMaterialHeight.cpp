/*
 * Writes one of two stored heights to the current document. The old height is the caller's to
 * supply, since it is not read from the document here. The event goes out even when no document is
 * open.
 */
#include "UndoEditMaterialHeight.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

UndoEditMaterialHeight::UndoEditMaterialHeight(float newHeight, float oldHeight)
    : m_newHeight(newHeight), m_oldHeight(oldHeight)
{
    redo();
}

QString UndoEditMaterialHeight::name() const
{
    return QStringLiteral("Set Material Height");
}

void UndoEditMaterialHeight::apply(float height)
{
    if (CurrentDocument)
        CurrentDocument->materialHeight = height;
    SendLaserEvent(LE_MaterialHeightChanged);
}

void UndoEditMaterialHeight::redo()
{
    apply(m_newHeight);
}

void UndoEditMaterialHeight::undo()
{
    apply(m_oldHeight);
}
