/*
 * Drives node editing with simulated mouse and key input and checks the vertices, primitives, node
 * selection and undo history that result. A test adds paths to the document, selects them, then
 * presses, drags and releases at world points that are turned into pixels on the way. The selected
 * shapes and the tool's selected nodes are two separate lists, and both hold plain pointers to
 * shapes. Undo steps can own shapes too, so tests that run several cases empty the history and the
 * selection before they delete the old paths.
 */
#include "SelectionToolFixture.h"

#include "NodeEditTool.h"
#include "PathShape.h"
#include "ProjectFile.h"
#include "ToolFactory.h"
#include "UndoDeleteShapes.h"

#include <cmath>

// Node picks reach 6 px = 4.6 mm at this view; the 1 mm grid snaps a pointer given on whole
// millimetres back onto them.
class NodeEditToolTest : public SelectionToolTest
{
protected:
    void SetUp() override
    {
        SelectionToolTest::SetUp();
        canvas->setTool(ToolId_NodeEdit);
        // Changing the tool can leave entries in the host's record of calls. Taking them here
        // empties it, so that a test sees just what it caused itself.
        host.take();
    }

    NodeEditTool *node() const { return dynamic_cast<NodeEditTool *>(canvas->tool()); }

    // The path points into the given layer, or the fixture's own if none is given, so a layer
    // passed in must last as long as the path uses it.
    PathShape *addPath(std::initializer_list<Point2> points, bool closed = false,
                       TestLayer *on = nullptr)
    {
        PathShape *p = newPath(points, closed);
        p->cutSetting = &(on ? *on : layer).setting;
        doc.addShape(p, false);
        return p;
    }

    // The S-curve: (100, 100) → (150, 100) smooth → (200, 100), two cubics.
    PathShape *addSCurve()
    {
        auto *p = new PathShape;
        // cp1 is the handle towards the next vertex and cp2 the one towards the previous. The
        // first cubic uses (110, 110) and (140, 100), the second (160, 100) and (190, 90). The
        // outer handles of the two ends are not used and hold (1, 0).
        p->verts.edit() = {PathVertex(Point2(100, 100), Point2(110, 110), Point2(1, 0)),
                           PathVertex(Point2(150, 100), Point2(160, 100), Point2(140, 100), 1),
                           PathVertex(Point2(200, 100), Point2(1, 0), Point2(190, 90))};
        p->prims.edit() = {{PathPrim::Cubic, 0, 1}, {PathPrim::Cubic, 1, 2}};
        p->cutSetting = &layer.setting;
        p->invalidate();
        doc.addShape(p, false);
        return p;
    }

    void hover(Point2 w) { move(at(w)); }

    // Gives vertex indices in the order of selection, which the tests rely on. Shape and part are
    // left out, so a node selected together with its handle shows up as the same index twice.
    QVector<int> nodeVertices()
    {
        QVector<int> out;
        for (const NodeRef &n : node()->nodes())
            out.append(n.vertexIndex);
        return out;
    }

    // Moves the pointer first because the key commands act on what lies under it. The result tells
    // whether the key was taken, which is also true of a command that finds nothing to do.
    bool keyAt(Point2 w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        hover(w);
        return key(QEvent::KeyPress, k, mods);
    }
};

// Millimetres per pixel at this view: 6 × 0.765 = 4.59, the pick reach given above. It serves as
// the tolerance where a handle follows the pointer without snapping.
constexpr float PixelMm = 0.7653061f;

