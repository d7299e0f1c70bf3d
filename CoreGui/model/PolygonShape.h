#pragma once

#include "Shape.h"

#include <memory>

// A regular polygon inscribed in the ellipse of two radii, centred on its origin.
class PolygonShape : public Shape
{
public:
    PolygonShape();
    PolygonShape(float radiusX, float radiusY, int sides);
    ~PolygonShape() override;

    int type() const override { return Kind_Polygon; }
    PathShape *toPath() override;
    bool isClosed() override { return true; }
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    void collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                           int mask) override;
    bool isFillable() override { return true; }
    void notifyOwnerArray() override;

    int propertyCount() const override { return 6; }
    bool propertyInfo(int index, ShapePropertyInfo *out) const override;
    bool getFloatProperty(int index, float *out) const override;
    bool getIntProperty(int index, int *out) const override;
    bool setFloatProperty(int index, float value) override;
    bool setIntProperty(int index, int value) override;

    // Corner i in local coordinates; corner 0 lies half a step clockwise from the top.
    Point2 corner(int i) const;

    float radiusX = 0.0f;
    float radiusY = 0.0f;
    int sides = 6;
    std::unique_ptr<PathShape> outline;

private:
    void rebuildOutline();
    void contentChanged();
};
