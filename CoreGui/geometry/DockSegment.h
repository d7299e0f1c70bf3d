#pragma once

// One straight edge of the docking search: a probe on a moving shape or a node of the AVL tree
// of edges that the moving shapes run into. Directions: 0 towards +x, 1 towards -x, 2 towards
// +y, 3 towards -y; a segment's facing is the side of its shape that it bounds. The span is the
// extent across the motion (y for facings 0 and 1, x for 2 and 3); the tree's key is its far end.
class DockSegment
{
public:
    DockSegment(float x0, float y0, float x1, float y1, int facing, bool isWall = false);
    // Frees the subtree.
    ~DockSegment();
    DockSegment(const DockSegment &) = delete;
    DockSegment &operator=(const DockSegment &) = delete;

    // AVL insertion keyed by the span's far end, equal keys to the left; returns the new root
    // of this subtree. The prev/next list stays in tree order.
    DockSegment *insert(DockSegment *node);
    // The first segment in tree order whose span overlaps the probe's.
    DockSegment *firstOverlapping(const DockSegment &probe);
    // The smallest non-negative gap along the motion from the probe to a segment of this tree
    // ahead of it; false when none is ahead.
    bool freeDistance(const DockSegment &probe, int direction, float &distance);
    void translate(float dx, float dy);

    float key() const { return facing < 2 ? y1 : x1; }
    float spanStart() const { return facing < 2 ? y0 : x0; }
    bool overlaps(const DockSegment &probe) const;
    // Signed gap along the motion, positive when this segment lies ahead of the probe; false
    // when the spans share nothing.
    bool gapTo(const DockSegment &probe, int direction, float &gap) const;
    // Height of the subtree, 1 for a leaf.
    int treeHeight() const { return height; }

    float x0, y0, x1, y1;
    DockSegment *left = nullptr;
    DockSegment *right = nullptr;
    DockSegment *prev = nullptr;
    DockSegment *next = nullptr;
    bool isWall = false;
    int facing = 0;

private:
    // Kept per node so that insertion stays logarithmic and overlap searches can prune
    // subtrees whose spans all start beyond the probe.
    int height = 1;
    float minStart = 0.0f;

    void update();
    DockSegment *rotateLeft();
    DockSegment *rotateRight();
    bool behind(const DockSegment &probe, int direction) const;
    void collectGaps(const DockSegment &probe, int direction, bool &hit, float &best);
};
