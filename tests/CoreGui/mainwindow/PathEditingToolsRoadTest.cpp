// The path editing tools as a user reaches them: the window's tool actions, the pointer and the
// keys on the window's canvas, the window's Undo. Expected points are the pointer's own (snapping
// off), to a pixel.
#include "BarCodeShape.h"
#include "BarCodeWidget.h"
#include "CanvasDrag.h"
#include "DocumentFixtures.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LayerWindowFixture.h"
#include "PathShape.h"
#include "Prefs.h"
#include "UndoManager.h"
#include "UndoNode.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

class PathEditingToolsRoad : public CanvasWindowTest
{
protected:

    void trigger(const char *name)
    {
        QAction *action = child<QAction>(name);
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    QPoint screen(Point2 w)
    {
        const Point2 s = canvas->worldToScreen(w);
        return QPoint(qRound(s.x), qRound(s.y));
    }
    // The world point of the pixel the pointer lands on for w.
    Point2 pointerWorld(Point2 w)
    {
        const QPoint p = screen(w);
        return canvas->screenToWorld(Point2(float(p.x()), float(p.y())));
    }
    void hover(Point2 w)
    {
        const QPoint p = screen(w);
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         KeyboardModifiers::current());
        QCoreApplication::sendEvent(canvas, &move);
    }
    void click(Point2 w, Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        KeyboardModifiers::hold(held);
        hover(w);
        QTest::mouseClick(canvas, Qt::LeftButton, held, screen(w));
        KeyboardModifiers::release();
    }
    void keyAt(Point2 w, Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        KeyboardModifiers::hold(held);
        hover(w);
        QTest::keyClick(canvas, key, held);
        KeyboardModifiers::release();
    }
    // A rectangle dragged out with the tool (the grid puts its corners on whole millimetres) and
    // turned into a path with the window's command, left selected.
    PathShape *drawPath(Point2 from, Point2 to)
    {
        trigger("actionRectangle");
        GlobalPrefs->setGridSnapEnabled(true);
        dragOnCanvas(canvas, from, to);
        GlobalPrefs->setGridSnapEnabled(false);
        trigger("actionConvert_to_Path");
        auto *path = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
        EXPECT_NE(path, nullptr);
        return path;
    }
    static Point2 worldVertex(PathShape *p, int i) { return p->worldTransform().map(p->verts.at(i).pos); }
    static int vertexAt(PathShape *p, Point2 w, float tol = 0.01f)
    {
        for (int i = 0; i < p->verts.size(); ++i)
            if ((worldVertex(p, i) - w).length() < tol)
                return i;
        return -1;
    }
    QString newestStep() const
    {
        UndoNode *n = GlobalUndoManager.newestUndo();
        return n ? n->name() : QString();
    }
    Rect2 documentBounds()
    {
        Rect2 all;
        bool first = true;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
            const Rect2 b = s->boundingBox();
            if (first)
                all = b;
            else
                all.include(b);
            first = false;
        }
        return all;
    }
};

void expectNear(Point2 actual, Point2 expected, float tol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

} // namespace

// The node tool from the window's action: a dragged corner lands at the pointer as one step the
// window's Undo takes back; the arrows move the picked node by the preference steps; Ctrl+click
// on an edge inserts a node; D deletes the picked node; B opens the closed path at a node; C and S
// turn a node's smoothness; Escape clears the node picks first, then leaves the tool.
TEST_F(PathEditingToolsRoad, NodeToolEditsThePathThroughTheWindow)
{
    PathShape *path = drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->isClosed());
    const int corner = vertexAt(path, {60.0f, 40.0f});
    ASSERT_GE(corner, 0);
    trigger("actionEditNodes");
    ASSERT_EQ(window->currentTool(), 11);

    const int before = undoCount();
    hover({60.0f, 40.0f});
    dragOnCanvas(canvas, {60.0f, 40.0f}, {75.0f, 50.0f});
    expectNear(worldVertex(path, corner), {75.0f, 50.0f}, 1.5f * pixel);
    EXPECT_EQ(undoCount(), before + 1) << "the drag is one step";
    trigger("actionUndo");
    expectNear(worldVertex(path, corner), {60.0f, 40.0f}, 1e-3f);
    trigger("actionRedo");
    const Point2 dropped = worldVertex(path, corner);
    // The window's Undo and Redo end the tool's edit, so the node is picked again.
    click(dropped);

    GlobalPrefs->normalMoveIncrement = 3.0f;
    GlobalPrefs->shiftMoveIncrement = 7.0f;
    GlobalPrefs->controlMoveIncrement = 0.5f;
    canvas->setFocus();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers held;
        Point2 offset; // from the dropped point, after the key
    } nudges[] = {{Qt::Key_Right, Qt::NoModifier, {3.0f, 0.0f}},
                  {Qt::Key_Up, Qt::ShiftModifier, {3.0f, 7.0f}},
                  {Qt::Key_Down, Qt::ControlModifier, {3.0f, 6.5f}},
                  {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {2.95f, 6.5f}}};
    for (const auto &row : nudges) {
        SCOPED_TRACE(int(row.key));
        keyAt({0.0f, -40.0f}, row.key, row.held); // the pointer away: the picked node moves
        expectNear(worldVertex(path, corner), dropped + row.offset, 1e-3f);
    }
    const Point2 nudged = worldVertex(path, corner);
    for (int i = 0; i < path->verts.size(); ++i)
        if (i != corner)
            EXPECT_GT((worldVertex(path, i) - nudged).length(), 1.0f) << "only the picked node moved";

    // Ctrl+click in the middle of the bottom edge (20, 20)-(x, 20): a new node there.
    const int vertices = path->verts.size();
    click({35.0f, 20.0f}, Qt::ControlModifier);
    ASSERT_EQ(path->verts.size(), vertices + 1);
    const int inserted = vertexAt(path, {35.0f, 20.0f}, 1.5f * pixel);
    EXPECT_GE(inserted, 0) << "the new node sits on the edge under the pointer";

    // S on the new node makes it smooth with handles along the edge, C makes it a corner again.
    keyAt({35.0f, 20.0f}, Qt::Key_S);
    ASSERT_GE(vertexAt(path, {35.0f, 20.0f}, 1.5f * pixel), 0);
    EXPECT_TRUE(path->verts.at(vertexAt(path, {35.0f, 20.0f}, 1.5f * pixel)).smooth);
    EXPECT_EQ(newestStep(), QStringLiteral("Smooth Point"));
    keyAt({35.0f, 20.0f}, Qt::Key_C);
    EXPECT_FALSE(path->verts.at(vertexAt(path, {35.0f, 20.0f}, 1.5f * pixel)).smooth);

    // D on it (the pointer on the node, nothing picked) takes it out again.
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(window->currentTool(), 11) << "the first Escape only clears the node picks";
    keyAt({35.0f, 20.0f}, Qt::Key_D);
    EXPECT_EQ(path->verts.size(), vertices);
    EXPECT_EQ(vertexAt(path, {35.0f, 20.0f}, 1.5f * pixel), -1);

    // B at the lower left corner opens the closed path there: still one shape.
    keyAt({20.0f, 20.0f}, Qt::Key_B);
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_FALSE(path->isClosed());
    trigger("actionUndo");
    EXPECT_TRUE(path->isClosed());

    QTest::keyClick(canvas, Qt::Key_Escape);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(window->currentTool(), 1);
}