// A tolerance of 0 asks for exact equality, for values that must not have been touched at all.
inline void expectPoint(Point2 actual, Point2 expected, float tol = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST_F(NodeEditToolTest, ToolElevenIsNodeEditing)
{
    ASSERT_TRUE(node());
    EXPECT_STREQ(node()->name(), "NodeEdit");
}

TEST_F(NodeEditToolTest, ClicksOnNodesBuildTheNodeSelection)
{
    PathShape *p = addPath({{100, 100}, {150, 100}, {200, 100}});
    select({p});
    click(Point2(100, 100));
    EXPECT_EQ(nodeVertices(), QVector<int>({0}));
    // Without Shift, a click on a node that is not yet selected replaces the list.
    click(Point2(200, 100));
    EXPECT_EQ(nodeVertices(), QVector<int>({2}));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click(Point2(100, 100));
    EXPECT_EQ(nodeVertices(), QVector<int>({2, 0}));
    // Shift on a selected entry only makes it the last.
    click(Point2(200, 100));
    EXPECT_EQ(nodeVertices(), QVector<int>({0, 2}));
    KeyboardModifiers::release();
    // A selected node keeps the others, so all of them can be dragged.
    click(Point2(100, 100));
    EXPECT_EQ(nodeVertices(), QVector<int>({2, 0}));
    // Choosing nodes is not an edit and must leave the history empty.
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(NodeEditToolTest, DragMovesEverySelectedNodeInOneStep)
{
    PathShape *p = addPath({{100, 100}, {150, 100}, {200, 100}});
    select({p});
    node()->setNodes({});
    click(Point2(100, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click(Point2(150, 100));
    KeyboardModifiers::release();
    // Pressing a node that is already selected keeps the other one selected, so both move by the
    // drag of (0, 10). The third node was not chosen and stays at (200, 100).
    press(Point2(150, 100));
    drag(Point2(150, 105));
    drag(Point2(150, 110));
    release(Point2(150, 110));
    EXPECT_EQ(undoCount(), 1);
    expectPoint(p->verts.at(0).pos, Point2(100, 110));
    expectPoint(p->verts.at(1).pos, Point2(150, 110));
    expectPoint(p->verts.at(2).pos, Point2(200, 100));
    GlobalUndoManager.undo();
    expectPoint(p->verts.at(0).pos, Point2(100, 100));
    GlobalUndoManager.redo();
    expectPoint(p->verts.at(1).pos, Point2(150, 110));
}

TEST_F(NodeEditToolTest, UnderTwiceTheDragThresholdNothingChanges)
{
    PathShape *p = addPath({{100, 100}, {150, 100}});
    select({p});
    press(Point2(100, 100));
    // Three pixels are 2.3 mm, enough for the 1 mm grid to move the node to another grid point.
    // That it stays put is due to the threshold and not to snapping.
    dragTo(at(Point2(100, 100)) + QPoint(3, 0));
    releaseAt(at(Point2(100, 100)) + QPoint(3, 0));
    EXPECT_EQ(undoCount(), 0);
    expectPoint(p->verts.at(0).pos, Point2(100, 100), 0);
}

TEST_F(NodeEditToolTest, SmoothHandleTurnsItsPartnerCornerHandleMovesAlone)
{
    PathShape *p = addSCurve();
    select({p});
    // The handle is 10 mm, about 13 pixels, from its vertex and so outside the node's reach of 6.
    // The press therefore picks the handle alone.
    press(Point2(160, 100));
    ASSERT_EQ(node()->nodes().size(), 1);
    EXPECT_EQ(node()->nodes().first().partMask, int(NodeRef::Part_FirstHandle));
    drag(Point2(160, 105));
    drag(Point2(160, 110));
    release(Point2(160, 110));
    const PathVertex &v = p->verts.at(1);
    // A handle moves by the pointer's delta from the press, so to the pixel.
    expectPoint(v.cp1, Point2(160, 110), PixelMm);
    // Opposite the new handle, still 10 mm long.
    Point2 u = v.pos - v.cp1;
    // The direction from the new handle through the vertex is (0, −1), so the partner lands at
    // (150, 90). It turns but keeps its own length.
    u.normalize();
    expectPoint(v.cp2, v.pos + u * 10.0f);
    expectPoint(v.pos, Point2(150, 100));
    GlobalUndoManager.undo();

    // Makes the vertex a corner directly in the data, without an undo step. The same drag then has
    // to leave the partner exactly at (140, 100).
    p->verts.edit()[1].smooth = 0;
    node()->setNodes({});
    press(Point2(160, 100));
    drag(Point2(160, 105));
    drag(Point2(160, 110));
    release(Point2(160, 110));
    expectPoint(p->verts.at(1).cp1, Point2(160, 110), PixelMm);
    expectPoint(p->verts.at(1).cp2, Point2(140, 100), 0);
}

TEST_F(NodeEditToolTest, ShiftHoldsTheDragToTheAxesAndDiagonals)
{
    PathShape *p = addPath({{100, 100}, {150, 100}});
    select({p});
    press(Point2(100, 100));
    // Shift goes down after the press: held earlier, it would change what the press does to the
    // node selection.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    drag(Point2(105, 102));
    drag(Point2(110, 103));
    EXPECT_TRUE(node()->constrained());
    release(Point2(110, 103));
    // The drag of (10, 3) is nearer to the level than to the diagonal, so y stays at 100 and x
    // follows the pointer.
    EXPECT_FLOAT_EQ(p->verts.at(0).pos.y, 100.0f);
    EXPECT_NEAR(p->verts.at(0).pos.x, 110.0f, 0.5f);
}

TEST_F(NodeEditToolTest, BendWeightsFromTheCurveParameter)
{
    struct Row { float t; float w; };
    // The weight is 0 up to t = 1/6 and 1 from t = 5/6. In between it is symmetric about one half:
    // the values at 1/3 and 2/3, 0.0625 and 0.9375, add up to 1.
    const Row rows[] = {{0.0f, 0}, {0.1f, 0}, {1.0f / 6, 0}, {1.0f / 3, 0.0625f}, {0.5f, 0.5f},
                        {2.0f / 3, 0.9375f}, {5.0f / 6, 1}, {0.9f, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.t);
        EXPECT_NEAR(NodeEditTool::BendWeight(row.t), row.w, 1e-5f);
    }
}

TEST_F(NodeEditToolTest, BendingALineMakesACurveThatOneUndoStraightens)
{
    PathShape *p = addPath({{100, 100}, {200, 100}});
    select({p});
    // The middle is 50 mm from both ends, far outside the reach of the nodes, so the press takes
    // hold of the segment and bends it.
    press(Point2(150, 100));
    EXPECT_EQ(node()->mode(), NodeEditTool::Mode_Bend);
    drag(Point2(150, 106));
    drag(Point2(150, 112));
    release(Point2(150, 112));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Line"));
    EXPECT_EQ(p->prims.at(0).kind, int(PathPrim::Cubic));
    // t = 0.5: w = 0.5 and both handles, a quarter in from the ends, rise by 12 × 4/3.
    const float rise = 12.0f * 4.0f / 3.0f;
    expectPoint(p->verts.at(0).cp1, Point2(125, 100 + rise), 0.8f);
    expectPoint(p->verts.at(1).cp2, Point2(175, 100 + rise), 0.8f);
    GlobalUndoManager.undo();
    EXPECT_EQ(p->prims.at(0).kind, int(PathPrim::Line));
    // Undo must bring back the handle's old value of (1, 0) as well as the kind, or the line would
    // carry leftovers of the curve.
    expectPoint(p->verts.at(0).cp1, Point2(1, 0), 0);
}

TEST_F(NodeEditToolTest, DroppingAnEndOnTheOtherEndClosesThePath)
{
    PathShape *p = addPath({{100, 100}, {150, 100}, {150, 150}});
    select({p});
    press(Point2(150, 150));
    drag(Point2(120, 120));
    drag(Point2(100, 100));
    release(Point2(100, 100));
    ASSERT_EQ(doc.shapes.count, 1);
    EXPECT_TRUE(p->isClosed());
    // The move and the closing count as one step, so a single undo both opens the path and returns
    // the end to (150, 150).
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_FALSE(p->isClosed());
    expectPoint(p->verts.at(p->verts.size() - 1).pos, Point2(150, 150));
}

TEST_F(NodeEditToolTest, DroppingAnEndOnAnotherPathsEndJoinsThemOnOneLayerOnly)
{
    PathShape *a = addPath({{100, 100}, {150, 100}});
    PathShape *b = addPath({{160, 100}, {200, 100}});
    select({a, b});
    press(Point2(150, 100));
    drag(Point2(155, 100));
    drag(Point2(160, 100));
    release(Point2(160, 100));
    ASSERT_EQ(doc.shapes.count, 1);
    Shape *joined = doc.firstShape();
    // Joining builds a new shape in place of the two, and the selection has to move on to it. The
    // undo below brings both originals back.
    EXPECT_NE(joined, a);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({joined}));
    // The dragged end lands on the other one, so the two lines meet there and no third line is
    // needed to bridge the gap of 10 mm.
    EXPECT_EQ(static_cast<PathShape *>(joined)->prims.size(), 2);
    GlobalUndoManager.undo();
    EXPECT_EQ(doc.shapes.count, 2);
    expectPoint(a->verts.at(1).pos, Point2(150, 100));

    TestLayer other(5);
    GlobalUndoManager.clear();
    // With b on another layer the same drag must not join, as one path has a single cut setting.
    // The end is simply moved and lies on b's end at (160, 100).
    b->cutSetting = &other.setting;
    select({a, b});
    node()->setNodes({});
    press(Point2(150, 100));
    drag(Point2(155, 100));
    drag(Point2(160, 100));
    release(Point2(160, 100));
    EXPECT_EQ(doc.shapes.count, 2);
    expectPoint(a->verts.at(1).pos, Point2(160, 100));
    // The local layer is destroyed when this test returns, while b stays in the document until
    // teardown. It must not be left pointing at that layer.
    b->cutSetting = &layer.setting;
}

TEST_F(NodeEditToolTest, BandSelectsNodesAndClicksWorkOnShapes)
{
    PathShape *p = addPath({{100, 100}, {150, 100}, {200, 100}});
    PathShape *q = addPath({{100, 200}, {150, 200}});
    select({p});
    // The band starts 10 mm from the nearest node in both directions, clear of its reach, and
    // encloses the first two of the three nodes.
    dragAlong(Point2(90, 90), Point2(160, 110));
    EXPECT_EQ(nodeVertices(), QVector<int>({0, 1}));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    // With Shift the nodes in the second band are added behind those already selected.
    dragAlong(Point2(190, 90), Point2(210, 110));
    EXPECT_EQ(nodeVertices(), QVector<int>({0, 1, 2}));
    KeyboardModifiers::release();
    // A click on empty canvas drops the nodes and keeps the shapes.
    click(Point2(50, 50));
    EXPECT_TRUE(node()->nodes().isEmpty());
    EXPECT_EQ(selection.shapes, QVector<Shape *>({p}));
    // A band smaller than the threshold is a click: it selects the shape under it.
    press(Point2(125, 200));
    dragTo(at(Point2(125, 200)) + QPoint(1, 0));
    releaseAt(at(Point2(125, 200)) + QPoint(1, 0));
    // The click selects q in place of p, as in the ordinary selection tool.
    EXPECT_EQ(selection.shapes, QVector<Shape *>({q}));
}

TEST_F(NodeEditToolTest, CtrlClickOnASegmentInsertsANodeAndDragsIt)
{
    PathShape *p = addPath({{100, 100}, {200, 100}});
    select({p});
    KeyboardModifiers::hold(Qt::ControlModifier);
    press(Point2(125, 100));
    // The node is inserted by the press itself, so Ctrl can go up before the drag. Held on, it
    // would keep the node off the grid, and the exact (125, 120) below could not be expected.
    KeyboardModifiers::release();
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_EQ(node()->mode(), NodeEditTool::Mode_NodeDrag);
    drag(Point2(125, 110));
    drag(Point2(125, 120));
    release(Point2(125, 120));
    ASSERT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->prims.size(), 2);
    int moved = 0;
    // Counts the vertices at the drop point instead of looking at a fixed index, since the place
    // of the new vertex in the list is not part of the test.
    for (const PathVertex &v : p->verts.items())
        moved += (v.pos - Point2(125, 120)).length() < 1e-3f;
    EXPECT_EQ(moved, 1);
    // Inserting and dragging are two steps: the first undo takes back the move, the second the
    // node.
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_EQ(p->verts.size(), 2);
}

TEST_F(NodeEditToolTest, FirstEscapeClearsTheNodesTheSecondLeaves)
{
    PathShape *p = addPath({{100, 100}, {150, 100}});
    select({p});
    click(Point2(100, 100));
    host.take();
    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(node()->nodes().isEmpty());
    EXPECT_EQ(canvas->toolId(), ToolId_NodeEdit);
    key(QEvent::KeyPress, Qt::Key_Escape);
    // The tool does not leave by itself but asks its host to change, so the check is on the
    // recorded request and not on the canvas's tool.
    EXPECT_TRUE(host.take().contains(QStringLiteral("setTool 1")));
}

TEST_F(NodeEditToolTest, NodeCommandKeys)
{
    struct Row
    {
        const char *name;
        int key;
        Point2 at;
        bool closed;
        // After the key: shapes in the document and the newest undo name ("" none).
        int shapes;
        // Null expects no undo step at all. An empty string expects one step but leaves its name
        // unchecked.
        const char *step;
        // A count of −1 is not compared, for rows where the path is split or opened.
        int verts;
        int prims;
    };
    // On the open polyline (100,100) (150,100) (200,100) (250,100) or, closed, the square
    // (100,100) (150,100) (150,150) (100,150).
    const Row rows[] = {
        {"D on an end segment shortens", Qt::Key_D, {225, 100}, false, 1, "", 3, 2},
        {"D on a middle segment leaves two", Qt::Key_D, {175, 100}, false, 2, "Delete line", -1, -1},
        {"D on a node deletes it", Qt::Key_D, {150, 100}, false, 1, "", 3, 2},
        {"D on nothing", Qt::Key_D, {175, 300}, false, 1, nullptr, 4, 3},
        {"B on a closed path opens it", Qt::Key_B, {150, 100}, true, 1, "", -1, -1},
        {"B on an open path gives two", Qt::Key_B, {150, 100}, false, 2, "Break Shape", -1, -1},
        {"B at the first vertex changes nothing", Qt::Key_B, {100, 100}, false, 1, nullptr, 4, 3},
        {"B at the last vertex changes nothing", Qt::Key_B, {250, 100}, false, 1, nullptr, 4, 3},
        {"M splits in the middle", Qt::Key_M, {175, 100}, false, 1, "", 5, 4},
        {"I splits at the pointer", Qt::Key_I, {180, 100}, false, 1, "", 5, 4},
        {"I too far", Qt::Key_I, {180, 105}, false, 1, nullptr, 4, 3},
        {"S on a line makes a curve", Qt::Key_S, {175, 100}, false, 1, "Smooth Line", 4, 3},
        {"L on a line changes nothing", Qt::Key_L, {175, 100}, false, 1, nullptr, 4, 3},
        {"S on a middle node smooths it", Qt::Key_S, {150, 100}, false, 1, "Smooth Point", 4, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GlobalUndoManager.clear();
        // Selection and history hold pointers to the shapes, so both are emptied before the shapes
        // of the previous row are deleted.
        selection.shapes.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        PathShape *p = row.closed ? addPath({{100, 100}, {150, 100}, {150, 150}, {100, 150}}, true)
                                  : addPath({{100, 100}, {150, 100}, {200, 100}, {250, 100}});
        select({p});
        node()->setNodes({});
        EXPECT_TRUE(keyAt(row.at, row.key));
        EXPECT_EQ(doc.shapes.count, row.shapes);
        if (!row.step) {
            EXPECT_EQ(undoCount(), 0);
        } else {
            EXPECT_EQ(undoCount(), 1);
            if (*row.step)
                EXPECT_EQ(GlobalUndoManager.undoText(), QLatin1String(row.step));
        }
        // When a command leaves two pieces, both are selected, so that the user can go on working
        // with either.
        if (row.shapes == 2)
            EXPECT_EQ(selection.shapes.size(), 2);
        // The counts apply to the original path, so they are compared just when p itself is still
        // the first shape in the document.
        if (row.verts >= 0 && doc.firstShape() == p) {
            EXPECT_EQ(p->verts.size(), row.verts);
            EXPECT_EQ(p->prims.size(), row.prims);
        }
        // Whatever the command did, one undo must lead back to a single shape.
        if (undoCount()) {
            GlobalUndoManager.undo();
            EXPECT_EQ(doc.shapes.count, 1);
        }
    }
}

TEST_F(NodeEditToolTest, CornerKeyAndDeleteOfNodeWithHandle)
{
    PathShape *p = addSCurve();
    select({p});
    EXPECT_TRUE(keyAt(Point2(150, 100), Qt::Key_C));
    EXPECT_EQ(p->verts.at(1).smooth, 0);
    EXPECT_EQ(undoCount(), 1);
    // The vertex is a corner already. The key is still taken but must not add a second step.
    EXPECT_TRUE(keyAt(Point2(150, 100), Qt::Key_C));
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(p->verts.at(1).smooth, 1);

    // The node and its handle selected: the vertex goes once.
    click(Point2(150, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click(Point2(160, 100));
    KeyboardModifiers::release();
    ASSERT_EQ(node()->nodes().size(), 2);
    // The pointer is far from the path, so D works on the selected nodes. Both entries name vertex
    // 1; deleting once per entry would remove a second vertex and leave one instead of two.
    EXPECT_TRUE(keyAt(Point2(300, 300), Qt::Key_D));
    EXPECT_EQ(p->verts.size(), 2);
    // The remaining vertices have new indices after a deletion, so old entries in the node list
    // could point at the wrong one.
    EXPECT_TRUE(node()->nodes().isEmpty());
    GlobalUndoManager.undo();
    EXPECT_EQ(p->verts.size(), 3);
}

TEST_F(NodeEditToolTest, ArrowsNudgeTheSelectedNodes)
{
    prefs.controlMoveIncrement = 2;
    PathShape *p = addPath({{100, 100}, {150, 100}});
    select({p});
    click(Point2(100, 100));
    // Ctrl alone moves by the set 2 mm, and Shift with it takes a tenth of that, 0.2 mm.
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier));
    expectPoint(p->verts.at(0).pos, Point2(100.2f, 100));
    prefs.mirrorX = true;
    // The canvas has to take over the mirrored view first. The arrows follow the screen, so with x
    // mirrored the left arrow raises x from 100.2 to 102.2.
    canvas->updateTransform();
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier));
    expectPoint(p->verts.at(0).pos, Point2(102.2f, 100));
    // Without nodes the key is still the tool's and nothing moves.
    node()->setNodes({});
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Up));
    expectPoint(p->verts.at(0).pos, Point2(102.2f, 100));
    // Delete is the canvas's: it deletes whole shapes.
    host.take();
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Delete));
    EXPECT_EQ(host.take(), QStringList({QStringLiteral("deleteSelection 0")}));
}

