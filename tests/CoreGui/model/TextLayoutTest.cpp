#include "TextShapeFixtures.h"

#include "GroupShape.h"
#include "ProgramPointers.h"
#include "TextFontMetricsF.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float Tol = 1e-3f;

// The basic SHX font at pixel size 100: a capital is 100 units, "X" 24·100/21 wide, a line
// pitch of 146.67 units (cap 100, descent 33.33, leading 13.33).
constexpr float ShxUnit = 100.0f / 21.0f;
constexpr float ShxPitch = (21.0f + 7.0f) * ShxUnit * 1.1f;

bool finitePath(PathShape &p)
{
    for (const PathVertex &v : p.verts) {
        for (Point2 q : {v.pos, v.cp1, v.cp2}) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return false;
        }
    }
    return !p.prims.isEmpty();
}

struct WeldProbe
{
    static int calls;
    static int mode; // 0 the same outline, 1 half its size, 2 two pieces in a group
    static Shape *weld(PathShape *outline)
    {
        ++calls;
        auto *copy = static_cast<PathShape *>(outline->clone());
        if (mode == 1) {
            copy->setTransform(Transform2(0.5f, 0, 0, 0.5f, 0, 0));
            copy->bakeTransform();
        }
        if (mode != 2)
            return copy;
        auto *group = new GroupShape;
        group->addChild(copy, false);
        group->addChild(outline->clone(), false);
        return group;
    }
};
int WeldProbe::calls = 0;
int WeldProbe::mode = 0;

class TextLayout : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = TextShape::weldFunction(); }
    void TearDown() override
    {
        TextShape::setWeldFunction(m_saved);
        canvasEditActive = false;
    }
    TextShape::WeldFunction m_saved = nullptr;
};

} // namespace

TEST_F(TextLayout, ShxStrokeSitsOnTheBaselineAtTheTextHeight)
{
    struct Row
    {
        const char *name;
        int vAlign;
        float baseline;
    };
    const Row rows[] = {
        {"bottom: the last baseline on the origin", 2, 0.0f},
        {"top: one pitch below the origin", 0, -ShxPitch * 0.1f},
        {"middle: half a pitch below", 1, -ShxPitch * 0.05f},
    };
    for (const Row &row : rows) {
        auto t = makeText(QStringLiteral("I"), 10, basicShxZTFont(), 0, row.vAlign);
        PathShape *p = t->toPath();
        ASSERT_EQ(p->prims.size(), 1) << row.name;
        EXPECT_NEAR(p->verts.at(p->prims.at(0).start).pos.y, row.baseline, Tol) << row.name;
        EXPECT_NEAR(p->verts.at(p->prims.at(0).end).pos.y, row.baseline + 10.0f, Tol) << row.name;
        EXPECT_FALSE(t->testState(Shape::outlineStale));
    }
}

TEST_F(TextLayout, LinesAndAlignment)
{
    // "X" advances 24·100/21 units; at height 21 that is 24 mm, its ink 20 mm wide.
    auto left = makeText(QStringLiteral("XX"), 21, basicShxZTFont(), 0);
    EXPECT_NEAR(left->boundingBox().x, 0.0f, Tol);
    EXPECT_NEAR(left->boundingBox().width, 44.0f, Tol);
    auto right = makeText(QStringLiteral("XX"), 21, basicShxZTFont(), 2);
    EXPECT_NEAR(right->boundingBox().x, -48.0f, Tol);
    auto centre = makeText(QStringLiteral("XX"), 21, basicShxZTFont(), 1);
    EXPECT_NEAR(centre->boundingBox().x, -24.0f, Tol);

    auto two = makeText(QStringLiteral("X\nX\n"), 21, basicShxZTFont(), 0, 2);
    two->toPath();
    EXPECT_EQ(two->lineCount, 3);
    const Rect2 b = two->boundingBox();
    // The empty last line sits on the origin; the two X lines above it, one pitch apart.
    const float pitch = ShxPitch * 0.21f;
    EXPECT_NEAR(b.y, pitch, Tol);
    EXPECT_NEAR(b.y + b.height, 2 * pitch + 21.0f, Tol);

    auto spaced = makeText(QStringLiteral("XX"), 21, basicShxZTFont(), 0);
    spaced->lineSpacing = 50;
    spaced->letterSpacing = 10; // units of the 100-pixel font: 2.1 mm at height 21
    EXPECT_NEAR(spaced->boundingBox().width, 44.0f + 2.1f, Tol);
}

