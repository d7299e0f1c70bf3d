// The conversion commands on a small document: what each records as one entry, what it
// leaves alone, and that one undo brings the document back exactly.
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "ConvertCommands.h"
#include "CutBuilder.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "ShapeRasterizer.h"
#include "ShapeStepFixture.h"

#include <QImage>
#include <QStringList>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Runs the conversion commands against the fixture's own document, selection and undo history. A
// test fills the selection, then runs a command inside expectEntry or expectNothing, which check
// what reached the history. What the commands report through callbacks ends up in pauses and
// statusText.
class ConvertCommandsTest : public ShapeStepFixture
{
protected:
    ConvertCommandsTest()
    {
        // vectorLayers is a global list of raw pointers. It is copied into saved here and refilled
        // with pointers into palette, so the destructor has to put the copy back.
        saved = vectorLayers;
        vectorLayers.clear();
        // Appending in palette order keeps position and layer number the same: vectorLayers[30]
        // points at palette[30].setting, which the cut test relies on when it compares layers.
        for (TestLayer &l : palette)
            vectorLayers.append(&l.setting);
        ConvertCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        // The context takes the address of the current pointer and not of the document itself, so
        // current has to be a member that lives as long as commands.
        c.document = &current;
        c.prefs = &prefs;
        c.pauseAutoSave = [this](bool pause) { pauses.append(pause); };
        c.showStatus = [this](const QString &text) { statusText = text; };
        // The fixture's layer is an object of its own and not an element of palette, so a result
        // on the current layer can be told from one on a palette layer.
        c.currentLayer = [this] { return &layer.setting; };
        commands = std::make_unique<ConvertCommands>(std::move(c));
    }
    ~ConvertCommandsTest() override
    {
        // The selection and the history go first because both can still refer to shapes that the
        // loop below deletes.
        selection.clear();
        GlobalUndoManager.clear();
        // The head is read afresh on each pass because the previous one has just been unlinked and
        // deleted. Taking nextShape() from a deleted shape would read freed memory.
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, true);
            delete s;
        }
        // The destructor body runs before the members are destroyed, so the global list stops
        // pointing into palette while palette still exists.
        vectorLayers = saved;
    }
    // Puts a shape into the document under a name that the fixture can use for it. A shape without
    // a layer gets the fixture's layer, while one that already has a layer keeps it. The same
    // pointer comes back, so a shape can be made, added and kept in one expression.
    Shape *add(Shape *s, const QString &name)
    {
        if (!s->cutSetting)
            s->cutSetting = &layer.setting;
        names.insert(s, name);
        doc.addShape(s, true);
        return s;
    }
    Shape *square(const QString &name, float x, float y, float side) { return add(makeSquare(x, y, side), name); }
    // Follows the sibling chain from the first shape and does not go into groups: two squares
    // inside one group count as 1.
    int topLevelCount() const
    {
        int n = 0;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            ++n;
        return n;
    }

    // The constructor stores addresses of these elements, so the vector must not grow afterwards.
    // reserve(32) keeps the elements in place while they are made, and returning the vector hands
    // over the same storage.
    std::vector<TestLayer> palette = [] {
        std::vector<TestLayer> l;
        l.reserve(32);
        for (int i = 0; i < 32; ++i)
            l.emplace_back(i);
        return l;
    }();
    QVector<CutSetting *> saved;
    ProjectDocument *current = &doc;
    Prefs prefs;
    // Each call of the auto-save callback in order: {true, false} means paused once and then
    // resumed, and an empty list means the command never touched it.
    QVector<bool> pauses;
    QString statusText;
    std::unique_ptr<ConvertCommands> commands;
};

