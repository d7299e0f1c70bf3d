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
    };
    // Keys bucketed along one axis of the extent (a counting sort, no comparison sort).
    struct KeyBuckets
    {
        void build(const std::vector<Key> &keys, float origin, float extent, int count);
        float origin = 0.0f;
        float bucketSize = 1.0f;
        int count = 1;
        std::vector<int> start;
        std::vector<Key> keys;
    };

    // The cells a finite box covers, or false when it covers too many.
    bool cellSpan(const Rect2 &r, int &c0, int &c1, int &r0, int &r1) const;
    void collectKeys(const KeyBuckets &buckets, float lo, float hi) const;
    void finish(QVector<int> &out) const;

    std::vector<Shape *> m_shapes;
    std::vector<Rect2> m_control;
    std::vector<Key> m_xKeys;
    std::vector<Key> m_yKeys;
    KeyBuckets m_xBuckets;
    KeyBuckets m_yBuckets;
    // Cell i holds m_cellEntries[m_cellStart[i] .. m_cellStart[i + 1]).
    std::vector<int> m_cellStart;
    std::vector<int> m_cellEntries;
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
