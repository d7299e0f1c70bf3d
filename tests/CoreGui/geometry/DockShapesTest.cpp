/*
 * Docks shapes on a 100 by 100 bed and checks where they stop, what is reported and what lands in
 * the undo history. The fixture swaps the shared bed size for its own and puts the old one back,
 * and its dock helper gathers the messages in order. Two tests install a reporter factory that
 * cancels one named phase, which has to be set up before docking starts. The remaining tests go
 * below the operation: the edges that face a direction, the gap between two segments, the mapping
 * of commands to directions, and the balanced tree that is also a linked list.
 */
#include "DockSegment.h"
#include "DockShapes.h"
#include "DocumentFixture.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "ProgressReporter.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Cancels the dialog whose label is named, as a user pressing its button at once would.
struct CancelAtLabelReporter : ProgressReporter
{
    explicit CancelAtLabelReporter(bool cancel) : cancel(cancel) {}
    void setValue(int) override {}
    void setMaximum(int) override {}
    bool wasCanceled() const override { return cancel; }
    bool cancel;

    // Static because the factory is a plain static function that cannot carry a value from the
    // test. It keeps its value between tests, so a test that installs the factory sets it before
    // docking.
    static inline QString cancelLabel;
    static std::unique_ptr<ProgressReporter> make(const Options &o)
    {
        // A matching dialog reports cancelled from its first poll; dialogs with another label run
        // to the end. This lets a test choose the phase that is aborted.
        return std::make_unique<CancelAtLabelReporter>(o.label == cancelLabel);
    }
};

class DockShapesTest : public DocumentFixture
{
protected:
    DockShapesTest()
    {
        // The work area is shared by the whole program, so the old size is saved before it is
        // overwritten. With far edges at 100 and padding 1, a square of side 10 stops at 100 - 1 -
        // 10 = 89.
        WorkArea &area = WorkArea::instance();
        savedW = area.bedWidth;
        savedH = area.bedHeight;
        area.bedWidth = 100;
        area.bedHeight = 100;
        prefs.dockMoveAsGroup = false;
        prefs.dockLockInner = false;
        prefs.dockPadding = 1.0f;
    }
    ~DockShapesTest() override
    {
        WorkArea::instance().bedWidth = savedW;
        WorkArea::instance().bedHeight = savedH;
        // Drops a factory installed by a cancel test, which would otherwise still be in place for
        // the tests that follow.
        ProgressReporter::setFactory(nullptr);
    }
    PathShape *square(float x, float y, float side) { return add(makeSquare(x, y, side)); }
    // Messages pile up over several calls in one test, so later checks read the last one or clear
    // the list first. Any message of a kind other than 0 fails the test.
    void dock(const QVector<Shape *> &sel, int direction)
    {
        dockShapes(sel, direction, prefs,
                   [this](const QString &text, int kind) {
                       EXPECT_EQ(kind, 0);
                       messages << text;
                   });
    }
    static float left(Shape *s) { return s->boundingBox().x; }
    static float bottom(Shape *s) { return s->boundingBox().y; }

    Prefs prefs;
    QStringList messages;
    float savedW = 0, savedH = 0;
};

