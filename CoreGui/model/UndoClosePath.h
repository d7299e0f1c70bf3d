#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Closes the gaps of a path: ends that nearly meet are joined into one vertex, ends within
// the tolerance are bridged by a line. A gap to the next run is closed before the run's own.
class UndoClosePath : public UndoNode
{
public:
    UndoClosePath(PathShape *path, float tolerance);

    QString name() const override;
    void undo() override;
    void redo() override;

    // Whether the step changed anything (the Close Path command drops steps that did not).
    bool changedPath() const { return m_merged || !m_lines.isEmpty(); }
    bool merged() const { return m_merged; }
    int insertedLineCount() const { return m_lines.size(); }

private:
    struct InsertedLine
    {
        int kind;
        int start;
        int end;
        int index;
    };

    void scan();
    void insertLine(int i, int from, int to);
    void merge(int i, int end, int target);
    void applyMerge();

    bool m_merged = false;
    PathVertex m_endVertex;
    PathVertex m_targetVertex;
    PathPrim m_primBefore;
    PathPrim m_primAfter;
    int m_removedVertex = -1;
    int m_changedPrim = -1;
    PathShape *m_path;
    float m_tolerance;
    QVector<InsertedLine> m_lines;
};
