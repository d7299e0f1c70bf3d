// 3-D model shapes: the projected wireframe, bounds under the combined transform, what a model
// takes no part in, and the undo steps that turn and scale it.
#include "DocumentFixtures.h"
#include "ModelShape.h"
#include "PathShape.h"
#include "UndoRotateModel.h"
#include "UndoScaleModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

ModelFace face(std::initializer_list<int> indices)
{
    ModelFace f;
    f.indices = indices;
    return f;
}

// A 10 x 20 x 5 block's corners at z 0 and one at z 5; two faces share the edge 1-2.
std::unique_ptr<ModelShape> model()
{
    auto m = std::make_unique<ModelShape>();
    m->vertices = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 20, 0), Point3(0, 20, 5)};
    m->faces = {face({0, 1, 2}), face({2, 1, 3})};
    m->meshChanged();
    return m;
}

} // namespace

TEST(ModelShapes, WireframeEdges)
{
    struct Case { const char *name; QVector<ModelFace> faces; int verts, prims; };
    const Case cases[] = {
        {"a shared edge once, whatever its direction", {face({0, 1, 2}), face({2, 1, 3})}, 4, 5},
        {"the same face twice", {face({0, 1, 2}), face({0, 1, 2})}, 3, 3},
        {"one index: a vertex and a zero-length line", {face({3})}, 1, 1},
        {"two indices: one edge", {face({0, 1})}, 2, 1},
        {"no faces", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = model();
        m->faces = c.faces;
        m->meshChanged();
        PathShape *p = m->toPath();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->verts.size(), c.verts);
        EXPECT_EQ(p->prims.size(), c.prims);
    }
    auto m = model();
    m->faces = {face({3})};
    m->meshChanged();
    const PathPrim line = m->toPath()->prims.at(0);
    EXPECT_EQ(line.start, line.end);
}

TEST(ModelShapes, ProjectedAboutTheCentreUnderTheModelTransform)
{
    auto m = model();
    m->translate(Point2(100, 50));
    // Centred on the vertex box: x -5..5, y -10..10, then placed at (100, 50).
    EXPECT_EQ(m->boundingBox(), Rect2(95, 40, 10, 20));
    EXPECT_FLOAT_EQ(m->halfWidth, 5);
    EXPECT_FLOAT_EQ(m->halfHeight, 10);
    // The first edge runs from the face's last vertex, (10, 20, 0), to its first.
    const PathShape *p = m->toPath();
    EXPECT_EQ(p->verts.at(0).pos, Point2(5, 10));
    EXPECT_EQ(p->verts.at(1).pos, Point2(-5, -10));

    // Scaled by 2 on x by the model transform.
    Transform3 t;
    t.m11 = 2;
    m->stateFlags = 0;
    m->setTransform3d(t);
    EXPECT_EQ(m->stateFlags & 0xFA, 0xFA);
    EXPECT_EQ(m->boundingBox(), Rect2(90, 40, 20, 20));

    // The box outline is the rectangle of the half sizes.
    m->wireframe = false;
    m->stateFlags |= Shape::outlineStale;
    const PathShape *box = m->toPath();
    ASSERT_EQ(box->verts.size(), 4);
    EXPECT_EQ(box->verts.at(0).pos, Point2(10, -10));
    EXPECT_EQ(box->verts.at(2).pos, Point2(-10, 10));
    EXPECT_EQ(box->prims.size(), 4);
}

TEST(ModelShapes, NoOutputHitsOrSnaps)
{
    auto m = model();
    Shape *hit = nullptr;
    EXPECT_FALSE(m->hitTestPoint(Point2(0, 0), 100, &hit, true));
    EXPECT_FALSE(m->hitTestRect(Rect2(-100, -100, 200, 200), true));
    QVector<SnapCandidate> snaps;
    m->collectSnapPoints(Point2(0, 0), 100, &snaps, 0);
    EXPECT_TRUE(snaps.isEmpty());
    Rect2 extent(1, 1, 1, 1);
    bool started = true;
    m->unionOutputExtent(Transform2(), &extent, &started, true, true);
    EXPECT_EQ(extent, Rect2(1, 1, 1, 1));
    float value = 0;
    EXPECT_FALSE(m->getFloatProperty(0, &value));
    EXPECT_FALSE(m->isVector());
    EXPECT_FALSE(m->isFillable());
}

TEST(ModelShapes, CloneAndFaceIndicesOutOfRange)
{
    auto m = model();
    m->wireframe = false;
    m->previewPpmm = 7;
    Transform3 t;
    t.dz = 3;
    m->setTransform3d(t);
    std::unique_ptr<Shape> copy(m->clone());
    auto *c = static_cast<ModelShape *>(copy.get());
    EXPECT_EQ(c->vertices, m->vertices);
    EXPECT_EQ(c->faces.size(), 2);
    EXPECT_FALSE(c->wireframe);
    EXPECT_FLOAT_EQ(c->previewPpmm, 7);
    EXPECT_FLOAT_EQ(c->transform3d().dz, 3);

    // An index the model has no vertex for adds nothing rather than reading past the list.
    m->wireframe = true;
    m->faces = {face({0, 1, 9})};
    m->meshChanged();
    EXPECT_EQ(m->toPath()->prims.size(), 1);
}

TEST(ModelSteps, RotateAndScaleThenUndoRestoreExactly)
{
    EventRecorder window;
    auto m = model();
    Transform3 start;
    start.dx = 1;
    start.dy = 2;
    start.dz = 3;
    m->setTransform3d(start);

    const float turn[3] = {0, 0, 30};
    UndoRotateModel rotate(m.get(), turn);
    EXPECT_EQ(rotate.name(), QStringLiteral("Rotate Model"));
    const Transform3 &r = m->transform3d();
    // About z only.
    EXPECT_NEAR(r.m11, std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(r.m22, std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(std::fabs(r.m12), 0.5, 1e-6);
    EXPECT_NEAR(r.m12, -r.m21, 1e-6);
    EXPECT_FLOAT_EQ(r.m33, 1);
    for (float v : {r.m13, r.m23, r.m31, r.m32})
        EXPECT_FLOAT_EQ(v, 0);
    EXPECT_FLOAT_EQ(r.dz, 3);
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_SelectionGeometryChanged}));
    const Transform3 turned = r;
    rotate.undo();
    EXPECT_EQ(std::memcmp(&m->transform3d(), &start, sizeof start), 0);
    rotate.redo();
    EXPECT_EQ(std::memcmp(&m->transform3d(), &turned, sizeof turned), 0);
    rotate.undo();

    const float factors[3] = {2, 3, 4};
    UndoScaleModel scale(m.get(), factors);
    EXPECT_EQ(scale.name(), QStringLiteral("Scale Model"));
    EXPECT_FLOAT_EQ(m->transform3d().m11, 2);
    EXPECT_FLOAT_EQ(m->transform3d().m22, 3);
    EXPECT_FLOAT_EQ(m->transform3d().m33, 4);
    // The translation row is scaled too.
    EXPECT_FLOAT_EQ(m->transform3d().dx, 2);
    EXPECT_FLOAT_EQ(m->transform3d().dy, 6);
    EXPECT_FLOAT_EQ(m->transform3d().dz, 12);
    scale.undo();
    EXPECT_EQ(std::memcmp(&m->transform3d(), &start, sizeof start), 0);
}
