/*
 * Swaps stored vertices with those in the path, so after each swap the step holds the values
 * needed to go the other way.
 */
#include "UndoEditVerts.h"

#include "LaserEvent.h"
#include "PathShape.h"
#include "UndoMoveShapes.h"

UndoEditVerts::UndoEditVerts(const QVector<VertexEdit> &list)
    : edits(list), timeStampMs(UndoMoveShapes::timeOfDayMs())
{
    swap();
}

QString UndoEditVerts::name() const
{
    return QStringLiteral("Edit Vertices");
}

void UndoEditVerts::swap()
{
    for (VertexEdit &e : edits) {
        if (!e.path || e.index < 0 || e.index >= e.path->verts.size())
            continue;
        QVector<PathVertex> &v = e.path->verts.edit();
        std::swap(v[e.index], e.vertex);
        e.path->notifyFullChange();
    }
    SendLaserEvent(LE_ShapesModified);
}

bool UndoEditVerts::mergeWith(UndoNode *previous)
{
    if (!previous || previous->kind() != Kind_EditVerts)
        return false;
    auto *earlier = static_cast<UndoEditVerts *>(previous);
    if (!UndoMoveShapes::withinMergeWindow(timeStampMs, earlier->timeStampMs)
        || edits.size() != earlier->edits.size())
        return false;
    for (int i = 0; i < edits.size(); ++i) {
        if (edits.at(i).index != earlier->edits.at(i).index
            || edits.at(i).path != earlier->edits.at(i).path)
            return false;
    }
    // The path already has the newest values, so only the oldest are needed. For a drag from 0 to
    // 5 to 9, the earlier step holds 0 and this one 5; taking the 0 makes one undo return to the
    // start. The time stamp stays this step's own, so a long drag keeps merging.
    edits = earlier->edits;
    return true;
}
