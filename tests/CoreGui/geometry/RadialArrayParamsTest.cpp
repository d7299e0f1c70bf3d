/*
 * Generates copies of shapes around a centre and checks where they land, how they are turned and
 * how linked text follows its path. Each test fills a RadialArrayParams with sources from the
 * document, calls generateCopies() and reads the copies list, which holds only the new shapes.
 * Mirroring is read from the preferences behind GlobalPrefs, so it has to be set before
 * generating.
 */
#include "DocumentFixture.h"

#include "Prefs.h"
#include "RadialArrayParams.h"
#include "RectShape.h"
#include "TextShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float degree = 0.017453292f;

class RadialArrays : public DocumentFixture
{
protected:
    RadialArrays()
    {
        GlobalPrefs = &prefs;
    }
    // The pointer refers to the member prefs, which dies with the fixture, so it is reset before a
    // later test could follow it.
    ~RadialArrays() override { GlobalPrefs = nullptr; }

    // A 2 x 2 square centred at (x, y).
    RectShape *addSquare(float x, float y)
    {
        auto *r = new RectShape(2.0f, 2.0f);
        r->transform.dx = x;
        r->transform.dy = y;
        r->cutSetting = &setting;
        r->invalidate();
        doc.addShape(r, true);
        return r;
    }

    Prefs prefs;
};

// Where a point at (10, 0) goes when turned about the origin by the array's convention,
// which turns clockwise seen with y up: (x cos a + y sin a, y cos a - x sin a).
Point2 turnedTen(float degrees)
{
    const float a = degrees * degree;
    // With y = 0 the formula leaves (10 cos a, -10 sin a); 90 degrees gives (0,-10).
    return {10.0f * std::cos(a), -10.0f * std::sin(a)};
}

struct AngleCase
{
    const char *name;
    int numCopies;
    float start;
    float end;
    bool mirrorX;
    std::vector<float> angles;   // of the copies, in generation order
};

void PrintTo(const AngleCase &c, std::ostream *os)
{
    *os << c.name;
}

class RadialArrayAngles : public RadialArrays, public testing::WithParamInterface<AngleCase>
{
};

TEST_P(RadialArrayAngles, CopiesStandAtTheStepsOfTheArc)
{
    const AngleCase &c = GetParam();
    prefs.mirrorX = c.mirrorX;
    RadialArrayParams params;
    params.numCopies = c.numCopies;
    params.startAngle = c.start;
    params.endAngle = c.end;
    params.sources = {addSquare(10.0f, 0.0f)};
    params.generateCopies();
    ASSERT_EQ(params.copies.size(), int(c.angles.size()));
    for (int i = 0; i < params.copies.size(); ++i) {
        // Mirroring X reverses the sense of turning: the first copy of mirroredX, at 90 degrees,
        // is expected at (0,10) and not at (0,-10).
        const float angle = c.mirrorX ? -c.angles[size_t(i)] : c.angles[size_t(i)];
        const Point2 expected = turnedTen(angle);
        Shape *copy = params.copies.at(i);
        // A square's symmetry keeps its centre at the centre of its bounds at any angle, so the
        // box gives the position even of a turned copy.
        const Point2 centre = copy->boundingBox().center();
        EXPECT_NEAR(centre.x, expected.x, 1e-3) << c.name << " copy " << i;
        EXPECT_NEAR(centre.y, expected.y, 1e-3) << c.name << " copy " << i;
        // Turned with its place on the circle.
        EXPECT_NEAR(copy->transform.m11, std::cos(angle * degree), 1e-5) << c.name << " copy " << i;
        EXPECT_NEAR(copy->transform.m12, -std::sin(angle * degree), 1e-5) << c.name << " copy " << i;
    }
}

// The step is the arc divided by numCopies, and copies stand at start + i * step from i = 1. For
// halfCircle 180 / 6 = 30 gives six copies, the last at 180. A full turn drops the last one, which
// would fall on i = 0: from 10 to 370 the step is 90, leaving 100, 190 and 280.
INSTANTIATE_TEST_SUITE_P(
        Arcs, RadialArrayAngles,
        testing::Values(
                AngleCase{"defaults", 12, 0, 360, false,
                          {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}},
                AngleCase{"halfCircle", 6, 0, 180, false, {30, 60, 90, 120, 150, 180}},
                AngleCase{"fullCircleFromTen", 4, 10, 370, false, {100, 190, 280}},
                AngleCase{"mirroredX", 4, 0, 360, true, {90, 180, 270}}),
        [](const testing::TestParamInfo<AngleCase> &info) { return info.param.name; });

