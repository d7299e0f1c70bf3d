#include "SelectionToolFixture.h"

#include "KeyboardModifiers.h"
#include "PathShape.h"
#include "PolygonShape.h"
#include "UndoChangeSelection.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstddef>
#include <vector>

// The canvas shows 1.3066667 px per mm: world (0, 0) is widget (8, 561.33), so a pixel is
// 0.765 mm and a pointer given in millimetres lands within 0.39 mm of it.
namespace {

constexpr float PixelMm = 0.7653061f;

} // namespace

// --- Selecting -----------------------------------------------------------------------------

TEST_F(SelectionToolTest, ToolOneIsTheSelectionTool)
{
    ASSERT_TRUE(tool());
    EXPECT_STREQ(canvas->tool()->name(), "Selection");
}

TEST_F(SelectionToolTest, ClickSelectsOnceAndEmptyClicksRecordNothing)
{
    RectShape *a = addRect(90, 90, 20, 20);
    click(Point2(50, 50));
    EXPECT_EQ(undoCount(), 0);

    click(Point2(90, 100));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select object"));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a}));

    click(Point2(90, 100));
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(tool()->mode(), SelectionTool::Mode_Idle);

    // A plain click on empty canvas clears a selection.
    click(Point2(50, 50));
    EXPECT_EQ(undoCount(), 2);
    EXPECT_TRUE(selection.shapes.isEmpty());
}

TEST_F(SelectionToolTest, StatusShowsTheSelectionBounds)
{
    RectShape *r = addRect(10, 20, 20, 20);
    select({r});
    QString text;
    ASSERT_TRUE(tool()->statusText(text));
    EXPECT_EQ(text, QStringLiteral("  Min (10.0x, 20.0y) to Max (30.0x, 40.0y)  1 objects"));
    select({});
    EXPECT_FALSE(tool()->statusText(text));
}

TEST_F(SelectionToolTest, BandDirectionChoosesTouchingOrEnclosed)
{
    RectShape *a = addRect(90, 90, 20, 20);
    RectShape *b = addRect(130, 95, 20, 10);
    struct Row
    {
        const char *name;
        bool mirrorX;
        Point2 from, to;
        QVector<Shape *> expected;
    };
    const Row rows[] = {
        {"rightwards takes the enclosed", false, {85, 85}, {140, 115}, {a}},
        {"leftwards takes the touching", false, {140, 115}, {85, 85}, {a, b}},
        {"mirrored: world rightwards is screen leftwards", true, {85, 85}, {140, 115}, {a, b}},
        {"mirrored: world leftwards is screen rightwards", true, {140, 115}, {85, 85}, {a}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prefs.mirrorX = row.mirrorX;
        canvas->updateTransform();
        select({});
        dragAlong(row.from, row.to);
        EXPECT_EQ(selection.shapes, row.expected);
    }
}

TEST_F(SelectionToolTest, ModifiersAddToggleAndRemove)
{
    RectShape *a = addRect(90, 90, 20, 20);
    RectShape *b = addRect(130, 95, 20, 10);
    const Point2 onA(90, 100), onB(150, 100), empty(50, 50);
    click(onA);
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click(onB);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a, b}));
    KeyboardModifiers::hold(Qt::ControlModifier);
    click(onA);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({b}));
    click(onA);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({b, a}));
    const int before = undoCount();
    click(empty);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({b, a}));
    EXPECT_EQ(undoCount(), before);
    KeyboardModifiers::hold(Qt::ControlModifier | Qt::ShiftModifier);
    click(onB);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a}));
    click(empty);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a}));
}