// Dropping one end of an open path on its other end closes it; a drag on a straight edge bends it
// into a curve through the pointer, undone as one step.
TEST_F(PathEditingToolsRoad, NodeToolJoinsEndsAndBendsEdges)
{
    PathShape *path = drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_NE(path, nullptr);
    trigger("actionEditNodes");
    keyAt({20.0f, 20.0f}, Qt::Key_B);
    ASSERT_FALSE(path->isClosed());
    // The opened corner has two ends on the same spot; pull one away, then drop it back with
    // object snapping on, so the drop finds the other end.
    dragOnCanvas(canvas, {20.0f, 20.0f}, {10.0f, 10.0f});
    ASSERT_FALSE(path->isClosed());
    GlobalPrefs->setObjSnapEnabled(true);
    hover({10.0f, 10.0f});
    dragOnCanvas(canvas, {10.0f, 10.0f}, {20.0f, 20.0f});
    GlobalPrefs->setObjSnapEnabled(false);
    EXPECT_TRUE(path->isClosed()) << "an end dropped on the other end closes the path";
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);

    // Bend the top edge (20, 40)-(60, 40) at its middle by 10 up (the close left no node picked).
    const int steps = undoCount();
    hover({40.0f, 40.0f});
    dragOnCanvas(canvas, {40.0f, 40.0f}, {40.0f, 50.0f});
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_NEAR(path->boundingBox().y + path->boundingBox().height, 50.0f, 2.0f * pixel)
        << "the curve passes through the pointer";
    bool curve = false;
    for (int i = 0; i < path->prims.size(); ++i)
        curve = curve || path->prims.at(i).kind == PathPrim::Cubic;
    EXPECT_TRUE(curve);
    trigger("actionUndo");
    for (int i = 0; i < path->prims.size(); ++i)
        EXPECT_EQ(path->prims.at(i).kind, int(PathPrim::Line)) << "one undo straightens the edge";
    EXPECT_NEAR(path->boundingBox().height, 20.0f, 1e-3f);
}

// The scissors from the window's action: a shape no other crosses goes whole with one click; on
// crossing shapes only the piece between the crossings goes, as the step "Trim Path"; a shape in
// a group is not cut and the window says why until the pointer leaves it.
TEST_F(PathEditingToolsRoad, ScissorsTrimThroughTheWindow)
{
    PathShape *lone = drawPath({100.0f, 100.0f}, {120.0f, 110.0f});
    ASSERT_NE(lone, nullptr);
    trigger("actionScissors");
    ASSERT_EQ(window->currentTool(), 18);
    click({100.0f, 105.0f});
    EXPECT_EQ(CurrentDocument->shapeCount(), 0) << "an uncrossed shape is deleted whole";
    trigger("actionUndo");
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    trigger("actionSelect");
    trigger("actionSelect_All");
    QTest::keyClick(canvas, Qt::Key_Delete);
    ASSERT_EQ(CurrentDocument->shapeCount(), 0);

    // A wide box and a tall one through it: the wide box's left end, outside the tall one, is
    // cut off at the two crossings (x = 40).
    drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    drawPath({40.0f, 10.0f}, {50.0f, 50.0f});
    trigger("actionScissors");
    hover({20.0f, 30.0f});
    click({20.0f, 30.0f});
    EXPECT_EQ(newestStep(), QStringLiteral("Trim Path"));
    EXPECT_NEAR(documentBounds().x, 40.0f, 1e-2f) << "the left piece is gone";
    EXPECT_NEAR(documentBounds().x + documentBounds().width, 60.0f, 1e-2f);
    trigger("actionUndo");
    EXPECT_NEAR(documentBounds().x, 20.0f, 1e-2f);

    trigger("actionSelect");
    trigger("actionSelect_All");
    trigger("actionGroup");
    trigger("actionScissors");
    const int steps = undoCount();
    const int shapes = CurrentDocument->shapeCount();
    QLabel *message = window->findChild<QLabel *>(QStringLiteral("messageLabel"));
    ASSERT_NE(message, nullptr);
    hover({20.0f, 30.0f});
    EXPECT_EQ(message->text(), QStringLiteral("Indicated shape is grouped - Ungroup first to trim"));
    click({20.0f, 30.0f});
    EXPECT_EQ(undoCount(), steps) << "nothing is cut inside a group";
    EXPECT_EQ(CurrentDocument->shapeCount(), shapes);
    hover({-40.0f, -40.0f});
    EXPECT_EQ(message->text(), QString()) << "the message goes with the pointer";
}