// One selection holds a shape of each kind the command has to tell apart, and only rect may be
// converted. The second half selects just the other four, so the command finds no work and must
// not leave an empty entry.
TEST_F(ConvertCommandsTest, ConvertToPathTakesOnlyUnlockedShapesThatAreNotPathsGroupsOrBitmaps)
{
    Shape *rect = place("R");
    Shape *lockedRect = place("L", 20);
    lockedRect->setUser(Shape::locked, true);
    Shape *path = square("P", 40, 0, 10);
    GroupShape *group = groupOf({rectOn(&layer, 60, 0)});
    add(group, "G");
    auto *bitmap = new BitmapShape;
    QImage image(4, 4, QImage::Format_Grayscale8);
    // A QImage made from a size starts with uninitialised pixels, so they are given a value before
    // the bitmap takes the picture.
    image.fill(100);
    ASSERT_TRUE(bitmap->setImage(image, false, false, false));
    add(bitmap, "B");
    selection.assign({rect, lockedRect, path, group, bitmap});
    expectEntry([&] { commands->convertToPath(); }, QStringLiteral("Convert to Path"));
    // The conversion is expected to take the rectangle object out and put another shape in, so the
    // old pointer no longer belongs to the document.
    EXPECT_FALSE(doc.indexOfShape(rect));
    // The casts give the braced list one element type. With GroupShape and BitmapShape pointers
    // beside Shape pointers it could not be deduced.
    for (Shape *kept : {lockedRect, path, static_cast<Shape *>(group), static_cast<Shape *>(bitmap)})
        EXPECT_TRUE(doc.indexOfShape(kept));
    EXPECT_EQ(lockedRect->type(), Shape::Kind_Rect);
    selection.assign({lockedRect, path, group, bitmap});
    // The first conversion left an entry behind. Clearing it lets the next check start from an
    // empty history.
    GlobalUndoManager.clear();
    expectNothing([&] { commands->convertToPath(); });
}

// A closed path alone gives the command nothing to do. Beside an open path it is passed over, and
// the single entry covers the open one.
TEST_F(ConvertCommandsTest, ClosePathBridgesAGapAndLeavesClosedPaths)
{
    Shape *closed = square("C", 0, 0, 10);
    selection.assign({closed});
    expectNothing([&] { commands->closePaths(); });
    // An open square whose ends are 0.3 apart: within the 0.5 mm the command bridges.
    Shape *open = add(makePolyline({{20.3f, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}), "O");
    // Without this guard the last check would prove nothing, since makePolyline might already have
    // closed a line whose ends lie so near each other.
    ASSERT_FALSE(open->isClosed());
    selection.assign({closed, open});
    expectEntry([&] { commands->closePaths(); }, QStringLiteral("Close path"));
    EXPECT_TRUE(open->isClosed());
}

// The two overlapping squares are the input of the weld. The open line and the bitmap are selected
// with them but cannot be welded, so they must stay in the document.
TEST_F(ConvertCommandsTest, WeldDeletesOnlyItsInput)
{
    Shape *a = square("A", 0, 0, 10), *b = square("B", 5, 5, 10);
    Shape *open = add(makePolyline({{50, 0}, {60, 0}}), "O");
    auto *bitmap = new BitmapShape;
    QImage image(4, 4, QImage::Format_Grayscale8);
    image.fill(100);
    ASSERT_TRUE(bitmap->setImage(image, false, false, false));
    add(bitmap, "I");
    selection.assign({a, b, open, bitmap});
    expectEntry([&] { commands->weld(); }, QStringLiteral("Weld shapes"));
    EXPECT_FALSE(doc.indexOfShape(a));
    EXPECT_FALSE(doc.indexOfShape(b));
    EXPECT_TRUE(doc.indexOfShape(open));
    EXPECT_TRUE(doc.indexOfShape(bitmap));
    // Just the welded outline is selected afterwards: the open line and the bitmap drop out of the
    // selection although they stay in the document.
    ASSERT_EQ(selection.count(), 1);
    // The squares cover 0 to 10 and 5 to 15 on both axes, so their union starts at 0 and measures
    // 15 by 15. Bounds of 10 would mean that one square was lost.
    const Rect2 r = selection.bounds();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.width, 15, 1e-3);
    EXPECT_NEAR(r.height, 15, 1e-3);
}

TEST_F(ConvertCommandsTest, WeldOfNothingWeldableRecordsNothing)
{
    Shape *open = add(makePolyline({{50, 0}, {60, 0}}), "O");
    selection.assign({open});
    expectNothing([&] { commands->weld(); });
}

