#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeCloser.h"
#include "ShapeList.h"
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

class ShapeCloserTest : public testing::Test
{
protected:
    ShapeCloserTest()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        CurrentDocument = &doc;
        CurrentSelection = &selection;
    }
    ~ShapeCloserTest() override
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

TEST_F(ShapeCloserTest, ClosableShapesAreReplacedInPlaceInOneStep)
{
    // a square open by 0.5 at its start, and one open by 5
    PathShape *nearly = add(newPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5f}}));
    PathShape *wide = add(newPolyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}}));
    ShapeCloser closer;
    closer.shapes = {nearly, wide};
    ASSERT_TRUE(closer.closeShapes(1.0f, false));
    EXPECT_EQ(closer.openCount, 2u);
    EXPECT_EQ(closer.closedCount, 1u);
    ASSERT_EQ(closer.closedCopies.size(), 2);
    EXPECT_EQ(closer.closedCopies.at(1), nullptr);
    Shape *copy = closer.closedCopies.at(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isClosed());
    EXPECT_EQ(topLevel(), (QVector<Shape *>{copy, wide}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Close Shapes"));
    GlobalUndoManager.undo();
    EXPECT_EQ(topLevel(), (QVector<Shape *>{nearly, wide}));
    EXPECT_FALSE(nearly->isClosed()) << "the source is not changed";
    GlobalUndoManager.redo();
    EXPECT_EQ(topLevel(), (QVector<Shape *>{copy, wide}));
}

TEST_F(ShapeCloserTest, NothingClosableRecordsNothing)
{
    PathShape *wide = add(newPolyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}}));
    ShapeCloser closer;
    closer.shapes = {wide};
    EXPECT_FALSE(closer.closeShapes(1.0f, false));
    EXPECT_EQ(closer.openCount, 1u);
    EXPECT_EQ(closer.closedCount, 0u);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    ShapeCloser empty;
    EXPECT_FALSE(empty.closeShapes(1.0f, false));
}

} // namespace
