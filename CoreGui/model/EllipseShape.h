#pragma once

#include "Shape.h"

#include <memory>

// An axis-aligned ellipse centred on its origin, drawn as four cubic quarter arcs.
class EllipseShape : public Shape
{
public:
    EllipseShape();
    EllipseShape(float radiusX, float radiusY);
    ~EllipseShape() override;

    int type() const override { return Kind_Ellipse; }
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

    int propertyCount() const override { return 5; }
    bool propertyInfo(int index, ShapePropertyInfo *out) const override;
    bool getFloatProperty(int index, float *out) const override;
    bool setFloatProperty(int index, float value) override;

    float radiusX = 0.0f;
    float radiusY = 0.0f;
    std::unique_ptr<PathShape> outline;

private:
    void rebuildOutline();
    // The points that bound the curve: four mirrored points per sample of a quarter.
    template<typename Fn>
    void forEachSample(Fn fn) const;
};
