// Scaling shapes as an undo step: primitives keep true outlines by changing their own size
// where they lie along the page, others scale through their transform; a flip of a whole
// array mirrors its layout; undo puts every value back exactly.
#include "ArrayShape.h"
#include "EllipseShape.h"
#include "ShapeStepFixture.h"
#include "ShxFontFixtures.h"
#include "TextShape.h"
#include "UndoScaleShapes.h"

#include <cmath>
#include <ostream>

namespace {

// The sine and cosine of 45 degrees as a float, so a matrix built of k45 and -k45 is a pure turn
// that adds no scale of its own.
constexpr float k45 = 0.70710677f;

// One scale of the rectangle, whose half sizes are 5 and 3 before the step. Half sizes and matrix
// are expected separately, because a row has to show which of the two took the factor.
struct ScaleCase
{
    const char *name;
    Transform2 start;        // of a 10 x 6 rectangle
    Point2 factors;
    Point2 centre;
    float halfWidth;
    float halfHeight;
    Transform2 result;
};

// googletest finds this through the argument's type, so it has to stand in the namespace of
// ScaleCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoScaleShapesCases : public ShapeStepFixture, public testing::WithParamInterface<ScaleCase> {};

// Compares with a tolerance, since turned matrices hold rounded products such as 3 * k45. The
// offsets get a wider margin, as they are larger numbers with coarser float steps.
void expectTransform(const Transform2 &got, const Transform2 &want)
{
    EXPECT_NEAR(got.m11, want.m11, 1e-5f);
    EXPECT_NEAR(got.m12, want.m12, 1e-5f);
    EXPECT_NEAR(got.m21, want.m21, 1e-5f);
    EXPECT_NEAR(got.m22, want.m22, 1e-5f);
    EXPECT_NEAR(got.dx, want.dx, 1e-4f);
    EXPECT_NEAR(got.dy, want.dy, 1e-4f);
}

TEST_P(UndoScaleShapesCases, ScalesAndUndoesExactly)
{
    const ScaleCase &c = GetParam();
    auto *rect = new RectShape(10, 6);
    rect->setTransform(c.start);
    doc.addShape(rect, true);
    // Drops the events sent while the shape was added, so the check below sees only those of the
    // step.
    window.take();

    // The constructor already carries out the scale; redo is needed only after an undo.
    UndoScaleShapes step({rect}, c.factors, c.centre);
    EXPECT_FLOAT_EQ(rect->halfWidth, c.halfWidth);
    EXPECT_FLOAT_EQ(rect->halfHeight, c.halfHeight);
    expectTransform(rect->transform, c.result);
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapePropertiesChanged, LE_SelectionGeometryChanged}));

    step.undo();
    // The half sizes are compared without a tolerance: undo has to bring back the old values
    // themselves, as dividing by the factor could miss by a rounding error.
    EXPECT_EQ(rect->halfWidth, 5.0f);
    EXPECT_EQ(rect->halfHeight, 3.0f);
    EXPECT_EQ(rect->transform, c.start);
    step.redo();
    EXPECT_FLOAT_EQ(rect->halfWidth, c.halfWidth);
    expectTransform(rect->transform, c.result);
}