// A ends at (10, 0), exactly where B starts, so the two can become one path. The closed square is
// selected too but has no free end to join.
TEST_F(ConvertCommandsTest, AutoJoinJoinsOpenPathsAndPausesTheAutoSave)
{
    Shape *a = add(makePolyline({{0, 0}, {10, 0}}), "A");
    Shape *b = add(makePolyline({{10, 0}, {10, 10}}), "B");
    Shape *closed = square("C", 30, 0, 5);
    selection.assign({a, b, closed});
    expectEntry([&] { commands->autoJoin(); }, QStringLiteral("Join shapes"));
    // The extra parentheses stop the preprocessor from taking the comma inside the braces as a
    // separator between macro arguments.
    EXPECT_EQ(pauses, (QVector<bool>{true, false}));
    EXPECT_TRUE(doc.indexOfShape(closed));
    // Three shapes went in. A and B are now one path, which with the closed square makes two.
    EXPECT_EQ(topLevelCount(), 2);
    selection.assign({closed});
    // With no open path selected the command must give up before it pauses the auto-save. The list
    // is emptied first so that the earlier {true, false} cannot hide a new call.
    pauses.clear();
    GlobalUndoManager.clear();
    expectNothing([&] { commands->autoJoin(); });
    EXPECT_TRUE(pauses.isEmpty());
}

// The first outer square covers 0 to 50 and its inner one 10 to 20; the second pair is the same,
// moved by 100. The square at 200 neither contains nor lies in another one and so stays ungrouped.
TEST_F(ConvertCommandsTest, AutoGroupWithoutASelectionGroupsEveryOuterShapeWithItsInner)
{
    Shape *outer1 = square("O1", 0, 0, 50), *inner1 = square("I1", 10, 10, 10);
    Shape *outer2 = square("O2", 100, 0, 50), *inner2 = square("I2", 110, 10, 10);
    Shape *alone = square("S", 200, 0, 10);
    expectEntry([&] { commands->autoGroup(); }, QString());
    // Five squares become two groups and one loose square.
    EXPECT_EQ(topLevelCount(), 3);
    // The parent is tested for null first because two ungrouped shapes have equal null parents and
    // would pass the comparison alone.
    EXPECT_TRUE(outer1->parent && outer1->parent == inner1->parent);
    EXPECT_TRUE(outer2->parent && outer2->parent == inner2->parent);
    EXPECT_NE(outer1->parent, outer2->parent);
    EXPECT_FALSE(alone->parent);
    EXPECT_EQ(selection.count(), 0) << "nothing selected before, nothing after";
}

// Only outer1 is selected, yet inner1 has to join its group: the inner shapes are found in the
// document and not in the selection.
TEST_F(ConvertCommandsTest, AutoGroupWithASelectionMakesOnlyTheSelectedRootsGroups)
{
    Shape *outer1 = square("O1", 0, 0, 50), *inner1 = square("I1", 10, 10, 10);
    Shape *outer2 = square("O2", 100, 0, 50);
    // This square gives outer2 something to be grouped with. Without it, outer2 staying ungrouped
    // would say nothing about the selection being respected.
    square("I2", 110, 10, 10);
    selection.assign({outer1});
    expectEntry([&] { commands->autoGroup(); }, QStringLiteral("Group shapes"));
    EXPECT_TRUE(outer1->parent && outer1->parent == inner1->parent);
    EXPECT_FALSE(outer2->parent);
}

// Each row is a selection the command must refuse, with no change to the document and a message in
// the status line. The shape selected last is taken as the cutter.
TEST_F(ConvertCommandsTest, CutShapesExplainsWhatItNeeds)
{
    Shape *a = square("A", 0, 0, 10);
    GroupShape *group = groupOf({rectOn(&layer, 60, 0)});
    add(group, "G");
    Shape *open = add(makePolyline({{0, 0}, {10, 10}}), "O");
    const struct { const char *what; QVector<Shape *> selected; const char *text; } rows[] = {
        {"one shape", {a}, "You need to select at least one shape to be cut, and one shape as the cutter"},
        {"group cutter", {a, group}, "The cutting shape must be a single, closed path, not a group, bitmap, or text"},
        {"open cutter", {a, open}, "The cutting shape must be a single, closed path, not a group, bitmap, or text"},
    };
    for (const auto &r : rows) {
        // The last two rows expect the same message, so a text left over from the row before would
        // let a silent refusal pass.
        statusText.clear();
        selection.assign(r.selected);
        expectNothing([&] { commands->cutShapes(); });
        EXPECT_EQ(statusText, QString::fromLatin1(r.text)) << r.what;
    }
}