// Band and click hits against the selection, by the modifiers held: the order the list takes
// is part of the result, since the first selected shape leads alignment.
TEST(SelectionModifiers, ListsByModifier)
{
    RectShape a(1, 1), b(1, 1), c(1, 1), d(1, 1);
    using List = QVector<Shape *>;
    struct Case
    {
        const char *what;
        List current, hits;
        bool ctrl, shift, changed;
        List out;
    };
    const Case cases[] = {
        {"plain replaces", {&a, &b}, {&c}, false, false, true, {&c}},
        {"plain same single", {&a}, {&a}, false, false, false, {&a}},
        {"plain nothing on nothing", {}, {}, false, false, false, {}},
        {"shift appends the new ones", {&a, &b}, {&b, &c, &d}, false, true, true, {&a, &b, &c, &d}},
        {"shift with all held", {&a, &b}, {&b, &a}, false, true, false, {&a, &b}},
        {"shift twice the same hit", {&a}, {&c, &c}, false, true, true, {&a, &c}},
        {"ctrl toggles", {&a, &b, &c}, {&b, &d}, true, false, true, {&a, &c, &d}},
        {"ctrl toggles twice: back at the end", {&a, &b, &c}, {&a, &a}, true, false, true, {&b, &c, &a}},
        {"ctrl and shift remove", {&a, &b, &c}, {&c, &a, &d}, true, true, true, {&b}},
        {"ctrl and shift remove nothing", {&a}, {&d}, true, true, false, {&a}},
        {"a modifier and no hits", {&a}, {}, true, false, false, {&a}},
    };
    for (const Case &k : cases) {
        List out;
        EXPECT_EQ(SelectionTool::SelectionByModifiers(k.current, k.hits, k.ctrl, k.shift, out), k.changed)
            << k.what;
        EXPECT_EQ(out, k.out) << k.what;
    }
}

// A band over a large design with Ctrl: every hit is looked up in the selection, so the old
// search per hit took minutes here.
TEST(SelectionModifiers, ToggleOfALargeBandStaysLinear)
{
    constexpr int Count = 200000;
    // Distinct addresses stand in for shapes: the lists compare pointers only.
    std::vector<std::max_align_t> places(size_t(Count) * 2);
    QVector<Shape *> current, hits;
    for (int i = 0; i < Count; ++i)
        current.append(reinterpret_cast<Shape *>(&places[size_t(i)]));
    for (int i = Count - 1; i >= 0; i -= 2)
        hits.append(current.at(i));
    for (int i = Count; i < Count + Count / 2; ++i)
        hits.append(reinterpret_cast<Shape *>(&places[size_t(i)]));
    QElapsedTimer clock;
    clock.start();
    QVector<Shape *> out;
    ASSERT_TRUE(SelectionTool::SelectionByModifiers(current, hits, true, false, out));
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(out.size(), Count);
    EXPECT_EQ(out.at(0), current.at(0));
    EXPECT_EQ(out.at(1), current.at(2));
    EXPECT_EQ(out.at(Count / 2), hits.at(Count / 2));
    EXPECT_EQ(out.last(), hits.last());
}

// The tools that select as they work: the modifiers' result less the shapes the tool
// refuses, recorded only when something is left and it differs.
TEST_F(SelectionToolTest, SelectHitsByModifiersRecordsWhatTheToolKeeps)
{
    RectShape *a = addRect(100, 100, 10, 10);
    RectShape *b = addRect(120, 100, 10, 10);
    RectShape *refused = addRect(140, 100, 10, 10);
    using List = QVector<Shape *>;
    struct Case
    {
        const char *what;
        List current, hits;
        Qt::KeyboardModifiers mods;
        bool recorded;
        List after;
    };
    const Case cases[] = {
        {"a click takes the kept hits", {a}, {b, refused}, Qt::NoModifier, true, {b}},
        {"shift adds the kept ones", {a}, {b, refused}, Qt::ShiftModifier, true, {a, b}},
        {"ctrl drops a selected refused shape too", {a, refused}, {b}, Qt::ControlModifier, true, {a, b}},
        {"only refused hits record nothing", {a}, {refused}, Qt::NoModifier, false, {a}},
        {"no change records nothing", {a}, {a}, Qt::NoModifier, false, {a}},
    };
    const auto keep = [refused](const Shape *s) { return s != refused; };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        selection.assign(k.current);
        const int before = undoCount();
        KeyboardModifiers::hold(k.mods);
        EXPECT_EQ(SelectionTool::SelectHitsByModifiers(k.hits, keep), k.recorded);
        KeyboardModifiers::release();
        EXPECT_EQ(undoCount(), before + (k.recorded ? 1 : 0));
        EXPECT_EQ(selection.shapes, k.after);
    }
}

