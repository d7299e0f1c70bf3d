#include "ShapeToolsFixture.h"

#include "EllipseShape.h"
#include "PathShape.h"
#include "ProjectFile.h"
#include "ShapeMakerTool.h"
#include "UndoNode.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

class ShapeMakerToolTest : public ShapeToolTest
{
protected:
    void SetUp() override
    {
        ShapeToolTest::SetUp();
        canvas->zoomToRect(Point2(60, 60), Point2(200, 200));
    }

    EllipseShape *addCircle(Point2 centre, float r)
    {
        auto *e = new EllipseShape(r, r);
        e->translate(centre);
        e->cutSetting = &layer.setting;
        doc.addShape(e, false);
        return e;
    }
    // An open polyline through the points.
    PathShape *addCut(const std::vector<Point2> &points)
    {
        auto *path = new PathShape;
        for (Point2 p : points)
            path->verts.edit().append(PathVertex(p));
        for (int k = 1; k < int(points.size()); ++k)
            path->prims.edit().append(line(k - 1, k));
        path->cutSetting = &layer.setting;
        path->invalidate();
        doc.addShape(path, false);
        return path;
    }
    ShapeMakerTool *maker() { return dynamic_cast<ShapeMakerTool *>(canvas->tool()); }
    void start(const QVector<Shape *> &shapes)
    {
        select(shapes);
        useTool(ToolId_ShapeMaker);
        ASSERT_TRUE(maker());
    }
    // The regions' areas, smallest first.
    QVector<float> areas(bool keptOnly = false)
    {
        QVector<float> out;
        for (const ShapeMakerRegion &r : maker()->regions())
            if (r.outline && (!keptOnly || r.kept))
                out << std::fabs(r.outline->signedArea());
        std::sort(out.begin(), out.end());
        return out;
    }
    QVector<Shape *> topShapes()
    {
        QVector<Shape *> out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            out << s;
        return out;
    }
    // Two 20 mm circles 20 mm apart: a lens of 2r²·acos(1/2) - 10·√1200 = 491.35 mm² and two
    // crescents of 400π - 491.35 = 765.29 mm².
    void twoCircles()
    {
        a = addCircle(Point2(100, 100), 20);
        b = addCircle(Point2(120, 100), 20);
    }

    void expectCircleCut()
    {
        EXPECT_EQ(maker()->crossings().size(), 2);
        const QVector<float> got = areas();
        ASSERT_EQ(got.size(), 2);
        EXPECT_NEAR(got[0], 430.42f, 2.0f);
        EXPECT_NEAR(got[1], 826.22f, 2.0f);
    }

    Shape *a = nullptr;
    Shape *b = nullptr;
};

TEST_F(ShapeMakerToolTest, TwoOverlappingCirclesGiveALensAndTwoCrescents)
{
    twoCircles();
    start({a, b});
    const QVector<float> got = areas();
    ASSERT_EQ(got.size(), 3);
    EXPECT_NEAR(got[0], 491.35f, 3.0f);
    EXPECT_NEAR(got[1], 765.29f, 3.0f);
    EXPECT_NEAR(got[2], 765.29f, 3.0f);
    // The inputs left the document for the regions.
    EXPECT_FALSE(doc.indexOfShape(a));
    EXPECT_FALSE(doc.indexOfShape(b));
    EXPECT_EQ(doc.shapes.count, 3);
}

TEST_F(ShapeMakerToolTest, ALineAcrossAClosedShapeSplitsItInTwo)
{
    RectShape *r = addRect(100, 100, 40, 40);
    PathShape *cut = addPath({{90, 120}, {150, 120}}, false);
    start({r, cut});
    EXPECT_EQ(maker()->crossings().size(), 2);
    const QVector<float> got = areas();
    ASSERT_EQ(got.size(), 2);
    EXPECT_NEAR(got[0], 800.0f, 0.1f);
    EXPECT_NEAR(got[1], 800.0f, 0.1f);
    // The halves' ends met, so they were closed onto their first vertex.
    for (const ShapeMakerRegion &region : maker()->regions()) {
        PathShape *o = region.outline;
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->isClosed());
        EXPECT_EQ(o->prims.at(o->prims.size() - 1).end, 0);
        EXPECT_EQ(o->verts.size(), o->prims.size());
    }
}