// The cutter covers the whole target but just the right half of the bitmap. The bitmap therefore
// has to be split into an inside and an outside part, each cropped by a mask.
TEST_F(ConvertCommandsTest, CutShapesSplitsAndCropsAStraddlingBitmap)
{
    Shape *target = square("T", 0, 0, 20);
    auto *bitmap = new BitmapShape;
    QImage image(10, 10, QImage::Format_Grayscale8);
    image.fill(128);
    ASSERT_TRUE(bitmap->setImage(image, false, false, false));
    // A new bitmap stands at the centre of the work area, whatever size that has: this one is
    // put on the origin, where the cutter reaches it.
    const Rect2 placed = bitmap->boundingBox();
    // Moves the middle of the box to (0, 0): a box at x 95 with width 10 is moved by -100 and then
    // runs from -5 to 5.
    bitmap->translate(Point2(-(placed.x + placed.width / 2), -(placed.y + placed.height / 2)));
    add(bitmap, "B");
    const Rect2 box = bitmap->boundingBox();
    // The cutter's left edge runs through the middle of the bitmap, now at x 0. It covers 0 to 100
    // in x and -30 to 70 in y, which takes in the target's 0 to 20 on both axes.
    Shape *cutter = add(makeSquare(box.x + box.width / 2, -30, 100), "K");
    // The order matters: the cutter has to come last.
    selection.assign({target, bitmap, cutter});
    expectEntry([&] { commands->cutShapes(); }, QStringLiteral("Cut Shapes"));
    EXPECT_FALSE(doc.indexOfShape(cutter));
    EXPECT_FALSE(doc.indexOfShape(target));
    EXPECT_FALSE(doc.indexOfShape(bitmap));
    // The two groups of pieces are not both left selected. What remains selected is the outside
    // part, as a single group.
    ASSERT_EQ(selection.count(), 1);
    Shape *outside = selection.shapes.at(0);
    ASSERT_EQ(outside->type(), Shape::Kind_Group);
    // Both halves of the bitmap are cropped by a path on the first tool layer.
    int cropped = 0;
    // The pieces sit inside groups, so the walk has to go below the top level. A do-while fits
    // because the document holds the results of the cut and the iterator starts on a real shape.
    ShapeIterator it(doc.firstShape());
    do {
        Shape *s = it.current();
        if (s->type() == Shape::Kind_Bitmap) {
            auto *b = static_cast<BitmapShape *>(s);
            // The mask is dereferenced just below, so a bitmap without one has to end the test
            // here.
            ASSERT_TRUE(b->mask);
            // Outside, the crop path is the cutter's copy grouped with the bitmap's outline.
            Shape *crop = b->mask->type() == Shape::Kind_Group ? static_cast<GroupShape *>(b->mask)->firstChild()
                                                                : b->mask;
            EXPECT_EQ(crop->cutSetting, &palette[30].setting);
            ++cropped;
        }
    } while (it.next(true));
    // One bitmap went in and two must come out. This count also catches a walk that met no bitmap
    // at all, in which case the checks inside the loop would not have run.
    EXPECT_EQ(cropped, 2);
}

// The rectangles stand at x 0 and x 30 and are 10 wide and 10 high, so the hull runs from 0 to 40
// and is 10 high.
TEST_F(ConvertCommandsTest, TheHullIsOneClosedPathOnTheCurrentLayer)
{
    Shape *a = place("A"), *b = place("B", 30);
    selection.assign({a, b});
    expectEntry([&] { commands->hullOutline(); }, QStringLiteral("Commputed Hull"));
    ASSERT_EQ(selection.count(), 1);
    Shape *hull = selection.shapes.at(0);
    EXPECT_EQ(hull->type(), Shape::Kind_Path);
    EXPECT_TRUE(hull->isClosed());
    EXPECT_EQ(hull->cutSetting, &layer.setting);
    const Rect2 r = hull->boundingBox();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.width, 40, 1e-3);
    EXPECT_NEAR(r.height, 10, 1e-3);
    // The corners at x 10 and x 30 lie on the straight top and bottom edges and must be dropped.
    // Four points also means that the start point is not repeated to close the path.
    EXPECT_EQ(static_cast<PathShape *>(hull)->verts.size(), 4);
    // An empty selection has no hull, so the command must return without an entry.
    selection.assign({});
    GlobalUndoManager.clear();
    expectNothing([&] { commands->hullOutline(); });
}

} // namespace

