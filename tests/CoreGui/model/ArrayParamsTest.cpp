// The grid of an array: where every cell lands, how the device's mirroring turns it, and who
// owns the copies.
#include "ArrayParams.h"
#include "DocumentFixtures.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// Checks ArrayParams from numbers to shapes: computeTransforms() turns counts, gaps, shifts,
// mirrors and a seed into a table of transforms, generateInstances() fills the cells with copies,
// and readXml() and writeXml() carry the parameters as attributes. The grid tests share this
// fixture, which points CurrentDocument and GlobalPrefs at its own members and registers one
// source. A test sets parameters, computes, then measures cells; changing prefs.mirrorX or
// prefs.mirrorY between computations plays the part of another device. The globals are cleared
// before the members they point at are destroyed.
struct GridFixture : ::testing::Test
{
    GridFixture()
    {
        CurrentDocument = &doc;
        GlobalPrefs = &prefs;
        // A 10 x 10 source from (0, 0): its centre is (5, 5).
        source.reset(rectOn(nullptr, 0, 0));
        params.sources = {source.get()};
    }
    ~GridFixture() override
    {
        GlobalPrefs = nullptr;
        CurrentDocument = nullptr;
    }

    // Where the cell puts the sources' centre, less the centre: the cell's offset.
    Point2 offsetOf(int row, int col) const
    {
        // The outer index is the row. Measuring at the centre keeps mirroring and rotation out of
        // the result, since both turn about that point. The (5, 5) has to match the source placed
        // in the constructor.
        return params.transforms.at(row).at(col).map(Point2(5, 5)) - Point2(5, 5);
    }

    void expectOffset(int row, int col, float x, float y) const
    {
        // The expectations fail inside this helper, so the trace is what tells which cell was
        // wrong.
        SCOPED_TRACE(testing::Message() << "cell " << row << "," << col);
        const Point2 o = offsetOf(row, col);
        EXPECT_NEAR(o.x, x, 1e-4f);
        EXPECT_NEAR(o.y, y, 1e-4f);
    }

    Prefs prefs;
    ProjectDocument doc;
    // Declared before params, which holds a plain pointer to it in sources: members go in reverse
    // order, so params is destroyed first.
    std::unique_ptr<Shape> source;
    ArrayParams params;
};

TEST_F(GridFixture, ThreeByTwoWithSpacingAndShifts)
{
    params.numCols = 3;
    params.numRows = 2;
    params.colSpace = 5;
    params.rowSpace = 3;
    params.colShift = 2;   // odd columns up by 2
    params.rowShift = 4;   // odd rows right by 4
    ASSERT_TRUE(params.computeTransforms());
    ASSERT_EQ(params.transforms.size(), 2);
    ASSERT_EQ(params.transforms.at(0).size(), 3);
    // Cell (0, 0) stands for the source itself and must not move it.
    EXPECT_TRUE(params.transforms.at(0).at(0).isIdentity());
    // Column pitch 10 + 5, row pitch 10 + 3.
    expectOffset(0, 1, 15, 2);
    // Column 2 is even, so y is back at 0: the shift alternates between columns instead of adding
    // up to 4.
    expectOffset(0, 2, 30, 0);
    expectOffset(1, 0, 4, 13);
    // Both shifts meet here: x = 15 + 4 and y = 13 + 2.
    expectOffset(1, 1, 19, 15);
    expectOffset(1, 2, 34, 13);
}

TEST_F(GridFixture, SpacingFromCentreLeavesOutTheSourceWidth)
{
    params.numCols = 3;
    ASSERT_TRUE(params.computeTransforms());
    // No gap is set, so this also pins the default colSpace of 5: 10 wide + 5 = 15.
    expectOffset(0, 1, 15, 0);
    expectOffset(0, 2, 30, 0);
    // Now the gap alone is the pitch, 5 per column, and the 10 wide copies overlap.
    params.colSpaceFromCenter = true;
    ASSERT_TRUE(params.computeTransforms());
    expectOffset(0, 1, 5, 0);
    expectOffset(0, 2, 10, 0);
}

