#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "Point2.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Rounds the corner between two lines by cubic segments the fillet tool computed: four points
// each (start, two handles, end).
class UndoFilletCorner : public UndoNode
{
public:
    UndoFilletCorner(PathShape *path, int primitiveIndex, const QVector<Point2> &points);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    int m_a;
    int m_b = 0;
    int m_corner = 0;
    int m_segments;
    PathVertex m_cornerVertex;
    PathPrim m_primA;
    PathPrim m_primB;
    PathShape *m_path;
    QVector<Point2> m_points;
};