// A segment meets a curve with either one first in the document. The chord 5 mm off the centre
// of a 20 mm circle leaves 400·acos(1/4) - 5·√375 = 430.42 mm² and 400π - 430.42 = 826.22 mm².
TEST_F(ShapeMakerToolTest, ALineAcrossACircleCutsItInTwo)
{
    PathShape *cut = addPath({{70, 105}, {130, 105}}, false);
    EllipseShape *circle = addCircle(Point2(100, 100), 20);
    start({cut, circle});
    expectCircleCut();
}

TEST_F(ShapeMakerToolTest, ACircleUnderALineIsCutInTwo)
{
    EllipseShape *circle = addCircle(Point2(100, 100), 20);
    PathShape *cut = addPath({{70, 105}, {130, 105}}, false);
    start({circle, cut});
    expectCircleCut();
}

// A line through the joints of a circle's quarters: each crossing found at the end of one
// quarter is found again at the start of the next and must count once, as must one at a
// vertex of the line. A 20 mm circle cut through its centre leaves two halves of
// 200π = 628.32 mm²; the chord from (120,100) to (100,120) cuts off a quarter less its
// triangle, 100π - 200 = 114.16 mm², and leaves 400π - 114.16 = 1142.48 mm².
struct CircleJointCase
{
    const char *name;
    std::vector<Point2> cut;
    bool lineFirst;
    float smaller, larger;
};

void PrintTo(const CircleJointCase &c, std::ostream *out)
{
    *out << c.name;
}

class ShapeMakerCircleJointTest : public ShapeMakerToolTest,
                                  public ::testing::WithParamInterface<CircleJointCase>
{
};

