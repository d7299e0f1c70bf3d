// Rotating, shearing, positioning, mirroring and baking shapes as undo steps: each change is
// undone exactly from what the step saved, and shapes that must stay do.
#include "GroupShape.h"
#include "PathFixtures.h"
#include "ShapeStepFixture.h"
#include "UndoBakeTransform.h"
#include "UndoMirrorShapes.h"
#include "UndoRotateShapes.h"
#include "UndoSetShapePositions.h"
#include "UndoSetShapeTransforms.h"
#include "UndoShearShapes.h"

#include <cmath>
#include <memory>

namespace {

// As a float this is not exactly a quarter turn, so its cosine comes out near -4e-8 instead of 0.
// The matrix checks below therefore compare within a tolerance.
constexpr float halfPi = 1.5707964f;

class UndoTransformStepsTest : public ShapeStepFixture {};

TEST_F(UndoTransformStepsTest, AQuarterTurnAboutACentreAndItsExactUndo)
{
    auto *rect = new RectShape(4, 2);
    doc.addShape(rect, true);
    window.take();
    // Points are rows multiplied from the left, so x' = y + dx and y' = -x + dy. The centre must
    // map onto itself: 7 = 3 + dx gives dx = 4, which is cx - cy, and 3 = -7 + dy gives dy = 10,
    // which is cx + cy.
    const float cx = 7, cy = 3;
    UndoRotateShapes step({rect}, halfPi, Point2(cx, cy));
    const Transform2 &t = rect->transform;
    EXPECT_NEAR(t.m11, 0, 1e-6f);
    EXPECT_NEAR(t.m12, -1, 1e-6f);
    EXPECT_NEAR(t.m21, 1, 1e-6f);
    EXPECT_NEAR(t.m22, 0, 1e-6f);
    EXPECT_NEAR(t.dx, cx - cy, 1e-5f);
    EXPECT_NEAR(t.dy, cx + cy, 1e-5f);
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_SelectionGeometryChanged}));
    step.undo();
    EXPECT_EQ(rect->transform, Transform2());
    // Undo uses up the saved transforms, so redo cannot lean on them and has to turn the shape
    // afresh from where undo left it.
    EXPECT_TRUE(step.savedTransforms.isEmpty());
    step.redo();
    EXPECT_NEAR(rect->transform.dy, cx + cy, 1e-5f);
    EXPECT_EQ(step.name(), QStringLiteral("Rotate Selection"));
}

TEST_F(UndoTransformStepsTest, RotatingOnlyLockedShapesChangesNothingButStillTells)
{
    Shape *a = place(QStringLiteral("a"), 0);
    a->setUser(Shape::locked, true);
    const Transform2 before = a->transform;
    window.take();
    // The step skips a locked shape and saves nothing for it, so its undo must cope with an empty
    // list.
    UndoRotateShapes step({a}, 1.0f, Point2(0, 0));
    EXPECT_EQ(a->transform, before);
    EXPECT_TRUE(step.savedTransforms.isEmpty());
    step.undo();
    EXPECT_EQ(a->transform, before);
    // Nothing was taken in between, so this holds two pairs: one from constructing the step and
    // one from undoing it.
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_SelectionGeometryChanged,
                                           LE_ShapesModified, LE_SelectionGeometryChanged}));
}

TEST_F(UndoTransformStepsTest, ShearAboutTheCentreAndBack)
{
    Shape *a = place(QStringLiteral("a"), 0);   // translation (5, 5)
    window.take();
    UndoShearShapes step({a}, Point2(0.5f, 0), Point2(0, 5));
    // Row (m21, m22) = (0, 1) becomes (0.5, 1); the translation row (5, 0) about the centre
    // keeps its x, as x moves by 0.5 times the height above the centre.
    EXPECT_EQ(a->transform, Transform2(1, 0, 0.5f, 1, 5, 5));
    // A shear announces changed shape properties, where a rotation announces modified shapes.
    EXPECT_EQ(window.take(),
              (QVector<int>{LE_ShapePropertiesChanged, LE_SelectionGeometryChanged}));
    step.undo();
    EXPECT_EQ(a->transform, Transform2(1, 0, 0, 1, 5, 5));
    EXPECT_EQ(step.name(), QStringLiteral("Shear Selection"));
}

TEST_F(UndoTransformStepsTest, PositionsMoveEveryShapeByItsOwnOffsetLockedOrNot)
{
    Shape *a = place(QStringLiteral("a"), 0);
    Shape *b = place(QStringLiteral("b"), 20);
    b->setUser(Shape::locked, true);
    const std::string before = state();
    // Offsets are matched to shapes by index and added to the translation: a goes from (5, 5) to
    // (6, 7), b from x 25 to 22. Unlike a rotation, this step also moves locked shapes.
    UndoSetShapePositions step({a, b}, {Point2(1, 2), Point2(-3, 0)});
    EXPECT_EQ(a->transform.dx, 6.0f);
    EXPECT_EQ(a->transform.dy, 7.0f);
    EXPECT_EQ(b->transform.dx, 22.0f);
    step.undo();
    EXPECT_EQ(state(), before);
}