namespace {

// Offset with the stored settings: direction 2 makes an inner and an outer result in one
// entry; deleting the originals and selecting the output happen in the same entry.
TEST_F(ConvertCommandsTest, OffsetBothWaysIsOneEntryWithTwoResults)
{
    Shape *a = square("A", 0, 0, 20);
    selection.assign({a});
    prefs.offsetDirection = 2;
    prefs.offsetDistance = 2;
    prefs.offsetDeleteOriginals = true;
    prefs.offsetSelectOutput = true;
    expectEntry([&] { commands->finalizeOffset(); }, QStringLiteral("Offset shapes"));
    EXPECT_FALSE(doc.indexOfShape(a));
    ASSERT_EQ(selection.count(), 2);
    // The order of the results counts: the inner one is selected first and the outer one second.
    const Rect2 inner = selection.shapes.at(0)->boundingBox();
    const Rect2 outer = selection.shapes.at(1)->boundingBox();
    // The offset applies to both sides of the square: 20 - 2 * 2 = 16 inward and 20 + 2 * 2 = 24
    // outward.
    EXPECT_NEAR(inner.width, 16, 1e-2);
    EXPECT_NEAR(outer.width, 24, 1e-2);
}

// With both options off, the result is simply added beside the original and the selection is left
// as it was. The entry then reads "Offset" instead of "Offset shapes".
TEST_F(ConvertCommandsTest, OffsetOutwardKeepsTheOriginalAndTheSelection)
{
    Shape *a = square("A", 0, 0, 20);
    selection.assign({a});
    prefs.offsetDirection = 0;
    prefs.offsetDistance = 1;
    prefs.offsetDeleteOriginals = false;
    prefs.offsetSelectOutput = false;
    expectEntry([&] { commands->finalizeOffset(); }, QStringLiteral("Offset"));
    EXPECT_TRUE(doc.indexOfShape(a));
    EXPECT_EQ(selection.shapes, QVector<Shape *>{a});
    EXPECT_EQ(topLevelCount(), 2);
}

// When the offset shape is a source of an array, the result has to become a source of the same
// array. Both ends of that link are checked: the owner stored in the shape and the array's own
// list.
TEST_F(ConvertCommandsTest, OffsetOfAnArraysShapesJoinsThatArray)
{
    Shape *a = square("A", 0, 0, 20);
    auto *array = new ArrayShape;
    array->params.numCols = 2;
    add(array, "V");
    array->addSources({a});
    selection.assign({a});
    prefs.offsetDirection = 0;
    prefs.offsetDistance = 1;
    prefs.offsetSelectOutput = true;
    // Called directly and not through expectEntry, since this test looks at the array links and
    // not at the history.
    commands->finalizeOffset();
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.shapes.at(0)->ownerArray, array);
    EXPECT_TRUE(array->hasSource(selection.shapes.at(0)));
}

TEST_F(ConvertCommandsTest, OffsetOfNothingRecordsNothing)
{
    expectNothing([&] { commands->finalizeOffset(); });
}

} // namespace

