#include "ShapeBoundsIndex.h"

#include "Shape.h"

#include <algorithm>
#include <cmath>

namespace {

// A box covering more cells than this is checked on every query instead.
constexpr int MaxCellsPerShape = 64;
constexpr int MaxSide = 256;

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
    return m_revision == shapeGeometryRevision && m_first == first && size() == count;
}

void ShapeBoundsIndex::build(Shape *first)
{
    m_shapes.clear();
    m_control.clear();
    m_xKeys.clear();
    m_yKeys.clear();
    m_cells.clear();
    m_everywhere.clear();
    bool started = false;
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
        if (!isFinite(reach))
            continue;
        if (started)
            m_extent.include(reach);
        else
            m_extent = reach;
        started = true;
    }
    // NaN keys would break the ordering: such shapes are looked at on every query.
    auto dropNaN = [this](std::vector<Key> &keys) {
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [this](const Key &k) {
                                      if (std::isnan(k.value)) {
                                          m_everywhere.push_back(k.position);
                                          return true;
                                      }
                                      return false;
                                  }),
                   keys.end());
        std::sort(keys.begin(), keys.end());
    };
    dropNaN(m_xKeys);
    dropNaN(m_yKeys);

    const int n = size();
    const int side = std::max(1, std::min(MaxSide, int(std::sqrt(double(n)))));
    m_columns = m_rows = side;
    m_cellWidth = std::max(m_extent.width / float(side), 1e-6f);
    m_cellHeight = std::max(m_extent.height / float(side), 1e-6f);
    m_cells.assign(size_t(m_columns * m_rows), {});
    for (int i = 0; i < n; ++i)
        addCells(i, m_control[size_t(i)]);
    std::sort(m_everywhere.begin(), m_everywhere.end());
    m_everywhere.erase(std::unique(m_everywhere.begin(), m_everywhere.end()),
                       m_everywhere.end());
    m_stamp.assign(size_t(n), 0);
    m_stampValue = 0;
    m_first = first;
    m_revision = shapeGeometryRevision;
}

void ShapeBoundsIndex::addCells(int position, const Rect2 &r)
{
    if (!isFinite(r)) {
        m_everywhere.push_back(position);
        return;
    }
    const int c0 = std::clamp(int((r.x - m_extent.x) / m_cellWidth), 0, m_columns - 1);
    const int c1 = std::clamp(int((r.right() - m_extent.x) / m_cellWidth), 0, m_columns - 1);
    const int r0 = std::clamp(int((r.y - m_extent.y) / m_cellHeight), 0, m_rows - 1);
    const int r1 = std::clamp(int((r.top() - m_extent.y) / m_cellHeight), 0, m_rows - 1);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > MaxCellsPerShape) {
        m_everywhere.push_back(position);
        return;
    }
    for (int row = r0; row <= r1; ++row) {
        for (int col = c0; col <= c1; ++col)
            m_cells[size_t(row * m_columns + col)].push_back(position);
    }
}

void ShapeBoundsIndex::finish(QVector<int> &out) const
{
    std::sort(out.begin(), out.end());
}

void ShapeBoundsIndex::query(const Rect2 &rect, QVector<int> &out) const
{
    out.clear();
    if (m_shapes.empty())
        return;
    if (++m_stampValue == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_stampValue = 1;
    }
    auto take = [&](int position) {
        quint32 &stamp = m_stamp[size_t(position)];
        if (stamp == m_stampValue)
            return;
        stamp = m_stampValue;
        const Rect2 &b = m_control[size_t(position)];
        if (!isFinite(b) || b.intersects(rect))
            out.append(position);
    };
    for (int position : m_everywhere)
        take(position);
    if (isFinite(rect) && rect.intersects(m_extent)) {
        const int c0 = std::clamp(int(std::floor((rect.x - m_extent.x) / m_cellWidth)), 0, m_columns - 1);
        const int c1 = std::clamp(int(std::floor((rect.right() - m_extent.x) / m_cellWidth)), 0, m_columns - 1);
        const int r0 = std::clamp(int(std::floor((rect.y - m_extent.y) / m_cellHeight)), 0, m_rows - 1);
        const int r1 = std::clamp(int(std::floor((rect.top() - m_extent.y) / m_cellHeight)), 0, m_rows - 1);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                for (int position : m_cells[size_t(row * m_columns + col)])
                    take(position);
            }
        }
    } else if (!isFinite(rect)) {
        for (int i = 0; i < size(); ++i)
            take(i);
    }
    finish(out);
}

void ShapeBoundsIndex::collectKeys(const std::vector<Key> &keys, float lo, float hi) const
{
    auto it = std::lower_bound(keys.begin(), keys.end(), Key{lo, 0});
    for (; it != keys.end() && it->value <= hi; ++it) {
        quint32 &stamp = m_stamp[size_t(it->position)];
        if (stamp == m_stampValue)
            continue;
        stamp = m_stampValue;
        m_collect->append(it->position);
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
    collectKeys(m_xKeys, x - wx, x + wx);
    collectKeys(m_yKeys, y - wy, y + wy);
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
