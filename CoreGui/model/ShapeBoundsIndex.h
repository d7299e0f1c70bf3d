#pragma once

#include "Rect2.h"

#include <QVector>

#include <QtGlobal>

#include <cstdint>
#include <vector>

class Shape;

// A spatial index of the bounds of a document's top-level shapes, so that snapping, guides and
// hit tests near the pointer visit a few shapes instead of all. Queries answer document
// positions (0 = first shape) in ascending order, so callers keep the first-of-equal rules of
// a walk in document order. It is rebuilt when any shape changed since the last build.
class ShapeBoundsIndex
{
public:
    void build(Shape *first);
    // Whether a change of any shape or of the list made the index stale.
    bool isCurrent(Shape *first, int count) const;

    int size() const { return int(m_shapes.size()); }
    Shape *shapeAt(int position) const { return m_shapes[size_t(position)]; }

    // Positions of the shapes whose control-point bounds meet rect (edges count).
    void query(const Rect2 &rect, QVector<int> &out) const;
    // Positions of the shapes with a tight-bounds x key (left, centre or right) within
    // [x - margin, x + margin] or a y key (bottom, centre or top) within [y - margin, y + margin].
    void queryAlignment(float x, float y, float margin, QVector<int> &out) const;

private:
    struct Key
    {
        float value;
        int position;
        bool operator<(const Key &o) const { return value < o.value; }
    };

    void addCells(int position, const Rect2 &r);
    void collectKeys(const std::vector<Key> &keys, float lo, float hi) const;
    void finish(QVector<int> &out) const;

    std::vector<Shape *> m_shapes;
    std::vector<Rect2> m_control;
    std::vector<Key> m_xKeys;
    std::vector<Key> m_yKeys;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_everywhere;   // too large for the cells, or without finite bounds
    Rect2 m_extent;
    int m_columns = 0;
    int m_rows = 0;
    float m_cellWidth = 1.0f;
    float m_cellHeight = 1.0f;
    quint64 m_revision = ~quint64(0);
    Shape *m_first = nullptr;
    mutable std::vector<quint32> m_stamp;
    mutable quint32 m_stampValue = 0;
    mutable QVector<int> *m_collect = nullptr;
};