TEST_F(GridFixture, ShiftByHalfTakesHalfThePitch)
{
    params.numCols = 4;
    params.numRows = 2;
    params.rowSpace = 10;   // row pitch 20
    params.colShiftByHalf = true;
    ASSERT_TRUE(params.computeTransforms());
    // The derived shift is written back into the parameter: half of the row pitch 20.
    EXPECT_FLOAT_EQ(params.colShift, 10.0f);
    expectOffset(0, 1, 15, 10);
    expectOffset(0, 2, 30, 0);
    // x = 3 * 15, y = one row of 20 plus the half pitch 10 of an odd column.
    expectOffset(1, 3, 45, 30);
}

TEST_F(GridFixture, MirroredCellsTurnAboutTheCommonCentre)
{
    params.numCols = 2;
    params.numRows = 2;
    params.colXMirror = true;
    ASSERT_TRUE(params.computeTransforms());
    const Transform2 &col1 = params.transforms.at(0).at(1);
    EXPECT_FLOAT_EQ(col1.m11, -1.0f);
    EXPECT_FLOAT_EQ(col1.m22, 1.0f);
    expectOffset(0, 1, 15, 0);
    // The left edge of the source becomes the right edge of its copy.
    const Point2 left = col1.map(Point2(0, 5));
    // The point lies 5 left of the centre, so mirrored it lies 5 right of the copy's centre: 20 +
    // 5. Without the mirror it would land on 15.
    EXPECT_NEAR(left.x, 25.0f, 1e-4f);

    // Odd row and odd column: the two mirrors cancel.
    params.rowXMirror = true;
    ASSERT_TRUE(params.computeTransforms());
    EXPECT_FLOAT_EQ(params.transforms.at(1).at(1).m11, 1.0f);
    // Odd row but even column: a single mirror is left, so the sign stays negative.
    EXPECT_FLOAT_EQ(params.transforms.at(1).at(0).m11, -1.0f);
}

TEST_F(GridFixture, RandomRotationIsRepeatableAndKeepsEachCellsAngle)
{
    params.numCols = 3;
    params.numRows = 2;
    params.randomRotation = true;
    params.randomSeed = 7;
    ASSERT_TRUE(params.computeTransforms());
    const auto first = params.transforms;
    // The second run must start again from the seed, because the whole tables are compared for
    // equality.
    ASSERT_TRUE(params.computeTransforms());
    EXPECT_EQ(params.transforms, first);
    EXPECT_FALSE(first.at(0).at(1) == first.at(0).at(2));
    // Rotation is about the centre: the cell still carries the centre by its offset.
    expectOffset(0, 1, 15, 0);

    // Widening the grid must not change the cells it already had. Row 1 is the telling part: with
    // angles drawn in sequence, cell (1, 0) would get the fourth draw at 3 columns but the sixth
    // at 5.
    params.numCols = 5;
    ASSERT_TRUE(params.computeTransforms());
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(params.transforms.at(j).at(k), first.at(j).at(k)) << j << "," << k;
    }

    params.randomSeed = 8;
    ASSERT_TRUE(params.computeTransforms());
    EXPECT_FALSE(params.transforms.at(0).at(1) == first.at(0).at(1));
}

// computeTransforms() compares the device's mirror with lastMirrorX and, when they differ, inverts
// colReverseDir and remembers the new state. Mirror and reverse flag cancel each other, so the
// copy stays at +15.
TEST_F(GridFixture, ADeviceMirrorChangeInvertsTheDirectionOnce)
{
    params.numCols = 2;
    params.numRows = 2;
    prefs.mirrorX = true;
    ASSERT_TRUE(params.computeTransforms());
    EXPECT_TRUE(params.colReverseDir);
    EXPECT_TRUE(params.lastMirrorX);
    EXPECT_FALSE(params.rowReverseDir);
    expectOffset(0, 1, 15, 0);
    // The mirror is unchanged now. Without lastMirrorX the flag would flip back and the column
    // would jump to -15.
    ASSERT_TRUE(params.computeTransforms());
    EXPECT_TRUE(params.colReverseDir);
    expectOffset(0, 1, 15, 0);

    // Set up on that device, a reverse flag of its own runs the columns the other way.
    params.colReverseDir = false;
    ASSERT_TRUE(params.computeTransforms());
    expectOffset(0, 1, -15, 0);

    prefs.mirrorY = true;
    // Set before the first computation that sees mirrorY, so it counts as a choice from the old
    // device and is inverted to false. The mirror alone then gives -15.
    params.rowReverseDir = true;
    ASSERT_TRUE(params.computeTransforms());
    // Rows that ran towards -y on the design keep doing so.
    EXPECT_FALSE(params.rowReverseDir);
    expectOffset(1, 0, 0, -15);
}

