/*
 * Exchanges each stored primitive with the one in the path. The same exchange performs and reverts
 * the edit, so undo and redo have to alternate; entries with an invalid index are skipped.
 */
#include "UndoEditPrims.h"

#include "LaserEvent.h"
#include "PathShape.h"

UndoEditPrims::UndoEditPrims(const QVector<PrimEdit> &list) : edits(list)
{
    swap();
}

QString UndoEditPrims::name() const
{
    return QStringLiteral("Edit Prims");
}

void UndoEditPrims::swap()
{
    for (PrimEdit &e : edits) {
        if (!e.path || e.index < 0 || e.index >= e.path->prims.size())
            continue;
        QVector<PathPrim> &p = e.path->prims.edit();
        std::swap(p[e.index], e.prim);
        e.path->notifyFullChange();
    }
    SendLaserEvent(LE_ShapesModified);
}
