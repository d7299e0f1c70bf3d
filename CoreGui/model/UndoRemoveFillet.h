#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Takes a rounding out again: the two lines on either side meet at their intersection.
class UndoRemoveFillet : public UndoNode
{
public:
    UndoRemoveFillet(PathShape *path, int lineBefore, int lineAfter);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    void apply(const QVector<PathVertex> &verts, const QVector<PathPrim> &prims);

    PathShape *m_path;
    QVector<PathVertex> m_vertsBefore;
    QVector<PathVertex> m_vertsAfter;
    QVector<PathPrim> m_primsBefore;
    QVector<PathPrim> m_primsAfter;
};
