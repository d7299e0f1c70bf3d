#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Takes the segments that lie on other segments out of paths, at any depth; undo gives each
// path back its vertices and segments as they were.
class UndoDeleteOverlappingLines : public UndoNode
{
public:
    struct Record
    {
        PathShape *path = nullptr;
        QVector<PathVertex> verts;   // the state not in the path now
        QVector<PathPrim> prims;
    };

    // Performs: for each path the ascending segment indices to remove.
    UndoDeleteOverlappingLines(const QVector<PathShape *> &paths, const QVector<QVector<int>> &segments);

    QString name() const override;
    void undo() override { swap(); }
    void redo() override { swap(); }

    QVector<Record> records;

private:
    void swap();
};
