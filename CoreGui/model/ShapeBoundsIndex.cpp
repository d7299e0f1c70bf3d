/*
 * Sorts the boxes of a linked list of shapes into a uniform grid, and their edge and centre
 * coordinates into one row of buckets per axis. A build walks the list once, fixes the extent from
 * the finite boxes, then sizes cells and buckets from that extent, so those steps can't change
 * places. Shapes that fit neither structure go to m_everywhere, which both kinds of query read.
 * Queries are const but share mutable stamps that mark shapes already seen, so two of them must
 * not run on one index at the same time.
 */
#include "ShapeBoundsIndex.h"

#include "Shape.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A box covering more cells than this is checked on every query instead.
constexpr int MaxCellsPerShape = 64;
// The grid has about as many cells as shapes: 100 shapes give 10 x 10. From 65536 shapes on the
// side stays at 256, which bounds the memory for cells.
constexpr int MaxSide = 256;

// The cell of a coordinate, clamped in floating point so a far value never overflows an int.
int cellOf(float offset, float cellSize, int count)
{
    const float c = std::floor(offset / cellSize);
    // Written as a negated test so that NaN also lands in cell 0, as negative offsets do;
    // converting NaN to int would be undefined.
    if (!(c > 0.0f))
        return 0;
    // With cell size 10 and 4 cells, offset 25 gives cell 2 and offset 95 gives the last cell, 3.
    // A box's right edge on the extent's border therefore still has a cell.
    return c >= float(count - 1) ? count - 1 : int(c);
}

bool isFinite(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
            && std::isfinite(r.height);
}

// Control-point bounds hold the tight bounds for every kind; the union keeps that true.
Rect2 reachOf(Shape *s)
{
    Rect2 r = s->controlPointBounds();
    r.include(s->boundingBox());
    return r;
}

} // namespace

bool ShapeBoundsIndex::isCurrent(Shape *first, int count) const
{
    // All three must match. An empty list agrees with a new index in pointer and count, so there
    // only the revision can tell them apart.
    return m_revision == shapeGeometryRevision && m_first == first && size() == count;
}