TEST_F(GridFixture, NothingToRepeat)
{
    ASSERT_FALSE(params.computeTransforms());   // 1 x 1
    EXPECT_TRUE(params.transforms.isEmpty());

    // Enough cells this time, but no source to fill them.
    params.numCols = 3;
    params.sources.clear();
    EXPECT_FALSE(params.computeTransforms());
    EXPECT_TRUE(params.transforms.isEmpty());
}

TEST_F(GridFixture, CountsFromOutsideCannotBreakTheGrid)
{
    params.numCols = -4;   // acts as one column
    params.numRows = 3;
    ASSERT_TRUE(params.computeTransforms());
    EXPECT_EQ(params.transforms.size(), 3);
    EXPECT_EQ(params.transforms.at(0).size(), 1);

    // The product is 10,000,000,000 cells, more than a 32-bit int holds. The grid is refused and
    // the three rows computed above are dropped.
    params.numCols = 100000;
    params.numRows = 100000;
    EXPECT_FALSE(params.computeTransforms());
    EXPECT_TRUE(params.transforms.isEmpty());
}

TEST_F(GridFixture, InstancesFillEveryCellButTheFirstAndStayWhenNothingChanges)
{
    params.numCols = 2;
    params.numRows = 2;
    ASSERT_TRUE(params.generateInstances(false));
    ASSERT_EQ(params.instances.size(), 3);
    // Row by row, without cell (0, 0). The source's corner is at the origin, so each box corner
    // equals the cell's offset.
    const Point2 expected[] = {{15, 0}, {0, 15}, {15, 15}};
    for (int i = 0; i < 3; ++i) {
        const Rect2 b = params.instances.at(i)->boundingBox();
        EXPECT_NEAR(b.x, expected[i].x, 1e-4f);
        EXPECT_NEAR(b.y, expected[i].y, 1e-4f);
    }

    // 1 x 1 leaves the copies of the last grid alone.
    Shape *kept = params.instances.first();
    params.numCols = 1;
    params.numRows = 1;
    EXPECT_FALSE(params.generateInstances(false));
    ASSERT_EQ(params.instances.size(), 3);
    // Comparing the pointer shows that the copies were kept, not deleted and built again.
    EXPECT_EQ(params.instances.first(), kept);
}

// By the second copy the step has grown to 4,000,000,000, past the 2,147,483,647 of a 32-bit int,
// and signed overflow is undefined behaviour in C++.
TEST_F(GridFixture, AHugeVariableStepDoesNotOverflow)
{
    params.numCols = 4;
    params.incAmount = 2000000000;
    EXPECT_TRUE(params.generateInstances(false));
    EXPECT_EQ(params.instances.size(), 3);
}

TEST_F(GridFixture, SelectedOnlyWithNothingSelectedGivesNoCopies)
{
    params.numCols = 3;
    // The result tells that the grid is valid, not that a copy was made: with no source selected
    // it is still true.
    EXPECT_TRUE(params.generateInstances(true));
    EXPECT_TRUE(params.instances.isEmpty());
    source->setUser(Shape::selected, true);
    EXPECT_TRUE(params.generateInstances(true));
    EXPECT_EQ(params.instances.size(), 2);
}

TEST_F(GridFixture, CopiesOfTheRecordNeverShareTheInstances)
{
    params.numCols = 3;
    ASSERT_TRUE(params.generateInstances(false));
    const int alive = liveShapeCount;
    {
        // Copying and assigning take the sources and transforms but leave instances empty; two
        // records holding the same copies would delete them twice.
        ArrayParams copy(params);
        ArrayParams assigned;
        assigned = params;
        EXPECT_TRUE(copy.instances.isEmpty());
        EXPECT_TRUE(assigned.instances.isEmpty());
        EXPECT_EQ(assigned.sources, params.sources);
        EXPECT_EQ(assigned.transforms, params.transforms);
        EXPECT_EQ(assigned.numCols, 3);
    }
    // The copies went without deleting what the original still holds.
    EXPECT_EQ(liveShapeCount, alive);
    EXPECT_EQ(params.instances.size(), 2);

    // Ownership passes to the caller here, hence the qDeleteAll() below.
    const QVector<Shape *> taken = params.takeInstances();
    EXPECT_TRUE(params.instances.isEmpty());
    qDeleteAll(taken);
}