namespace {

// Convert to cut: the builder's options follow the "Optimize Cut Path" box, and the plan's
// shapes come back as one group on their palette layers.
TEST_F(ConvertCommandsTest, ConvertToCutOptionsAndTheGroupOfThePlan)
{
    // The context's lambdas capture these by reference. The table below can change the boxes
    // without building a new ConvertCommands, and the build callback can write back what it
    // received.
    bool optimize = false, overlaps = false, fast = false;
    // No row expects this value or the -1 below, so a build callback that was never called cannot
    // pass for one that got the right settings.
    quint32 options = 0xFFFF;
    float fastPause = -1;
    Point2 origin(-1, -1);
    // The address differs from that of palette[3].setting. The group's shape can therefore match
    // the palette entry at the end only if the command replaced the copy's pointer.
    CutSetting planSetting(palette[3].setting);   // the planner's own copy of layer 3
    ConvertCommands::Context c;
    c.undo = &GlobalUndoManager;
    c.selection = &selection;
    c.document = &current;
    // Fills in the bounds and reports whether there is anything to output, which is false for an
    // empty selection.
    c.outputBounds = [&](Rect2 &b) {
        b = selection.bounds();
        return selection.count() > 0;
    };
    c.optimizeChecked = [&] { return optimize; };
    c.removeOverlaps = [&] { return overlaps; };
    c.fastPausing = [&] { return fast; };
    // Takes the place of the planner: it notes the options, the pause factor and the start point,
    // then returns a plan of one rectangle.
    c.build = [&](CutBuilder &plan, const QVector<Shape *> &, Point2 start) {
        options = plan.options;
        fastPause = plan.fastPauseFactor;
        origin = start;
        Shape *r = rectOn(&layer, 0, 0, 10, 10);
        r->cutSetting = &planSetting;
        // The null entry is deliberate input: the command has to get past it when it gathers the
        // plan's shapes into a group.
        plan.output = {r, nullptr};
    };
    // The copied callbacks still refer to the locals above, which are declared earlier and so
    // outlive this object.
    ConvertCommands withPlan(c);
    Shape *a = place("A");
    selection.assign({a});

    // The first row ticks the overlap option without the optimize box and expects no options at
    // all, so overlaps count only when optimizing. Fast pausing gives a factor of 0.1 and
    // otherwise 0.
    const struct { bool optimize, overlaps, fast; quint32 options; float fastPause; } rows[] = {
        {false, true, false, 0, 0.0f},
        {true, false, false, CutBuilder::PlanOptimize | CutBuilder::PlanInnerToOuter, 0.0f},
        {true, true, true, CutBuilder::PlanOptimize | CutBuilder::PlanInnerToOuter | CutBuilder::PlanRemoveOverlaps,
         0.1f},
    };
    for (const auto &r : rows) {
        optimize = r.optimize;
        overlaps = r.overlaps;
        fast = r.fast;
        GlobalUndoManager.clear();
        withPlan.convertToCut();
        EXPECT_EQ(options, r.options);
        EXPECT_FLOAT_EQ(fastPause, r.fastPause);
        // Takes this row's group out again and brings back A, so the next row converts the same
        // input.
        GlobalUndoManager.undo();
    }
    // The origin is the selection's centre with the default alignment.
    EXPECT_NEAR(origin.x, 5, 1e-3);
    GlobalUndoManager.clear();
    expectEntry([&] { withPlan.convertToCut(); }, QStringLiteral("Cut Path"));
    // The new group is appended, which makes it the last shape of the document.
    Shape *group = doc.lastShape();
    ASSERT_EQ(group->type(), Shape::Kind_Group);
    EXPECT_EQ(static_cast<GroupShape *>(group)->firstChild()->cutSetting, &palette[3].setting);
}

} // namespace