TEST_F(SelectionToolTest, HiddenLayersAreNeverSelected)
{
    TestLayer hidden(3);
    hidden.setting.hide = true;
    std::unique_ptr<Shape> kept(addRect(90, 90, 20, 20, &hidden));
    click(Point2(90, 100));
    dragAlong(Point2(140, 115), Point2(85, 85));
    dragAlong(Point2(85, 85), Point2(140, 115));
    EXPECT_TRUE(selection.shapes.isEmpty());
    EXPECT_EQ(undoCount(), 0);
    // The layer goes before the document: take the shape out first.
    doc.removeShape(kept.get(), false);
}

TEST_F(SelectionToolTest, LockedSelectionShowsMarksAndAPressBands)
{
    RectShape *a = addRect(90, 90, 20, 20);
    RectShape *b = addRect(130, 85, 20, 10);
    a->setUser(Shape::locked, true);
    select({a});
    ASSERT_EQ(tool()->handles().size(), 4);
    for (const SelectionHandle &h : tool()->handles())
        EXPECT_EQ(h.kind, SelectionHandle::Kind_Locked);
    press(Point2(110, 100));
    EXPECT_EQ(tool()->mode(), SelectionTool::Mode_Band);
    drag(Point2(155, 80));
    release(Point2(155, 80));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({b}));
    expectBox(a, Rect2(90, 90, 20, 20), 1e-4f);
}

TEST_F(SelectionToolTest, HandlesArePaintedOverTheCanvas)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    const QImage shot = canvas->grab().toImage();
    const QPoint centre = at(Point2(100, 100));
    // The move handle: white rim, grey (50, 50, 50, 128) over the light background.
    const int grey = qGray(shot.pixel(centre));
    EXPECT_GT(grey, 130);
    EXPECT_LT(grey, 170);
    select({});
    EXPECT_EQ(qGray(canvas->grab().toImage().pixel(centre)), 248);
}

TEST_F(SelectionToolTest, OneRectangleGetsTheCornerHint)
{
    addRect(90, 90, 20, 20);
    addRect(130, 95, 20, 10);
    click(Point2(90, 100));
    EXPECT_EQ(callsStarting(QStringLiteral("hint")),
              QStringList({QStringLiteral(
                      "hint Hold the (Ctrl/⌘) key to show the corner radius control 1")}));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click(Point2(150, 100));
    EXPECT_TRUE(callsStarting(QStringLiteral("clearHint")).size() >= 1);
}

// --- Guides --------------------------------------------------------------------------------

TEST_F(SelectionToolTest, PressAtTheLeftEdgeDragsAVerticalGuide)
{
    pressAt(QPoint(3, 20));
    EXPECT_EQ(tool()->mode(), SelectionTool::Mode_Guide);
    EXPECT_FALSE(tool()->guideIsHorizontal());
    dragTo(QPoint(15, 20));
    releaseAt(QPoint(30, 20));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Add Guide Line"));
    ASSERT_EQ(doc.shapes.count, 1);
    auto *guide = static_cast<PathShape *>(doc.firstShape());
    ASSERT_EQ(guide->type(), Shape::Kind_Path);
    EXPECT_EQ(guide->cutSetting, layerCutSetting(30, false));
    const QVector<PathVertex> &v = guide->verts.items();
    ASSERT_EQ(v.size(), 2);
    ASSERT_EQ(guide->prims.items().size(), 1);
    // Pixel 30 is 28.75 mm; the 1 mm grid pulls the guide to 29.
    const float x = canvas->screenToWorld(QPoint(30, 20)).x;
    EXPECT_NEAR(v[0].pos.x, std::round(x), 1e-4f);
    EXPECT_EQ(v[0].pos.x, v[1].pos.x);
    EXPECT_EQ(v[0].pos.y, -40000.0f);
    EXPECT_EQ(v[1].pos.y, 40000.0f);
    GlobalUndoManager.undo();
    EXPECT_EQ(doc.shapes.count, 0);
}