// Warp and deform from the window's actions: a dragged handle reshapes the selection at once;
// while the tool is current the window's Undo waits; choosing another tool leaves one step named
// after the tool, which Undo takes back to the drawn box. Shift mirrors the drag on the partner;
// a double click puts the handles back.
TEST_F(PathEditingToolsRoad, WarpAndDeformReshapeTheSelectionAsOneStep)
{
    const struct
    {
        const char *action;
        const char *step;
        int tool;
    } rows[] = {{"actionWarp_Selection", "Warp shapes", 15}, {"actionDeform_Selection", "Deform shapes", 16}};
    PathShape *drawn = drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_NE(drawn, nullptr);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        trigger("actionSelect");
        trigger("actionSelect_All");
        ASSERT_EQ(CurrentSelection->count(), 1);
        const int steps = undoCount();
        trigger(row.action);
        ASSERT_EQ(window->currentTool(), row.tool);
        // The top right corner is a handle of both tools.
        dragOnCanvas(canvas, {60.0f, 40.0f}, {80.0f, 40.0f});
        Rect2 b = CurrentSelection->bounds();
        EXPECT_NEAR(b.right(), 80.0f, 1.5f * pixel);
        EXPECT_NEAR(b.x, 20.0f, 1e-2f);
        EXPECT_EQ(undoCount(), steps) << "the result waits until the tool is left";
        child<QAction>("actionUndo")->trigger();
        EXPECT_NEAR(CurrentSelection->bounds().x + CurrentSelection->bounds().width, 80.0f, 1.5f * pixel)
            << "Undo does nothing while the tool is busy";

        trigger("actionSelect");
        EXPECT_EQ(undoCount(), steps + 1);
        EXPECT_EQ(newestStep(), QString::fromLatin1(row.step));
        trigger("actionUndo");
        EXPECT_TRUE(CurrentDocument->indexOfShape(drawn));
        b = documentBounds();
        EXPECT_NEAR(b.right(), 60.0f, 1e-2f);
    }

    // Shift: the top left corner dragged right by 10 pulls the top right one left by 10, so the
    // top edge runs from 30 to 50 and the bottom stays.
    trigger("actionSelect_All");
    trigger("actionWarp_Selection");
    KeyboardModifiers::hold(Qt::ShiftModifier);
    dragOnCanvas(canvas, {20.0f, 40.0f}, {30.0f, 40.0f});
    KeyboardModifiers::release();
    ASSERT_EQ(CurrentSelection->count(), 1);
    PathShape *warped = CurrentSelectionShapes().first()->toPath();
    ASSERT_NE(warped, nullptr);
    float topLeft = 1e9f, topRight = -1e9f;
    for (int i = 0; i < warped->verts.size(); ++i) {
        const Point2 p = worldVertex(warped, i);
            if (std::fabs(p.y - 40.0f) < 1.5f * pixel) {
            topLeft = std::min(topLeft, p.x);
            topRight = std::max(topRight, p.x);
        }
    }
    EXPECT_NEAR(topLeft, 30.0f, 1.5f * pixel);
    EXPECT_NEAR(topRight, 50.0f, 1.5f * pixel);
    EXPECT_NEAR(CurrentSelection->bounds().x, 20.0f, 1e-2f);
    EXPECT_NEAR(CurrentSelection->bounds().width, 40.0f, 1e-2f);

    // A double click on the moved corner with Shift puts it and its partner back.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::ShiftModifier, screen({30.0f, 40.0f}));
    KeyboardModifiers::release();
    ASSERT_EQ(CurrentSelection->count(), 1);
    warped = CurrentSelectionShapes().first()->toPath();
    ASSERT_NE(warped, nullptr);
    topLeft = 1e9f, topRight = -1e9f;
    for (int i = 0; i < warped->verts.size(); ++i) {
        const Point2 p = worldVertex(warped, i);
        if (std::fabs(p.y - 40.0f) < 1e-2f) {
            topLeft = std::min(topLeft, p.x);
            topRight = std::max(topRight, p.x);
        }
    }
    EXPECT_NEAR(topLeft, 20.0f, 1e-2f);
    EXPECT_NEAR(topRight, 60.0f, 1e-2f);
    trigger("actionSelect");

    // Alt: the top left corner pulled up by 5 pushes the bottom left one down by 5. The status
    // line names Alt, the key that does it (Ctrl during a drag switches object snapping).
    trigger("actionSelect_All");
    trigger("actionWarp_Selection");
    QLabel *readout = window->findChild<QLabel *>(QStringLiteral("cursorLabel"));
    hover({0.0f, 0.0f});
    EXPECT_TRUE(readout->text().endsWith(QStringLiteral("Drag corners to warp.  Hold Shift or Alt for symmetry")))
        << readout->text().toStdString();
    KeyboardModifiers::hold(Qt::AltModifier);
    dragOnCanvas(canvas, {20.0f, 40.0f}, {20.0f, 45.0f});
    KeyboardModifiers::release();
    warped = CurrentSelectionShapes().first()->toPath();
    ASSERT_NE(warped, nullptr);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < warped->verts.size(); ++i) {
        const Point2 p = worldVertex(warped, i);
        if (std::fabs(p.x - 20.0f) < 1.5f * pixel) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    }
    EXPECT_NEAR(high, 45.0f, 1.5f * pixel);
    EXPECT_NEAR(low, 15.0f, 1.5f * pixel);
    trigger("actionSelect");
}