namespace {

// The debug lines written while it lives.
struct DebugLines
{
    // qInstallMessageHandler returns the handler it replaces, which is kept for the destructor.
    // The list is shared and outlives each object, so it is emptied here. Two overlapping objects
    // would clear each other's lines.
    DebugLines() : previous(qInstallMessageHandler(capture)) { lines().clear(); }
    ~DebugLines() { qInstallMessageHandler(previous); }
    // A Qt message handler is a plain function pointer and cannot carry an object, so the captured
    // lines live in a static list that capture can reach.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    // Stores the text without passing it on, so messages do not reach the previous handler while
    // an object of this type lives.
    static void capture(QtMsgType, const QMessageLogContext &, const QString &text) { lines() << text; }
    bool has(const QString &start) const
    {
        for (const QString &l : lines())
            if (l.startsWith(start))
                return true;
        return false;
    }
    QtMessageHandler previous;
};

// Convert to Bitmap with a scripted dialog: what the dialog is handed, and the one entry that
// swaps the selection for its bitmap.
class ConvertToBitmapCommandTest : public ConvertCommandsTest
{
protected:
    // The copy is taken in the initialiser list, before the body empties the global list.
    ConvertToBitmapCommandTest() : savedImageLayers(imageLayers)
    {
        imageLayers.clear();
        for (TestLayer &l : images)
            imageLayers.append(&l.setting);
        ConvertCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.document = &current;
        c.prefs = &prefs;
        c.pauseAutoSave = [this](bool pause) { pauses.append(pause); };
        // The palette entry decides the layer of the new bitmap: the entry below starts with 2,
        // and the bitmap is expected on images[2].
        c.paletteEntry = [this] { return &entry; };
        // Records the rasterizer's settings before changing them, so the seen values are the
        // command's defaults and not the scripted choice.
        c.runBitmapDialog = [this](ShapeRasterizer &r, const QList<Shape *> &shapes) {
            ++calls;
            seenDpi = r.dpi;
            seenMode = r.renderMode;
            seenColour = r.color;
            seenLayerColours = r.useLayerColors;
            seenShapes = shapes;
            // A dpi of 0 also keeps the default, whereas a mode of 0 counts as a choice.
            if (dpi > 0)
                r.dpi = dpi;
            if (mode >= 0)
                r.renderMode = mode;
            return accept;
        };
        bitmapCommands = std::make_unique<ConvertCommands>(std::move(c));
    }
    ~ConvertToBitmapCommandTest() override
    {
        // The bitmaps refer to the image layers, which go before the base fixture's clean-up.
        selection.clear();
        GlobalUndoManager.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, true);
            delete s;
        }
        imageLayers = savedImageLayers;
    }

    QVector<CutSetting *> savedImageLayers;
    std::vector<TestLayer> images = [] {
        std::vector<TestLayer> l;
        l.reserve(4);
        for (int i = 0; i < 4; ++i)
            l.emplace_back(i, 4);
        return l;
    }();
    CutLayer entry{2, Qt::green, 1, false};
    std::unique_ptr<ConvertCommands> bitmapCommands;
    // The script: the answer and the settings the user picks (unchanged when negative).
    bool accept = true;
    int dpi = -1;
    int mode = -1;
    int calls = 0;
    int seenDpi = 0;
    int seenMode = -1;
    QColor seenColour;
    // Starts as true because the tests expect false, so a dialog that never ran cannot satisfy the
    // check.
    bool seenLayerColours = true;
    QList<Shape *> seenShapes;
};

TEST_F(ConvertToBitmapCommandTest, TheBitmapReplacesTheSelectionInOneEntry)
{
    Shape *a = square("A", 0, 0, 10);
    Shape *b = square("B", 20, 0, 10);
    Shape *other = square("C", 50, 0, 10);
    selection.assign({a, b});
    mode = ShapeRasterizer::FillAll;
    expectEntry([&] { bitmapCommands->convertToBitmap(); }, QStringLiteral("Convert shapes to bitmap"));
    EXPECT_EQ(pauses, (QVector<bool>{true, false}));
    ASSERT_EQ(topLevelCount(), 2);
    // The square that was not selected moves to the front once A and B are gone, and the bitmap is
    // added behind it.
    EXPECT_EQ(doc.firstShape(), other);
    Shape *bitmap = doc.lastShape();
    ASSERT_EQ(bitmap->type(), Shape::Kind_Bitmap);
    EXPECT_EQ(bitmap->cutSetting, &images[2].setting);
    // Where the two squares were, to half a pixel of 0.1 mm.
    const Rect2 box = bitmap->boundingBox();
    EXPECT_NEAR(box.x, 0, 0.05);
    EXPECT_NEAR(box.y, 0, 0.05);
    // A covers 0 to 10 and B 20 to 30, so the bitmap spans 30 by 10 with the gap included. At the
    // default 254 dpi a pixel is 25.4 / 254 = 0.1 mm.
    EXPECT_NEAR(box.width, 30, 0.05);
    EXPECT_NEAR(box.height, 10, 0.05);
    // Its picture went into the document's image cache.
    EXPECT_FALSE(static_cast<BitmapShape *>(bitmap)->sourceHash.isEmpty());
}