TEST_F(NodeEditToolTest, NodesOfADeletedPathAreNeverUsed)
{
    PathShape *p = addPath({{100, 100}, {150, 100}, {200, 100}});
    select({p});
    click(Point2(100, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click(Point2(150, 100));
    KeyboardModifiers::release();
    ASSERT_EQ(node()->nodes().size(), 2);
    // The step takes over the path while the tool's two node entries still name it, which is how a
    // stale node list comes about.
    GlobalUndoManager.addUndo(new UndoDeleteShapes(QVector<Shape *>{p}, false));
    // The step owned the path: clearing the history frees it.
    GlobalUndoManager.clear();
    EXPECT_TRUE(keyAt(Point2(120, 100), Qt::Key_D));
    // The key commands, the nudge and the painting are separate users of the node list; each is
    // run once after the path is gone, and none may touch it or record a step.
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Left));
    canvas->grab();
    EXPECT_TRUE(node()->nodes().isEmpty());
    EXPECT_EQ(undoCount(), 0);
}

// As a new user: open a project with an open three-point path, pick node editing, drag the
// middle node 5 mm, drop the last node on the first: one closed path; two undos restore it.
TEST_F(NodeEditToolTest, OpenDragCloseUndo)
{
    ASSERT_TRUE(ProjectFile::readProjectFile(
            doc, QStringLiteral(ZT_CANVAS_TEST_DATA "/open-path.ztrl2")))
            << doc.loadMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(doc.shapes.count, 1);
    auto *p = static_cast<PathShape *>(doc.firstShape());
    // A copy by value, taken before the edits, so the end of the test can compare the vertices for
    // full equality and not just by position.
    const QVector<PathVertex> original = p->verts.items();
    // The path is picked with the selection tool, as a user would, and the selection has to
    // survive the change to node editing.
    canvas->setTool(ToolId_Selection);
    click(Point2(125, 100));
    ASSERT_EQ(selection.shapes, QVector<Shape *>({p}));
    canvas->setTool(ToolId_NodeEdit);

    // Ctrl keeps the node off the snaps: it goes where the pointer goes, to the pixel.
    press(Point2(150, 100));
    // Ctrl goes down after the press, because a press with it held means something else: inserting
    // a node or toggling a shape.
    KeyboardModifiers::hold(Qt::ControlModifier);
    drag(Point2(152, 97));
    drag(Point2(155, 95));
    release(Point2(155, 95));
    KeyboardModifiers::release();
    expectPoint(p->verts.at(1).pos, Point2(155, 95), 0.4f);

    press(Point2(150, 150));
    drag(Point2(120, 120));
    drag(Point2(100, 100));
    release(Point2(100, 100));
    ASSERT_EQ(doc.shapes.count, 1);
    EXPECT_TRUE(static_cast<PathShape *>(doc.firstShape())->isClosed());

    GlobalUndoManager.undo();
    // The drag of the middle node and the closing drop are one step each.
    GlobalUndoManager.undo();
    EXPECT_FALSE(p->isClosed());
    EXPECT_EQ(p->verts.items(), original);
}