TEST_F(GridFixture, ParametersOnlyKeepsTheMirrorMemoryButNoLists)
{
    params.numCols = 4;
    prefs.mirrorX = true;
    prefs.mirrorY = true;
    ASSERT_TRUE(params.generateInstances(false));
    // The remembered mirrors have to travel with the parameters. If they were reset to false, the
    // next computation on this device would take the mirror for a change and invert the directions
    // again.
    const ArrayParams p = params.parametersOnly();
    EXPECT_EQ(p.numCols, 4);
    EXPECT_TRUE(p.lastMirrorX);
    EXPECT_TRUE(p.lastMirrorY);
    EXPECT_TRUE(p.sources.isEmpty());
    EXPECT_TRUE(p.transforms.isEmpty());
    EXPECT_TRUE(p.instances.isEmpty());
}

QXmlStreamAttributes attributesOf(const QString &element)
{
    QXmlStreamReader r(element);
    r.readNextStartElement();
    return r.attributes();
}

TEST(ArrayParamsXml, ReadsPresentAttributesAndKeepsTheRest)
{
    ArrayParams p;
    p.rowSpace = 9;
    // Absent attributes keep their value: numRows its default 1, rowSpace the 9 set above. A flag
    // of 2 reads as true.
    p.readXml(attributesOf(QStringLiteral(
            R"(<A numCols="4" colSpace="2.5" colXMirror="2" incVariableText="0" randomSeed="-3"/>)")));
    EXPECT_EQ(p.numCols, 4);
    EXPECT_EQ(p.numRows, 1);
    EXPECT_FLOAT_EQ(p.colSpace, 2.5f);
    EXPECT_FLOAT_EQ(p.rowSpace, 9.0f);
    EXPECT_TRUE(p.colXMirror);
    EXPECT_FALSE(p.incVariableText);
    EXPECT_EQ(p.randomSeed, -3);

    // Values that are not finite become 0, as does text that is no number. The count is stored as
    // 0 here; a count below one is dealt with in computeTransforms().
    p.readXml(attributesOf(QStringLiteral(R"(<A colSpace="nan" rowShift="inf" numRows="x"/>)")));
    EXPECT_EQ(p.colSpace, 0.0f);
    EXPECT_EQ(p.rowShift, 0.0f);
    EXPECT_EQ(p.numRows, 0);
}

TEST(ArrayParamsXml, WrittenAttributesReadBackInTheirOrder)
{
    ArrayParams p;
    p.numCols = 3;
    p.numRows = 2;
    p.colSpace = 1.25f;
    // Negative zero must be written as plain 0, without its sign.
    p.rowSpace = -0.0f;
    // 0.1 has no exact binary form, so it tests that the written digits survive a round trip.
    p.colShift = 0.1f;
    p.rowShift = -7;
    p.colSpaceFromCenter = true;
    p.rowReverseDir = true;
    p.colYMirror = true;
    p.rowShiftByHalf = true;
    p.randomRotation = true;
    p.incVariableText = false;
    p.incAmount = 5;
    p.randomSeed = 123456;

    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("A"));
    p.writeXml(w);
    w.writeEndElement();

    QStringList names;
    for (const QXmlStreamAttribute &a : attributesOf(text))
        names << a.name().toString();
    // Flags that were left unset are written too, and the order is fixed, so equal parameters give
    // equal text.
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("numCols numRows colSpace rowSpace colShift rowShift "
                             "colSpaceFromCenter rowSpaceFromCenter colReverseDir rowReverseDir "
                             "colXMirror rowXMirror colYMirror rowYMirror incVariableText "
                             "incAmount colShiftByHalf rowShiftByHalf randomRotation randomSeed"));
    EXPECT_TRUE(text.contains(QLatin1String(R"(rowSpace="0")")));
    EXPECT_TRUE(text.contains(QLatin1String(R"(colSpaceFromCenter="1")")));

    ArrayParams back;
    back.readXml(attributesOf(text));
    QString again;
    QXmlStreamWriter w2(&again);
    w2.writeStartElement(QStringLiteral("A"));
    back.writeXml(w2);
    w2.writeEndElement();
    // Comparing the two texts covers all the attributes at once, including any digit lost in
    // reading.
    EXPECT_EQ(again, text);
}

} // namespace