// The line tool from the window's action: its hint in the window's message line; the window's
// position read-out carries the tool's offset, length and turn; Shift holds the next point level
// with the last; a click on the first point (object snapping on) closes the line and ends it; S
// makes the next points smooth.
TEST_F(PathEditingToolsRoad, LineToolShowsItsReadoutAndConstrainsThroughTheWindow)
{
    trigger("actionDraw_Lines");
    ASSERT_EQ(window->currentTool(), 2);
    QLabel *message = window->findChild<QLabel *>(QStringLiteral("messageLabel"));
    QLabel *readout = window->findChild<QLabel *>(QStringLiteral("cursorLabel"));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Press the (S) key to toggle between smooth and corner point mode"));

    // The pointer's world point is the pixel's: the expected texts are built from it.
    const Point2 a = pointerWorld({20.0f, 20.0f});
    hover({20.0f, 20.0f});
    EXPECT_TRUE(readout->text().endsWith(QString::asprintf("x: %1.2f,  y: %1.2f", double(a.x), double(a.y))))
        << readout->text().toStdString();
    click({20.0f, 20.0f});
    const Point2 b = pointerWorld({50.0f, 23.0f});
    KeyboardModifiers::hold(Qt::ShiftModifier);
    hover({50.0f, 23.0f});
    KeyboardModifiers::release();
    const float dx = b.x - a.x;
    EXPECT_TRUE(readout->text().endsWith(QString::asprintf("x: %1.2f,  y: %1.2f  (dx: %1.2f,  dy: 0.00,  len: %1.2f)",
                                                           double(b.x), double(a.y), double(dx), double(dx))))
        << "Shift levels the pointer with the last point: " << readout->text().toStdString();
    click({50.0f, 23.0f}, Qt::ShiftModifier);
    auto *line = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->verts.size(), 2);
    EXPECT_FLOAT_EQ(worldVertex(line, 1).y, worldVertex(line, 0).y);
    EXPECT_NEAR(worldVertex(line, 1).x, b.x, 1e-3f);

    // Straight on from the last segment turns by -180 degrees (a straight continuation).
    KeyboardModifiers::hold(Qt::ShiftModifier);
    hover({70.0f, 21.0f});
    KeyboardModifiers::release();
    const QString turn = readout->text().section(QStringLiteral("),  "), 1);
    EXPECT_TRUE(turn == QStringLiteral("180.0") + QChar(0x00B0) || turn == QStringLiteral("-180.0") + QChar(0x00B0))
        << readout->text().toStdString();

    click({50.0f, 40.0f});
    GlobalPrefs->setObjSnapEnabled(true);
    hover({20.0f, 20.0f});
    click({20.0f, 20.0f});
    GlobalPrefs->setObjSnapEnabled(false);
    EXPECT_TRUE(line->isClosed()) << "a click on the first point closes the line";
    hover({0.0f, 60.0f});
    EXPECT_FALSE(readout->text().contains(QStringLiteral("(dx:"))) << "the closed line is finished";
    const int shapes = CurrentDocument->shapeCount();

    // S: smooth points from now on.
    canvas->setFocus();
    keyAt({0.0f, 60.0f}, Qt::Key_S);
    click({0.0f, 60.0f});
    click({30.0f, 80.0f});
    click({60.0f, 60.0f});
    QTest::keyClick(canvas, Qt::Key_Escape);
    ASSERT_EQ(CurrentDocument->shapeCount(), shapes + 1);
    auto *smooth = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(smooth, nullptr);
    const int middle = vertexAt(smooth, pointerWorld({30.0f, 80.0f}));
    ASSERT_GE(middle, 0);
    EXPECT_TRUE(smooth->verts.at(middle).smooth);
    bool curve = false;
    for (int i = 0; i < smooth->prims.size(); ++i)
        curve = curve || smooth->prims.at(i).kind == PathPrim::Cubic;
    EXPECT_TRUE(curve);
}

// The start points tool from the window's action, on the selected shapes: a click on a vertex
// of a closed path starts the path there forwards, Shift backwards, Ctrl returns it to the
// automatic start; an open path starts only at an end; the document is marked changed. A
// rectangle that was never converted keeps its chosen start too (its outline is rebuilt when
// the shape changes, which must not lose the choice).
TEST_F(PathEditingToolsRoad, StartPointsChosenWithTheToolStayOnTheShapes)
{
    PathShape *closed = drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_NE(closed, nullptr);
    trigger("actionDraw_Lines");
    click({0.0f, 60.0f});
    click({30.0f, 60.0f});
    click({30.0f, 90.0f});
    QTest::keyClick(canvas, Qt::Key_Escape);
    auto *open = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(open, nullptr);
    ASSERT_FALSE(open->isClosed());
    ASSERT_EQ(open->verts.size(), 3);
    trigger("actionRectangle");
    GlobalPrefs->setGridSnapEnabled(true);
    dragOnCanvas(canvas, {80.0f, 20.0f}, {100.0f, 40.0f});
    GlobalPrefs->setGridSnapEnabled(false);
    Shape *rect = CurrentDocument->lastShape();
    ASSERT_EQ(int(rect->type()), int(Shape::Kind_Rect));
    trigger("actionSelect");
    trigger("actionSelect_All");
    ASSERT_EQ(CurrentSelection->count(), 3);
    trigger("actionStart_Points");
    ASSERT_EQ(window->currentTool(), 13);
    CurrentDocument->modified = false;

    const int corner = vertexAt(closed, {60.0f, 40.0f});
    const int middle = vertexAt(open, pointerWorld({30.0f, 60.0f}));
    const int last = vertexAt(open, pointerWorld({30.0f, 90.0f}));
    ASSERT_GE(corner, 0);
    ASSERT_GE(middle, 0);
    ASSERT_GE(last, 0);
    const struct
    {
        const char *what;
        Point2 at;
        Qt::KeyboardModifiers held;
        PathShape *path;
        int start, direction;
    } rows[] = {
        {"closed, plain", {60.0f, 40.0f}, Qt::NoModifier, closed, corner, 0},
        {"closed, Shift reverses", {60.0f, 40.0f}, Qt::ShiftModifier, closed, corner, 1},
        {"closed, Ctrl is automatic", {60.0f, 40.0f}, Qt::ControlModifier, closed, -1, 1},
        {"open, last vertex", {30.0f, 90.0f}, Qt::NoModifier, open, last, 0},
        {"open, a middle vertex changes nothing", {30.0f, 60.0f}, Qt::NoModifier, open, last, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        click(row.at, row.held);
        EXPECT_EQ(row.path->startV, row.start);
        EXPECT_EQ(row.path->direction, row.direction);
    }
    EXPECT_TRUE(CurrentDocument->modified);
    EXPECT_EQ(CurrentSelection->count(), 3) << "clicks on vertices keep the selection";

    click({100.0f, 40.0f});
    PathShape *outline = rect->toPath();
    ASSERT_NE(outline, nullptr);
    ASSERT_GE(outline->startV, 0);
    EXPECT_LT((rect->worldTransform().map(outline->verts.at(outline->startV).pos) - Point2(100.0f, 40.0f)).length(), 0.01f);
    trigger("actionSelect");
    outline = rect->toPath();
    ASSERT_GE(outline->startV, 0) << "the rectangle's start survives leaving the tool";
    EXPECT_LT((rect->worldTransform().map(outline->verts.at(outline->startV).pos) - Point2(100.0f, 40.0f)).length(), 0.01f);
    // Moved with the arrow key, the corner goes along and stays the start.
    GlobalPrefs->normalMoveIncrement = 3.0f;
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Escape);
    click({100.0f, 30.0f}); // the rectangle's right edge, with the selection tool
    ASSERT_EQ(CurrentSelectionShapes(), QVector<Shape *>{rect});
    QTest::keyClick(canvas, Qt::Key_Right);
    outline = rect->toPath();
    ASSERT_GE(outline->startV, 0) << "the rectangle's start survives a move";
    EXPECT_LT((rect->worldTransform().map(outline->verts.at(outline->startV).pos) - Point2(103.0f, 40.0f)).length(), 0.01f);
}