TEST_F(NodeEditToolTest, AlignKeyTurnsTheSelectionToTheNearest45Degrees)
{
    struct Row { float degrees; float after; };
    // The angles 22.4 and 22.6 lie on either side of 22.5, where the nearest multiple of 45
    // changes from 0 to 45. The negative row checks that −50 goes to −45 and is not rounded
    // towards zero.
    const Row rows[] = {{44, 45}, {22.4f, 0}, {22.6f, 45}, {-50, -45}, {100, 90}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.degrees);
        GlobalUndoManager.clear();
        selection.shapes.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        const float a = row.degrees * 0.017453292f;
        PathShape *p = addPath({{200, 200}, {200 + 60 * std::cos(a), 200 + 60 * std::sin(a)}});
        select({p});
        // The pointer is put halfway along the 60 mm line, well away from both ends, so that the
        // key finds the segment.
        EXPECT_TRUE(keyAt(Point2(200 + 30 * std::cos(a), 200 + 30 * std::sin(a)), Qt::Key_A));
        ASSERT_EQ(undoCount(), 1);
        // The turn may sit in the shape's transform and not in its vertices, so both ends are
        // mapped to world points before the angle is taken.
        const Transform2 m = p->worldTransform();
        const Point2 d = m.map(p->verts.at(1).pos) - m.map(p->verts.at(0).pos);
        EXPECT_NEAR(std::atan2(d.y, d.x) * 57.295776f, row.after, 0.01f);
    }
    // Off any line the key is still taken and changes nothing.
    GlobalUndoManager.clear();
    EXPECT_TRUE(keyAt(Point2(50, 50), Qt::Key_A));
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(NodeEditToolTest, ExtendKeyRunsAStraightEndOntoTheNearestCrossing)
{
    PathShape *p = addPath({{100, 100}, {150, 100}});
    select({p});
    // Nothing in the way: nothing changes.
    EXPECT_TRUE(keyAt(Point2(150, 100), Qt::Key_E));
    EXPECT_EQ(undoCount(), 0);

    // The farther wall is added first. A command that took the first crossing in document order
    // would stop at x = 400 instead of 300.
    addPath({{400, 50}, {400, 150}});
    addPath({{300, 50}, {300, 150}});
    EXPECT_TRUE(keyAt(Point2(150, 100), Qt::Key_E));
    // One move of the end vertex: the group of one step is that step.
    ASSERT_EQ(undoCount(), 1);
    expectPoint(p->verts.at(1).pos, Point2(300, 100), 1e-2f);
    expectPoint(p->verts.at(0).pos, Point2(100, 100), 0);
    GlobalUndoManager.undo();
    expectPoint(p->verts.at(1).pos, Point2(150, 100), 0);
}

