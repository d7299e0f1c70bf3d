// The trim piece search: which cuts bound the piece around the pointer.
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "NodeEditor.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Primitive i joins point i to the next, and closing adds one from the last point back to the
// first. A square given from its lower left corner therefore has bottom 0, right 1, top 2 and left
// 3, the numbers the tests point at.
PathShape *polyline(std::initializer_list<Point2> points, bool closed = false)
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

// Publishes a document and a selection as the current ones, since the editor is given just the
// target and has to find the shapes that cross it through them.
class NodeEditorTest : public testing::Test
{
protected:
    NodeEditorTest()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        CurrentDocument = &doc;
        CurrentSelection = &selection;
    }
    ~NodeEditorTest() override
    {
        // The history is emptied while the document still exists; the members are destroyed only
        // after this body has run.
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }
    QVector<Shape *> topLevel() const
    {
        QVector<Shape *> out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            out.append(s);
        return out;
    }
    // Lists the corners in primitive order: the start of the first primitive, then the end of each
    // one. The order of the vertex array does not matter, and a closed path repeats its first
    // point at the end.
    static QVector<Point2> chain(Shape *s)
    {
        PathShape *p = s->toPath();
        QVector<Point2> out;
        for (int i = 0; i < p->prims.size(); ++i) {
            if (i == 0)
                out.append(p->verts.at(p->prims.at(0).start).pos);
            out.append(p->verts.at(p->prims.at(i).end).pos);
        }
        return out;
    }
    Shape *add(Shape *s)
    {
        s->cutSetting = &setting;
        doc.addShape(s, true);
        return s;
    }
    Shape *square() { return add(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)); }

    CutSetting setting;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    NodeEditor editor;
};

TEST_F(NodeEditorTest, PiecesBetweenTheNearestCuts)
{
    // The piece runs from startParam on primitive startIndex to endParam on primitive endIndex. An
    // upright line at x 5 cuts the square halfway along the bottom (0) and the top (2). Pointing
    // at the right side gives 0 to 2, and pointing at the left gives 2 to 0, past the start of the
    // outline.
    struct Case
    {
        const char *name;
        std::vector<std::vector<Point2>> others;   // open polylines around the target
        bool closedSquare;                          // else the line (0,0)-(10,0)
        int prim;
        float t;
        // When this is false, the indices and parameters of the row are not checked.
        bool found;
        int startIndex, endIndex;
        float startParam, endParam;
    };
    const Case cases[] = {
        {"a line crossed by nothing", {}, false, 0, 0.5f, false, -1, -1, 0, 0},
        {"before a single crossing: from the start", {{{5, -5}, {5, 5}}}, false, 0, 0.2f, true,
         0, 0, 0.0f, 0.5f},
        {"after a single crossing: to the end", {{{5, -5}, {5, 5}}}, false, 0, 0.8f, true, 0, 0,
         0.5f, 1.0f},
        {"a square crossed twice, pointed on the right", {{{5, -5}, {5, 15}}}, true, 1, 0.5f,
         true, 0, 2, 0.5f, 0.5f},
        {"a square crossed twice, pointed on the left: wraps", {{{5, -5}, {5, 15}}}, true, 3,
         0.5f, true, 2, 0, 0.5f, 0.5f},
        {"a single cut on a closed square", {{{5, -3}, {5, -0.03f}}}, true, 1, 0.5f, false, -1,
         -1, 0, 0},
        {"a free end 0.03 short cuts", {{{5, 5}, {5, 0.03f}}}, false, 0, 0.2f, true, 0, 0, 0.0f,
         0.5f},
        {"a free end 0.06 short does not", {{{5, 5}, {5, 0.06f}}}, false, 0, 0.2f, false, -1, -1,
         0, 0},
    };
    for (const Case &c : cases) {
        // A new document for each case, so the shapes of one cannot cut the target of the next.
        // The editor is new as well and starts without an earlier result.
        ProjectDocument fresh;
        CurrentDocument = &fresh;
        auto put = [&](Shape *s) {
            s->cutSetting = &setting;
            fresh.addShape(s, true);
            return s;
        };
        Shape *target = put(c.closedSquare ? polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)
                                           : polyline({{0, 0}, {10, 0}}));
        for (const auto &o : c.others) {
            // Built by hand because the points come from a vector, and the polyline helper accepts
            // only an initializer list.
            auto *p = new PathShape;
            for (Point2 q : o)
                p->verts.edit().append(PathVertex(q));
            for (int i = 0; i + 1 < int(o.size()); ++i)
                p->prims.edit().append({PathPrim::Line, i, i + 1});
            p->invalidate();
            put(p);
        }
        NodeEditor e;
        EXPECT_EQ(e.cutPathAt(target, c.prim, c.t), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(e.startIndex, c.startIndex) << c.name;
            EXPECT_EQ(e.endIndex, c.endIndex) << c.name;
            EXPECT_NEAR(e.startParam, c.startParam, 1e-4f) << c.name;
            EXPECT_NEAR(e.endParam, c.endParam, 1e-4f) << c.name;
        }
        // The case's document dies at the end of this pass, so the global pointer must leave it
        // first.
        CurrentDocument = &doc;
    }
}

