/*
 * Bakes a path's transform into its geometry on construction, after saving both transform and
 * vertices, since undo puts the saved pair back instead of computing an inverse.
 */
#include "UndoBakeTransform.h"

#include "LaserEvent.h"
#include "PathShape.h"

#include <QCoreApplication>

UndoBakeTransform::UndoBakeTransform(PathShape *p) : path(p)
{
    if (!path || path->transform.isIdentity())
        return;
    // Stays false for a null or already identity path, so redo and undo both return at once.
    applies = true;
    savedTransform = path->transform;
    savedVerts = path->verts.items();
    redo();
}

QString UndoBakeTransform::name() const
{
    return QCoreApplication::translate("UndoBakeTransform", "Bake transform",
                                       "undo name for 'Bake vertex transforms'");
}

void UndoBakeTransform::redo()
{
    if (!applies)
        return;
    path->bakeTransform();
    SendLaserEvent(LE_ShapesModified);
}

void UndoBakeTransform::undo()
{
    if (!applies)
        return;
    path->verts = savedVerts;
    path->setTransform(savedTransform);
    path->markContentChanged();
    SendLaserEvent(LE_ShapesModified);
}
