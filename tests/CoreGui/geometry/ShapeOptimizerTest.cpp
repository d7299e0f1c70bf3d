// Smoothing and fitting as an undoable command: "Smooth / Optimize shapes" replaces the shapes
// by new ones and leaves the sources as they were.
#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "ShapeOptimizer.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

namespace {

// Paths from plain points, as the geometry fixtures make them (those clash with the selection
// list's name).
PathShape *newPolyline(std::initializer_list<Point2> points, bool closed = false)
{
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 p : points)
        v.append(PathVertex(p));
    QVector<PathPrim> &prims = path->prims.edit();
    for (int i = 0; i + 1 < v.size(); ++i)
        prims.append({PathPrim::Line, i, i + 1});
    if (closed)
        prims.append({PathPrim::Line, v.size() - 1, 0});
    path->invalidate();
    return path;
}

PathShape *newSquare(float x, float y, float side)
{
    return newPolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

class ShapeOptimizerTest : public testing::Test
{
protected:
    ShapeOptimizerTest()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        CurrentDocument = &doc;
        CurrentSelection = &selection;
    }
    ~ShapeOptimizerTest() override
    {
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }
    PathShape *add(PathShape *p)
    {
        p->cutSetting = &setting;
        doc.addShape(p, true);
        return p;
    }
    QVector<Shape *> topLevel() const
    {
        QVector<Shape *> out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            out.append(s);
        return out;
    }

    CutSetting setting;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
};

TEST_F(ShapeOptimizerTest, SmoothedOpenPolylineKeepsItsEndsExactly)
{
    PathShape *zigzag = add(newPolyline({{0, 0}, {10, 3}, {20, -3}, {30, 3}, {40, 0}}));
    ShapeOptimizer op;
    op.shapes = {zigzag};
    ASSERT_TRUE(op.run(2.0f, -1, -1));
    ASSERT_EQ(op.result.size(), 1);
    auto *r = static_cast<PathShape *>(op.result.at(0));
    ASSERT_GT(r->prims.size(), 2);
    EXPECT_EQ(r->verts.at(r->prims.at(0).start).pos, Point2(0, 0));
    EXPECT_EQ(r->verts.at(r->prims.at(r->prims.size() - 1).end).pos, Point2(40, 0));
    EXPECT_FALSE(r->isClosed());
    // the source keeps its five vertices
    EXPECT_EQ(zigzag->verts.size(), 5);
}

TEST_F(ShapeOptimizerTest, WindowOfASmallSquareIsAThirdOfItsPerimeter)
{
    // perimeter 8: a window of 50 is cut to 8/3, so the square rounds but does not collapse
    PathShape *square = add(newSquare(0, 0, 2));
    ShapeOptimizer op;
    op.shapes = {square};
    ASSERT_TRUE(op.run(50.0f, -1, -1));
    auto *r = static_cast<PathShape *>(op.result.at(0));
    EXPECT_TRUE(r->isClosed());
    const Rect2 box = r->boundingBox();
    EXPECT_GT(box.width, 1.0f);
    EXPECT_LT(box.width, 2.0f);
    EXPECT_GT(r->signedArea(), 1.0f);
}

TEST_F(ShapeOptimizerTest, SameSmoothingTwiceSmoothsOnceAndEachRunIsOneUndoGroup)
{
    PathShape *zigzag = add(newPolyline({{0, 0}, {10, 3}, {20, -3}, {30, 3}, {40, 0}}));
    ShapeOptimizer op;
    op.shapes = {zigzag};
    ASSERT_TRUE(op.run(2.0f, 0.01f, 0.01f));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Smooth / Optimize shapes"));
    EXPECT_EQ(topLevel(), op.result) << "the result replaces the source";
    // the dialog undoes the preview and runs again with other tolerances
    GlobalUndoManager.undo();
    EXPECT_EQ(topLevel(), QVector<Shape *>{zigzag});
    ASSERT_TRUE(op.run(2.0f, 0.1f, 0.1f));
    EXPECT_EQ(op.smoothingRuns, 1);
    GlobalUndoManager.undo();
    ASSERT_TRUE(op.run(3.0f, 0.1f, 0.1f));
    EXPECT_EQ(op.smoothingRuns, 2);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
}

TEST_F(ShapeOptimizerTest, NoSmoothingStillReplacesByBakedCopiesAndNothingIsFalse)
{
    PathShape *moved = add(newSquare(0, 0, 2));
    moved->setTransform(Transform2(2, 0, 0, 2, 5, 5));
    ShapeOptimizer op;
    op.shapes = {moved};
    ASSERT_TRUE(op.run(0.0f, -1, -1));
    auto *r = static_cast<PathShape *>(op.result.at(0));
    EXPECT_TRUE(r->transform.isIdentity());
    EXPECT_EQ(r->verts.at(2).pos, Point2(9, 9));
    EXPECT_EQ(op.smoothingRuns, 0);
    ShapeOptimizer none;
    EXPECT_FALSE(none.run(1.0f, 0.1f, 0.1f));
}

} // namespace
