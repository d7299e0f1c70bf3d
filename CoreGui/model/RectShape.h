#pragma once

#include "Shape.h"

#include <memory>

// A rectangle centred on its origin, with rounded (positive radius) or inverted (negative
// radius) corners.
class RectShape : public Shape
{
public:
    RectShape();
    RectShape(float width, float height, float cornerRadius = 0.0f);
    ~RectShape() override;

    int type() const override { return Kind_Rect; }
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
    bool setFloatProperty(int index, float value) override;

    // Stores the radius limited by magnitude to both half sizes, keeping its sign.
    void setCornerRadius(float radius);

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float cornerRadius = 0.0f;
    std::unique_ptr<PathShape> outline;

private:
    void rebuildOutline();
};
