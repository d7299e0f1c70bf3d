// Joining as an undoable command: the "Join shapes" group changes the current document, its
// undo gives back the loose lines exactly and its redo the joined paths, with the selection and
// the notifications the main window gets at each step.
#include "CutLayer.h"
#include "CutSetting.h"
#include "LaserEvent.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeJoiner.h"
#include "ShapeList.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Stands in for the main window: records the LaserEvents it receives.
class EventLog : public QObject
{
public:
    EventLog() { CurrentMainWindow = this; }
    // The fixture destroys its window before its selection and document, so with the pointer
    // cleared nothing sent during their teardown can reach a dead object.
    ~EventLog() override { CurrentMainWindow = nullptr; }
    bool event(QEvent *e) override
    {
        // Events outside the LE_ range are left to QObject, so Qt's own traffic does not end up in
        // the log.
        if (e->type() < QEvent::Type(LE_First) || e->type() > QEvent::Type(LE_Last))
            return QObject::event(e);
        types.append(int(e->type()));
        return true;
    }
    // Returns what has arrived since the last call and starts afresh; calling it and dropping the
    // result discards the events of the setup.
    QVector<int> take()
    {
        QVector<int> out = types;
        types.clear();
        return out;
    }
    QVector<int> types;
};

struct Segment
{
    Point2 a, b;
};

struct Box
{
    float x, y, w, h;
};

struct JoinCase
{
    const char *name;
    std::vector<Segment> lines;
    std::vector<Box> joined;   // bounds of the closed paths the join leaves, in document order
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const JoinCase &c, std::ostream *os)
{
    *os << c.name;
}

// Four sides of a rectangle, each a loose line, in the order they are drawn.
std::vector<Segment> sides(float x, float y, float w, float h)
{
    // Each side starts at the point where the one before ended, computed by the same expression,
    // so the ends match exactly.
    return {{{x, y}, {x + w, y}}, {{x + w, y}, {x + w, y + h}},
            {{x + w, y + h}, {x, y + h}}, {{x, y + h}, {x, y}}};
}

std::vector<Segment> operator+(std::vector<Segment> a, const std::vector<Segment> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ShapeJoinerUndo : public testing::Test
{
protected:
    ShapeJoinerUndo()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        // The code under test reaches the document and the selection through these globals, so
        // they must be set before path() or join() is called.
        CurrentDocument = &doc;
        CurrentSelection = &selection;
    }
    ~ShapeJoinerUndo() override
    {
        // The undo manager is global and outlives the test. Its commands refer to shapes of this
        // document, so the history has to go while the document still exists, and the next test
        // starts with none.
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }

    PathShape *path(const QVector<Point2> &points, bool closed, const QString &name)
    {
        auto *p = new PathShape;
        QVector<PathVertex> &v = p->verts.edit();
        for (Point2 q : points)
            v.append(PathVertex(q));
        QVector<PathPrim> &prims = p->prims.edit();
        for (int i = 0; i + 1 < v.size(); ++i)
            prims.append({PathPrim::Line, i, i + 1});
        // The closing side is a primitive back to vertex 0, with no repeated vertex: three points
        // give three vertices and three primitives.
        if (closed)
            prims.append({PathPrim::Line, v.size() - 1, 0});
        p->cutSetting = &setting;
        p->invalidate();
        // Shapes are known by address. Joined lines live on in the undo history, so a new path
        // cannot turn up at the address of one and pass under its name.
        names.insert(p, name);
        doc.addShape(p, true);
        return p;
    }

    QVector<Shape *> addLines(const std::vector<Segment> &lines)
    {
        QVector<Shape *> out;
        for (const Segment &s : lines)
            out.append(path({s.a, s.b}, false, QStringLiteral("line%1").arg(out.size())));
        return out;
    }

    bool join(const QVector<Shape *> &shapes)
    {
        // undoable is left as the joiner sets it, so the change goes through the undo manager. The
        // joiner itself ends here; later steps rest on the document and the history alone.
        ShapeJoiner joiner;
        joiner.showProgress = false;
        joiner.tolerance = 0.05f;
        joiner.setShapes(shapes);
        return joiner.join();
    }

    // Every top-level shape with its identity, selected flag, closedness and world vertices in
    // primitive order; then the selection in order and the layer's use count.
    std::string state()
    {
        // A shape without a recorded name appears as "new", so two texts can agree although their
        // new shapes differ; the tests compare addresses as well.
        QStringList lines;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape()) {
            QString line = names.value(s, QStringLiteral("new"))
                    + (s->testUser(Shape::selected) ? QStringLiteral("*") : QString());
            PathShape *p = s->toPath();
            line += p->isClosed() ? QStringLiteral(" closed") : QStringLiteral(" open");
            // Vertices are written in document coordinates, so the text does not depend on whether
            // a position sits in the vertices or in the transform.
            const Transform2 world = p->worldTransform();
            for (const PathPrim &prim : p->prims) {
                const Point2 a = world.map(p->verts.at(prim.start).pos);
                const Point2 b = world.map(p->verts.at(prim.end).pos);
                line += QStringLiteral(" (%1,%2)-(%3,%4)").arg(a.x).arg(a.y).arg(b.x).arg(b.y);
            }
            lines << line;
        }
        QStringList sel;
        for (Shape *s : qAsConst(selection.shapes))
            sel << names.value(s, QStringLiteral("new"));
        lines << QStringLiteral("selection: ") + sel.join(QLatin1Char(' '))
              << QStringLiteral("uses: %1").arg(setting.refCount);
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    QVector<Shape *> topLevel() const
    {
        QVector<Shape *> out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            out.append(s);
        return out;
    }

    // Declared before doc and so destroyed after it, because the shapes in the document point to
    // this setting.
    CutSetting setting;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    EventLog window;
    QHash<Shape *, QString> names;
};

