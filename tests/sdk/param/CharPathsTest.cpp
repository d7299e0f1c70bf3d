/*
 * Checks that points, matrices and ranges stay in step across three nested records: characters,
 * lines of characters and contents made of lines. The tests build records from a few hand-picked
 * points, and expectRect compares the range that an update, a translate or a transform returns.
 * Two kinds of refresh are kept apart: updateRangeFromCharPath measures the points again, while
 * updateRangeFromCharRange relies on ranges stored earlier and is only as current as they are. The
 * later tests pick lines by size, merge paths into one group and move a whole content.
 */
#include "shape/CharBasePath.h"
#include "shape/ContentBasePaths.h"
#include "shape/LineBasePaths.h"
#include "shape/Matrix2d.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace {

using Rect = CharBasePath::Rect;
using Path = CharBasePath::Path;

// The Linux form takes the platform's wide character.
static_assert(std::is_constructible<CharBasePath, wchar_t>::value, "CharBasePath(wchar_t)");

void expectRect(const Rect &r, double x, double y, double w, double h, const char *what)
{
    EXPECT_DOUBLE_EQ(r.x, x) << what;
    EXPECT_DOUBLE_EQ(r.y, y) << what;
    EXPECT_DOUBLE_EQ(r.width, w) << what;
    EXPECT_DOUBLE_EQ(r.height, h) << what;
}

Path pathOf(std::uint8_t kind, std::vector<Point2dConcept<double>> points)
{
    Path path;
    path.kind = kind;
    path.points = std::move(points);
    return path;
}

// One path of kind 1 from (x, y) to (x + 1, y + 2).
CharBasePath charAt(double x, double y, wchar_t ch = L'a')
{
    CharBasePath c(ch);
    c.charPaths.paths.push_back(pathOf(1, {{x, y}, {x + 1, y + 2}}));
    return c;
}

TEST(CharBasePathRange, NewRecordsHaveTheEmptyRange)
{
    // Empty is marked by a width and height of -1, because a size of 0 is a valid range: a single
    // point at (3, 4) gives (3, 4, 0, 0).
    expectRect(CharBasePath().range, 0, 0, -1, -1, "character");
    expectRect(LineBasePaths().range, 0, 0, -1, -1, "line");
    expectRect(ContentBasePaths().range, 0, 0, -1, -1, "content");
    LineBasePaths empty;
    expectRect(empty.updateRangeFromCharPath(), 0, 0, -1, -1, "line without characters");
    EXPECT_EQ(CharBasePath(L'Z').character, u'Z');
    EXPECT_TRUE(CharBasePath().matrix == Matrix2d());
}

TEST(CharBasePathRange, PathsOfKind16And17TakeNoPartThoughTheyMove)
{
    CharBasePath c;
    // With x' = 2x + 1 and y' = 2y, the point (5, 5) gets x = 11 and (1, 1) gets y = 2. The points
    // must move even though their kinds are left out of the range.
    c.charPaths.paths.push_back(pathOf(16, {{0, 0}, {5, 5}}));
    c.charPaths.paths.push_back(pathOf(17, {{1, 1}}));
    expectRect(c.updateRangeFromCharPath(), 0, 0, -1, -1, "from the paths");
    expectRect(c.transform(Matrix2d::make(2, 0, 0, 2, 1, 0)), 0, 0, -1, -1, "after a transform");
    EXPECT_EQ(c.charPaths.paths[0].points[1].x, 11.0);
    EXPECT_EQ(c.charPaths.paths[1].points[0].y, 2.0);

    c.charPaths.paths.push_back(pathOf(1, {{3, 4}}));
    expectRect(c.updateRangeFromCharPath(), 3, 4, 0, 0, "one counted point");
}

TEST(CharBasePathRange, TransformComposesTheMatrixAndMapsThePoints)
{
    CharBasePath none;
    // This range has no paths behind it. The transform must measure the paths again, which gives
    // the empty range, and not map the stored rectangle.
    none.range = Rect(1, 1, 2, 2);
    none.matrix = Matrix2d::make(1, 0, 0, 1, 5, 0);
    expectRect(none.transform(Matrix2d::make(2, 0, 0, 3, 0, 1)), 0, 0, -1, -1, "without paths");
    // The old translation (5, 0) is carried through the new mapping: (10, 1).
    EXPECT_TRUE(none.matrix == Matrix2d::make(2, 0, 0, 3, 10, 1));

    // The points (1, 1) and (2, 3) turn into (-1, 1) and (-3, 2), so the range starts at (-3, 1)
    // and is 2 wide and 1 high.
    CharBasePath c = charAt(1, 1);
    // Rotation by 90 degrees: (x, y) -> (-y, x).
    expectRect(c.transform(Matrix2d::make(0, 1, -1, 0, 0, 0)), -3, 1, 2, 1, "rotated");
    EXPECT_EQ(c.charPaths.paths[0].points[1].x, -3.0);
    EXPECT_EQ(c.charPaths.paths[0].points[1].y, 2.0);
}