TEST_F(ConvertToBitmapCommandTest, TheDialogGetsTheDefaultsAndCancelChangesNothing)
{
    Shape *a = square("A", 0, 0, 10);
    auto *array = new ArrayShape;
    array->params.numCols = 2;
    add(array, "V");
    array->addSources({a});
    Shape *b = square("B", 40, 0, 10);
    selection.assign({a, b});
    accept = false;
    struct Row
    {
        bool filledView;
        int mode;
    };
    // The mode offered first depends on the view: NoFill for the wireframe view and UseCuts for
    // the filled one. Both rows can use the same selection because a cancelled dialog changes
    // nothing.
    for (const Row &r : {Row{false, ShapeRasterizer::NoFill}, Row{true, ShapeRasterizer::UseCuts}}) {
        SCOPED_TRACE(r.filledView);
        prefs.filledView = r.filledView;
        pauses.clear();
        expectNothing([&] { bitmapCommands->convertToBitmap(); });
        EXPECT_EQ(seenMode, r.mode);
        EXPECT_EQ(seenDpi, 254);
        EXPECT_EQ(seenColour, QColor(127, 127, 127, 255));
        EXPECT_FALSE(seenLayerColours);
        // The array of a selected source is rendered too, so its copies show.
        EXPECT_EQ(seenShapes, (QList<Shape *>{a, array, b}));
        // The auto-save is paused around the dialog, and a cancel must resume it just as a
        // finished conversion does.
        EXPECT_EQ(pauses, (QVector<bool>{true, false}));
    }
    selection.clear();
    // The rows above raised the count, so it is reset to show that an empty selection does not
    // open the dialog.
    calls = 0;
    expectNothing([&] { bitmapCommands->convertToBitmap(); });
    EXPECT_EQ(calls, 0);
}

TEST_F(ConvertToBitmapCommandTest, AFailedRenderIsLoggedAndChangesNothing)
{
    struct Row
    {
        const char *name;
        int dpi;
        const char *reason;
    };
    // Both points have y 5, so the box has a width of 30 and a height of 0, which gives no pixel
    // rows.
    Shape *flat = add(makePolyline({{0, 5}, {30, 5}}), "L");
    // At 25400 dpi this comes to 1000 / 25.4 * 25400 = 1,000,000 pixels a side, well above the
    // limit of 32768.
    Shape *big = square("S", 0, 0, 1000);
    for (const Row &r : {Row{"no height", -1, "no width or no height"},
                         Row{"a million pixels a side", 25400, "no side may have more than 32768"}}) {
        SCOPED_TRACE(r.name);
        // A row with a dpi of its own uses the big square. The other keeps the default dpi and
        // uses the flat line.
        selection.assign({r.dpi > 0 ? big : flat});
        dpi = r.dpi;
        // Made anew for each row, so a message from the first failure cannot satisfy the second.
        DebugLines log;
        pauses.clear();
        expectNothing([&] { bitmapCommands->convertToBitmap(); });
        EXPECT_TRUE(log.has(QStringLiteral("Error generating bitmap, see log.")));
        EXPECT_TRUE(log.has(QStringLiteral("Unable to create bitmap buffer: ")));
        bool reasoned = false;
        // The reason stands somewhere after the fixed beginning of the line, so has(), which
        // compares beginnings, cannot find it.
        for (const QString &l : DebugLines::lines())
            reasoned |= l.contains(QLatin1String(r.reason));
        EXPECT_TRUE(reasoned);
        EXPECT_EQ(pauses, (QVector<bool>{true, false}));
    }
}

// Unlike the conversion to paths, this one also takes locked shapes, including a locked child of a
// group. Unlocking them must not become an undo step of its own.
TEST_F(ConvertToBitmapCommandTest, LockedShapesAreUnlockedInsideTheSameEntry)
{
    Shape *locked = square("A", 0, 0, 10);
    locked->setUser(Shape::locked, true);
    Shape *plain = square("B", 20, 0, 10);
    GroupShape *group = groupOf({rectOn(&layer, 40, 0)});
    group->firstChild()->setUser(Shape::locked, true);
    add(group, "G");
    selection.assign({locked, plain, group});
    // Undo brings the locked shapes back locked; redo takes them away again.
    expectEntry([&] { bitmapCommands->convertToBitmap(); }, QStringLiteral("Convert shapes to bitmap"));
    ASSERT_EQ(topLevelCount(), 1);
    EXPECT_EQ(doc.firstShape()->type(), Shape::Kind_Bitmap);
    GlobalUndoManager.undo();
    EXPECT_TRUE(locked->testUser(Shape::locked));
    EXPECT_TRUE(group->firstChild()->testUser(Shape::locked));
    // After one undo the history is empty, which shows that the unlocking and the replacement were
    // a single entry.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace
