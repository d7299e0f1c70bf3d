/*
 * Checks how curve segments are made from a type number or a JSON object, how they load and save,
 * and how Bezier segments reverse and transform. Loads start from JSON text wrapped in a
 * SeriObjectPeer, and results are read from the segment's fields or through savedText, which is
 * compared as JSON. The error handler in force decides whether a load stops at a bad or missing
 * key or goes on, so tests that need the second install their handler before they load. Many tests
 * fill the segment with marker values first, so that a field the load left alone can be told from
 * one it wrote.
 */
#include "AnswerByCode.h"
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "shape/Matrix2d.h"
#include "shape/segments/ArcSegment.h"
#include "shape/segments/CardinalSplineSegment.h"
#include "shape/segments/LineSegment.h"
#include "shape/segments/NURBSSegment.h"
#include "shape/segments/SegmentBase.h"
#include "shape/segments/bezierSegment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

static_assert(std::has_virtual_destructor<SegmentBase>::value, "segments are destroyed through the base");

using P = Point2dConcept<double>;

class SegmentFactory : public CapturedLogTest
{
};

// The rows take the values just outside the range, 0 and 6, as well as a negative one, because a
// type number read from a file can hold such values.
TEST_F(SegmentFactory, TypesOneToFiveMakeTheirClassesOthersNothing)
{
    struct Case
    {
        std::int32_t type;
        bool made;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, true},
                         Case{6, false}, Case{-1, false}}) {
        const auto segment = SegmentBase::createSegment(static_cast<SegmentType>(c.type));
        EXPECT_EQ(segment != nullptr, c.made) << c.type;
        // The refused rows give a null pointer, so the type is read just for the rows that made a
        // segment.
        if (segment)
            EXPECT_EQ(segment->type, c.type);
    }
    // The type field alone would not show that the right class was built; the casts give null when
    // the object is of another class.
    EXPECT_NE(std::dynamic_pointer_cast<LineSegment>(SegmentBase::createSegment(SegmentType_Line)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ArcSegment>(SegmentBase::createSegment(SegmentType_Arc)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BezierSegment>(SegmentBase::createSegment(SegmentType_Bezier)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<NURBSSegment>(SegmentBase::createSegment(SegmentType_NURBS)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CardinalSplineSegment>(SegmentBase::createSegment(SegmentType_CardinalSpline)),
              nullptr);
}

TEST_F(SegmentFactory, FromAnObject)
{
    struct Case
    {
        const char *json;
        bool made;
    };
    // The type must be a number: the text "3" is not converted, and without the key there is
    // nothing to choose a class by. The last two rows have a good type but a failing load, and
    // then the caller gets null instead of a half-filled segment.
    const Case cases[] = {
        {"{\"type\": 0}", false},
        {"{\"type\": 6}", false},
        {"{\"type\": \"3\"}", false},
        {"{\"degree\": 1, \"points\": [[0, 0], [1, 1]]}", false},
        {"{\"type\": 3, \"degree\": 1, \"points\": [[1, 2], [3, 4]]}", true},
        // three entries for degree 1: the load fails with 0x270001
        {"{\"type\": 3, \"degree\": 1, \"points\": [[1, 2], [3, 4], [5, 6]]}", false},
        // a missing key stops the load with the default handler
        {"{\"type\": 1, \"start\": {\"x\": 1, \"y\": 2}}", false},
    };
    for (const Case &c : cases) {
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(SegmentBase::createSegment(obj) != nullptr, c.made) << c.json;
    }
    // The loop shows just that a segment came back. This load also checks that the values arrived:
    // degree 1 takes two entries, so slot 0 gets x 1 and slot 1 gets y 4.
    SeriObjectPeer obj("{\"type\": 3, \"degree\": 1, \"points\": [[1, 2], [3, 4]]}");
    const auto bezier = std::dynamic_pointer_cast<BezierSegment>(SegmentBase::createSegment(obj));
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->degree, 1u);
    EXPECT_EQ(bezier->points[0].x, 1.0);
    EXPECT_EQ(bezier->points[1].y, 4.0);
}

TEST_F(SegmentFactory, AHandlerThatGoesOnYieldsASegmentDespiteMissingKeys)
{
    // With Skip as the answer, the missing "end" is reported once as 0x230003 and the load still
    // succeeds, so createSegment returns the line with the start it did read.
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    SeriObjectPeer obj("{\"type\": 1, \"start\": {\"x\": 1, \"y\": 2}}");
    const auto line = std::dynamic_pointer_cast<LineSegment>(SegmentBase::createSegment(obj));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start.y, 2.0);
    EXPECT_EQ(goOn.codes, std::vector<SdkError>{SdkError(0x230003)});
}

class BezierJson : public CapturedLogTest
{
};

TEST_F(BezierJson, WithoutDegreeTheDegreeFollowsThePointsWhenTheHandlerGoesOn)
{
    const std::string text = "{\"points\": [[1, 1], [2, 2], [3, 3]]}";
    {
        // No handler is installed yet, so the load ends at the missing degree and returns its
        // code; the degree keeps its 0 although three points are there.
        BezierSegment segment;
        SeriObjectPeer obj(text);
        EXPECT_EQ(segment.load(obj), 0x230003u);
        EXPECT_EQ(segment.degree, 0u);
    }
    HandlerLog log;
    // From here the handler answers 2 to each code, which lets the load go past the missing degree
    // and derive it from the points.
    answerByCode([](SdkError) { return utils::ErrorResponseType(2); }, log);
    struct Case
    {
        const char *json;
        std::uint32_t result;
        std::uint64_t degree;
    };
    // The derived degree is the number of entries less one: three points give 2, one point gives
    // 0. No entries, or five, which would need degree 4, give no usable degree; the load then
    // fails and the degree the segment had stays.
    const Case cases[] = {
        {"{\"points\": [[1, 1], [2, 2], [3, 3]]}", 0, 2},
        {"{\"points\": [[1, 1]]}", 0, 0},
        {"{\"points\": []}", 0x270001, 3},
        {"{\"points\": [[1], [2], [3], [4], [5]]}", 0x270001, 3},
        {"{}", 0x270001, 3},
    };
    for (const Case &c : cases) {
        // Starting at degree 3 tells a kept degree from a derived one, as no passing row derives
        // 3.
        BezierSegment segment(3, {}, {}, {}, {});
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(static_cast<std::uint32_t>(segment.load(obj)), c.result) << c.json;
        EXPECT_EQ(segment.degree, c.degree) << c.json;
    }
}

TEST_F(BezierJson, PointsThatDoNotFitTheDegreeAreAParseFailure)
{
    struct Case
    {
        const char *json;
        std::uint64_t degree; // from a segment of degree 2
    };
    // Degree n needs n + 1 entries. In the first two rows the degree itself is valid and is stored
    // before the count is found wrong, so it changes although the load fails. In the last row the
    // count fits, 5 for degree 4, but the degree is over the limit of 3 and the old 2 stays.
    const Case cases[] = {
        {"{\"degree\": 1, \"points\": [[1, 1], [2, 2], [3, 3]]}", 1},
        {"{\"degree\": 3, \"points\": [[1, 1]]}", 3},
        {"{\"degree\": 4, \"points\": [[1, 1], [2, 2], [3, 3], [4, 4], [5, 5]]}", 2},
    };
    for (const Case &c : cases) {
        BezierSegment segment(2, {9, 9}, {9, 9}, {9, 9}, {9, 9});
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(segment.load(obj), 0x270001u) << c.json;
        EXPECT_EQ(segment.degree, c.degree) << c.json;
        // The count is checked before the points are read, so slot 0 still holds its marker 9
        // after a failure.
        EXPECT_EQ(segment.points[0].x, 9.0) << "no point is read: " << c.json;
    }
}

TEST_F(BezierJson, EachEntryFillsXThenY)
{
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    BezierSegment segment(3, {9, 9}, {9, 9}, {9, 9}, {9, 9});
    // The entries are one number, three numbers, none, and a text followed by a number. A missing
    // coordinate keeps the marker 9 and a third number is ignored.
    SeriObjectPeer obj("{\"degree\": 3, \"points\": [[1], [2, 3, 4], [], [\"x\", 5]]}");
    ASSERT_EQ(segment.load(obj), SdkError_Ok);
    EXPECT_EQ(segment.points[0].x, 1.0);
    EXPECT_EQ(segment.points[0].y, 9.0);
    EXPECT_EQ(segment.points[1].x, 2.0);
    EXPECT_EQ(segment.points[1].y, 3.0);
    EXPECT_EQ(segment.points[2].x, 9.0);
    EXPECT_EQ(segment.points[2].y, 9.0);
    // A text x skips the rest of that point.
    EXPECT_EQ(segment.points[3].x, 9.0);
    EXPECT_EQ(segment.points[3].y, 9.0);
    // One code for four odd entries: just the text x is reported, while entries that are too short
    // or too long pass without a call to the handler.
    EXPECT_EQ(goOn.codes, std::vector<SdkError>{SdkError(0x260001)});
}

TEST_F(BezierJson, SavesTypeDegreeAndOnePairPerMeaningfulSlot)
{
    BezierSegment segment(1, {1, 2}, {3, 4}, {5, 6}, {7, 8});
    // Degree 1 has two meaningful slots, so the values 5 to 8 in slots 2 and 3 are not written.
    EXPECT_TRUE(jsonSame(savedText(segment), "{\"type\": 3, \"degree\": 1, \"points\": [[1, 2], [3, 4]]}"));
    // Degree 0 still writes one pair, which agrees with the n + 1 entries a load asks for.
    EXPECT_TRUE(jsonSame(savedText(BezierSegment()), "{\"type\": 3, \"degree\": 0, \"points\": [[0, 0]]}"));
    SeriObjectPeer obj(savedText(segment));
    BezierSegment back;
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), savedText(segment));
}

TEST(BezierShape, DegreeReverseAndTransform)
{
    BezierSegment segment(2, {1, 1}, {2, 2}, {3, 3}, {4, 4});
    // A degree over 3 is ignored and not clamped: after the call the segment still has degree 2.
    // Zero is accepted.
    segment.setDegree(4);
    EXPECT_EQ(segment.degree, 2u);
    segment.setDegree(0);
    EXPECT_EQ(segment.degree, 0u);

    // Degree 0: reverse changes nothing, a transform maps slot 0 only.
    segment.reverse();
    EXPECT_EQ(segment.points[0].x, 1.0);
    EXPECT_EQ(segment.points[2].x, 3.0);
    // The matrix adds 10 to x and 20 to y, so slot 0 goes from (1, 1) to (11, 21) and slot 1 keeps
    // its 2.
    const Matrix2d shift = Matrix2d::make(1, 0, 0, 1, 10, 20);
    segment.postTransform(shift);
    EXPECT_EQ(segment.points[0].x, 11.0);
    EXPECT_EQ(segment.points[0].y, 21.0);
    EXPECT_EQ(segment.points[1].x, 2.0);

    struct Case
    {
        std::uint64_t degree;
        double xs[4];
    };
    // Reversing swaps slots 0 to degree end for end and leaves the rest. For degree 2 slots 0 and
    // 2 change places, slot 1 is the middle and slot 3 keeps its 4.
    const Case cases[] = {{1, {2, 1, 3, 4}}, {2, {3, 2, 1, 4}}, {3, {4, 3, 2, 1}}};
    for (const Case &c : cases) {
        BezierSegment s(c.degree, {1, 0}, {2, 0}, {3, 0}, {4, 0});
        s.reverse();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.points[i].x, c.xs[i]) << c.degree << " " << i;
    }

    // x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5; slots beyond the degree stay.
    const BezierSegment cubic(2, {1, 2}, {3, 4}, {5, 6}, {7, 8});
    // On a const segment postTransform returns a mapped copy and leaves the source as it was.
    // Point (1, 2) becomes x = 2 + 10 + 11 = 23 and y = 3 + 14 + 13 = 30.
    const BezierSegment mapped = cubic.postTransform(Matrix2d::make(2, 3, 5, 7, 11, 13));
    EXPECT_EQ(cubic.points[0].x, 1.0);
    EXPECT_EQ(mapped.points[0].x, 2 * 1 + 5 * 2 + 11.0);
    EXPECT_EQ(mapped.points[0].y, 3 * 1 + 7 * 2 + 13.0);
    EXPECT_EQ(mapped.points[2].x, 2 * 5 + 5 * 6 + 11.0);
    // Slot 3 lies beyond degree 2, so it is copied without being mapped.
    EXPECT_EQ(mapped.points[3].x, 7.0);
    EXPECT_EQ(mapped.size(), 3u);
    EXPECT_EQ(mapped.lastPoint().x, mapped.points[2].x);
    EXPECT_EQ(mapped[1].y, 3 * 3 + 7 * 4 + 13.0);
}