TEST(CharBasePathRange, TranslateMovesPointsMatrixAndRangeEvenAnEmptyOne)
{
    CharBasePath c;
    c.charPaths.paths.push_back(pathOf(16, {{1, 1}}));
    // Unlike transform, translate shifts the stored range without measuring: the origin becomes
    // (2, 3) and the size of -1 is kept.
    expectRect(c.translate(2, 3), 2, 3, -1, -1, "an empty range moves and stays empty");
    EXPECT_TRUE(c.range.isEmpty());
    EXPECT_EQ(c.charPaths.paths[0].points[0].x, 3.0);
    EXPECT_EQ(c.matrix[4], 2.0);
    EXPECT_EQ(c.matrix[5], 3.0);

    // The stored range is returned as it is, though the paths have changed.
    CharBasePath stale = charAt(0, 0);
    stale.updateRangeFromCharPath();
    stale.charPaths.paths[0].points[0].x = -50;
    expectRect(stale.updateRangeFromCharRange(), 0, 0, 1, 2, "stored range");
}

TEST(LineAndContentPaths, RangesUniteOverCharactersAndLines)
{
    LineBasePaths first;
    // The characters span (0, 0) to (1, 2) and (4, 1) to (5, 3), so this line is 5 wide and 3
    // high. The second line reaches from y = -5 to -3, which makes the content 8 high, from -5 to
    // 3.
    first.push_back(charAt(0, 0));
    first.push_back(charAt(4, 1));
    LineBasePaths second;
    second.push_back(charAt(0, -5));
    ContentBasePaths content;
    content.push_back(first);
    content.push_back(LineBasePaths());
    content.push_back(second);

    expectRect(content.updateRangeFromCharPath(), 0, -5, 5, 8, "from the paths");
    // The call on the content also refreshed the range of the line inside it.
    expectRect(content[0].range, 0, 0, 5, 3, "first line");
    expectRect(content.translate(1, 1), 1, -4, 5, 8, "translated");
    expectRect(content[2][0].range, 1, -4, 1, 2, "its character");
    expectRect(content.transform(Matrix2d::make(2, 0, 0, 2, 0, 0)), 2, -8, 10, 16, "scaled");
    expectRect(content.updateRangeFromCharRange(), 2, -8, 10, 16, "from the stored ranges");

    // Addresses are compared because the result must be the element itself, not a copy. After
    // scaling, the first line measures 10 by 6 and the last 2 by 4.
    EXPECT_EQ(&content.widestLine(), &content[0]);
    EXPECT_EQ(&content.tallestLine(), &content[0]);
}

TEST(LineAndContentPaths, WidestAndTallestTakeTheFirstOfEqualsAndFailWithoutLines)
{
    ContentBasePaths content;
    content.resize(3);
    EXPECT_EQ(&content.widestLine(), &content[0]) << "all ranges empty";
    content[1].range = Rect(0, 0, 2, 1);
    content[2].range = Rect(0, 0, 2, 5);
    EXPECT_EQ(&content.widestLine(), &content[1]) << "strictly greater only";
    EXPECT_EQ(&content.tallestLine(), &content[2]);
    EXPECT_THROW(ContentBasePaths().widestLine(), std::out_of_range);
    EXPECT_THROW(ContentBasePaths().tallestLine(), std::out_of_range);
}

TEST(LineAndContentPaths, MergeKeepsOrderAndKindsInAGroupOfKindZero)
{
    LineBasePaths line;
    line.push_back(charAt(0, 0));
    line.push_back(charAt(1, 0));
    line[1].charPaths.paths[0].kind = 16;
    // The group's own kind is dropped by the merge, which yields 0, while the kind 16 of a single
    // path survives.
    line[0].charPaths.kind = 5;
    ContentBasePaths content;
    content.push_back(line);
    content.push_back(line);
    // Only the second copy of the line changes, so the 7 shows up at index 2, after both paths of
    // the first copy.
    content[1][0].charPaths.paths[0].points[0].x = 7;

    const CharBasePath::Paths merged = content.merge();
    EXPECT_EQ(merged.kind, 0);
    ASSERT_EQ(merged.paths.size(), 4u);
    EXPECT_EQ(merged.paths[0].points[0].x, 0.0);
    EXPECT_EQ(merged.paths[1].kind, 16);
    EXPECT_EQ(merged.paths[2].points[0].x, 7.0);
    EXPECT_EQ(merged.paths[3].points[0].x, 1.0);
    EXPECT_EQ(line.merge().paths.size(), 2u);
    EXPECT_EQ(line.merge().kind, 0);

    ContentBasePaths counted;
    counted.push_back(LineBasePaths());
    counted[0].resize(3);
    counted.push_back(LineBasePaths());
    counted.push_back(LineBasePaths());
    counted[2].resize(2);
    EXPECT_EQ(counted.totalCharCount(), 5u);

    ContentBasePaths moved(std::move(content));
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(moved.size(), 2u);
}

} // namespace