TEST_F(SelectionToolTest, AGuideDroppedOnItsOwnRulerIsNotMade)
{
    struct Row
    {
        const char *name;
        QPoint press, release;
        bool horizontal;
        bool made;
    };
    const Row rows[] = {
        // A horizontal guide leaves the top ruler; near the left edge it is still a guide.
        {"horizontal near the left edge", {20, 3}, {5, 100}, true, true},
        {"horizontal back on the top ruler", {20, 3}, {100, 4}, true, false},
        {"vertical back on the left ruler", {3, 20}, {4, 100}, false, false},
        {"vertical near the top edge", {3, 20}, {100, 5}, false, true},
        {"the corner is horizontal", {4, 4}, {100, 100}, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int before = doc.shapes.count;
        pressAt(row.press);
        EXPECT_EQ(tool()->guideIsHorizontal(), row.horizontal);
        dragTo((row.press + row.release) / 2);
        dragTo(row.release);
        releaseAt(row.release);
        EXPECT_EQ(doc.shapes.count, before + (row.made ? 1 : 0));
        if (row.made) {
            auto *guide = static_cast<PathShape *>(doc.lastShape());
            const QVector<PathVertex> &v = guide->verts.items();
            EXPECT_EQ(row.horizontal, v[0].pos.y == v[1].pos.y);
        }
    }
}

// --- Keys ----------------------------------------------------------------------------------

TEST_F(SelectionToolTest, RotationKeys)
{
    struct Row
    {
        int key;
        Qt::KeyboardModifiers mods;
        const char *call;
    };
    const Row rows[] = {
        {Qt::Key_Comma, Qt::NoModifier, "rotate -1.5707964"},
        {Qt::Key_Period, Qt::NoModifier, "rotate 1.5707964"},
        {Qt::Key_Less, Qt::ShiftModifier, "rotate -0.7853982"},
        {Qt::Key_Greater, Qt::ShiftModifier, "rotate 0.7853982"},
        {Qt::Key_Comma, Qt::ControlModifier, "rotate -0.2617994"},
        {Qt::Key_Period, Qt::ControlModifier, "rotate 0.2617994"},
        {Qt::Key_Less, Qt::ControlModifier | Qt::ShiftModifier, "rotate -0.0261799"},
        {Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier, "rotate 0.0261799"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_TRUE(key(QEvent::KeyPress, row.key, row.mods));
        EXPECT_EQ(callsStarting(QStringLiteral("rotate")), QStringList({QLatin1String(row.call)}));
    }
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Comma, Qt::AltModifier));
    EXPECT_TRUE(callsStarting(QStringLiteral("rotate")).isEmpty());
}

TEST_F(SelectionToolTest, LetterKeysRunTheWindowCommands)
{
    struct Row { int key; int command; };
    const Row rows[] = {
        {Qt::Key_B, CanvasHost::Command_AlignBottom},
        {Qt::Key_C, CanvasHost::Command_AlignVerticalCentres},
        {Qt::Key_E, CanvasHost::Command_AlignHorizontalCentres},
        {Qt::Key_H, CanvasHost::Command_FlipHorizontal},
        {Qt::Key_L, CanvasHost::Command_AlignLeft},
        {Qt::Key_P, CanvasHost::Command_MoveToPageCentre},
        {Qt::Key_R, CanvasHost::Command_AlignRight},
        {Qt::Key_T, CanvasHost::Command_AlignTop},
        {Qt::Key_V, CanvasHost::Command_FlipVertical},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(key(QEvent::KeyPress, row.key));
        EXPECT_EQ(callsStarting(QStringLiteral("command")),
                  QStringList({QStringLiteral("command %1").arg(row.command)}));
        EXPECT_TRUE(key(QEvent::KeyPress, row.key, Qt::ShiftModifier));
        EXPECT_EQ(callsStarting(QStringLiteral("command")).size(), 1);
        key(QEvent::KeyPress, row.key, Qt::AltModifier);
        key(QEvent::KeyPress, row.key, Qt::ControlModifier);
        EXPECT_TRUE(callsStarting(QStringLiteral("command")).isEmpty());
    }
    EXPECT_FALSE(tool()->keyPress(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Q,
                                                              Qt::NoModifier).get()));
}

