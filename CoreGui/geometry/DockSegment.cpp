/*
 * Finds how far a segment can move along an axis before it meets one of a set of others. The
 * segments form a height-balanced tree ordered by key(), the end of their span across the motion,
 * and are also linked in that order through prev and next. Insertion keeps the height and the
 * smallest span start of each subtree current, and the distance query uses that start to skip
 * subtrees.
 */
#include "DockSegment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Gaps smaller than this count as touching.
constexpr float touchGap = 0.01f;

int heightOf(const DockSegment *s) { return s ? s->treeHeight() : 0; }

} // namespace

DockSegment::DockSegment(float ax, float ay, float bx, float by, int facing_, bool wall)
    : x0(ax), y0(ay), x1(bx), y1(by), isWall(wall), facing(facing_)
{
    // The span runs along y for facings 0 and 1, otherwise along x. Whole endpoints are swapped,
    // so the line stays the same: with facing 0, (5,9)-(2,3) becomes (2,3)-(5,9).
    const bool swap = facing < 2 ? y0 > y1 : x0 > x1;
    if (swap) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    minStart = spanStart();
}

DockSegment::~DockSegment()
{
    // Deleting a node frees its whole subtree; prev and next are links without ownership.
    delete left;
    delete right;
}

void DockSegment::update()
{
    height = 1 + std::max(heightOf(left), heightOf(right));
    minStart = spanStart();
    if (left)
        minStart = std::min(minStart, left->minStart);
    if (right)
        minStart = std::min(minStart, right->minStart);
}

// Needs a right child. The in-order sequence is unchanged, so prev and next stay valid; the caller
// must store the returned subtree root.
DockSegment *DockSegment::rotateLeft()
{
    DockSegment *r = right;
    right = r->left;
    r->left = this;
    // This node is now the child, so it must be updated before its new parent reads it.
    update();
    r->update();
    return r;
}

DockSegment *DockSegment::rotateRight()
{
    DockSegment *l = left;
    left = l->right;
    l->right = this;
    update();
    l->update();
    return l;
}

// Returns the subtree's root, which may have changed through a rotation, so the caller must store
// it.
DockSegment *DockSegment::insert(DockSegment *node)
{
    const float k = node->key();
    if (k > key()) {
        if (!right) {
            right = node;
            // A new right child comes directly after this node in key order, so it is linked
            // between this node and the old next.
            node->prev = this;
            node->next = next;
            if (next)
                next->prev = node;
            next = node;
        } else {
            right = right->insert(node);
        }
        update();
        if (heightOf(left) - heightOf(right) < -1) {
            // The child's own lean picks the double rotation: a key comparison misjudges a
            // new segment whose key equals the child's (equal keys go left).
            if (heightOf(right->left) > heightOf(right->right))
                right = right->rotateRight();
            return rotateLeft();
        }
    } else {
        if (!left) {
            left = node;
            node->next = this;
            node->prev = prev;
            if (prev)
                prev->next = node;
            prev = node;
        } else {
            left = left->insert(node);
        }
        update();
        if (heightOf(left) - heightOf(right) >= 2) {
            if (heightOf(left->right) > heightOf(left->left))
                left = left->rotateLeft();
            return rotateRight();
        }
    }
    return this;
}

bool DockSegment::overlaps(const DockSegment &probe) const
{
    const float ps0 = probe.spanStart(), ps1 = probe.key();
    // Walls count touching ends as overlap, others do not: a span 0..10 meets a probe 10..20 only
    // if it is a wall.
    if (isWall)
        return key() >= ps0 && ps1 >= spanStart();
    return key() > ps0 && ps1 > spanStart();
}

DockSegment *DockSegment::firstOverlapping(const DockSegment &probe)
{
    // When the probe starts past this key, the left subtree ends too early as well, so only the
    // right side can overlap.
    if (probe.spanStart() <= key()) {
        if (left) {
            if (DockSegment *found = left->firstOverlapping(probe))
                return found;
        }
        if (overlaps(probe))
            return this;
    }
    return right ? right->firstOverlapping(probe) : nullptr;
}