TEST_P(ShapeMakerCircleJointTest, TheLineCutsTheCircleOnceAtEachJoint)
{
    const CircleJointCase &c = GetParam();
    PathShape *cut = nullptr;
    if (c.lineFirst)
        cut = addCut(c.cut);
    EllipseShape *circle = addCircle(Point2(100, 100), 20);
    if (!c.lineFirst)
        cut = addCut(c.cut);
    start({cut, circle});
    EXPECT_EQ(maker()->crossings().size(), 2);
    const QVector<float> got = areas();
    ASSERT_EQ(got.size(), 2);
    EXPECT_NEAR(got[0], c.smaller, 1.0f);
    EXPECT_NEAR(got[1], c.larger, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
        Lines, ShapeMakerCircleJointTest,
        ::testing::Values(
                CircleJointCase{"AcrossTheCentreLineFirst", {{70, 100}, {130, 100}}, true, 628.32f, 628.32f},
                CircleJointCase{"AcrossTheCentreCircleFirst", {{70, 100}, {130, 100}}, false, 628.32f, 628.32f},
                CircleJointCase{"AcrossTheCentreLeftward", {{130, 100}, {70, 100}}, true, 628.32f, 628.32f},
                CircleJointCase{"DownTheCentre", {{100, 70}, {100, 130}}, true, 628.32f, 628.32f},
                CircleJointCase{"WithAVertexOnAJoint", {{70, 100}, {80, 100}, {130, 100}}, true, 628.32f, 628.32f},
                CircleJointCase{"AChordBetweenTwoJoints", {{130, 90}, {90, 130}}, true, 114.16f, 1142.48f},
                CircleJointCase{"TheChordCircleFirst", {{90, 130}, {130, 90}}, false, 114.16f, 1142.48f}),
        [](const ::testing::TestParamInfo<CircleJointCase> &info) { return std::string(info.param.name); });

// A vertex of an open cut lying on the outline meets it once, not once per segment.
TEST_F(ShapeMakerToolTest, ACutWithAVertexOnTheOutlineCrossesItOnce)
{
    RectShape *r = addRect(100, 100, 40, 40);
    PathShape *cut = addCut({{90, 120}, {100, 120}, {150, 120}});
    start({r, cut});
    EXPECT_EQ(maker()->crossings().size(), 2);
    EXPECT_EQ(areas(), QVector<float>({800, 800}));
}

TEST_F(ShapeMakerToolTest, AFigureEightAloneGivesNoRegion)
{
    PathShape *eight = addPath({{100, 100}, {120, 120}, {120, 100}, {100, 120}}, true);
    start({eight});
    EXPECT_TRUE(maker()->crossings().isEmpty());
    EXPECT_TRUE(maker()->regions().isEmpty());
}

TEST_F(ShapeMakerToolTest, HoverMarksTheRegionUnderThePointer)
{
    twoCircles();
    start({a, b});
    move(at(Point2(110, 100)));
    int marked = 0;
    const ShapeMakerRegion *lens = nullptr;
    for (const ShapeMakerRegion &r : maker()->regions())
        if (maker()->isMarked(r)) {
            ++marked;
            lens = &r;
        }
    ASSERT_EQ(marked, 1);
    EXPECT_NEAR(std::fabs(lens->outline->signedArea()), 491.35f, 3.0f);
    // The mark shows red; off every region nothing is marked.
    EXPECT_TRUE(reddish(pixel(grabCanvas(), Point2(110, 100))));
    move(at(Point2(170, 170)));
    for (const ShapeMakerRegion &r : maker()->regions())
        EXPECT_FALSE(maker()->isMarked(r));
}

// A bar of 60 × 20 mm cut by two lines into three squares of 400 mm².
TEST_F(ShapeMakerToolTest, ADragAcrossAdjacentRegionsKeepsOneRegionRoundThem)
{
    RectShape *bar = addRect(100, 100, 60, 20);
    PathShape *l1 = addPath({{120, 90}, {120, 130}}, false);
    PathShape *l2 = addPath({{140, 90}, {140, 130}}, false);
    start({bar, l1, l2});
    ASSERT_EQ(areas(), QVector<float>({400, 400, 400}));
    press(Point2(110, 110));
    for (float x = 112; x <= 150; x += 2)
        drag(Point2(x, 110));
    release(Point2(150, 110));
    EXPECT_EQ(areas(true), QVector<float>({1200}));
    for (const ShapeMakerRegion &r : maker()->regions())
        EXPECT_FALSE(maker()->isMarked(r));
    EXPECT_FALSE(maker()->dragging());
}

TEST_F(ShapeMakerToolTest, ADragOverTwoRegionsApartKeepsTwo)
{
    RectShape *bar = addRect(100, 100, 60, 20);
    PathShape *l1 = addPath({{120, 90}, {120, 130}}, false);
    PathShape *l2 = addPath({{140, 90}, {140, 130}}, false);
    start({bar, l1, l2});
    // The pointer comes to the first square and jumps over the middle one.
    move(at(Point2(110, 110)));
    press(Point2(110, 110));
    drag(Point2(150, 110));
    release(Point2(150, 110));
    EXPECT_EQ(areas(true), QVector<float>({400, 400}));
    // A kept region clicked again stays kept, rebuilt from its own edges.
    click(Point2(110, 110));
    EXPECT_EQ(areas(true), QVector<float>({400, 400}));
}

TEST_F(ShapeMakerToolTest, OutlinesOnlyWhileTheToolRuns)
{
    twoCircles();
    prefs.filledView = true;
    start({a, b});
    EXPECT_FALSE(prefs.filledView);
    useTool(ToolId_Selection);
    EXPECT_TRUE(prefs.filledView);
}

// Leaving without a kept region loses nothing and records nothing.
TEST_F(ShapeMakerToolTest, LeavingWithNothingKeptPutsTheInputsBack)
{
    RectShape *first = addRect(60, 60, 10, 10);
    twoCircles();
    RectShape *last = addRect(180, 180, 10, 10);
    start({a, b});
    useTool(ToolId_Selection);
    EXPECT_EQ(topShapes(), QVector<Shape *>({first, a, b, last}));
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(ShapeMakerToolTest, KeptRegionsReplaceTheInputsInOneStep)
{
    RectShape *first = addRect(60, 60, 10, 10);
    twoCircles();
    start({a, b});
    click(Point2(110, 100));
    click(Point2(95, 100));
    useTool(ToolId_Selection);
    ASSERT_EQ(undoCount(), 1);
    const QVector<Shape *> after = topShapes();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.first(), first);
    EXPECT_EQ(selection.shapes, after.mid(1));
    for (Shape *s : selection.shapes)
        EXPECT_EQ(s->type(), Shape::Kind_Path);
    GlobalUndoManager.undo();
    EXPECT_EQ(topShapes(), QVector<Shape *>({first, a, b}));
    EXPECT_EQ(selection.shapes.size(), 2);
    EXPECT_TRUE(selection.contains(a) && selection.contains(b));
    GlobalUndoManager.redo();
    EXPECT_EQ(topShapes(), after);
}

// As a new user: open a project with two overlapping rectangles, select both, take the
// shape maker, click the overlap and go back to the selection tool.
TEST_F(ShapeMakerToolTest, OpenMakeTheOverlapAndUndo)
{
    ASSERT_TRUE(ProjectFile::readProjectFile(
            doc, QStringLiteral(ZT_CANVAS_TEST_DATA "/overlapping-rects.ztrl2")))
            << doc.loadMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(doc.shapes.count, 2);
    Shape *r1 = doc.firstShape();
    Shape *r2 = r1->nextShape();
    useTool(ToolId_Selection);
    dragAlong(Point2(80, 80), Point2(130, 130));
    ASSERT_EQ(selection.shapes.size(), 2);
    useTool(ToolId_ShapeMaker);
    click(Point2(105, 105));
    useTool(ToolId_Selection);
    ASSERT_EQ(doc.shapes.count, 1);
    Shape *made = doc.firstShape();
    EXPECT_EQ(made->type(), Shape::Kind_Path);
    expectBox(made, Rect2(100, 100, 10, 10), 1e-3f);
    EXPECT_NEAR(std::fabs(static_cast<PathShape *>(made)->signedArea()), 100.0f, 1e-2f);
    GlobalUndoManager.undo();
    EXPECT_EQ(topShapes(), QVector<Shape *>({r1, r2}));
    expectBox(r1, Rect2(90, 90, 20, 20), 1e-4f);
    expectBox(r2, Rect2(100, 100, 20, 20), 1e-4f);
}

// A diagonal through two corners of a square meets each corner once: the crossing at the end
// of one side is found again at the start of the next and dropped.
TEST_F(ShapeMakerToolTest, ACrossingAtAVertexIsRecordedOnce)
{
    PathShape *square = addPath({{100, 100}, {140, 100}, {140, 140}, {100, 140}}, true);
    PathShape *diagonal = addPath({{90, 90}, {150, 150}}, false);
    start({square, diagonal});
    ASSERT_EQ(maker()->crossings().size(), 2);
    for (const ShapeMakerCrossing &c : maker()->crossings())
        EXPECT_NE(c.tA, 1.0f);
    EXPECT_EQ(areas(), QVector<float>({800, 800}));
}

TEST_F(ShapeMakerToolTest, LongOutlinesCrossingOnceTryOnlyThePrimitivesNearTheCrossing)
{
    // 2,000 short segments along y = 100 and 2,000 down x = 100.025, crossing in the middle of
    // one segment of each: every pair of primitives would be 4,000,000; only those whose boxes
    // meet near (100.025, 100) need a look.
    auto *across = new PathShape;
    auto *down = new PathShape;
    for (int k = 0; k <= 2000; ++k) {
        across->verts.edit().append(PathVertex(Point2(50.0f + 0.05f * float(k), 100.0f)));
        down->verts.edit().append(PathVertex(Point2(100.025f, 50.025f + 0.05f * float(k))));
        if (k > 0) {
            across->prims.edit().append(line(k - 1, k));
            down->prims.edit().append(line(k - 1, k));
        }
    }
    for (PathShape *p : {across, down}) {
        p->cutSetting = &layer.setting;
        p->invalidate();
        doc.addShape(p, false);
    }
    start({across, down});
    ASSERT_EQ(maker()->crossings().size(), 1);
    EXPECT_NEAR(maker()->crossings().first().x, 100.025f, 1e-3f);
    EXPECT_NEAR(maker()->crossings().first().y, 100.0f, 1e-3f);
    EXPECT_LE(maker()->primPairsExamined(), 8);
}