TEST_F(NodeEditToolTest, TrimKeyCutsThePieceBetweenCrossings)
{
    PathShape *bar = addPath({{100, 100}, {200, 100}});
    addPath({{130, 80}, {130, 120}});
    addPath({{170, 80}, {170, 120}});
    select({bar});
    // The two uprights cross the bar at x = 130 and x = 170, so the piece between them goes.
    EXPECT_TRUE(keyAt(Point2(150, 100), Qt::Key_T));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Trim Path"));
    QVector<Shape *> near;
    // Looks for a shape within 0.5 mm of the cut. The uprights are 20 mm away on either side, so
    // just the bar itself could be found there.
    EXPECT_FALSE(doc.shapesNear(Point2(150, 100), 0.5f, near, false, true));
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.shapesNear(Point2(150, 100), 0.5f, near, false, true));
}

TEST_F(NodeEditToolTest, NodesAndTheNodeSelectionArePainted)
{
    PathShape *p = addPath({{100, 100}, {150, 100}, {200, 100}, {200, 150}});
    // One pixel right and two up from the vertex: still on the node marker but off the horizontal
    // line through it.
    auto colourAt = [&](Point2 w) { return canvas->grab().toImage().pixel(at(w) + QPoint(1, -2)); };
    const QRgb before = colourAt(Point2(150, 100));
    select({p});
    // A corner node: (64, 0, 0, 128) over the light background, a dark red.
    const QRgb corner = colourAt(Point2(150, 100));
    EXPECT_NE(corner, before);
    // The colours are compared with wide margins and not as exact values, since they are blended
    // with what lies beneath the marker.
    EXPECT_GT(qRed(corner), qGreen(corner) + 20);
    click(Point2(150, 100));
    // Selected: (255, 0, 0, 128) on top, a bright red.
    const QRgb chosen = colourAt(Point2(150, 100));
    EXPECT_GT(qRed(chosen), qRed(corner) + 40);
    EXPECT_LT(qGreen(chosen), qRed(chosen) - 60);
}

