/*
 * Removes chosen segments by exchanging whole states. The constructor works out, for every path
 * that loses something, the segments that remain beside an unchanged copy of the vertices, and
 * then swaps them in. The record afterwards holds the former state, so undo and redo are the same
 * exchange and rely on being called in turn.
 */
#include "UndoDeleteOverlappingLines.h"

#include "LaserEvent.h"
#include "PathShape.h"

#include <QCoreApplication>

#include <algorithm>

UndoDeleteOverlappingLines::UndoDeleteOverlappingLines(const QVector<PathShape *> &paths,
                                                       const QVector<QVector<int>> &segments)
{
    for (int i = 0; i < paths.size() && i < segments.size(); ++i) {
        PathShape *path = paths.at(i);
        if (!path)
            continue;
        // Sorted and without repeats, the indices can be removed from the back without shifting
        // those still to come: 5, 2, 2 becomes 2, 5, and 5 goes first.
        QVector<int> indices = segments.at(i);
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        QVector<PathPrim> prims = path->prims.items();
        bool removed = false;
        for (int k = indices.size() - 1; k >= 0; --k) {
            if (indices.at(k) < 0 || indices.at(k) >= prims.size())
                continue;
            prims.remove(indices.at(k));
            removed = true;
        }
        if (!removed)
            continue;
        records.append({path, path->verts.items(), prims});
    }
    swap();
}

QString UndoDeleteOverlappingLines::name() const
{
    return QCoreApplication::translate("UndoDeleteOverlappingLines", "Delete overlapping lines");
}

void UndoDeleteOverlappingLines::swap()
{
    for (Record &r : records) {
        QVector<PathVertex> verts = r.path->verts.items();
        QVector<PathPrim> prims = r.path->prims.items();
        r.path->verts.edit() = r.verts;
        r.path->prims.edit() = r.prims;
        r.verts = verts;
        r.prims = prims;
        r.path->notifyFullChange();
    }
    SendLaserEvent(LE_ShapesModified);
}