class ShapeJoinerUndoCases : public ShapeJoinerUndo,
                             public testing::WithParamInterface<JoinCase> {};

TEST_P(ShapeJoinerUndoCases, JoinUndoAndRedoSwapLinesAndClosedPaths)
{
    const JoinCase &c = GetParam();
    // Two bystanders enclose the lines in document order. An undo that put the lines back at the
    // end of the list would show in state().
    path({{-20, -20}, {-10, -20}, {-10, -10}}, true, QStringLiteral("before"));
    const QVector<Shape *> lines = addLines(c.lines);
    path({{50, 50}, {60, 50}}, false, QStringLiteral("after"));
    selection.assign(lines);
    // The reference state is taken after the selection is set, so undo has to restore the
    // selection too. The events caused so far are dropped below.
    const std::string loose = state();
    const int alive = liveShapeCount;
    window.take();

    ASSERT_TRUE(join(lines));
    const QVector<int> joinEvents = window.take();
    const std::string joined = state();
    // The join takes several steps, but they form one group and so a single entry in the history.
    ASSERT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Join shapes"));
    EXPECT_FALSE(GlobalUndoManager.canRedo());

    // The lines are gone; the closed paths follow the shapes that were not joined.
    const QVector<Shape *> now = topLevel();
    ASSERT_EQ(now.size(), 2 + int(c.joined.size()));
    EXPECT_EQ(names.value(now.at(0)), QStringLiteral("before"));
    EXPECT_EQ(names.value(now.at(1)), QStringLiteral("after"));
    QVector<Shape *> made;
    for (int i = 0; i < int(c.joined.size()); ++i) {
        Shape *s = now.at(2 + i);
        made.append(s);
        // The result is made of new shapes, not of a reused input line; undo can therefore bring
        // the lines back untouched.
        EXPECT_FALSE(names.contains(s));
        ASSERT_EQ(s->type(), Shape::Kind_Path);
        EXPECT_TRUE(s->isClosed());
        EXPECT_EQ(s->toPath()->prims.size(), 4);
        const Rect2 b = s->boundingBox();
        const Box &want = c.joined.at(i);
        EXPECT_NEAR(b.x, want.x, 1e-4f);
        EXPECT_NEAR(b.y, want.y, 1e-4f);
        EXPECT_NEAR(b.width, want.w, 1e-4f);
        EXPECT_NEAR(b.height, want.h, 1e-4f);
        EXPECT_TRUE(s->testUser(Shape::selected));
    }
    // The new paths are selected in document order.
    EXPECT_EQ(selection.shapes, made);
    // The lines are out of the document but still held by the history, so they may be read here.
    for (Shape *l : lines)
        EXPECT_FALSE(l->testUser(Shape::selected));
    // Only shapes in the document count as uses: the two bystanders and the joined paths, so 4 for
    // TwoRectangles. Lines kept in the history do not count.
    EXPECT_EQ(setting.refCount, 2 + int(c.joined.size()));
    // The order is part of the check. Four runs each end in LE_UndoAdded although the history
    // holds one entry; a window must cope with seeing it more than once per join.
    EXPECT_EQ(joinEvents,
              (QVector<int>{LE_SelectionChanged, LE_Repaint, LE_UndoAdded,                //
                            LE_DocumentModified, LE_LayersChanged, LE_Repaint, LE_UndoAdded,  //
                            LE_SelectionChanged, LE_DocumentModified, LE_LayersChanged,
                            LE_Repaint, LE_UndoAdded,  //
                            LE_Repaint, LE_UndoAdded}));

    // The second round starts from a redone state rather than a fresh join, and so catches
    // anything the first undo or redo left changed.
    for (int round = 0; round < 2; ++round) {
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), loose);
        // The same objects return, in their old order, between the two bystanders.
        EXPECT_EQ(topLevel().mid(1, lines.size()), lines);
        // Unlike the join, undo and redo repaint once and end with a single LE_UndoRedone for the
        // whole group.
        EXPECT_EQ(window.take(),
                  (QVector<int>{LE_SelectionChanged, LE_DocumentModified, LE_LayersChanged,
                                LE_DocumentModified, LE_LayersChanged, LE_SelectionChanged,
                                LE_Repaint, LE_UndoRedone}));
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), joined);
        // Redo puts back the paths made by the first join instead of joining again, so the
        // addresses in made stay valid.
        EXPECT_EQ(topLevel().mid(2), made);
        EXPECT_EQ(window.take(),
                  (QVector<int>{LE_SelectionChanged, LE_DocumentModified, LE_LayersChanged,
                                LE_SelectionChanged, LE_DocumentModified, LE_LayersChanged,
                                LE_Repaint, LE_UndoRedone}));
    }

    // Once the undone join leaves the history its paths go with it; the lines stay.
    GlobalUndoManager.undo();
    // After the undo the paths are out of the document but kept for a redo, so they add to the
    // count: two more for TwoRectangles.
    EXPECT_EQ(liveShapeCount, alive + int(c.joined.size()));
    // A move by nothing, needed just as a new command: adding it discards what could be redone,
    // and the joined paths are deleted with it.
    GlobalUndoManager.addUndo(new UndoMoveShapes(lines.first(), Point2(0, 0)));
    EXPECT_EQ(liveShapeCount, alive);
}