// The tabs tool from the window's action on a drawn box: a click on the outline puts a tab
// there, a drag from a tab moves it along the outline ("Move tab"), Shift+click takes one away,
// a double click on one takes it away, Ctrl+click takes them all; the window's Undo brings them
// back.
TEST_F(PathEditingToolsRoad, TabsPlacedMovedAndRemovedThroughTheWindow)
{
    PathShape *box = drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_NE(box, nullptr);
    trigger("actionAddTabs");
    ASSERT_EQ(window->currentTool(), 19);
    auto tabsAt = [&]() {
        QVector<Point2> world;
        for (const Point2 &t : box->tabs[0])
            world.append(box->worldTransform().map(t));
        return world;
    };
    auto hasTabNear = [&](Point2 p) {
        for (const Point2 &t : tabsAt())
            if ((t - p).length() < 1.5f * pixel)
                return true;
        return false;
    };
    click({30.0f, 20.0f});
    click({50.0f, 40.0f});
    click({20.0f, 30.0f});
    ASSERT_EQ(tabsAt().size(), 3);
    EXPECT_TRUE(hasTabNear({30.0f, 20.0f}));
    EXPECT_TRUE(hasTabNear({50.0f, 40.0f}));
    EXPECT_TRUE(hasTabNear({20.0f, 30.0f}));

    dragOnCanvas(canvas, {30.0f, 20.0f}, {45.0f, 20.0f});
    EXPECT_EQ(newestStep(), QStringLiteral("Move tab"));
    EXPECT_EQ(tabsAt().size(), 3);
    EXPECT_TRUE(hasTabNear({45.0f, 20.0f}));
    EXPECT_FALSE(hasTabNear({30.0f, 20.0f}));

    click({50.0f, 40.0f}, Qt::ShiftModifier);
    EXPECT_EQ(newestStep(), QStringLiteral("Remove tab"));
    EXPECT_FALSE(hasTabNear({50.0f, 40.0f}));
    EXPECT_EQ(tabsAt().size(), 2);

    hover({20.0f, 30.0f});
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, screen({20.0f, 30.0f}));
    EXPECT_FALSE(hasTabNear({20.0f, 30.0f})) << "a double click takes the tab away";
    EXPECT_EQ(tabsAt().size(), 1);

    click({60.0f, 30.0f}, Qt::ControlModifier);
    EXPECT_EQ(newestStep(), QStringLiteral("Remove all tabs"));
    EXPECT_TRUE(tabsAt().isEmpty());
    trigger("actionUndo");
    EXPECT_EQ(tabsAt().size(), 1);
    EXPECT_TRUE(hasTabNear({45.0f, 20.0f}));
}

