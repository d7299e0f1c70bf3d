/*
 * Drives the corner-rounding tool with simulated hovers, clicks, drags and keys, then checks the
 * resulting vertices, the undo history and the selection. Tests start with a selected square and a
 * radius held in the host, and override either where the case needs it. The hover comes first: it
 * classifies the corner and prepares the construction that the following click or key applies. A
 * corner between two straight sides is edited within its path, whereas a rectangle or a corner
 * beside a curve ends up as a new shape in the document.
 */
#include "ShapeToolsFixture.h"

#include "CubicBezier.h"
#include "EllipseShape.h"
#include "FilletTool.h"
#include "PathShape.h"
#include "UndoNode.h"

#include <cmath>

class FilletToolTest : public ShapeToolTest
{
protected:
    void SetUp() override
    {
        ShapeToolTest::SetUp();
        // About 4 px per millimetre.
        canvas->zoomToRect(Point2(60, 60), Point2(200, 240));
        host.radius = 2.0f;
        // 20 mm sides, counter-clockwise; vertex 1 is the corner (120, 100).
        square = addPath({{100, 100}, {120, 100}, {120, 120}, {100, 120}}, true);
        select({square});
        useTool(ToolId_Fillet);
    }

    // Yields null while another tool is current, so call it only with the fillet tool active.
    FilletTool *fillet() { return dynamic_cast<FilletTool *>(canvas->tool()); }
    QString newestStep() const
    {
        UndoNode *n = GlobalUndoManager.newestUndo();
        return n ? n->name() : QString();
    }
    // Vertices are stored in local coordinates and mapped to world before comparing. Checks that a
    // corner is gone pass a wider tolerance, so that a slightly displaced leftover still counts as
    // present.
    static bool hasVertexAt(Shape *s, Point2 p, float tol = 1e-3f)
    {
        PathShape *path = s->toPath();
        const Transform2 w = s->worldTransform();
        for (const PathVertex &v : path->verts)
            if ((w.map(v.pos) - p).length() < tol)
                return true;
        return false;
    }
    // The modifier stays held for the whole click and is dropped afterwards, so it cannot leak
    // into the next one.
    void clickWith(Point2 w, Qt::KeyboardModifiers mods)
    {
        KeyboardModifiers::hold(mods);
        click(w);
        KeyboardModifiers::release();
    }
    int cursor() { return canvas->tool()->cursorEntry(); }

    PathShape *square = nullptr;
};

TEST_F(FilletToolTest, TheRadiusEntryShowsExactlyWhileTheToolIsCurrent)
{
    // SetUp has already made the fillet tool current, so leave it first and empty the host's log;
    // the exact list comparisons below then see one message per switch.
    useTool(ToolId_Selection);
    host.take();
    canvas->setTool(ToolId_Fillet);
    EXPECT_EQ(host.take(), QStringList({QStringLiteral("radiusVisible 1")}));
    canvas->setTool(ToolId_Selection);
    EXPECT_EQ(host.take(), QStringList({QStringLiteral("radiusVisible 0")}));
}

// r = 2 at a square corner of 20 mm sides: the tangent points lie 2 mm from the corner.
TEST_F(FilletToolTest, ASquareCornerIsRoundedBetweenTangentPoints)
{
    move(at(Point2(120, 100)));
    EXPECT_EQ(fillet()->hoverResult(), FilletTool::Hover_CanRound);
    EXPECT_TRUE(fillet()->twoLine());
    EXPECT_EQ(cursor(), UITool::Cursor_FilletPoint);
    click(Point2(120, 100));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(newestStep(), QStringLiteral("Radius corner"));
    EXPECT_TRUE(hasVertexAt(square, Point2(118, 100)));
    EXPECT_TRUE(hasVertexAt(square, Point2(120, 102)));
    EXPECT_FALSE(hasVertexAt(square, Point2(120, 100), 0.1f));
    // The arc's middle lies r from the centre (118, 102).
    bool arcFound = false;
    for (int i = 0; i < square->prims.size(); ++i) {
        Point2 c[4];
        if (!square->bezierAt(i, c))
            continue;
        // Without this flag a result made of lines alone would pass, because the distance check
        // would not run.
        arcFound = true;
        EXPECT_NEAR((CubicBezierPoint(c[0], c[1], c[2], c[3], 0.5f) - Point2(118, 102)).length(),
                    2.0f, 1e-3f);
    }
    EXPECT_TRUE(arcFound);
    GlobalUndoManager.undo();
    // The same pointer is read after rounding, undo and redo: this kind of rounding changes the
    // square in place.
    EXPECT_EQ(square->verts.size(), 4);
    EXPECT_TRUE(hasVertexAt(square, Point2(120, 100)));
    GlobalUndoManager.redo();
    EXPECT_TRUE(hasVertexAt(square, Point2(118, 100)));
}