TEST_F(NodeEditToolTest, ExtendingACurvedEndLeavesItsStraightRunsSimplified)
{
    // Two lines in one straight run, then an arch from (100, 100) to (150, 100) whose end
    // runs down onto the wall at y = 50.
    auto *path = new PathShape;
    path->verts.edit() = {PathVertex(Point2(0, 100)), PathVertex(Point2(50, 100)),
                          PathVertex(Point2(100, 100), Point2(100, 120), Point2(1, 0)),
                          PathVertex(Point2(150, 100), Point2(1, 0), Point2(150, 120))};
    path->prims.edit() = {{PathPrim::Line, 0, 1}, {PathPrim::Line, 1, 2}, {PathPrim::Cubic, 2, 3}};
    path->cutSetting = &layer.setting;
    path->invalidate();
    doc.addShape(path, false);
    addPath({{-50, 50}, {200, 50}});
    select({path});
    // The last cubic arrives from the handle at (150, 120), so its end runs straight down and
    // meets the wall at (150, 50).
    EXPECT_TRUE(keyAt(Point2(150, 100), Qt::Key_E));
    ASSERT_EQ(selection.shapes.size(), 1);
    auto *copy = static_cast<PathShape *>(selection.shapes.first());
    // A curved end cannot simply be moved further, so the command works on a copy that takes the
    // path's place in the selection.
    ASSERT_NE(copy, path);
    // The straight run is one line; the arch and the added line stay.
    ASSERT_EQ(copy->prims.size(), 3);
    EXPECT_EQ(copy->prims.at(0).kind, int(PathPrim::Line));
    expectPoint(copy->verts.at(copy->prims.at(0).end).pos, Point2(100, 100));
    EXPECT_EQ(copy->prims.at(1).kind, int(PathPrim::Cubic));
    expectPoint(copy->verts.at(copy->prims.at(2).end).pos, Point2(150, 50), 1e-2f);
    GlobalUndoManager.undo();
    // The original was never simplified, so after the undo it still has its two lines and the
    // arch.
    EXPECT_EQ(path->prims.size(), 3);
}