TEST_F(TextLayout, EmptyTextCollapsesToItsOrigin)
{
    auto t = makeText(QString(), 10, basicShxZTFont());
    t->setTransform(Transform2(1, 0, 0, 1, 3, 4));
    const Rect2 b = t->boundingBox();
    EXPECT_FLOAT_EQ(b.x, 3.0f);
    EXPECT_FLOAT_EQ(b.y, 4.0f);
    EXPECT_FLOAT_EQ(b.width, 0.0f);
    EXPECT_TRUE(t->toPath()->prims.isEmpty());
}

TEST_F(TextLayout, MaxWidthSqueezesOrScales)
{
    // "XXXX" at height 21 advances 96 mm, its ink 92 mm wide and 21 mm high.
    struct Row
    {
        const char *name;
        bool squeeze;
        float width;
        float height;
    };
    const Row rows[] = {
        {"squeeze keeps the height", true, 46.0f, 21.0f},
        {"scale keeps the proportions", false, 46.0f, 10.5f},
    };
    for (const Row &row : rows) {
        auto t = makeText(QStringLiteral("XXXX"), 21, basicShxZTFont());
        t->maxWidth = 48;
        t->squeeze = row.squeeze;
        const Rect2 b = t->boundingBox();
        EXPECT_NEAR(b.width, row.width, Tol) << row.name;
        EXPECT_NEAR(b.height, row.height, Tol) << row.name;
    }
    // Without squeeze every line takes the factor of the longest one.
    auto two = makeText(QStringLiteral("XXXX\nX"), 21, basicShxZTFont(), 0, 2);
    two->maxWidth = 48;
    two->squeeze = false;
    EXPECT_FLOAT_EQ(two->squeezeFactor(), 0.5f);
    PathShape *p = two->toPath();
    // The single X of the last line: 10 mm of ink, 10.5 high on the origin.
    float maxX = 0;
    for (const PathVertex &v : p->verts) {
        if (v.pos.y < 10.5f + Tol)
            maxX = std::max(maxX, v.pos.x);
    }
    EXPECT_NEAR(maxX, 10.0f, Tol);
}

TEST_F(TextLayout, BendHandleFollowsAnUnbentText)
{
    // Ink 10 mm wide: "X" at height 10.5.
    auto t = makeText(QStringLiteral("X"), 10.5f, basicShxZTFont());
    t->toPath();
    EXPECT_TRUE(t->bendHandleShown);
    EXPECT_NEAR(t->bendHandle.x, 4.5f, Tol);
    EXPECT_FLOAT_EQ(t->bendHandle.y, 0.0f);
}

TEST_F(TextLayout, BendWithTheHandleOnTheBaselineStaysStraight)
{
    auto straight = makeText(QStringLiteral("XX"), 21, basicShxZTFont());
    auto bent = makeText(QStringLiteral("XX"), 21, basicShxZTFont());
    bent->bendEnabled = true;
    bent->bendHandle = Point2(30, 0);
    PathShape *a = straight->toPath();
    PathShape *b = bent->toPath();
    EXPECT_FALSE(bent->bendInEffect);
    ASSERT_EQ(a->verts.size(), b->verts.size());
    for (int i = 0; i < a->verts.size(); ++i)
        EXPECT_EQ(a->verts.at(i).pos, b->verts.at(i).pos);
    EXPECT_EQ(bent->bendHandle, Point2(30, 0));
}

TEST_F(TextLayout, DistortingBendPutsTheBaselineOnTheCircle)
{
    // Handle (0, 100): the circle through the origin and the handle has its centre at (0, 50).
    auto t = makeText(QStringLiteral("XX"), 21, basicShxZTFont());
    t->bendEnabled = true;
    t->bendDistort = true;
    t->bendHandle = Point2(0, 100);
    PathShape *p = t->toPath();
    ASSERT_TRUE(t->bendInEffect);
    ASSERT_TRUE(finitePath(*p));
    int onBaseline = 0;
    for (const PathPrim &prim : p->prims) {
        EXPECT_EQ(prim.kind, PathPrim::Cubic);
        for (int v : {prim.start, prim.end}) {
            const float r = (p->verts.at(v).pos - Point2(0, 50)).length();
            // Points of the baseline lie at the radius, those of the cap line 21 closer.
            if (std::fabs(r - 50.0f) < 1e-3f)
                ++onBaseline;
            else
                EXPECT_NEAR(r, 29.0f, 1e-3f);
        }
    }
    EXPECT_GT(onBaseline, 0);
}