class CountingGroup : public GroupShape
{
public:
    // Counts the call, then forwards it so that the group still does its own update.
    void childrenChanged() override
    {
        ++notified;
        GroupShape::childrenChanged();
    }
    int notified = 0;
};

TEST_F(UndoTransformStepsTest, TwoMembersOfOneGroupNotifyItOnce)
{
    auto *group = new CountingGroup();
    Shape *a = make(QStringLiteral("a"), 0);
    Shape *b = make(QStringLiteral("b"), 20);
    group->addChild(a, false);
    group->addChild(b, false);
    doc.addShape(group, true);
    // Building the group may already have notified it; from here the count covers the step alone.
    group->notified = 0;
    const Transform2 ta = a->transform, tb = b->transform;
    // The given matrices replace the old ones and are not combined with them, so a loses its
    // translation. The empty name makes the step fall back to its default name.
    UndoSetShapeTransforms step({a, b}, {Transform2(2, 0, 0, 2, 0, 0), Transform2()},
                                QString());
    EXPECT_EQ(group->notified, 1);
    EXPECT_EQ(a->transform, Transform2(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(step.name(), QStringLiteral("Set shape positions"));
    step.undo();
    EXPECT_EQ(group->notified, 2);
    EXPECT_EQ(a->transform, ta);
    EXPECT_EQ(b->transform, tb);
    EXPECT_EQ(UndoSetShapeTransforms({}, {}, QStringLiteral("Nest Shapes")).name(),
              QStringLiteral("Nest Shapes"));
}

TEST_F(UndoTransformStepsTest, MirrorAddsCopiesAndAnUndoneMirrorDeletesThem)
{
    Shape *a = place(QStringLiteral("a"), 0);
    const int shapesBefore = liveShapeCount;
    const std::string before = state();
    // Held by pointer so that the test can destroy the step at a chosen moment, before the
    // document goes.
    auto step = std::make_unique<UndoMirrorShapes>(QVector<Shape *>{a},
                                                   Transform2(-1, 0, 0, 1, 0, 0));
    ASSERT_EQ(step->copies.size(), 1);
    EXPECT_EQ(doc.lastShape(), step->copies.at(0));
    // The x axis is negated, so the translation (5, 5) becomes (-5, 5).
    EXPECT_EQ(step->copies.at(0)->transform, Transform2(-1, 0, 0, 1, -5, 5));
    EXPECT_EQ(a->transform, Transform2(1, 0, 0, 1, 5, 5));
    // The copy uses the same layer as its original, so the layer counts both.
    EXPECT_EQ(layer.setting.refCount, 2);
    step->undo();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(step->holdsCopies);
    // After an undo the copies belong to the step, and destroying it must delete them.
    step.reset();
    EXPECT_EQ(liveShapeCount, shapesBefore);
}

TEST_F(UndoTransformStepsTest, BakingPutsTheTransformIntoTheVerticesAndBack)
{
    auto square = makeSquare();
    square->setTransform(Transform2(2, 0, 0, 1, 3, 4));
    // A copy taken before baking, as the step rewrites the vertices in place.
    const QVector<PathVertex> verts = square->verts.items();
    window.take();
    UndoBakeTransform step(square.get());
    EXPECT_TRUE(square->transform.isIdentity());
    // Corner (10, 0) is doubled in x and then moved by (3, 4): 2 * 10 + 3 = 23 and 0 + 4 = 4.
    EXPECT_EQ(square->verts.at(1).pos, Point2(23, 4));
    step.undo();
    EXPECT_EQ(square->transform, Transform2(2, 0, 0, 1, 3, 4));
    EXPECT_EQ(square->verts.at(1).pos, verts.at(1).pos);
    step.redo();
    EXPECT_EQ(square->verts.at(2).pos, Point2(23, 14));
    // One message each for construction, undo and redo.
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_ShapesModified,
                                           LE_ShapesModified}));
}

TEST_F(UndoTransformStepsTest, BakingAnIdentityDoesNothingAndSendsNothing)
{
    auto square = makeSquare();
    window.take();
    UndoBakeTransform step(square.get());
    step.undo();
    step.redo();
    // With this flag off, undo and redo do nothing either, so the vertices are neither rewritten
    // nor announced.
    EXPECT_FALSE(step.applies);
    EXPECT_TRUE(window.take().isEmpty());
    EXPECT_EQ(square->verts.at(1).pos, Point2(10, 0));
}

} // namespace
