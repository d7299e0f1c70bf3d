#pragma once

#include "Box3.h"
#include "ModelFace.h"
#include "Shape.h"
#include "Transform3.h"

#include <QVector>

#include <memory>

// A 3-D mesh placed on the design by a 3-D transform and seen from above: its outline is the
// projection of its edges (or of its bounding rectangle) onto the design plane. It is shown
// only; it takes no part in output, hits or snaps.
class ModelShape : public Shape
{
public:
    ModelShape();
    ~ModelShape() override;

    int type() const override { return Kind_Model; }
    PathShape *toPath() override;
    bool isClosed() override { return true; }
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &, Rect2 *, bool *, bool, bool) override {}
    bool hitTestRect(const Rect2 &, bool) override { return false; }
    bool hitTestPoint(Point2, float, Shape **, bool) override { return false; }
    void collectSnapPoints(Point2, float, QVector<SnapCandidate> *, int) override {}
    bool isHidden() const override { return false; }
    void childrenChanged() override {}
    void markChanged() override {}
    void clearChanged() override {}
    bool isVector() const override { return false; }
    bool isFillable() override { return false; }
    void notifyOwnerArray() override;
    bool propertyInfo(int, ShapePropertyInfo *) const override { return false; }
    bool getFloatProperty(int, float *) const override { return false; }
    bool getIntProperty(int, int *) const override { return false; }
    bool setFloatProperty(int, float) override { return false; }
    bool setIntProperty(int, int) override { return false; }

    const Transform3 &transform3d() const { return modelTransform3d; }
    void setTransform3d(const Transform3 &t);
    // The centring transform followed by the model transform.
    const Transform3 &modelTransform();
    // After the vertices or faces were changed from outside.
    void meshChanged();

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    Box3 vertexBox;
    bool vertexBoxStale = true;
    Point3 centre;
    bool centreStale = true;
    bool wireframe = true;
    float previewPpmm = 4.0f;
    QVector<Point3> vertices;
    QVector<ModelFace> faces;
    Transform3 centring;
    Transform3 modelTransform3d;
    Transform3 combined;
    bool combinedStale = true;
    Box3 projectedBox;
    bool projectedBoxStale = true;
    std::unique_ptr<PathShape> outline;

private:
    void rebuildOutline();
};