// The round corners tool from the window's action with the radius typed into the tool bar: F
// over a corner rounds it with that radius (the corner point leaves the outline, the sides now
// end 5 short of it); a click on the arc takes the rounding away again.
TEST_F(PathEditingToolsRoad, RoundCornerKeyAndRemovalThroughTheWindow)
{
    PathShape *box = drawPath({20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_NE(box, nullptr);
    trigger("actionRound_Corners");
    ASSERT_EQ(window->currentTool(), 8);
    auto *radius = window->findChild<QWidget *>(QStringLiteral("tbBoolTools"))->findChild<QAbstractSpinBox *>();
    ASSERT_TRUE(radius && radius->isEnabled());
    radius->setFocus();
    radius->selectAll();
    QTest::keyClicks(radius, QStringLiteral("5"));
    QTest::keyClick(radius, Qt::Key_Return);

    canvas->setFocus();
    keyAt({60.0f, 40.0f}, Qt::Key_F);
    auto *rounded = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(vertexAt(rounded, {60.0f, 40.0f}), -1) << "the corner is rounded";
    EXPECT_GE(vertexAt(rounded, {55.0f, 40.0f}), 0);
    EXPECT_GE(vertexAt(rounded, {60.0f, 35.0f}), 0);
    EXPECT_NEAR(rounded->boundingBox().right(), 60.0f, 1e-2f);
    EXPECT_NEAR(rounded->boundingBox().top(), 40.0f, 1e-2f);

    // The arc's middle, 5 from its centre (55, 35) at 45 degrees.
    const float h = 5.0f * std::sqrt(0.5f);
    hover({55.0f + h, 35.0f + h});
    click({55.0f + h, 35.0f + h});
    auto *restored = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(restored, nullptr);
    EXPECT_GE(vertexAt(restored, {60.0f, 40.0f}), 0) << "the corner is back";
    EXPECT_EQ(vertexAt(restored, {55.0f, 40.0f}), -1);
}

// The line tool started on an open path's end (object snapping on) draws on that path: from its
// last vertex the new points are appended, from its first vertex the path is turned round first;
// each as the step "Add line". Drawn onto another open path's end, the two become one path; one
// Undo takes back the join with the segment that reached it.
TEST_F(PathEditingToolsRoad, LineToolExtendsAndJoinsOpenPaths)
{
    trigger("actionDraw_Lines");
    auto drawLine = [&](std::initializer_list<Point2> points) {
        for (const Point2 &p : points)
            click(p);
        QTest::keyClick(canvas, Qt::Key_Escape);
        return dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    };
    canvas->setFocus();
    PathShape *line = drawLine({{0.0f, 60.0f}, {30.0f, 60.0f}});
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->verts.size(), 2);
    const Point2 first = worldVertex(line, 0), end = worldVertex(line, 1);
    GlobalPrefs->setObjSnapEnabled(true);

    drawLine({end, {30.0f, 90.0f}});
    EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "no second line";
    ASSERT_EQ(line->verts.size(), 3);
    EXPECT_LT((worldVertex(line, 2) - pointerWorld({30.0f, 90.0f})).length(), 1e-3f);
    EXPECT_EQ(newestStep(), QStringLiteral("Add line"));

    drawLine({first, {-20.0f, 60.0f}});
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    ASSERT_EQ(line->verts.size(), 4);
    EXPECT_LT((worldVertex(line, 0) - pointerWorld({30.0f, 90.0f})).length(), 1e-3f) << "turned round";
    EXPECT_LT((worldVertex(line, 3) - pointerWorld({-20.0f, 60.0f})).length(), 1e-3f);
    trigger("actionUndo");
    ASSERT_EQ(line->verts.size(), 3);
    EXPECT_LT((worldVertex(line, 0) - first).length(), 1e-3f) << "one Undo takes the turn back too";

    // A second open line, then a line from the first one's end onto the second one's start.
    GlobalPrefs->setObjSnapEnabled(false);
    PathShape *other = drawLine({{60.0f, 60.0f}, {90.0f, 60.0f}});
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    const Point2 otherStart = worldVertex(other, 0);
    GlobalPrefs->setObjSnapEnabled(true);
    const int steps = undoCount();
    click(worldVertex(line, 2));
    click({45.0f, 100.0f});
    click(otherStart);
    QTest::keyClick(canvas, Qt::Key_Escape);
    GlobalPrefs->setObjSnapEnabled(false);
    ASSERT_EQ(CurrentDocument->shapeCount(), 1) << "the two lines are one";
    auto *joined = dynamic_cast<PathShape *>(CurrentDocument->firstShape());
    ASSERT_NE(joined, nullptr);
    EXPECT_FALSE(joined->isClosed());
    EXPECT_EQ(joined->verts.size(), 6);
    EXPECT_NEAR(joined->boundingBox().x, first.x, 1e-3f);
    EXPECT_NEAR(joined->boundingBox().right(), worldVertex(other, 1).x, 1e-3f);
    // The point at (45, 100) is one step; the segment onto the other line and the join are the
    // next, taken back together.
    EXPECT_EQ(undoCount(), steps + 2);
    trigger("actionUndo");
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    ASSERT_EQ(line->verts.size(), 4);
    EXPECT_LT((worldVertex(line, 3) - pointerWorld({45.0f, 100.0f})).length(), 1e-3f);
    trigger("actionUndo");
    EXPECT_EQ(line->verts.size(), 3);
}

// The node tool's letter keys at the pointer on an open path drawn with the line tool, each
// taken back with the window's Undo: M and I insert a node (middle, pointer), D on the first
// segment shortens the path and on a middle one splits it in two, B at a middle node cuts it in
// two, S on a straight segment curves it and L straightens it, E runs the end on to the box in
// its way, A turns a line at 40 degrees to 45.
TEST_F(PathEditingToolsRoad, NodeToolKeysEditAnOpenPathThroughTheWindow)
{
    trigger("actionDraw_Lines");
    canvas->setFocus();
    for (const Point2 &p : {Point2(0.0f, 60.0f), Point2(30.0f, 60.0f), Point2(30.0f, 90.0f), Point2(60.0f, 90.0f)})
        click(p);
    QTest::keyClick(canvas, Qt::Key_Escape);
    auto *path = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->verts.size(), 4);
    ASSERT_EQ(path->prims.size(), 3);
    const float y0 = worldVertex(path, 0).y;
    const float middleX = (worldVertex(path, 0).x + worldVertex(path, 1).x) / 2;
    drawPath({80.0f, 80.0f}, {100.0f, 100.0f}); // in the way of the last segment's end
    trigger("actionSelect");
    trigger("actionSelect_All");
    trigger("actionEditNodes");
    canvas->setFocus();
    const QStringList before = documentState(*CurrentDocument);

    auto anyCubic = [](PathShape *p) {
        for (int i = 0; i < p->prims.size(); ++i)
            if (p->prims.at(i).kind == PathPrim::Cubic)
                return true;
        return false;
    };
    const struct
    {
        const char *what;
        Point2 at;
        Qt::Key key;
        std::function<void()> expect;
    } rows[] = {
        {"M inserts at the middle", {12.0f, 60.0f}, Qt::Key_M,
         [&] {
             EXPECT_EQ(path->verts.size(), 5);
             EXPECT_GE(vertexAt(path, {middleX, y0}, 1e-2f), 0);
         }},
        {"I inserts at the pointer", {10.0f, 60.0f}, Qt::Key_I,
         [&] {
             EXPECT_EQ(path->verts.size(), 5);
             EXPECT_GE(vertexAt(path, {pointerWorld({10.0f, 60.0f}).x, y0}, 1e-2f), 0);
         }},
        {"D on the first segment shortens", {15.0f, 60.0f}, Qt::Key_D,
         [&] {
             EXPECT_EQ(CurrentDocument->shapeCount(), 2);
             EXPECT_EQ(path->prims.size(), 2);
             EXPECT_GT(path->boundingBox().x, 29.0f) << "the first segment is gone";
         }},
        {"D on a middle segment splits", {30.0f, 75.0f}, Qt::Key_D,
         [&] {
             EXPECT_EQ(CurrentDocument->shapeCount(), 3);
             EXPECT_EQ(CurrentSelection->count(), 3) << "both pieces and the box stay selected";
         }},
        {"B at a middle node cuts in two", {30.0f, 60.0f}, Qt::Key_B,
         [&] {
             EXPECT_EQ(newestStep(), QStringLiteral("Break Shape"));
             EXPECT_EQ(CurrentDocument->shapeCount(), 3);
         }},
        {"S curves a straight segment", {15.0f, 60.0f}, Qt::Key_S,
         [&] {
             EXPECT_EQ(newestStep(), QStringLiteral("Smooth Line"));
             EXPECT_TRUE(anyCubic(path));
         }},
        {"E runs the end on to the box", {60.0f, 90.0f}, Qt::Key_E,
         [&] {
             // One vertex edit: the group of one step is that step alone.
             const int last = path->prims.at(path->prims.size() - 1).end;
             expectNear(worldVertex(path, last), {80.0f, worldVertex(path, last - 1).y}, 1e-2f);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        keyAt(row.at, row.key);
        row.expect();
        trigger("actionUndo");
        EXPECT_EQ(documentState(*CurrentDocument), before) << "one Undo takes it back";
    }

    // L after S: the curved segment is straight again.
    keyAt({15.0f, 60.0f}, Qt::Key_S);
    ASSERT_TRUE(anyCubic(path));
    keyAt({15.0f, 60.0f}, Qt::Key_L);
    EXPECT_FALSE(anyCubic(path));
    trigger("actionUndo");
    EXPECT_TRUE(anyCubic(path));

    // A: a line at 40 degrees (30 by 25.17) through (0, 0) is turned about the pointer to 45.
    QTest::keyClick(canvas, Qt::Key_Escape);
    QTest::keyClick(canvas, Qt::Key_Escape);
    trigger("actionDraw_Lines");
    click({-40.0f, 0.0f});
    click({-10.0f, 25.17f});
    QTest::keyClick(canvas, Qt::Key_Escape);
    auto *slanted = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    ASSERT_NE(slanted, nullptr);
    trigger("actionSelect");
    QTest::keyClick(canvas, Qt::Key_Escape);
    click({-25.0f, 12.585f});
    ASSERT_EQ(CurrentSelectionShapes(), QVector<Shape *>{slanted});
    trigger("actionEditNodes");
    canvas->setFocus();
    keyAt({-25.0f, 12.585f}, Qt::Key_A);
    const Point2 d = worldVertex(slanted, 1) - worldVertex(slanted, 0);
    EXPECT_NEAR(std::atan2(d.y, d.x) * 180.0 / M_PI, 45.0, 1e-2);
}

// The node tool's pointer through the window on two open lines: a rubber band picks the nodes
// inside it and a drag moves them together; Shift holds a drag to the axis; an end dropped on
// the other line's end (object snapping on) makes one path of the two, which is then selected;
// a click on empty canvas keeps the shape selection.
TEST_F(PathEditingToolsRoad, NodeToolBoxPicksConstrainsAndJoinsTwoPaths)
{
    trigger("actionDraw_Lines");
    canvas->setFocus();
    auto drawLine = [&](std::initializer_list<Point2> points) {
        for (const Point2 &p : points)
            click(p);
        QTest::keyClick(canvas, Qt::Key_Escape);
        return dynamic_cast<PathShape *>(CurrentDocument->lastShape());
    };
    PathShape *a = drawLine({{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 30.0f}});
    PathShape *b = drawLine({{60.0f, 30.0f}, {90.0f, 30.0f}});
    ASSERT_TRUE(a && b);
    trigger("actionSelect");
    trigger("actionSelect_All");
    ASSERT_EQ(CurrentSelection->count(), 2);
    trigger("actionEditNodes");

    // A box round a's two right-hand nodes; a drag from one of them moves both by (5, -5).
    const Point2 a1 = worldVertex(a, 1), a2 = worldVertex(a, 2), a0 = worldVertex(a, 0);
    dragOnCanvas(canvas, {20.0f, -10.0f}, {40.0f, 40.0f});
    hover(a1);
    dragOnCanvas(canvas, a1, a1 + Point2(5.0f, -5.0f));
    expectNear(worldVertex(a, 1), a1 + Point2(5.0f, -5.0f), 1.5f * pixel);
    expectNear(worldVertex(a, 2) - worldVertex(a, 1), a2 - a1, 1e-3f);
    expectNear(worldVertex(a, 0), a0, 1e-3f);
    trigger("actionUndo");

    // D with nodes picked by the box deletes those vertices in one step.
    dragOnCanvas(canvas, {20.0f, -10.0f}, {40.0f, 40.0f});
    keyAt({0.0f, -40.0f}, Qt::Key_D);
    EXPECT_EQ(a->verts.size(), 1);
    trigger("actionUndo");
    ASSERT_EQ(a->verts.size(), 3);

    // Shift: a drag of the first node mostly to the left stays level (the Undo left no node
    // picked, so no Escape: that would leave the tool).
    hover(a0);
    KeyboardModifiers::hold(Qt::ShiftModifier);
    dragOnCanvas(canvas, a0, a0 + Point2(-12.0f, 2.0f));
    KeyboardModifiers::release();
    EXPECT_FLOAT_EQ(worldVertex(a, 0).y, a0.y);
    EXPECT_NEAR(worldVertex(a, 0).x, a0.x - 12.0f, 1.5f * pixel);
    trigger("actionUndo");

    // a's end (30, 30) dropped on b's start (60, 30).
    GlobalPrefs->setObjSnapEnabled(true);
    const Point2 bStart = worldVertex(b, 0);
    hover(a2);
    dragOnCanvas(canvas, a2, bStart);
    GlobalPrefs->setObjSnapEnabled(false);
    ASSERT_EQ(CurrentDocument->shapeCount(), 1) << "the two lines are one path";
    auto *joined = dynamic_cast<PathShape *>(CurrentDocument->firstShape());
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->verts.size(), 4);
    EXPECT_EQ(CurrentSelectionShapes(), QVector<Shape *>{joined});
    EXPECT_NEAR(joined->boundingBox().x, a0.x, 1e-3f);
    EXPECT_NEAR(joined->boundingBox().right(), worldVertex(b, 1).x, 1e-3f);

    click({40.0f, -40.0f});
    EXPECT_EQ(CurrentSelectionShapes(), QVector<Shape *>{joined}) << "an empty click keeps the selection";
    trigger("actionUndo");
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    expectNear(worldVertex(a, 2), a2, 1e-3f); // one Undo takes back the drop and the join
}

// The creation tools' read-out in the window's status bar after a drag from (20, 20) to
// (60, 40) on the grid: width and height, a side with Shift, radii for the ellipse; the polygon
// tool makes a hexagon centred in the dragged box on the current layer, as one step.
TEST_F(PathEditingToolsRoad, CreationToolsReadOutTheirSizeAndThePolygonIsMade)
{
    QLabel *readout = window->findChild<QLabel *>(QStringLiteral("cursorLabel"));
    ASSERT_NE(readout, nullptr);
    const struct
    {
        const char *action;
        Qt::KeyboardModifiers held;
        const char *text;
        int kind;
    } rows[] = {
        {"actionRectangle", Qt::NoModifier, "w: 40.00,  h: 20.00", Shape::Kind_Rect},
        {"actionRectangle", Qt::ShiftModifier, "s: 40.00", Shape::Kind_Rect},
        {"actionEllipse", Qt::NoModifier, "rx: 20.00,  ry: 10.00", Shape::Kind_Ellipse},
        {"actionEllipse", Qt::ShiftModifier, "r: 20.00", Shape::Kind_Ellipse},
        {"actionPolygon", Qt::NoModifier, "w: 40.00,  h: 20.00", Shape::Kind_Polygon},
        {"actionPolygon", Qt::ShiftModifier, "s: 40.00", Shape::Kind_Polygon},
    };
    GlobalPrefs->setGridSnapEnabled(true);
    trigger("actionCut_2");
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.action) + " " + std::to_string(int(row.held)));
        trigger(row.action);
        const int steps = undoCount();
        KeyboardModifiers::hold(row.held);
        dragOnCanvas(canvas, {20.0f, 20.0f}, {60.0f, 40.0f});
        KeyboardModifiers::release();
        EXPECT_TRUE(readout->text().endsWith(QString::fromLatin1(row.text))) << readout->text().toStdString();
        Shape *made = CurrentDocument->lastShape();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(int(made->type()), row.kind);
        EXPECT_EQ(undoCount(), steps + 1);
        ASSERT_NE(made->cutSetting, nullptr);
        EXPECT_EQ(made->cutSetting->name, QStringLiteral("C02"));
        if (row.kind == Shape::Kind_Polygon) {
            PathShape *outline = made->toPath();
            ASSERT_NE(outline, nullptr);
            EXPECT_EQ(outline->prims.size(), 6);
            const Point2 centre = made->boundingBox().center();
            EXPECT_NEAR(centre.x, 40.0f, 1e-2f);
            EXPECT_NEAR(centre.y, row.held ? 40.0f : 30.0f, 1e-2f);
        }
    }
}

