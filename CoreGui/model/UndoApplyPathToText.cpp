#include "UndoApplyPathToText.h"

#include "LaserEvent.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "TextShape.h"

#include <QCoreApplication>

UndoApplyPathToText::UndoApplyPathToText(TextShape *t, Shape *p)
    : text(t), path(p && p->type() == Shape::Kind_Path ? static_cast<PathShape *>(p) : nullptr),
      previousPath(t->pathLink), savedTransform(t->transform)
{
    redo();
}

QString UndoApplyPathToText::name() const
{
    return QCoreApplication::translate("UndoApplyPathToText", "Apply Path to Text",
                                       "undo name for 'Apply Path to Text'");
}

void UndoApplyPathToText::redo()
{
    if (!path)
        return;
    // Rotation and scale come from the path while the text follows it.
    text->setTransform(Transform2::fromTranslation(Point2(savedTransform.dx, savedTransform.dy)));
    if (CurrentDocument && previousPath)
        CurrentDocument->unlinkShape(text);
    text->setPathLink(path);
    if (CurrentDocument)
        CurrentDocument->linkShapes(text, path);
    path->invalidate();
    text->markModified();
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoApplyPathToText::undo()
{
    if (!path)
        return;
    if (CurrentDocument)
        CurrentDocument->unlinkShape(text);
    // The path it followed before gets its back link again, so no path is left pointing at
    // a text that no longer follows it, nor a text without its old path.
    text->setPathLink(previousPath);
    if (CurrentDocument && previousPath)
        CurrentDocument->linkShapes(text, previousPath);
    text->setTransform(savedTransform);
    path->invalidate();
    if (previousPath)
        previousPath->invalidate();
    text->markModified();
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}
