/*
 * Joins or bridges gaps between the runs of a path once, while the step is being built. The scan
 * walks the segments, measures gaps in world space and edits the path directly, recording every
 * inserted line and at most one merge, since a merge ends the scan. Redo replays that record,
 * lines first and then the merge. Undo goes the opposite way, because the index of the merged
 * segment counts the lines already inserted.
 */
#include "UndoClosePath.h"

#include "LaserEvent.h"
#include "PathShape.h"

namespace {

constexpr float mergeDistance = 0.001f;

} // namespace

UndoClosePath::UndoClosePath(PathShape *path, float tolerance)
    : m_path(path), m_tolerance(tolerance)
{
    if (path)
        scan();
}

QString UndoClosePath::name() const
{
    return QStringLiteral("Close path");
}

void UndoClosePath::scan()
{
    if (m_path->prims.size() < 2)
        return;
    const Transform2 w = m_path->worldTransform();
    auto at = [&](int v) { return w.map(m_path->verts.at(v).pos); };
    int runStart = m_path->prims.at(0).start;
    // The count is read again on every turn because inserted lines lengthen the list. A line put
    // in at i + 1 is visited next: if it leads to the next run it passes as joined, and if it
    // returns to the run's own start it passes as closed and runStart moves on.
    for (int i = 0; i < m_path->prims.size(); ++i) {
        const int count = m_path->prims.size();
        const int next = (i + 1) % count;
        const int end = m_path->prims.at(i).end;
        const int nextStart = m_path->prims.at(next).start;
        if (end == nextStart)
            continue;
        if (end == runStart) {
            runStart = nextStart;
            continue;
        }
        const float h = (at(end) - at(nextStart)).length();
        const float r = (at(end) - at(runStart)).length();
        // A merge drops the end vertex; when another primitive still uses it, a line joins
        // the two instead, so that primitive keeps its own vertex.
        const bool endShared = m_path->vertexUseCount(end) > 1;
        if (h < mergeDistance || r < mergeDistance) {
            const int target = h < mergeDistance ? nextStart : runStart;
            if (endShared) {
                insertLine(i, end, target);
                m_path->markModified();
                SendLaserEvent(LE_ShapesModified);
            } else {
                merge(i, end, target);
            }
            return;
        }
        if (h <= m_tolerance) {
            insertLine(i, end, nextStart);
            m_path->markModified();
        } else if (r <= m_tolerance) {
            insertLine(i, end, runStart);
            m_path->markModified();
        }
    }
}

void UndoClosePath::insertLine(int i, int from, int to)
{
    const InsertedLine l{PathPrim::Line, from, to, i + 1};
    m_path->prims.edit().insert(l.index, PathPrim{l.kind, l.start, l.end});
    m_lines.append(l);
}

void UndoClosePath::merge(int i, int end, int target)
{
    m_merged = true;
    m_primBefore = m_path->prims.at(i);
    m_primAfter = m_primBefore;
    m_primAfter.end = target;
    m_endVertex = m_path->verts.at(end);
    m_targetVertex = m_path->verts.at(target);
    m_removedVertex = end;
    m_changedPrim = i;
    applyMerge();
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}

void UndoClosePath::applyMerge()
{
    // The target index belongs to the numbering from before the removal, so both writes come
    // first. With end 3 and target 4, the joined vertex sits at 3 once vertex 3 is gone.
    const int target = m_primAfter.end;
    m_path->prims.edit()[m_changedPrim] = m_primAfter;
    m_path->verts.edit()[target].cp2 = m_endVertex.cp2;
    m_path->renumberVertices(m_removedVertex, -1, false);
    m_path->verts.edit().remove(m_removedVertex);
}

void UndoClosePath::redo()
{
    if (!m_path)
        return;
    for (const InsertedLine &l : qAsConst(m_lines))
        m_path->prims.edit().insert(l.index, PathPrim{l.kind, l.start, l.end});
    if (m_merged)
        applyMerge();
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}

void UndoClosePath::undo()
{
    if (!m_path)
        return;
    if (m_merged) {
        m_path->renumberVertices(m_removedVertex, +1, true);
        m_path->verts.edit().insert(m_removedVertex, m_endVertex);
        m_path->prims.edit()[m_changedPrim] = m_primBefore;
        // Back in the numbering from before the merge, which m_primAfter was made in.
        m_path->verts.edit()[m_primAfter.end] = m_targetVertex;
    }
    // Each index counts the lines inserted before it, so the last goes first: with lines at 2 and
    // 5, taking out 2 first would move the other to 4.
    for (int i = m_lines.size() - 1; i >= 0; --i)
        m_path->prims.edit().remove(m_lines.at(i).index);
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}
