#pragma once

#include "Shape.h"

#include <QSet>
#include <QVector>

// An ordered, owning set of child shapes that answers the shape interface as a whole. A child's
// world transform is its own followed by the group's.
class GroupShape : public Shape
{
public:
    GroupShape();
    ~GroupShape() override;

    int type() const override { return Kind_Group; }
    PathShape *toPath() override { return nullptr; }
    bool isClosed() override;
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    bool hitTestRect(const Rect2 &rect, bool includeHidden) override;
    bool hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden) override;
    void collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                           int mask) override;
    bool isHidden() const override;
    bool isOutput() const override;
    void childrenChanged() override;
    void setTransform(const Transform2 &t) override;
    void translate(Point2 offset) override;
    void markChanged() override;
    void clearChanged() override;
    bool isFillable() override;
    void adjustRefCounts(int delta) override;
    int primitiveCount() override;

    void addChild(Shape *child, bool notify);
    // Links child behind after, or at the front when after is null.
    void insertChild(Shape *child, Shape *after, bool notify);
    // Unlinks child without deleting it; the caller owns it from then on.
    void removeChild(Shape *child, bool notify);

    Shape *firstChild() const { return static_cast<Shape *>(children.head); }
    Shape *lastChild() const { return static_cast<Shape *>(children.tail); }
    int childCount() const { return children.count; }

    // Every non-group descendant, depth first in list order.
    QVector<Shape *> leafShapes() const;
    // Children plus the members of nested groups, each nested group counting itself too.
    int shapeCount() const;
    bool containsShape(const Shape *s) const;
    void collectCutSettings(QSet<CutSetting *> &settings) const;
    // Reorders the children nearest first from the corner that the directions pick.
    void orderChildrenByNearest(float dirX, float dirY);

    MinList children{true};

private:
    // markChanged / clearChanged on the non-group descendants that share the group's setting.
    template<typename Fn>
    void forLeavesOnOwnSetting(Fn fn);
};