TEST_F(NodeEditToolTest, ExtendKeyOnACurvedEndAddsALine)
{
    // lineIndex is where the added line ends up among the primitives: in front of the arch for the
    // first vertex, behind it for the last.
    struct Row { const char *name; Point2 at; int lineIndex; Point2 added; };
    // An arch from (100, 100) to (150, 100) whose handles point up: both ends run downwards
    // onto the wall at y = 50.
    const Row rows[] = {
        {"last vertex", {150, 100}, 1, {150, 50}},
        {"first vertex", {100, 100}, 0, {100, 50}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GlobalUndoManager.clear();
        selection.shapes.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        auto *arch = new PathShape;
        arch->verts.edit() = {PathVertex(Point2(100, 100), Point2(100, 120), Point2(1, 0)),
                              PathVertex(Point2(150, 100), Point2(1, 0), Point2(150, 120))};
        arch->prims.edit() = {{PathPrim::Cubic, 0, 1}};
        arch->cutSetting = &layer.setting;
        arch->invalidate();
        doc.addShape(arch, false);
        addPath({{50, 50}, {200, 50}});
        select({arch});
        EXPECT_TRUE(keyAt(row.at, Qt::Key_E));
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Extend Path"));
        ASSERT_EQ(selection.shapes.size(), 1);
        auto *copy = static_cast<PathShape *>(selection.shapes.first());
        ASSERT_NE(copy, arch);
        ASSERT_EQ(copy->prims.size(), 2);
        const PathPrim line = copy->prims.at(row.lineIndex);
        EXPECT_EQ(line.kind, int(PathPrim::Line));
        // A line put in front runs from the wall to the arch, so its far point is its start; one
        // put behind runs from the arch to the wall, so there it is its end.
        const Point2 far = copy->verts.at(row.lineIndex == 0 ? line.start : line.end).pos;
        expectPoint(far, row.added, 1e-2f);
        GlobalUndoManager.undo();
        // The undo puts the very same arch back, and selects it again in place of the copy.
        EXPECT_EQ(doc.firstShape(), arch);
        EXPECT_EQ(selection.shapes, QVector<Shape *>({arch}));
    }
}

TEST_F(NodeEditToolTest, CtrlClickOnASelectedShapeDropsItAndItsNodes)
{
    PathShape *a = addPath({{100, 100}, {120, 100}, {120, 120}, {100, 120}}, true);
    PathShape *b = addPath({{150, 100}, {170, 100}, {170, 120}, {150, 120}}, true);
    select({a, b});
    NodeRef onA, onB;
    onA.shape = a;
    onA.vertexIndex = 0;
    onA.partMask = NodeRef::Part_Node;
    onB = onA;
    onB.shape = b;
    // One node of each shape is selected, so that dropping b shows whether the tool clears b's
    // node and spares a's.
    node()->setNodes({onA, onB});
    // A click 7 mm (9 px) right of b's edge: past the segment pick, within a 20 px click.
    prefs.setClickSelTolerance(20);
    KeyboardModifiers::hold(Qt::ControlModifier);
    click(Point2(177, 110));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a}));
    ASSERT_EQ(node()->nodes().size(), 1);
    // The node that is left must be a's. An entry for a shape that is no longer selected would let
    // node commands change it unseen.
    EXPECT_EQ(node()->nodes().first().shape, a);
    // Ctrl again brings it back, at the end, without nodes.
    click(Point2(177, 110));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a, b}));
    EXPECT_EQ(node()->nodes().size(), 1);
}