TEST_F(RadialArrays, WithoutTurningTheCopiesOnlyMove)
{
    RadialArrayParams params;
    params.numCopies = 4;
    // The position still turns by 360 / 4 = 90 degrees, to (0,-10), but the matrix keeps its
    // unturned values.
    params.rotateCopies = false;
    params.sources = {addSquare(10.0f, 0.0f)};
    params.generateCopies();
    ASSERT_EQ(params.copies.size(), 3);
    const Point2 quarter = params.copies.at(0)->boundingBox().center();
    EXPECT_NEAR(quarter.x, 0.0f, 1e-4);
    EXPECT_NEAR(quarter.y, -10.0f, 1e-4);
    EXPECT_FLOAT_EQ(params.copies.at(0)->transform.m11, 1.0f);
    EXPECT_FLOAT_EQ(params.copies.at(0)->transform.m12, 0.0f);
}

TEST_F(RadialArrays, TheLastSelectedShapeCanMarkTheCentre)
{
    // One shape: the stored centre serves and the shape is copied.
    {
        RadialArrayParams params;
        params.numCopies = 2;
        params.useLastAsCenter = true;
        params.centerX = 5.0f;
        params.sources = {addSquare(10.0f, 0.0f)};
        params.generateCopies();
        ASSERT_EQ(params.copies.size(), 1);
        // Two places on a full turn are 180 degrees apart, and half a turn takes (10,0) about
        // (5,0) to (0,0).
        const Point2 half = params.copies.at(0)->boundingBox().center();
        EXPECT_NEAR(half.x, 0.0f, 1e-4);
        EXPECT_NEAR(half.y, 0.0f, 1e-4);
    }
    // Two shapes: the last one's centre, and only the first is copied.
    RadialArrayParams params;
    params.numCopies = 2;
    params.useLastAsCenter = true;
    params.sources = {addSquare(10.0f, 0.0f), addSquare(20.0f, 0.0f)};
    params.generateCopies();
    ASSERT_EQ(params.copies.size(), 1);
    const Point2 half = params.copies.at(0)->boundingBox().center();
    // Half a turn about the second square's centre gives 2 * 20 - 10 = 30; about the origin it
    // would give -10.
    EXPECT_NEAR(half.x, 30.0f, 1e-4);
    EXPECT_NEAR(half.y, 0.0f, 1e-4);
}

TEST_F(RadialArrays, NoCountGivesNoCopies)
{
    RadialArrayParams params;
    params.numCopies = 0;
    params.sources = {addSquare(10.0f, 0.0f)};
    params.generateCopies();
    EXPECT_TRUE(params.copies.isEmpty());
    params.numCopies = 3;
    params.sources.clear();
    params.generateCopies();
    EXPECT_TRUE(params.copies.isEmpty());
}

// A text laid on a circle, copied with it: every copied text lies on its own copied circle,
// steps its variable content by its copy number, and discarding leaves the links clean.
TEST_F(RadialArrays, TextsOnPathsFollowTheirOwnCopiedPaths)
{
    // A ring of 16 points about (10, 0).
    auto *path = new PathShape;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * 22.5f * degree;
        path->verts.edit().append(PathVertex(Point2(10.0f + 4.0f * std::cos(a), 4.0f * std::sin(a))));
        path->prims.edit().append(PathPrim{PathPrim::Line, i, (i + 1) % 16});
    }
    path->cutSetting = &setting;
    path->invalidate();
    doc.addShape(path, true);
    auto *text = new TextShape;
    text->font.family = text->font.name = QStringLiteral("DejaVu Sans");
    text->font.font = QFont(text->font.name);
    text->cutSetting = &setting;
    text->setText(QStringLiteral("A"));
    doc.addShape(text, true);
    // The link is set on the text and also registered with the document, whose map the last checks
    // read.
    text->setPathLink(path);
    doc.linkShapes(text, path);

    RadialArrayParams params;
    params.numCopies = 4;
    params.sources = {path, text};
    params.generateCopies();
    ASSERT_EQ(params.copies.size(), 6);
    for (int i = 0; i < 3; ++i) {
        // Copies come step by step in source order, so step i has its path at 2i and its text at
        // 2i + 1; three steps of two make six. The kind is checked before any text field is read
        // through the cast pointer.
        Shape *copiedPath = params.copies.at(2 * i);
        auto *copiedText = static_cast<TextShape *>(params.copies.at(2 * i + 1));
        ASSERT_EQ(copiedText->type(), Shape::Kind_Text);
        EXPECT_EQ(copiedText->pathLink, copiedPath) << i;
        EXPECT_EQ(copiedText->variableOffset, i + 1) << i;
        doc.addShape(copiedPath, true);
        doc.addShape(copiedText, true);
        doc.linkShapes(copiedText, copiedPath);
    }
    // Copying must not redirect the source path's back pointer to a copied text.
    EXPECT_EQ(path->usedBy, text);

    // The document lets go of the copies before discardCopies() empties the list. qAsConst keeps
    // the loop from detaching that list.
    for (Shape *s : qAsConst(params.copies))
        doc.removeShape(s, true);
    params.discardCopies();
    EXPECT_TRUE(params.copies.isEmpty());
    // Of the four linked pairs only the source pair is left, and it accounts for both entries.
    EXPECT_EQ(doc.linkMap.size(), 2);
    EXPECT_EQ(doc.linkedShape(text), path);
}

} // namespace