void ShapeBoundsIndex::build(Shape *first)
{
    m_shapes.clear();
    m_control.clear();
    m_xKeys.clear();
    m_yKeys.clear();
    m_cellStart.clear();
    m_cellEntries.clear();
    m_everywhere.clear();
    m_extent = Rect2();
    bool started = false;
    // A shape's position in this walk is its number everywhere else: in m_shapes, m_control, the
    // keys, the cells and the stamps.
    for (Shape *s = first; s; s = s->nextShape()) {
        const int position = int(m_shapes.size());
        m_shapes.push_back(s);
        const Rect2 reach = reachOf(s);
        m_control.push_back(reach);
        const Rect2 b = s->boundingBox();
        m_xKeys.push_back({b.x + b.width / 2, position});
        m_xKeys.push_back({b.x, position});
        m_xKeys.push_back({b.x + b.width, position});
        m_yKeys.push_back({b.y + b.height / 2, position});
        m_yKeys.push_back({b.y, position});
        m_yKeys.push_back({b.y + b.height, position});
        // The keys are stored before this test so that bad ones are still sorted out below. The
        // extent must skip such a box, since one infinite width would make the cells infinitely
        // wide.
        if (!isFinite(reach))
            continue;
        if (started)
            m_extent.include(reach);
        else
            m_extent = reach;
        started = true;
    }
    // A key outside the finite extent (NaN, or of a shape without finite bounds) sends its
    // shape to the list looked at on every query.
    auto dropStrays = [this](std::vector<Key> &keys, float lo, float hi) {
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const Key &k) {
                                      // NaN fails both comparisons and so counts as a stray. One
                                      // shape can be pushed several times here, once per key; the
                                      // duplicates are removed near the end of build.
                                      if (k.value >= lo && k.value <= hi)
                                          return false;
                                      m_everywhere.push_back(k.position);
                                      return true;
                                  }),
                   keys.end());
    };
    dropStrays(m_xKeys, m_extent.x, m_extent.right());
    dropStrays(m_yKeys, m_extent.y, m_extent.top());

    const int n = size();
    const int side = std::max(1, std::min(MaxSide, int(std::sqrt(double(n)))));
    m_columns = m_rows = side;
    // The lower limit keeps the division in cellOf away from zero when all shapes lie on one line.
    m_cellWidth = std::max(m_extent.width / float(side), 1e-6f);
    m_cellHeight = std::max(m_extent.height / float(side), 1e-6f);
    // Two passes over the boxes: count per cell, then fill one flat array.
    const size_t cells = size_t(m_columns * m_rows);
    m_cellStart.assign(cells + 1, 0);
    std::vector<std::array<int, 4>> spans(static_cast<size_t>(n));
    std::vector<bool> inCells(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        std::array<int, 4> &sp = spans[size_t(i)];
        // cellSpan reads the extent, the cell sizes and the grid counts, so these are set by now.
        // A span of 8 x 8 cells is still accepted, while 9 x 8 = 72 sends the shape to
        // m_everywhere.
        if (!cellSpan(m_control[size_t(i)], sp[0], sp[1], sp[2], sp[3])) {
            m_everywhere.push_back(i);
            continue;
        }
        inCells[size_t(i)] = true;
        for (int row = sp[2]; row <= sp[3]; ++row) {
            for (int col = sp[0]; col <= sp[1]; ++col)
                ++m_cellStart[size_t(row * m_columns + col) + 1];
        }
    }
    // Counts were stored one slot late, so a running sum turns them into start offsets. Cells
    // holding 2, 0 and 3 entries go from 0, 2, 0, 3 to 0, 2, 2, 5.
    for (size_t c = 0; c < cells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_cellEntries.assign(size_t(m_cellStart[cells]), 0);
    // The next free slot of each cell. It is a copy because m_cellStart must keep the true starts
    // for the queries.
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (!inCells[size_t(i)])
            continue;
        const std::array<int, 4> &sp = spans[size_t(i)];
        for (int row = sp[2]; row <= sp[3]; ++row) {
            for (int col = sp[0]; col <= sp[1]; ++col)
                m_cellEntries[size_t(fill[size_t(row * m_columns + col)]++)] = i;
        }
    }
    const int buckets = std::max(1, std::min(4096, 4 * side));
    m_xBuckets.build(m_xKeys, m_extent.x, m_extent.width, buckets);
    m_yBuckets.build(m_yKeys, m_extent.y, m_extent.height, buckets);
    std::sort(m_everywhere.begin(), m_everywhere.end());
    m_everywhere.erase(std::unique(m_everywhere.begin(), m_everywhere.end()),
                       m_everywhere.end());
    // Zero means never seen: the first query raises the value to 1, so no shape looks visited
    // beforehand.
    m_stamp.assign(size_t(n), 0);
    m_stampValue = 0;
    m_first = first;
    m_revision = shapeGeometryRevision;
}

bool ShapeBoundsIndex::cellSpan(const Rect2 &r, int &c0, int &c1, int &r0, int &r1) const
{
    if (!isFinite(r))
        return false;
    // Both corners are clamped into the grid, so the four results are valid cell numbers and the
    // end cells are included.
    c0 = cellOf(r.x - m_extent.x, m_cellWidth, m_columns);
    c1 = cellOf(r.right() - m_extent.x, m_cellWidth, m_columns);
    r0 = cellOf(r.y - m_extent.y, m_cellHeight, m_rows);
    r1 = cellOf(r.top() - m_extent.y, m_cellHeight, m_rows);
    return (c1 - c0 + 1) * (r1 - r0 + 1) <= MaxCellsPerShape;
}

void ShapeBoundsIndex::finish(QVector<int> &out) const
{
    // Cells and buckets deliver positions in spatial order, so the document order has to be
    // restored here.
    std::sort(out.begin(), out.end());
}