// An offset becomes centre + factor * (offset - centre): about (40, 40) with factors 2 and 3, (50,
// 50) goes to 40 + 20 = 60 and 40 + 30 = 70. A size takes the factor of the page axis it lies
// along, so at ninety degrees the half width is 5 * 3 = 15 and the half height 3 * 2 = 6. At 45
// degrees unequal factors skew the rectangle, which no half size can express, so they go into the
// matrix.
const ScaleCase scaleCases[] = {
    {"AtZeroDegreesThroughItsRadii", {1, 0, 0, 1, 50, 50}, {2, 3}, {50, 50}, 10, 9,
     {1, 0, 0, 1, 50, 50}},
    {"AtZeroDegreesPositionScalesAboutTheCentre", {1, 0, 0, 1, 50, 50}, {2, 3}, {40, 40}, 10, 9,
     {1, 0, 0, 1, 60, 70}},
    // The shape's own x axis lies along the page's y axis.
    {"AtNinetyDegreesRadiiSwapFactors", {0, 1, -1, 0, 50, 50}, {2, 3}, {50, 50}, 15, 6,
     {0, 1, -1, 0, 50, 50}},
    {"AtFortyFiveDegreesNonUniformThroughTransform", {k45, -k45, k45, k45, 50, 50}, {2, 3},
     {50, 50}, 5, 3, {2 * k45, -3 * k45, 2 * k45, 3 * k45, 50, 50}},
    {"AtFortyFiveDegreesUniformThroughRadii", {k45, -k45, k45, k45, 50, 50}, {2, 2}, {50, 50},
     10, 6, {k45, -k45, k45, k45, 50, 50}},
    {"FlipHorizontalKeepsRadiiAndMirrors", {1, 0, 0, 1, 50, 50}, {-1, 1}, {40, 50}, 5, 3,
     {-1, 0, 0, 1, 30, 50}},
    {"FlipVerticalNegatesTheSecondColumn", {1, 0, 0, 1, 50, 50}, {1, -1}, {50, 40}, 5, 3,
     {1, 0, 0, -1, 50, 30}},
};

INSTANTIATE_TEST_SUITE_P(Rectangle, UndoScaleShapesCases, testing::ValuesIn(scaleCases),
                         [](const testing::TestParamInfo<ScaleCase> &info) {
                             // googletest wants unique names of letters and digits here, which is
                             // why the names in the table have no spaces.
                             return std::string(info.param.name);
                         });

class UndoScaleShapesTest : public ShapeStepFixture {};

// The ellipse sits on the centre of the scale, so only its radius changes, to 4 * 3 = 12. The
// group takes the factor in its matrix and moves as well: 10 + 3 * (0 - 10) = -20 in x, while y
// stays at 0 because its factor is 1.
TEST_F(UndoScaleShapesTest, EllipseAndPathScaleBySizeAndByTransform)
{
    auto *ellipse = new EllipseShape(4, 2);
    ellipse->translate(Point2(10, 10));
    doc.addShape(ellipse, true);
    Shape *group = groupOf({make(QStringLiteral("m"), 0)});
    doc.addShape(group, true);
    UndoScaleShapes step({ellipse, group}, Point2(3, 1), Point2(10, 10));
    EXPECT_EQ(ellipse->radiusX, 12.0f);
    EXPECT_EQ(ellipse->radiusY, 2.0f);
    // A group has no size of its own.
    EXPECT_EQ(group->transform, Transform2(3, 0, 0, 1, -20, 0));
    step.undo();
    EXPECT_EQ(ellipse->radiusX, 4.0f);
    EXPECT_EQ(group->transform, Transform2());
}

// Only the two changed shapes have a saved transform, so b is third in the list passed in but
// second among the saved ones. Pairing the saved values with the passed list would hand b's
// transform to the locked shape.
TEST_F(UndoScaleShapesTest, LockedShapesAreLeftOutSoUndoRestoresTheOthersInOrder)
{
    Shape *a = place(QStringLiteral("a"), 0);
    Shape *lockedShape = place(QStringLiteral("l"), 20);
    Shape *b = place(QStringLiteral("b"), 40);
    lockedShape->setUser(Shape::locked, true);
    const Transform2 ta = a->transform, tl = lockedShape->transform, tb = b->transform;
    UndoScaleShapes step({a, lockedShape, b}, Point2(1, 2), Point2(0, 0));
    EXPECT_EQ(step.savedTransforms.size(), 2);
    EXPECT_EQ(lockedShape->transform, tl);
    EXPECT_NE(b->transform, tb);
    step.undo();
    EXPECT_EQ(a->transform, ta);
    EXPECT_EQ(b->transform, tb);
}