TEST_F(SelectionToolTest, ControlShowsTheCornerRadiusHandleOfOneRectangle)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    EXPECT_FALSE(handle(SelectionHandle::Kind_CornerRadius));
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    const SelectionHandle *h = handle(SelectionHandle::Kind_CornerRadius);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->position.x, 110.0f, 1e-4f);
    EXPECT_NEAR(h->position.y, 110.0f, 1e-4f);
    key(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_FALSE(handle(SelectionHandle::Kind_CornerRadius));

    RectShape *b = addRect(130, 95, 20, 10);
    select({a, b});
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(handle(SelectionHandle::Kind_CornerRadius));
}

// --- Drags ---------------------------------------------------------------------------------

TEST_F(SelectionToolTest, MoveCarriesTheGrabbedVertexOntoTheGridInOneStep)
{
    RectShape *a = addRect(90, 90, 20, 20);
    press(Point2(90, 90));
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_Move);
    ASSERT_EQ(undoCount(), 1);
    for (float x = 92; x <= 100; x += 2)
        drag(Point2(x, 90));
    EXPECT_EQ(tool()->status(), QStringLiteral("10.0x, 0.0y"));
    release(Point2(100, 90));
    ASSERT_EQ(undoCount(), 2);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Move selection"));
    expectBox(a, Rect2(100, 90, 20, 20), 1e-4f);
    GlobalUndoManager.undo();
    expectBox(a, Rect2(90, 90, 20, 20), 1e-4f);
}

TEST_F(SelectionToolTest, AMoveUnderTheDragThresholdMakesNoStep)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    press(Point2(90, 90));
    dragTo(at(Point2(90, 90)) + QPoint(1, 0));
    releaseAt(at(Point2(90, 90)) + QPoint(1, 0));
    EXPECT_EQ(undoCount(), 0);
    expectBox(a, Rect2(90, 90, 20, 20), 1e-4f);
}

TEST_F(SelectionToolTest, ShiftConstrainsTheMoveAndCtrlInvertsTheSnap)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    press(Point2(90, 90));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    drag(Point2(95, 92));
    drag(Point2(100, 93));
    EXPECT_TRUE(tool()->constrained());
    release(Point2(100, 93));
    // Held to the horizontal: no snap, so the pointer's whole pixels decide x.
    EXPECT_NEAR(a->boundingBox().x, 100.0f, PixelMm);
    EXPECT_FLOAT_EQ(a->boundingBox().y, 90.0f);
    GlobalUndoManager.undo();

    // Ctrl turns the object snap off: the pointer's own delta, off the grid.
    KeyboardModifiers::release();
    press(Point2(90, 90));
    KeyboardModifiers::hold(Qt::ControlModifier);
    drag(Point2(95, 90));
    drag(Point2(100, 90));
    release(Point2(100, 90));
    const Point2 raw = canvas->screenToWorld(at(Point2(100, 90)))
            - canvas->screenToWorld(at(Point2(90, 90)));
    EXPECT_NEAR(a->boundingBox().x, 90.0f + raw.x, 1e-3f);
    EXPECT_GT(std::abs(a->boundingBox().x - 100.0f), 0.01f);
    GlobalUndoManager.undo();

    // With the preference off, Ctrl turns it on.
    prefs.setObjSnapEnabled(false);
    KeyboardModifiers::release();
    press(Point2(90, 90));
    KeyboardModifiers::hold(Qt::ControlModifier);
    drag(Point2(95, 90));
    drag(Point2(100, 90));
    release(Point2(100, 90));
    // The press snapped with the preference, so only to the grid: no reference switch, and
    // the grid point under the pointer is reached from the press point itself.
    const float pressX = canvas->screenToWorld(at(Point2(90, 90))).x;
    EXPECT_NEAR(a->boundingBox().x, 90.0f + (100.0f - pressX), 1e-3f);
}

TEST_F(SelectionToolTest, MoveSnapsTheGrabbedVertexOntoAnotherShapesVertex)
{
    prefs.setGridSnapEnabled(false);
    RectShape *a = addRect(90, 90, 20, 20);
    addRect(150.5f, 150.5f, 10, 10);
    select({a});
    press(Point2(90, 90));
    drag(Point2(120, 120));
    drag(Point2(150.8f, 150.2f));
    release(Point2(150.8f, 150.2f));
    expectBox(a, Rect2(150.5f, 150.5f, 20, 20), 1e-3f);
}