TEST_F(NodeEditorTest, AFigureEightCutsItselfAndAJointIsNoCut)
{
    // The diagonals, primitives 0 and 2, cross at (5, 5). Pointing at the right side, primitive 1,
    // selects the right loop, so the piece starts and ends at the same point but on different
    // primitives.
    Shape *eight = add(polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true));
    ASSERT_TRUE(editor.cutPathAt(eight, 1, 0.5f));
    EXPECT_TRUE(editor.crossingShapes.contains(eight));
    EXPECT_EQ(editor.startPoint, Point2(5, 5));
    EXPECT_EQ(editor.endPoint, Point2(5, 5));
    EXPECT_EQ(editor.startIndex, 0);
    EXPECT_EQ(editor.endIndex, 2);

    Shape *bent = add(polyline({{20, 0}, {25, 0}, {30, 5}}));
    EXPECT_FALSE(editor.cutPathAt(bent, 0, 0.5f)) << "the shared vertex is no crossing";
}

TEST_F(NodeEditorTest, BitmapsNeverCut)
{
    Shape *target = square();
    auto *bitmap = new BitmapShape;
    QImage image(10, 10, QImage::Format_Grayscale8);
    image.fill(0);
    // Without a loaded image the bitmap might be skipped for being empty, and the checks below
    // would prove nothing about bitmaps.
    ASSERT_TRUE(bitmap->setImage(image, false, false, false));
    doc.addShape(bitmap, true);
    EXPECT_FALSE(editor.cutPathAt(target, 0, 0.5f));
    EXPECT_FALSE(editor.cutPathAt(bitmap, 0, 0.5f)) << "a bitmap is not trimmed either";
}