#ifdef NDEBUG
TEST(BezierShape, BrokenPreconditionsStayWithinTheFourSlots)
{
    // With asserts compiled out the constructor clamps degree 7 to 3, unlike setDegree, which
    // ignores a degree that is too high.
    BezierSegment tooHigh(7, {1, 0}, {2, 0}, {3, 0}, {4, 0});
    EXPECT_EQ(tooHigh.degree, 3u);
    BezierSegment line(1, {1, 0}, {2, 0}, {3, 0}, {4, 0});
    // An index past the degree gives the last meaningful point, here slot 1 with x 2.
    EXPECT_EQ(line[9].x, 2.0);
    // The field is public, so a degree can get past the constructor's clamp. The accessors limit
    // it again on their own, and both give slot 3 with x 4.
    line.degree = 12;
    EXPECT_EQ(line.lastPoint().x, 4.0);
    EXPECT_EQ(line[9].x, 4.0);
}
#else
TEST(BezierShapeDeathTest, BrokenPreconditionsAreAsserted)
{
    // The second argument is matched against the death message, so these texts follow the wording
    // of the asserts; changing an assert's expression means changing them here.
    EXPECT_DEATH(BezierSegment(4, {}, {}, {}, {}), "degree <= g_maxDegree");
    // Degree 0 refuses even index 0, although slot 0 holds a point that is saved and transformed.
    EXPECT_DEATH(BezierSegment()[0], "degree != 0 && degree <= g_maxDegree && index <= degree");
    EXPECT_DEATH(BezierSegment().lastPoint(), "degree != 0 && degree <= g_maxDegree");
    BezierSegment line(1, {}, {}, {}, {});
    EXPECT_DEATH(line[2], "index <= degree");
}
#endif