// The bar code tool from the window's action: the drag is always square, so a drag from
// (20, 20) to (60, 40) gives a 40 x 40 code centred at (40, 40); the symbology chosen in the
// accepted dialog is what the next dragged code starts with.
TEST_F(PathEditingToolsRoad, DraggedBarCodesStartFromTheLastAcceptedSettings)
{
    GlobalPrefs->setGridSnapEnabled(true);
    auto dragCode = [&]() -> BarCodeWidget * {
        trigger("actionCreate_BarCode");
        dragOnCanvas(canvas, {20.0f, 20.0f}, {60.0f, 40.0f});
        return window->findChild<BarCodeWidget *>();
    };
    BarCodeWidget *dialog = dragCode();
    ASSERT_NE(dialog, nullptr);
    auto *code = dynamic_cast<BarCodeShape *>(CurrentDocument->lastShape());
    ASSERT_NE(code, nullptr);
    EXPECT_FLOAT_EQ(code->halfWidth, 20.0f);
    EXPECT_FLOAT_EQ(code->halfHeight, 20.0f);
    EXPECT_NEAR(code->boundingBox().center().x, 40.0f, 1e-2f);
    EXPECT_NEAR(code->boundingBox().center().y, 40.0f, 1e-2f);
    auto *type = dialog->findChild<QComboBox *>(QStringLiteral("cmbBarcodeType"));
    ASSERT_NE(type, nullptr);
    ASSERT_GT(type->count(), 1);
    const int first = type->itemData(type->currentIndex()).toInt();
    const int other = type->currentIndex() == 0 ? 1 : 0;
    const int chosen = type->itemData(other).toInt();
    ASSERT_NE(chosen, first);
    type->setCurrentIndex(other);
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("teContent"))->setPlainText(QStringLiteral("12345670"));
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->findChild<BarCodeWidget *>(), nullptr);
    code = dynamic_cast<BarCodeShape *>(CurrentDocument->lastShape());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->settings().symbology, chosen);

    dialog = dragCode();
    ASSERT_NE(dialog, nullptr);
    auto *next = dynamic_cast<BarCodeShape *>(CurrentDocument->lastShape());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, code);
    EXPECT_EQ(next->settings().symbology, chosen) << "the new code starts with the last accepted symbology";
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurrentDocument->lastShape(), code);
}