TEST_F(SelectionToolTest, AltAlignsTheMovedBoundsWithAnotherShape)
{
    RectShape *a = addRect(90, 90, 20, 20);
    addRect(200, 300, 20, 20);
    select({a});
    press(Point2(90, 90));
    KeyboardModifiers::hold(Qt::AltModifier);
    drag(Point2(150, 90));
    // The moved left edge near 198 lies 2 mm from the other shape's left edge at 200.
    drag(Point2(198, 90));
    EXPECT_TRUE(tool()->guidesVisible);
    EXPECT_TRUE(tool()->verticalGuide);
    EXPECT_FALSE(tool()->horizontalGuide);
    EXPECT_FLOAT_EQ(tool()->guideX, 200.0f);
    release(Point2(198, 90));
    expectBox(a, Rect2(200, 90, 20, 20), 1e-3f);
    EXPECT_FALSE(tool()->guidesVisible);
}

TEST_F(SelectionToolTest, FindAlignmentGuideForRectTable)
{
    addRect(200, 300, 20, 20);
    struct Row
    {
        const char *name;
        Rect2 rect;
        int kind;
        Point2 guide;
        int code;
    };
    // Radius 1.5 × 10 px × 0.765 mm = 11.5 mm. Code: y edge | ((4·i_y | i_x) << 4) | x edge.
    const Row rows[] = {
        {"left on left", {198, 0, 20, 20}, 11, {200, 0}, (1 << 4) | 1},
        {"centre on centre", {195, 0, 30, 20}, 11, {210, 0}, (2 << 4) | 2},
        // The centre beats the left edge only until the left edge comes within 0.5 mm.
        {"middle on left, top on bottom", {180, 270, 39, 29}, 12, {200, 300}, 4 | ((12 | 2) << 4) | 1},
        {"nothing near", {0, 0, 10, 10}, 0, {0, 0}, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SnapResult g;
        SelectionTool::FindAlignmentGuideForRect(canvas->viewState(), Point2(), row.rect, &g,
                                                 prefs);
        EXPECT_EQ(g.kind, row.kind);
        if (row.kind) {
            if (row.kind != 10)
                EXPECT_FLOAT_EQ(g.point.x, row.guide.x);
            if (row.kind != 11)
                EXPECT_FLOAT_EQ(g.point.y, row.guide.y);
            EXPECT_EQ(g.secondIndex, row.code);
        }
    }
}

TEST_F(SelectionToolTest, ScaleHandleKeepsTheAspectUnlessShift)
{
    struct Row
    {
        const char *name;
        Qt::KeyboardModifiers mods;
        Rect2 expected;
    };
    // The larger-x, larger-y corner dragged 10 mm to the right of a 20 mm square.
    const Row rows[] = {
        {"aspect kept", Qt::NoModifier, {90, 90, 30, 30}},
        {"shift frees it", Qt::ShiftModifier, {90, 90, 30, 20}},
        {"ctrl about the centre", Qt::ControlModifier, {80, 80, 40, 40}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KeyboardModifiers::release();
        RectShape *a = addRect(90, 90, 20, 20);
        select({a});
        const SelectionHandle *h = handle(SelectionHandle::Kind_Scale, 9);
        ASSERT_TRUE(h);
        const Point2 start = h->position;
        press(start);
        EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_Scale);
        KeyboardModifiers::hold(row.mods);
        drag(start + Point2(5, 0));
        drag(start + Point2(10, 0));
        release(start + Point2(10, 0));
        // Pixels of 0.77 mm, doubled about the centre.
        expectBox(a, row.expected, 2 * PixelMm);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Scale Selection"));
    }
}

TEST_F(SelectionToolTest, RotateHandleSnapsToFifteenDegreesWithShift)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    const SelectionHandle *h = handle(SelectionHandle::Kind_Rotate, 6);
    ASSERT_TRUE(h);
    press(h->position);
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_Rotate);
    KeyboardModifiers::hold(Qt::ShiftModifier);
    // From 45° to 25° about the centre (100, 100): 20° clockwise, 15° in steps.
    const float r = 33.0f, t = 25.0f * 0.017453292f;
    const Point2 end(100 + r * std::cos(t), 100 + r * std::sin(t));
    drag(Point2(100 + r * std::cos(0.6f), 100 + r * std::sin(0.6f)));
    drag(end);
    EXPECT_EQ(tool()->status(), QStringLiteral("15.0 deg"));
    const int before = undoCount();
    release(end);
    EXPECT_EQ(undoCount(), before + 1);
    // A 20 mm square turned 15°: its bounds grow to 20 (cos 15° + sin 15°) = 24.50 mm.
    expectBox(a, Rect2(100 - 12.2474f, 100 - 12.2474f, 24.4949f, 24.4949f), 1e-3f);
}