TEST_F(NodeEditorTest, TrimmingARectangleCrossedTwice)
{
    struct Case
    {
        const char *name;
        int prim;
        // What remains starts where the removed piece ended. With the right side gone that is (5,
        // 10), and the path goes on over the left side to (5, 0).
        QVector<Point2> left;   // the piece that remains, in primitive order
    };
    const Case cases[] = {
        {"the right side goes: three sides ending on the crossings", 1,
         {{5, 10}, {0, 10}, {0, 0}, {5, 0}}},
        {"the left side wraps over the start: one chained path", 3,
         {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
    };
    for (const Case &c : cases) {
        ProjectDocument fresh;
        CurrentDocument = &fresh;
        Shape *rect = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
        rect->cutSetting = &setting;
        fresh.addShape(rect, true);
        Shape *line = polyline({{5, -5}, {5, 15}});
        line->cutSetting = &setting;
        fresh.addShape(line, true);
        NodeEditor e;
        // The search stores the piece in the editor and the trim then acts on it, so the two calls
        // belong together in this order.
        ASSERT_TRUE(e.cutPathAt(rect, c.prim, 0.5f)) << c.name;
        e.trimSelection(false);
        QVector<Shape *> now;
        for (Shape *s = fresh.firstShape(); s; s = s->nextShape())
            now.append(s);
        // The crossing line stays and one new path takes the place of the rectangle, which is not
        // edited where it stands. The line may come before or after the piece, so the piece is
        // picked by elimination.
        ASSERT_EQ(now.size(), 2) << c.name;
        EXPECT_FALSE(now.contains(rect)) << c.name;
        Shape *piece = now.at(0) == line ? now.at(1) : now.at(0);
        EXPECT_EQ(chain(piece), c.left) << c.name;
        EXPECT_FALSE(piece->isClosed()) << c.name;
        // The recorded step belongs to this case's document, so it is dropped before that document
        // goes out of scope.
        GlobalUndoManager.clear();
        CurrentDocument = &doc;
    }
}

TEST_F(NodeEditorTest, TrimIsOneUndoStep)
{
    Shape *rect = square();
    Shape *line = add(polyline({{5, -5}, {5, 15}}));
    ASSERT_TRUE(editor.cutPathAt(rect, 1, 0.5f));
    editor.trimSelection(false);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Trim Path"));
    EXPECT_FALSE(topLevel().contains(rect));
    GlobalUndoManager.undo();
    // The comparison includes the order, so undo has to put the rectangle back in front of the
    // line and not at the end.
    EXPECT_EQ(topLevel(), (QVector<Shape *>{rect, line}));
    GlobalUndoManager.redo();
    EXPECT_FALSE(topLevel().contains(rect));
    EXPECT_EQ(topLevel().size(), 2);
}

TEST_F(NodeEditorTest, AnUnplacedCutChangesNothing)
{
    Shape *rect = square();
    // With -1 among the cut's arguments, the call must leave the document as it is and record no
    // step.
    editor.trimPath(rect->toPath(), 0, Point2(), -1, 0, Point2(), 0, &editor.run, true, false);
    EXPECT_EQ(topLevel(), QVector<Shape *>{rect});
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(NodeEditorTest, TrimmingTheMiddleOfACurveLeavesTwoPiecesEndingOnTheCrossings)
{
    auto *arch = new PathShape;
    // The control points are 10 above the ends, so the curve peaks at 7.5. The two upright lines
    // reach y 9 and so cross it fully, at x 3 and x 7.
    arch->verts.edit() = {PathVertex(Point2(0, 0), Point2(0, 10), Point2(1, 0)),
                          PathVertex(Point2(10, 0), Point2(1, 0), Point2(10, 10))};
    arch->prims.edit() = {{PathPrim::Cubic, 0, 1}};
    arch->invalidate();
    add(arch);
    Shape *left = add(polyline({{3, -1}, {3, 9}}));
    Shape *right = add(polyline({{7, -1}, {7, 9}}));
    ASSERT_TRUE(editor.cutPathAt(arch, 0, 0.5f));
    // Copied before the trim, so the comparison below does not depend on what the editor holds
    // afterwards.
    const Point2 a = editor.startPoint, b = editor.endPoint;
    EXPECT_NEAR(a.x, 3, 1e-3f);
    EXPECT_NEAR(b.x, 7, 1e-3f);
    editor.trimSelection(false);
    QVector<Shape *> pieces;
    for (Shape *s : topLevel())
        if (s != left && s != right)
            pieces.append(s);
    ASSERT_EQ(pieces.size(), 2);
    for (Shape *piece : pieces) {
        const QVector<Point2> ends = chain(piece);
        const bool onA = (ends.first() - a).length() < 1e-3f || (ends.last() - a).length() < 1e-3f;
        const bool onB = (ends.first() - b).length() < 1e-3f || (ends.last() - b).length() < 1e-3f;
        // Inequality of two flags means exactly one is true. A piece that touched both crossings
        // would be the middle part, and one that touched neither would have been cut in the wrong
        // place.
        EXPECT_TRUE(onA != onB) << "each piece ends on one crossing";
    }
}

TEST_F(NodeEditorTest, JoiningMergesThePieceWithThePathThatCutIt)
{
    // A tab drawn onto the square's right side: its ends rest on the side, so trimming the
    // side between them and joining leaves one outline around both.
    Shape *rect = square();
    Shape *tab = add(polyline({{10, 3}, {14, 3}, {14, 7}, {10, 7}}));
    // The pointer is at (10, 5), between the tab's free ends at (10, 3) and (10, 7), so the part
    // of the side between those ends is removed.
    ASSERT_TRUE(editor.cutPathAt(rect, 1, 0.5f));
    EXPECT_TRUE(editor.crossingShapes.contains(tab));
    editor.trimSelection(true);
    const QVector<Shape *> now = topLevel();
    ASSERT_EQ(now.size(), 1);
    PathShape *outline = now.at(0)->toPath();
    EXPECT_TRUE(outline->isClosed());
    // The square has area 100 and the tab adds 4 * 4 = 16. The absolute value is used because the
    // direction of the joined outline is left open.
    EXPECT_NEAR(std::fabs(outline->signedArea()), 116.0f, 1e-3f);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Trim Path"));
    GlobalUndoManager.undo();
    EXPECT_EQ(topLevel(), (QVector<Shape *>{rect, tab})) << "one step gives both back";
}

} // namespace