// r < 0 cuts a quarter circle of |r| about the corner itself.
TEST_F(FilletToolTest, ANegativeRadiusCutsANotch)
{
    host.radius = -3.0f;
    move(at(Point2(120, 100)));
    ASSERT_EQ(fillet()->hoverResult(), FilletTool::Hover_CanRound);
    click(Point2(120, 100));
    EXPECT_TRUE(hasVertexAt(square, Point2(117, 100)));
    EXPECT_TRUE(hasVertexAt(square, Point2(120, 103)));
    int arcs = 0;
    for (int i = 0; i < square->prims.size(); ++i) {
        Point2 c[4];
        if (!square->bezierAt(i, c))
            continue;
        ++arcs;
        // The middle should lie near (117.88, 102.12), as 3 / sqrt(2) is about 2.12. Distance
        // alone would also accept an arc bulging outside the square; the two inequalities pin it
        // to the inside.
        const Point2 mid = CubicBezierPoint(c[0], c[1], c[2], c[3], 0.5f);
        EXPECT_NEAR((mid - Point2(120, 100)).length(), 3.0f, 1e-3f);
        EXPECT_LT(mid.x, 120.0f);
        EXPECT_GT(mid.y, 100.0f);
    }
    EXPECT_EQ(arcs, 1);
}

TEST_F(FilletToolTest, CollinearSidesAndTheFirstVertexOfAnOpenPathHaveNoRoom)
{
    // Vertex 1 sits between two horizontal sides, so there is no angle to round. Vertex 0 has just
    // one side, because the path is open.
    PathShape *straight = addPath({{100, 150}, {110, 150}, {120, 150}, {120, 170}}, false);
    select({straight});
    move(at(Point2(110, 150)));
    EXPECT_EQ(fillet()->hoverResult(), FilletTool::Hover_NoRoom);
    EXPECT_EQ(cursor(), UITool::Cursor_FilletNoSpace);
    move(at(Point2(100, 150)));
    EXPECT_EQ(fillet()->hoverResult(), FilletTool::Hover_NoRoom);
    // Such a click is a selection click, and the selection stays as it is.
    click(Point2(100, 150));
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(straight->verts.size(), 4);
}

TEST_F(FilletToolTest, ARectangleCornerIsConvertedAndRoundedAsOneStep)
{
    RectShape *r = addRect(140, 140, 20, 20);
    select({r});
    move(at(Point2(160, 140)));
    ASSERT_EQ(fillet()->hoverResult(), FilletTool::Hover_CanRound);
    click(Point2(160, 140));
    ASSERT_EQ(undoCount(), 1);
    // The index is used as a truth value: zero means the shape is not in the document.
    EXPECT_FALSE(doc.indexOfShape(r));
    Shape *made = doc.lastShape();
    EXPECT_EQ(made->type(), Shape::Kind_Path);
    EXPECT_TRUE(hasVertexAt(made, Point2(158, 140)));
    EXPECT_TRUE(hasVertexAt(made, Point2(160, 142)));
    // One undo must take back the rounding and also bring the original rectangle object back.
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(r));
    GlobalUndoManager.redo();
    EXPECT_FALSE(doc.indexOfShape(r));
}