bool DockSegment::behind(const DockSegment &probe, int direction) const
{
    switch (direction) {
    case 0: return std::max(x0, x1) < std::min(probe.x0, probe.x1);
    case 1: return std::min(x0, x1) > std::max(probe.x0, probe.x1);
    case 2: return std::max(y0, y1) < std::min(probe.y0, probe.y1);
    default: return std::min(y0, y1) > std::max(probe.y0, probe.y1);
    }
}

bool DockSegment::gapTo(const DockSegment &probe, int direction, float &gap) const
{
    const bool alongX = direction < 2;
    const float lo = std::max(spanStart(), probe.spanStart());
    const float hi = std::min(key(), probe.key());
    if (lo > hi)
        return false;
    const bool forward = direction == 0 || direction == 2;
    // Motion coordinate of a segment at span height h; a segment with no extent across the
    // motion stands at its end nearest the other one.
    auto motionAt = [&](const DockSegment &s, float h, bool leading) {
        const float s0 = alongX ? s.y0 : s.x0, s1 = alongX ? s.y1 : s.x1;
        const float m0 = alongX ? s.x0 : s.y0, m1 = alongX ? s.x1 : s.y1;
        // This also avoids a division by zero below.
        if (s1 - s0 <= 0.0f)
            return (leading == forward) ? std::max(m0, m1) : std::min(m0, m1);
        const float t = std::min(1.0f, std::max(0.0f, (h - s0) / (s1 - s0)));
        return m0 + (m1 - m0) * t;
    };
    // Both sides are linear over the shared span, so its ends are enough to compare. With
    // direction 0, a probe at x = 2 and a segment from (5,0) to (9,10), both spanning y 0..10, the
    // gaps are 3 and 7, and 3 is kept.
    const float heights[4] = {probe.spanStart(), probe.key(), spanStart(), key()};
    bool found = false;
    float best = 0.0f;
    for (float h : heights) {
        if (h < lo || h > hi)
            continue;
        const float d = motionAt(*this, h, false) - motionAt(probe, h, true);
        // The sign is turned so that a positive gap lies ahead in either direction.
        const float g = forward ? d : -d;
        if (!found || std::fabs(g) < std::fabs(best))
            best = g;
        found = true;
    }
    if (!found)
        return false;
    // Snapping also lifts a tiny overlap such as -0.005 to 0, so collectGaps still accepts it as
    // contact.
    gap = std::fabs(best) < touchGap ? 0.0f : best;
    return true;
}

void DockSegment::collectGaps(const DockSegment &probe, int direction, bool &hit, float &best)
{
    // In tree order, the same segments a walk along next from the first overlapping one meets;
    // subtrees whose spans all start past the probe's end are left out.
    if (minStart > probe.key())
        return;
    if (probe.spanStart() <= key()) {
        if (left)
            left->collectGaps(probe, direction, hit, best);
        if (overlaps(probe) && !behind(probe, direction)) {
            float g;
            if (gapTo(probe, direction, g) && g >= 0.0f && (!hit || g < best)) {
                best = g;
                hit = true;
            }
        }
    }
    if (right)
        right->collectGaps(probe, direction, hit, best);
}

// With nothing in the way it returns false and sets distance to FLT_MAX.
bool DockSegment::freeDistance(const DockSegment &probe, int direction, float &distance)
{
    bool hit = false;
    float best = FLT_MAX;
    collectGaps(probe, direction, hit, best);
    distance = hit ? best : FLT_MAX;
    return hit;
}

void DockSegment::translate(float dx, float dy)
{
    x0 += dx;
    x1 += dx;
    y0 += dy;
    y1 += dy;
    // Only this segment's own span is counted and no tree is reordered, so this suits a segment
    // that stands outside a tree.
    minStart = spanStart();
}