TEST_F(DockShapesTest, ShapesInARowDockAgainstTheEdgeAndEachOther)
{
    // The squares span y 10 to 20 and 12 to 22, so the back one has the front one in its way. The
    // front stops at 100 - 1 - 10 = 89, and the back at 89 - 1 - 10 = 78.
    PathShape *front = square(80, 10, 10);
    PathShape *back = square(60, 12, 10);
    dock({front, back}, 0);
    EXPECT_NEAR(left(front), 89.0f, 1e-4f) << "padding short of the bed edge";
    EXPECT_NEAR(left(back), 78.0f, 1e-4f) << "padding short of the front shape";
    EXPECT_EQ(messages, (QStringList{"Docking 2 objects", "2 shapes docked"}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Dock Shapes"));
    GlobalUndoManager.undo();
    EXPECT_NEAR(left(front), 80.0f, 1e-4f);
    EXPECT_NEAR(left(back), 60.0f, 1e-4f);
    EXPECT_FALSE(GlobalUndoManager.canUndo()) << "all moves are one step";
}

TEST_F(DockShapesTest, EveryDirectionStopsAtItsBedEdge)
{
    struct Row { const char *name; int direction; float x, y; };
    const Row rows[] = {{"+x", 0, 89, 40}, {"-x", 1, 1, 40}, {"+y", 2, 40, 89}, {"-y", 3, 40, 1}};
    for (const Row &r : rows) {
        // Squares of earlier rows stay in the document unselected, but each rests at a different
        // side of the bed, out of the path of the next one.
        PathShape *s = square(40, 40, 10);
        dock({s}, r.direction);
        EXPECT_NEAR(left(s), r.x, 1e-4f) << r.name;
        EXPECT_NEAR(bottom(s), r.y, 1e-4f) << r.name;
    }
}

TEST_F(DockShapesTest, AShapeWithinThePaddingMovesNobodyInThatPass)
{
    // The right edge is at 99.5, which leaves a gap of 0.5, less than the padding of 1. The shape
    // is not pushed back to 89; it stays, and the other one stops at 89.5 - 1 - 10 = 78.5.
    PathShape *front = square(89.5f, 10, 10);
    PathShape *back = square(60, 12, 10);
    dock({front, back}, 0);
    EXPECT_NEAR(left(front), 89.5f, 1e-4f);
    EXPECT_NEAR(left(back), 78.5f, 1e-4f) << "docked against the front shape where it stands";
    EXPECT_EQ(messages.last(), QStringLiteral("2 shapes docked"));

    // Without this the step from the first docking would still be there and the canUndo check
    // below would say nothing about the second one.
    GlobalUndoManager.clear();
    messages.clear();
    PathShape *alone = square(89.5f, 50, 10);
    dock({alone}, 0);
    EXPECT_NEAR(left(alone), 89.5f, 1e-4f);
    EXPECT_FALSE(GlobalUndoManager.canUndo()) << "no move, no step";
    // A shape that is already in place counts as docked even though it did not move.
    EXPECT_EQ(messages.last(), QStringLiteral("1 shapes docked"));
}

TEST_F(DockShapesTest, AsGroupTheSelectionMovesOnceByTheSmallestDistance)
{
    prefs.dockMoveAsGroup = true;
    PathShape *front = square(80, 10, 10);
    PathShape *back = square(60, 12, 10);
    // The front can travel 100 - 90 - 1 = 9 before the padding is reached. Both shapes take that
    // 9, so the back goes from 60 to 69 instead of closing up to the front.
    dock({front, back}, 0);
    EXPECT_NEAR(left(front), 89.0f, 1e-4f);
    EXPECT_NEAR(left(back), 69.0f, 1e-4f) << "the same offset as the front shape";

    // one member already within the padding: nothing moves
    PathShape *near = square(89.5f, 50, 10);
    PathShape *far = square(20, 70, 10);
    dock({near, far}, 0);
    EXPECT_NEAR(left(near), 89.5f, 1e-4f);
    EXPECT_NEAR(left(far), 20.0f, 1e-4f);
}

TEST_F(DockShapesTest, AShapeBeyondTheFarEdgeIsSkippedAndCounted)
{
    // The y ranges do not meet, so the first three squares cannot block one another and each
    // reaches 100 - 1 - 5 = 94. The fourth starts at x 120, past the edge it would move towards,
    // and must stay there.
    QVector<Shape *> sel{square(10, 10, 5), square(10, 30, 5), square(10, 50, 5),
                         square(120, 70, 5)};
    dock(sel, 0);
    EXPECT_EQ(messages.last(), QStringLiteral("3 shapes docked, 1 skipped"));
    EXPECT_NEAR(left(sel[0]), 94.0f, 1e-4f);
    EXPECT_NEAR(left(sel[3]), 120.0f, 1e-4f);
}

TEST_F(DockShapesTest, AnObstacleStopsTheShapeAndAHoleMovesWithItsPlate)
{
    prefs.dockPadding = 0.0f;
    prefs.dockLockInner = true;
    square(90, 0, 40); // not selected: an obstacle that leaves the bed, ignored for shapes inside
    PathShape *wall = square(85, 20, 5);
    PathShape *plate = square(10, 10, 30);
    PathShape *hole = square(20, 20, 5);
    dock({plate, hole}, 0);
    // The wall starts at 85 and the plate is 30 wide, so it stops at 55, an offset of 45. The hole
    // takes the same 45, from 20 to 65, and keeps its place within the plate.
    EXPECT_NEAR(left(plate), 55.0f, 1e-4f) << "stops at the obstacle's left edge";
    EXPECT_NEAR(left(hole), 65.0f, 1e-4f) << "moved by the plate's offset";
    EXPECT_EQ(messages.first(), QStringLiteral("Docking 1 objects")) << "the hole is no candidate";
    EXPECT_NEAR(left(wall), 85.0f, 1e-4f);
}

TEST_F(DockShapesTest, OpenPathsFaceEverySideClosedOutlinesOnlyTheirOwn)
{
    std::unique_ptr<PathShape> closed(makeSquare(0, 0, 10));
    std::unique_ptr<PathShape> open(makePolyline({{0, 0}, {10, 0}, {10, 10}}));
    struct Row { int facing; float x0, y0, x1, y1; };
    // The numbers are the direction codes used for docking: 0 is +x, 1 is -x, 2 is +y and 3 is -y.
    // The expected ends run from the lower to the higher coordinate, whichever way the outline is
    // drawn.
    const Row rows[] = {{0, 10, 0, 10, 10}, {1, 0, 0, 0, 10}, {2, 0, 10, 10, 10}, {3, 0, 0, 10, 0}};
    for (const Row &r : rows) {
        QVector<DockSegment *> edges = facingEdges(closed.get(), r.facing, 0.05f);
        ASSERT_EQ(edges.size(), 1) << r.facing;
        EXPECT_FLOAT_EQ(edges[0]->x0, r.x0);
        EXPECT_FLOAT_EQ(edges[0]->y0, r.y0) << "normalised along the span";
        EXPECT_FLOAT_EQ(edges[0]->x1, r.x1);
        EXPECT_FLOAT_EQ(edges[0]->y1, r.y1);
        // The caller owns the returned segments, so they are freed before the list is reused for
        // the open path.
        qDeleteAll(edges);
        edges = facingEdges(open.get(), r.facing, 0.05f);
        // An open path has no inside, so both of its segments are returned for each direction,
        // even the one that lies along the motion.
        EXPECT_EQ(edges.size(), 2) << r.facing;
        qDeleteAll(edges);
    }
    prefs.dockPadding = 0.0f;
    // A single upright line has a box of zero width. It still docks, and with no padding lands
    // exactly on the edge at 100.
    PathShape *line = add(makePolyline({{50, 10}, {50, 20}}));
    dock({line}, 0);
    EXPECT_NEAR(left(line), 100.0f, 1e-4f);
}

TEST_F(DockShapesTest, GapsAreMeasuredAlongTheMotionAndTinyOnesTouch)
{
    struct Row { const char *name; DockSegment seg, probe; int direction; bool has; float gap; };
    // In the slanted row the shared span is y 5 to 10. The segment is at x 25 at y 5 and at x 30
    // at y 10, so the gaps to x 10 are 15 and 20 and the smaller one counts.
    const Row rows[] = {
        {"ahead", {20, 0, 20, 10, 1}, {10, 5, 10, 15, 0}, 0, true, 10},
        {"slanted: nearest end of the shared span", {20, 0, 30, 10, 1}, {10, 5, 10, 15, 0}, 0, true, 15},
        {"within 0.01 touches", {10.005f, 0, 10.005f, 10, 1}, {10, 0, 10, 10, 0}, 0, true, 0},
        {"behind is negative", {5, 0, 5, 10, 1}, {10, 0, 10, 10, 0}, 0, true, -5},
        {"-x", {2, 0, 2, 10, 0}, {10, 0, 10, 10, 1}, 1, true, 8},
        {"+y", {0, 30, 10, 30, 3}, {0, 10, 10, 10, 2}, 2, true, 20},
        {"no shared span", {20, 20, 20, 30, 1}, {10, 0, 10, 10, 0}, 0, false, 0},
    };
    for (const Row &r : rows) {
        // A value no row expects, so a call that returns true without writing the gap fails the
        // check below.
        float g = -99;
        EXPECT_EQ(r.seg.gapTo(r.probe, r.direction, g), r.has) << r.name;
        if (r.has)
            EXPECT_NEAR(g, r.gap, 1e-4f) << r.name;
    }
    // a selected square 0.005 short of an obstacle docks where it stands
    prefs.dockPadding = 0.0f;
    square(90, 10, 5);
    // The right edge is at 89.995 and the obstacle at 90. The gap of 0.005 counts as zero, so
    // there is no move and no undo step.
    PathShape *s = square(79.995f, 10, 10);
    dock({s}, 0);
    EXPECT_NEAR(left(s), 79.995f, 1e-4f);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(DockShapesTest, MirroredAxesTurnTheCommands)
{
    struct Row { int command; bool mx, my; int direction; };
    // Mirroring x swaps left and right, mirroring y swaps up and down, and neither affects the
    // other axis. The last row mirrors both, yet only y decides the result for a vertical command.
    const Row rows[] = {{DockLeft, false, false, 1}, {DockLeft, true, false, 0},
                        {DockRight, false, false, 0}, {DockRight, true, false, 1},
                        {DockUp, false, false, 2}, {DockUp, false, true, 3},
                        {DockDown, false, false, 3}, {DockDown, true, true, 2}};
    for (const Row &r : rows)
        EXPECT_EQ(dockDirection(r.command, r.mx, r.my), r.direction) << r.command << r.mx << r.my;
}

TEST_F(DockShapesTest, CancelDuringThePassesUndoesTheMoves)
{
    ProgressReporter::setFactory(&CancelAtLabelReporter::make);
    CancelAtLabelReporter::cancelLabel = QStringLiteral("Docking objects...");
    PathShape *front = square(80, 10, 10);
    PathShape *back = square(60, 12, 10);
    dock({front, back}, 0);
    EXPECT_NEAR(left(front), 80.0f, 1e-4f);
    EXPECT_NEAR(left(back), 60.0f, 1e-4f);
    EXPECT_EQ(messages.last(), QStringLiteral("Docking operation cancelled"));
    // Putting the shapes back is not enough: no step of the abandoned docking may remain in the
    // history.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(DockShapesTest, CancelWhileAnalysingChangesNothing)
{
    ProgressReporter::setFactory(&CancelAtLabelReporter::make);
    CancelAtLabelReporter::cancelLabel = QStringLiteral("Analyzing objects...");
    PathShape *s = square(10, 10, 10);
    dock({s}, 0);
    EXPECT_NEAR(left(s), 10.0f, 1e-4f);
    // Cancelling in this phase comes before the message that announces the number of objects, so
    // nothing at all is reported.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    dock({}, 0);
    EXPECT_TRUE(messages.isEmpty()) << "an empty selection does nothing";
}

// Returns the height in nodes, 0 for an empty subtree, and checks on the way up that the two sides
// of each node differ by at most one level.
int checkedHeight(const DockSegment *n)
{
    if (!n)
        return 0;
    const int l = checkedHeight(n->left), r = checkedHeight(n->right);
    EXPECT_LE(std::abs(l - r), 1);
    return 1 + std::max(l, r);
}

// Lists the nodes as left subtree, node, right subtree. This is the order the prev and next links
// have to follow.
void inOrder(DockSegment *n, QVector<DockSegment *> &out)
{
    if (!n)
        return;
    inOrder(n->left, out);
    out.append(n);
    inOrder(n->right, out);
}

TEST(DockSegmentTree, RandomInsertsKeepItBalancedAndTheListInOrder)
{
    // The fixed seed repeats the same inserts on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 200); // repeated keys included
    DockSegment *root = new DockSegment(100, 0, 100, 100, 1, true);
    for (int i = 0; i < 2000; ++i) {
        const float y = float(coord(rng)) * 0.5f;
        // A rotation can put another node on top, so the returned root has to be kept for the next
        // insert.
        root = root->insert(new DockSegment(float(coord(rng)), y, 0, y + float(coord(rng)) * 0.1f, 1));
    }
    const int h = checkedHeight(root);
    // An AVL tree of 16 levels holds at least 2583 nodes, so 2001 nodes in balance stay under this
    // limit.
    EXPECT_LE(h, 16) << "an AVL tree of 2001 nodes";
    QVector<DockSegment *> order;
    inOrder(root, order);
    ASSERT_EQ(order.size(), 2001);
    DockSegment *first = order.first();
    EXPECT_EQ(first->prev, nullptr);
    int i = 0;
    for (DockSegment *s = first; s; s = s->next, ++i) {
        // Stops the walk if the links form a loop or hold more nodes than the tree, before the
        // index runs past the end of the list.
        ASSERT_LT(i, order.size());
        EXPECT_EQ(s, order.at(i));
        if (s->next) {
            EXPECT_EQ(s->next->prev, s);
            EXPECT_LE(s->key(), s->next->key()) << "the list is sorted by key";
        }
    }
    EXPECT_EQ(i, order.size());
    DockSegment probe(0, 10, 0, 10.5f, 0);
    DockSegment *hit = root->firstOverlapping(probe);
    ASSERT_NE(hit, nullptr);
    // The hit must be the earliest overlapping segment in list order, so none of those before it
    // may overlap the probe.
    for (DockSegment *s = first; s != hit; s = s->next)
        EXPECT_FALSE(s->overlaps(probe));
    EXPECT_TRUE(hit->overlaps(probe));
    delete root;
}

} // namespace