TEST_F(TextLayout, UprightBendKeepsTheCharactersWhole)
{
    auto t = makeText(QStringLiteral("II"), 21, basicShxZTFont());
    t->bendEnabled = true;
    t->bendHandle = Point2(0, 100);
    PathShape *p = t->toPath();
    ASSERT_TRUE(t->bendInEffect);
    ASSERT_EQ(p->prims.size(), 2);
    for (const PathPrim &prim : p->prims) {
        EXPECT_EQ(prim.kind, PathPrim::Line);
        EXPECT_NEAR((p->verts.at(prim.end).pos - p->verts.at(prim.start).pos).length(), 21.0f, Tol);
    }
    // The two strokes stand at different angles on the circle.
    const Point2 d0 = p->verts.at(p->prims.at(0).end).pos - p->verts.at(p->prims.at(0).start).pos;
    const Point2 d1 = p->verts.at(p->prims.at(1).end).pos - p->verts.at(p->prims.at(1).start).pos;
    EXPECT_GT(std::fabs(d0.x - d1.x), 0.1f);
}

TEST_F(TextLayout, BentLineThroughTheCentreIsLaidStraight)
{
    // Two lines aligned at the bottom: the first baseline lies one pitch above the origin.
    // A handle at (0, 2·pitch) puts the bend centre exactly on that baseline.
    const float pitch = ShxPitch * 0.21f;
    for (bool distort : {true, false}) {
        auto t = makeText(QStringLiteral("XX\nXX"), 21, basicShxZTFont());
        t->bendEnabled = true;
        t->bendDistort = distort;
        t->bendHandle = Point2(0, 2 * pitch);
        PathShape *p = t->toPath();
        ASSERT_TRUE(t->bendInEffect);
        EXPECT_TRUE(finitePath(*p)) << (distort ? "distorting" : "upright");
        t->boundingBox();
        EXPECT_TRUE(std::isfinite(t->bounds.width));
    }
}

TEST_F(TextLayout, TextOnAPathRunsAlongItAndStopsAtItsEnd)
{
    // "I" is 29 integer units wide at pixel size 100 and "II" 57 (rounded from 57.14): at
    // height 10 the first centre falls at 2.9 − 1.45, the second at 5.7 − 1.45 along the path.
    auto path = straightPath({0, 0}, {100, 0});
    auto t = makeText(QStringLiteral("II"), 10, basicShxZTFont(), 0, 0);
    t->setPathLink(path.get());
    PathShape *p = t->toPath();
    ASSERT_EQ(t->characterTicks.size(), 2);
    EXPECT_NEAR(t->characterTicks.at(0).first.x, 1.45f, Tol);
    EXPECT_NEAR(t->characterTicks.at(0).first.y, -10.0f, Tol);
    EXPECT_NEAR(t->characterTicks.at(0).second.y, 0.0f, Tol);
    EXPECT_NEAR(t->characterTicks.at(1).first.x, 4.25f, Tol);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_FALSE(t->bendHandleShown);
    EXPECT_EQ(t->characterTick(7), t->characterTicks.at(1));

    auto shortPath = straightPath({0, 0}, {5, 0});
    auto cut = makeText(QStringLiteral("IIII"), 10, basicShxZTFont(), 0, 0);
    cut->setPathLink(shortPath.get());
    cut->toPath();
    // The second character runs past the end and is still drawn; nothing after it.
    EXPECT_EQ(cut->characterTicks.size(), 2);

    // The text follows a changed path.
    path->verts.edit()[1].pos = Point2(0, 100);
    path->invalidate();
    path->notifyOwnerArray();
    EXPECT_TRUE(t->testState(Shape::outlineStale));
    t->toPath();
    EXPECT_NEAR(t->characterTicks.at(0).first.y, 1.45f, Tol);
}