void ShapeBoundsIndex::query(const Rect2 &rect, QVector<int> &out) const
{
    out.clear();
    if (m_shapes.empty())
        return;
    // A new value makes all old stamps out of date without clearing them. When the counter wraps
    // to 0, stamps from long ago could match again, so they are wiped and counting restarts at 1.
    if (++m_stampValue == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_stampValue = 1;
    }
    auto take = [&](int position) {
        quint32 &stamp = m_stamp[size_t(position)];
        if (stamp == m_stampValue)
            return;
        // Stamped before the box test, so a shape spread over several cells is tested once even if
        // it is rejected. One with non-finite bounds is reported for any rect.
        stamp = m_stampValue;
        const Rect2 &b = m_control[size_t(position)];
        if (!isFinite(b) || b.intersects(rect))
            out.append(position);
    };
    for (int position : m_everywhere)
        take(position);
    // A finite rect outside the extent can meet no shape in the cells, so the list above was
    // enough for it.
    if (isFinite(rect) && rect.intersects(m_extent)) {
        const int c0 = cellOf(rect.x - m_extent.x, m_cellWidth, m_columns);
        const int c1 = cellOf(rect.right() - m_extent.x, m_cellWidth, m_columns);
        const int r0 = cellOf(rect.y - m_extent.y, m_cellHeight, m_rows);
        const int r1 = cellOf(rect.top() - m_extent.y, m_cellHeight, m_rows);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                const size_t cell = size_t(row * m_columns + col);
                for (int k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
                    take(m_cellEntries[size_t(k)]);
            }
        }
    } else if (!isFinite(rect)) {
        for (int i = 0; i < size(); ++i)
            take(i);
    }
    finish(out);
}

// Works like the cell arrays: count, sum, then place. Both passes must compute the bucket with the
// same expression, or keys would be written into a neighbour's slots. Keys within a bucket are not
// ordered by value.
void ShapeBoundsIndex::KeyBuckets::build(const std::vector<Key> &in, float from, float extent,
                                         int buckets)
{
    origin = from;
    count = buckets;
    bucketSize = std::max(extent / float(buckets), 1e-6f);
    start.assign(size_t(buckets) + 1, 0);
    for (const Key &k : in)
        ++start[size_t(cellOf(k.value - origin, bucketSize, count)) + 1];
    for (int b = 0; b < buckets; ++b)
        start[size_t(b) + 1] += start[size_t(b)];
    keys.resize(in.size());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const Key &k : in)
        keys[size_t(fill[size_t(cellOf(k.value - origin, bucketSize, count))]++)] = k;
}

// Expects the caller to have set m_collect and advanced the stamp value. Buckets lie one after
// another in keys, so a range of them is one continuous run. With origin 0 and bucket size 10, the
// range 12 to 31 reads buckets 1 to 3, and the exact test then drops a key of 11. A NaN or
// reversed range finds nothing.
void ShapeBoundsIndex::collectKeys(const KeyBuckets &buckets, float lo, float hi) const
{
    if (buckets.keys.empty() || !(lo <= hi))
        return;
    const int b0 = cellOf(lo - buckets.origin, buckets.bucketSize, buckets.count);
    const int b1 = cellOf(hi - buckets.origin, buckets.bucketSize, buckets.count);
    for (int k = buckets.start[size_t(b0)]; k < buckets.start[size_t(b1) + 1]; ++k) {
        const Key &key = buckets.keys[size_t(k)];
        if (key.value < lo || key.value > hi)
            continue;
        quint32 &stamp = m_stamp[size_t(key.position)];
        if (stamp == m_stampValue)
            continue;
        stamp = m_stampValue;
        m_collect->append(key.position);
    }
}

void ShapeBoundsIndex::queryAlignment(float x, float y, float margin, QVector<int> &out) const
{
    out.clear();
    if (m_shapes.empty())
        return;
    if (++m_stampValue == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_stampValue = 1;
    }
    m_collect = &out;
    // A little wider than the margin, so float rounding in the callers' tests loses nothing.
    const float wx = margin + std::abs(x) * 1e-6f + 1e-6f;
    const float wy = margin + std::abs(y) * 1e-6f + 1e-6f;
    // Both axes use the same stamp value, so a shape aligned in x and in y is added once.
    collectKeys(m_xBuckets, x - wx, x + wx);
    collectKeys(m_yBuckets, y - wy, y + wy);
    // These are added without any test, so the result may hold shapes that are not aligned and
    // callers must check each one.
    for (int position : m_everywhere) {
        quint32 &stamp = m_stamp[size_t(position)];
        if (stamp != m_stampValue) {
            stamp = m_stampValue;
            out.append(position);
        }
    }
    m_collect = nullptr;
    finish(out);
}