TEST_F(SelectionToolTest, AShearBackToItsStartLeavesNoStep)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    const SelectionHandle *h = handle(SelectionHandle::Kind_Shear, 4);
    ASSERT_TRUE(h);
    const Point2 start = h->position;
    press(start);
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_Shear);
    drag(start + Point2(8, 0));
    EXPECT_GT(a->boundingBox().width, 21.0f);
    dragTo(at(start));
    releaseAt(at(start));
    EXPECT_EQ(undoCount(), 0);
    expectBox(a, Rect2(90, 90, 20, 20), 1e-4f);
}

TEST_F(SelectionToolTest, CornerRadiusDragIsOneStep)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    press(Point2(110, 110));
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_CornerRadius);
    drag(Point2(107, 110));
    drag(Point2(104, 110));
    release(Point2(104, 110));
    EXPECT_NEAR(a->cornerRadius, 6.0f, PixelMm);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(a->cornerRadius, 0.0f);
}

TEST_F(SelectionToolTest, DoubleClickOnTheCornerHandleSquaresTheCorners)
{
    RectShape *a = addRect(90, 90, 20, 20);
    a->setCornerRadius(4);
    select({a});
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // The handle of a 4 mm radius sits 4 mm in from the corner along the top edge.
    const SelectionHandle *h = handle(SelectionHandle::Kind_CornerRadius);
    ASSERT_TRUE(h);
    const QPoint p = at(h->position);
    KeyboardModifiers::hold(Qt::ControlModifier);
    pressAt(p);
    releaseAt(p);
    ASSERT_TRUE(handle(SelectionHandle::Kind_CornerRadius));
    mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(a->cornerRadius, 0.0f);
    const int steps = undoCount();
    // The release after the double-click changes nothing.
    releaseAt(p);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a}));
    GlobalUndoManager.undo();
    EXPECT_EQ(a->cornerRadius, 4.0f);
}

TEST_F(SelectionToolTest, PolygonSidesFollowTheHandle)
{
    auto *poly = new PolygonShape(20, 20, 6);
    poly->translate(Point2(300, 200));
    poly->cutSetting = &layer.setting;
    doc.addShape(poly, false);
    select({poly});
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    const SelectionHandle *h = handle(SelectionHandle::Kind_PolygonSides);
    ASSERT_TRUE(h);
    // Three sides above three: 3 × 2π/68 from +y.
    EXPECT_NEAR(h->position.x, 300 + 20 * std::sin(0.2771993f), 1e-3f);
    EXPECT_NEAR(h->position.y, 200 + 20 * std::cos(0.2771993f), 1e-3f);
    press(h->position);
    drag(Point2(310, 215));
    drag(Point2(320, 200));
    release(Point2(320, 200));
    EXPECT_EQ(poly->sides, 20);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(poly->sides, 6);
}

TEST_F(SelectionToolTest, DraggingOutsideTheCanvasScrollsUntilRelease)
{
    RectShape *a = addRect(90, 90, 20, 20);
    select({a});
    press(Point2(90, 90));
    drag(Point2(80, 90));
    dragTo(QPoint(-20, 300));
    EXPECT_TRUE(tool()->autoScrollRunning());
    const Point2 centre = canvas->viewCentre();
    QTRY_VERIFY_WITH_TIMEOUT(canvas->viewCentre().x != centre.x, 10000);
    // The view went left under the pointer: the point under it keeps moving the shape.
    EXPECT_LT(canvas->viewCentre().x, centre.x);
    releaseAt(QPoint(-20, 300));
    EXPECT_FALSE(tool()->autoScrollRunning());
    EXPECT_EQ(undoCount(), 1);
}