TEST_F(TextLayout, SystemFontMatchesItsMetrics)
{
    ZTFont font = systemZTFont();
    auto t = makeText(QStringLiteral("H"), 10, font, 1, 2);
    const Rect2 b = t->boundingBox();
    QFont q = font.font;
    q.setPixelSize(100);
    const QFontMetricsF m(q);
    const QRectF ink = m.tightBoundingRect(QStringLiteral("H"));
    // Centred on the inked extent; the baseline on the origin; y up. The metrics' extent is
    // hinted to whole pixels of the 100-pixel font, the outline is not: 0.2 mm apart at most.
    EXPECT_NEAR(b.x, (-ink.width() / 2 + ink.left()) * 0.1, 0.2);
    EXPECT_NEAR(b.width, ink.width() * 0.1, 0.2);
    EXPECT_NEAR(b.y, 0.0f, 0.05);
    EXPECT_NEAR(b.height, m.capHeight() * 0.1, 0.1);
    EXPECT_TRUE(t->isFillable());

    t->maxWidth = b.width / 2;
    t->markContentChanged();
    const Rect2 squeezed = t->boundingBox();
    EXPECT_NEAR(squeezed.width, b.width / 2, 0.2);
    EXPECT_NEAR(squeezed.height, b.height, 0.05);
}

TEST_F(TextLayout, WeldRules)
{
    TextShape::setWeldFunction(&WeldProbe::weld);
    struct Row
    {
        const char *name;
        float height;
        int mode;
        bool drag;
        int calls;
        bool replaced;
    };
    const Row rows[] = {
        {"welded", 10, 0, false, 1, true},
        {"result too small is dropped", 10, 1, false, 1, false},
        {"a group is collapsed into one path", 10, 2, false, 1, true},
        {"area of 0.01 or less is not welded", 0.01f, 0, false, 0, false},
        {"not while dragging", 10, 0, true, 0, false},
    };
    for (const Row &row : rows) {
        WeldProbe::calls = 0;
        WeldProbe::mode = row.mode;
        canvasEditActive = row.drag;
        auto t = makeText(QStringLiteral("OO"), row.height, systemZTFont());
        t->weld = false;
        const int plain = t->toPath()->prims.size();
        t->weld = true;
        t->markContentChanged();
        PathShape *p = t->toPath();
        EXPECT_EQ(WeldProbe::calls, row.calls) << row.name;
        const int expected = row.mode == 2 && row.replaced ? 2 * plain : plain;
        EXPECT_EQ(p->prims.size(), expected) << row.name;
    }
    // SHX strokes are never welded.
    WeldProbe::calls = 0;
    canvasEditActive = false;
    auto shx = makeText(QStringLiteral("XX"), 10, basicShxZTFont());
    shx->toPath();
    EXPECT_EQ(WeldProbe::calls, 0);
}

TEST_F(TextLayout, MissingFontShowsTheBackupOutline)
{
    auto t = makeText(QStringLiteral("XX"), 10, systemZTFont());
    t->fontMissing = true;
    t->backupOutline = straightPath({0, 0}, {3, 4}).release();
    PathShape *p = t->toPath();
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_NE(p, t->backupOutline);
    EXPECT_NEAR(t->boundingBox().width, 3.0f, Tol);
}

TEST_F(TextLayout, CaretPlacement)
{
    // Two lines of "XX" at height 21, left aligned, hanging from the origin: 24 mm per
    // character, a pitch of 30.8 mm.
    auto t = makeText(QStringLiteral("XX\nX"), 21, basicShxZTFont(), 0, 0);
    t->toPath();
    const float pitch = ShxPitch * 0.21f;
    struct Row
    {
        Point2 at;
        int index;
    };
    const Row rows[] = {
        {{1, -pitch + 5}, 0},
        {{20, -pitch + 5}, 1},
        {{60, -pitch + 5}, 2},
        {{30, -2 * pitch + 5}, 4},
        {{2, -2 * pitch + 5}, 3},
        {{2, 500}, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(t->characterIndexAt(row.at), row.index) << row.at.x << "," << row.at.y;

    const Point2 c = t->caretPosition(1, false);
    EXPECT_NEAR(c.x, 24.0f, Tol);
    EXPECT_NEAR(c.y, -pitch + pitch / 2, Tol);
    EXPECT_EQ(t->caretLineMove(1, 1), 4);
    EXPECT_EQ(t->caretLineMove(4, -1), 1);

    auto empty = makeText(QStringLiteral("XX\n\nX"), 21, basicShxZTFont(), 0, 0);
    EXPECT_EQ(empty->characterIndexAt(Point2(40, -2 * pitch + 5)), 3);
}