TEST_F(FilletToolTest, AFailedRoundingDoesNotLeaveTheConversion)
{
    RectShape *r = addRect(140, 140, 20, 20);
    select({r});
    // No hover has prepared a construction: the rounding fails after the conversion.
    EXPECT_FALSE(fillet()->roundCorner(r, 1));
    EXPECT_TRUE(doc.indexOfShape(r));
    // Adding a shape through the fixture records no step, so anything undoable here would come
    // from the failed rounding.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(FilletToolTest, ARoundingMadeHereIsFoundAndRemoved)
{
    move(at(Point2(120, 100)));
    click(Point2(120, 100));
    ASSERT_EQ(undoCount(), 1);
    // The arc's middle, off its end points.
    const Point2 mid = Point2(118, 102) + Point2(std::sqrt(2.0f), -std::sqrt(2.0f));
    move(at(mid));
    EXPECT_EQ(cursor(), UITool::Cursor_PointCorner);
    click(mid);
    ASSERT_EQ(undoCount(), 2);
    EXPECT_EQ(newestStep(), QStringLiteral("Remove Radiused Corner"));
    EXPECT_TRUE(hasVertexAt(square, Point2(120, 100), 1e-3f));
    EXPECT_FALSE(hasVertexAt(square, Point2(118, 100), 0.1f));
    GlobalUndoManager.undo();
    EXPECT_TRUE(hasVertexAt(square, Point2(118, 100)));
}

// With r = 0 nothing rounds; clicks choose among paths, rectangles and polygons and never
// leave the selection empty.
TEST_F(FilletToolTest, WithoutARadiusEveryClickSelects)
{
    host.radius = 0.0f;
    RectShape *r = addRect(140, 140, 20, 20);
    auto *e = new EllipseShape(10, 10);
    e->translate(Point2(180, 200));
    e->cutSetting = &layer.setting;
    doc.addShape(e, false);

    click(Point2(120, 100));
    EXPECT_EQ(square->verts.size(), 4);
    EXPECT_EQ(undoCount(), 0);
    click(Point2(160, 150));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({r}));
    // Aimed at the ellipse's outline, 10 to the right of its centre. An ellipse is not eligible,
    // so the rectangle stays selected.
    click(Point2(190, 200));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({r}));
    click(Point2(80, 200));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({r}));
    // Ctrl-clicking the sole selected shape would empty the selection, so it is kept.
    clickWith(Point2(160, 150), Qt::ControlModifier);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({r}));
    clickWith(Point2(110, 100), Qt::ShiftModifier);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({r, square}));
    // Two clicks changed the selection, the plain one on the rectangle and the Shift one on the
    // square; the others recorded nothing.
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(FilletToolTest, ABandFromEmptyCanvasSelectsTheShapesInside)
{
    RectShape *r = addRect(140, 140, 20, 20);
    // Starts 5 mm outside the rectangle and clear of the square. The final band, 135 to 165 both
    // ways, encloses the rectangle alone, so the square drops out of the selection.
    press(Point2(135, 135));
    EXPECT_TRUE(canvas->tool()->hasActiveEdit());
    drag(Point2(150, 150));
    drag(Point2(165, 165));
    release(Point2(165, 165));
    EXPECT_FALSE(canvas->tool()->hasActiveEdit());
    EXPECT_EQ(selection.shapes, QVector<Shape *>({r}));
}

// A line meeting a curve: the offset polylines find the centre.
TEST_F(FilletToolTest, ACornerBesideACurveUsesTheGeneralConstruction)
{
    auto *path = new PathShape();
    // The usual handle length for a cubic quarter circle, about 11.05 here; the curve runs from
    // (120, 140) to (100, 160) about (100, 140).
    const float k = 20.0f * 0.5522847f;
    path->verts.edit() = {PathVertex(Point2(100, 140)),
                          PathVertex(Point2(120, 140), Point2(120, 140 + k), Point2(1, 0)),
                          PathVertex(Point2(100, 160), Point2(1, 0), Point2(100 + k, 160))};
    path->prims.edit() = {line(0, 1), cubic(1, 2), line(2, 0)};
    path->cutSetting = &layer.setting;
    path->invalidate();
    doc.addShape(path, false);
    select({path});
    move(at(Point2(120, 140)));
    ASSERT_EQ(fillet()->hoverResult(), FilletTool::Hover_CanRound);
    EXPECT_FALSE(fillet()->twoLine());
    // The centre lies r inside both the line and the quarter circle of radius 20.
    const Point2 c = fillet()->generalCentre();
    // Line at y = 140 plus 2 gives 142, and 20 - 2 gives 18 from the circle's centre. The
    // tolerance is looser than elsewhere because polylines approximate the offset curve.
    EXPECT_NEAR(c.y, 142.0f, 0.05f);
    EXPECT_NEAR((c - Point2(100, 140)).length(), 18.0f, 0.05f);
    click(Point2(120, 140));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(newestStep(), QStringLiteral("Round Corner"));
    Shape *made = doc.lastShape();
    EXPECT_NE(made, path);
    EXPECT_FALSE(hasVertexAt(made, Point2(120, 140), 0.1f));
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(path));
}

TEST_F(FilletToolTest, KeysFDAndTAreKept)
{
    // F rounds the hovered corner without a click, so the pointer must be there first. D and T are
    // accepted but record no step.
    move(at(Point2(120, 100)));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_D));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_T));
    EXPECT_EQ(undoCount(), 0);
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_F));
    EXPECT_EQ(newestStep(), QStringLiteral("Radius corner"));
}