TEST_F(UndoScaleShapesTest, ATextOnAPathIsLeftAloneUnlessTheScaleIsUniform)
{
    // A rectangle that reports the type of a text. With the hasPartner flag set below, that is
    // enough for the step to treat it as a text on a path, with no font or path to set up.
    struct Text : RectShape
    {
        int type() const override { return Kind_Text; }
    };
    auto *onPath = new Text();
    onPath->setUser(Shape::hasPartner, true);
    doc.addShape(onPath, true);
    {
        UndoScaleShapes step({onPath}, Point2(2, 1), Point2(5, 5));
        EXPECT_TRUE(step.savedTransforms.isEmpty());
        EXPECT_EQ(onPath->transform, Transform2());
    }
    {
        // A flip along one axis has the factors -1 and 1, which differ, so it counts as not
        // uniform too.
        UndoScaleShapes step({onPath}, Point2(-1, 1), Point2(5, 5));
        EXPECT_TRUE(step.savedTransforms.isEmpty());
    }
    UndoScaleShapes step({onPath}, Point2(2, 2), Point2(5, 5));
    EXPECT_EQ(step.savedTransforms.size(), 1);
    step.undo();
    EXPECT_EQ(onPath->transform, Transform2());
}

// The box centre is (25, 5). A factor of 3 takes the height from 10 to 30 and the y edge to 5 - 15
// = -10, while x keeps its 20.
TEST_F(UndoScaleShapesTest, TheSingleShapeFormScalesAboutItsBoxCentre)
{
    Shape *a = place(QStringLiteral("a"), 20);   // box 20..30 x 0..10
    UndoScaleShapes step(a, Point2(1, 3));
    const Rect2 b = a->boundingBox();
    EXPECT_FLOAT_EQ(b.x, 20);
    EXPECT_FLOAT_EQ(b.y, -10);
    EXPECT_FLOAT_EQ(b.height, 30);
    EXPECT_EQ(step.name(), QStringLiteral("Scale Selection"));
}

struct ArrayFlipCase
{
    const char *name;
    Point2 factors;
    bool bothSources;
    bool colReverse;
    bool rowReverse;
    float colShift;
    float rowShift;
};