INSTANTIATE_TEST_SUITE_P(
        Rectangles, ShapeJoinerUndoCases,
        testing::Values(
                JoinCase{"TwoRectangles", sides(0, 0, 10, 5) + sides(20, 0, 8, 4),
                         {{0, 0, 10, 5}, {20, 0, 8, 4}}},
                JoinCase{"SidesOfTwoRectanglesInterleaved",
                         [] {
                             // A line of the rectangle at x = 20 comes first in the mixed order,
                             // and so does that rectangle in the expected result: the paths follow
                             // the first of their lines, not their position.
                             std::vector<Segment> a = sides(0, 0, 10, 5);
                             std::vector<Segment> b = sides(20, 0, 8, 4);
                             return std::vector<Segment>{b[2], a[0], a[3], b[0],
                                                         a[2], b[3], b[1], a[1]};
                         }(),
                         {{20, 0, 8, 4}, {0, 0, 10, 5}}},
                JoinCase{"OneRectangleDrawnTwice", sides(0, 0, 10, 5) + sides(0, 0, 10, 5),
                         {{0, 0, 10, 5}, {0, 0, 10, 5}}}),
        [](const testing::TestParamInfo<JoinCase> &info) { return info.param.name; });

TEST_F(ShapeJoinerUndo, NothingToJoinRecordsNothing)
{
    // The gap from x = 1 to x = 5 is far beyond the tolerance of 0.05.
    const QVector<Shape *> lines = addLines({{{0, 0}, {1, 0}}, {{5, 0}, {6, 0}}});
    selection.assign(lines);
    const std::string before = state();
    window.take();
    ASSERT_TRUE(join(lines));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(state(), before);
    // A join that changes nothing must also be silent: no repaint, no selection event and no empty
    // group in the history.
    EXPECT_TRUE(window.types.isEmpty());
    // An empty list counts as success, not as failure.
    ASSERT_TRUE(join({}));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(ShapeJoinerUndo, UnjoinedSelectedShapesStaySelectedBesideTheResult)
{
    // The fifth line lies far from the rectangle, so it is selected but finds no partner.
    const QVector<Shape *> lines = addLines(sides(0, 0, 10, 5) + std::vector<Segment>{{{40, 0}, {41, 0}}});
    selection.assign(lines);
    ASSERT_TRUE(join(lines));
    const QVector<Shape *> now = topLevel();
    ASSERT_EQ(now.size(), 2);
    EXPECT_EQ(now.at(0), lines.last());
    EXPECT_TRUE(now.at(1)->isClosed());
    // The selection puts the joined path before the leftover line, while the document has them the
    // other way round.
    EXPECT_EQ(selection.shapes, (QVector<Shape *>{now.at(1), lines.last()}));
    GlobalUndoManager.undo();
    EXPECT_EQ(topLevel(), lines);
    // Compares the order as well: undo must restore the old selection, not merely the same set of
    // shapes.
    EXPECT_EQ(selection.shapes, lines);
}

// secondArray gives the last line a different owner; joinedInArray tells whether the joined path
// is then expected to belong to the first array.
struct ArrayCase
{
    const char *name;
    bool secondArray;
    bool joinedInArray;
};

void PrintTo(const ArrayCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShapeJoinerUndoArrays : public ShapeJoinerUndo,
                              public testing::WithParamInterface<ArrayCase> {};

TEST_P(ShapeJoinerUndoArrays, JoinedPathsJoinTheArrayTheirLinesShared)
{
    Shape *array = path({{100, 100}, {110, 100}}, false, QStringLiteral("array"));
    Shape *other = path({{100, 120}, {110, 120}}, false, QStringLiteral("other"));
    const QVector<Shape *> lines = addLines(sides(0, 0, 10, 5));
    for (Shape *l : lines)
        l->ownerArray = array;
    // One line of four with another owner is enough: the lines no longer agree, and the joined
    // path is expected to have no owner.
    if (GetParam().secondArray)
        lines.last()->ownerArray = other;
    ASSERT_TRUE(join(lines));
    // Joined paths are put at the end of the document, after the two array shapes, so the last one
    // is the result.
    Shape *joined = topLevel().last();
    ASSERT_TRUE(joined->isClosed());
    EXPECT_EQ(joined->ownerArray, GetParam().joinedInArray ? array : nullptr);
    GlobalUndoManager.undo();
    // After undo the lines must still have their owners, whichever array they were in; losing one
    // would drop a line from its array.
    for (Shape *l : lines)
        EXPECT_NE(l->ownerArray, nullptr);
    EXPECT_EQ(lines.first()->ownerArray, array);
}

INSTANTIATE_TEST_SUITE_P(Arrays, ShapeJoinerUndoArrays,
                         testing::Values(ArrayCase{"OneArray", false, true},
                                         ArrayCase{"TwoArrays", true, false}),
                         [](const testing::TestParamInfo<ArrayCase> &info) {
                             return info.param.name;
                         });

} // namespace