class OtherSegmentsJson : public CapturedLogTest
{
};

TEST_F(OtherSegmentsJson, SaveWritesTypeThenTheKeysOfTheForm)
{
    LineSegment line;
    line.end = {3, 4};
    ArcSegment threePoints;
    threePoints.arc = {1, 1};
    ArcSegment bulge(ArcParamType_Bulge);
    bulge.end = {2, 0};
    bulge.bulge = 0.5;
    CardinalSplineSegment spline;
    spline.tension = 0.25;
    spline.knots.points = {{1, 2}, {3, 4}};
    NURBSSegment nurbs;
    nurbs.degree = 2;
    // The weights are set to values other than 1 to show that the saved text leaves them out: its
    // control points have x and y alone.
    nurbs.controlPoints.points = {{1, 2, 0.5}, {3, 4, 2.0}};
    nurbs.knots = {0, 0.5, 1};
    const std::string zero = "{\"x\": 0, \"y\": 0}";
    struct Case
    {
        // A reference keeps the real class of each segment, so save runs for that class; the
        // segments above must outlive the table.
        const SegmentBase &segment;
        std::string json;
    };
    const Case cases[] = {
        {line, "{\"type\": 1, \"start\": " + zero + ", \"end\": {\"x\": 3, \"y\": 4}}"},
        {threePoints,
         "{\"type\": 2, \"paramType\": 1, \"start\": " + zero + ", \"arc\": {\"x\": 1, \"y\": 1}, \"end\": " + zero + "}"},
        {bulge, "{\"type\": 2, \"paramType\": 2, \"start\": " + zero + ", \"end\": {\"x\": 2, \"y\": 0}, \"bulge\": 0.5}"},
        {spline, "{\"type\": 5, \"tension\": 0.25, \"knots\": [{\"x\": 1, \"y\": 2}, {\"x\": 3, \"y\": 4}]}"},
        {nurbs, "{\"type\": 4, \"degree\": 2, \"controlPoints\": [{\"x\": 1, \"y\": 2}, {\"x\": 3, \"y\": 4}], "
                "\"knots\": [0, 0.5, 1]}"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(jsonSame(savedText(c.segment), c.json)) << c.json;
        // The expected text serves as input too. createSegment picks the class from the type key,
        // and saving the result must give the same JSON again.
        SeriObjectPeer obj(c.json);
        const auto back = SegmentBase::createSegment(obj);
        ASSERT_NE(back, nullptr) << c.json;
        EXPECT_TRUE(jsonSame(savedText(*back), c.json)) << c.json;
    }
}

TEST_F(OtherSegmentsJson, AnArcOfAnotherFormIsNotSupported)
{
    ArcSegment arc(static_cast<ArcParamType>(7));
    // The type and the form number are written before the form is refused, so after a failed save
    // the object holds those two keys.
    SeriObject obj(utils::JsonSave::instance);
    EXPECT_EQ(arc.save(obj), 0x230002u);
    EXPECT_TRUE(jsonSame(obj.stringfy(), "{\"type\": 2, \"paramType\": 7}"));
    ArcSegment back;
    // On loading, the form is judged before the points are read, so the start in the text does not
    // reach the segment.
    SeriObjectPeer in("{\"paramType\": 7, \"start\": {\"x\": 1, \"y\": 1}}");
    EXPECT_EQ(back.load(in), 0x230002u);
    EXPECT_EQ(back.start.x, 0.0);
}

TEST_F(OtherSegmentsJson, SequencesAreReadWholeAndWeightsBecomeOne)
{
    NURBSSegment nurbs;
    // The old point, its weight 3 and kind 16 must all go: the load replaces the sequence instead
    // of adding to it, sets kind to 1 and gives each point weight 1.
    nurbs.controlPoints.points = {{9, 9, 3.0}};
    nurbs.controlPoints.kind = 16;
    SeriObjectPeer obj("{\"degree\": 1, \"controlPoints\": [{\"x\": 1, \"y\": 2}, {\"x\": 3, \"y\": 4}], "
                       "\"knots\": [0, 1]}");
    ASSERT_EQ(nurbs.load(obj), SdkError_Ok);
    ASSERT_EQ(nurbs.controlPoints.points.size(), 2u);
    EXPECT_EQ(nurbs.controlPoints.kind, 1);
    for (const WeightedPoint2d &p : nurbs.controlPoints.points)
        EXPECT_EQ(p.weight, 1.0);
    EXPECT_EQ(nurbs.controlPoints.points[1].y, 4.0);

    // A bad entry keeps the former sequence.
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    CardinalSplineSegment spline;
    spline.knots.points = {{7, 7}};
    // The first entry is good and the second has no y. The new sequence is dropped as a whole, so
    // the single (7, 7) stays, while the load itself returns Ok because the handler goes on.
    SeriObjectPeer bad("{\"tension\": 1, \"knots\": [{\"x\": 1, \"y\": 2}, {\"x\": 3}]}");
    EXPECT_EQ(spline.load(bad), SdkError_Ok);
    ASSERT_EQ(spline.knots.points.size(), 1u);
    EXPECT_EQ(spline.knots.points[0].x, 7.0);
    EXPECT_EQ(goOn.codes, std::vector<SdkError>{SdkError(0x230003)});

    // The source is read after the move on purpose: its two knots must have been handed over, not
    // copied.
    NURBSSegment moved(std::move(nurbs));
    EXPECT_TRUE(nurbs.knots.empty());
    EXPECT_EQ(moved.knots.size(), 2u);
}

} // namespace