void PrintTo(const ArrayFlipCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoScaleShapesArrays : public ShapeStepFixture,
                              public testing::WithParamInterface<ArrayFlipCase> {};

// The array is not in the list given to the step, which has to find it from its sources and judge
// whether the whole set is being flipped.
TEST_P(UndoScaleShapesArrays, AFlipOfEverySourceMirrorsTheLayout)
{
    const ArrayFlipCase &c = GetParam();
    Shape *s1 = place(QStringLiteral("s1"), 0);
    Shape *s2 = place(QStringLiteral("s2"), 20);
    auto *array = new ArrayShape();
    doc.addShape(array, true);
    array->addSources({s1, s2});
    array->params.colShift = 3;
    array->params.rowShift = 2;
    QVector<Shape *> flipped{s1};
    if (c.bothSources)
        flipped.append(s2);
    UndoScaleShapes step(flipped, c.factors, Point2(15, 5));
    EXPECT_EQ(array->params.colReverseDir, c.colReverse);
    EXPECT_EQ(array->params.rowReverseDir, c.rowReverse);
    EXPECT_EQ(array->params.colShift, c.colShift);
    EXPECT_EQ(array->params.rowShift, c.rowShift);
    step.undo();
    EXPECT_FALSE(array->params.colReverseDir);
    EXPECT_FALSE(array->params.rowReverseDir);
    EXPECT_EQ(array->params.colShift, 3.0f);
    EXPECT_EQ(array->params.rowShift, 2.0f);
}

// The shifts start at 3 and 2 with both directions unreversed. A horizontal flip reverses the
// columns and negates the row shift, 2 to -2; a vertical one reverses the rows and negates the
// column shift, 3 to -3. With both factors at -1 only the horizontal rule applies. A factor of -2
// also changes the size, so the layout stays as it was.
const ArrayFlipCase arrayCases[] = {
    {"HorizontalFlipOfAll", {-1, 1}, true, true, false, 3, -2},
    {"VerticalFlipOfAll", {1, -1}, true, false, true, -3, 2},
    {"BothAxesCountAsHorizontal", {-1, -1}, true, true, false, 3, -2},
    {"FlipOfSomeSourcesLeavesTheLayout", {-1, 1}, false, false, false, 3, 2},
    {"AScaleIsNoFlip", {-2, 1}, true, false, false, 3, 2},
};

INSTANTIATE_TEST_SUITE_P(Flips, UndoScaleShapesArrays, testing::ValuesIn(arrayCases),
                         [](const testing::TestParamInfo<ArrayFlipCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(UndoScaleShapesTest, ManualTabsComeBackAsRecordedAfterTheChange)
{
    CutSetting setting;
    setting.subLayers[0].tabsEnabled = true;
    setting.layerTabs.tabsEnabled = true;
    setting.layerTabs.manualTabs = true;
    setting.layerTabs.tabSize = 1.0f;
    auto *rect = new RectShape(10, 10);
    rect->cutSetting = &setting;
    doc.addShape(rect, false);
    rect->setTabs({{5, 0}, {0, 5}}, true);
    UndoScaleShapes step({rect}, Point2(1.2f, 1.2f), Point2(0, 0));
    // value(0) gives an empty list if nothing was recorded, so the assertion below reports that
    // case where a plain index would read out of range.
    const QVector<Point2> recorded = step.savedTabs.value(0);
    ASSERT_FALSE(recorded.isEmpty());
    // Puts another tab in place of the recorded ones, on the edge of the scaled rectangle at 5 *
    // 1.2 = 6. Undo has to replace it, not keep it.
    rect->setTabs({{6, 2}}, true);
    step.undo();
    EXPECT_EQ(rect->tabs[0], recorded);
    EXPECT_EQ(rect->halfWidth, 5.0f);
    // The rectangle points to the setting on this stack frame, so it has to leave the document and
    // be deleted before the frame ends.
    doc.removeShape(rect, false);
    delete rect;
}

} // namespace

TEST_F(UndoScaleShapesTest, TextsGrowByTheirHeightWhenScaledUniformly)
{
    struct Row
    {
        const char *name;
        Point2 factors;
        bool backupShown;
        float height;          // after the step
        Point2 bendHandle;
        Transform2 transform;  // about the centre (0, 0)
    };
    // A uniform factor goes into the height by its size and into the bend handle with its sign: -2
    // gives a height of 20 and a handle of (-20, -40), and the matrix keeps only the -1. Unequal
    // factors, or a text shown by its backup path, leave height and handle alone and put the whole
    // scale into the matrix.
    const Row rows[] = {
        {"uniform", {1.5f, 1.5f}, false, 15.0f, {15, 30}, Transform2()},
        {"uniform flip", {-2, -2}, false, 20.0f, {-20, -40}, Transform2(-1, 0, 0, -1, 0, 0)},
        {"not uniform", {2, 1}, false, 10.0f, {10, 20}, Transform2(2, 0, 0, 1, 0, 0)},
        {"shown by its backup path", {1.5f, 1.5f}, true, 10.0f, {10, 20}, Transform2(1.5f, 0, 0, 1.5f, 0, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *text = new TextShape;
        text->font.kind = ZTFont::Kind_Shx;
        text->font.shx = ShxFixtures::basicFont();
        text->height = 10;
        text->bendEnabled = true;
        text->bendHandle = Point2(10, 20);
        text->fontMissing = row.backupShown;
        text->setText(QStringLiteral("XX"));
        doc.addShape(text, true);
        text->toPath();
        UndoScaleShapes step({text}, row.factors, Point2(0, 0));
        EXPECT_FLOAT_EQ(text->height, row.height);
        EXPECT_EQ(text->bendHandle, row.bendHandle);
        expectTransform(text->transform, row.transform);
        // Only the rows that change the height ask for the stale flag; the two that keep 10 pass
        // by the second condition.
        EXPECT_TRUE(text->testState(Shape::outlineStale) || row.height == 10.0f);
        step.undo();
        EXPECT_FLOAT_EQ(text->height, 10.0f);
        EXPECT_EQ(text->bendHandle, Point2(10, 20));
        expectTransform(text->transform, Transform2());
        step.redo();
        EXPECT_FLOAT_EQ(text->height, row.height);
    }
}
