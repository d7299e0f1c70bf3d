// Virtual arrays in project files: the layout as attributes, the sources naming their array.
#include "ProjectFileFixtures.h"

#include "ArrayShape.h"
#include "EllipseShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "RectShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The constructor body points the program-wide GlobalPrefs and CurrentDocument at members of this
// fixture, which are already built by then. A test that works on a second document has to switch
// CurrentDocument itself.
class VirtualArrayElements : public testing::Test
{
protected:
    VirtualArrayElements()
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &first;
    }
    // This body runs before the members are destroyed, so the globals are cleared while prefs and
    // first still exist. It also drops a pointer to a test's own second document, which has gone
    // out of scope by then.
    ~VirtualArrayElements() override
    {
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    // A rectangle and an ellipse on layer 2, repeated 3 x 2 with every kind of setting
    // changed, between two shapes of their own.
    ArrayShape *buildArray(ProjectDocument &doc)
    {
        // This circle stands first in the document and belongs to no array, so the round trip can
        // check that firstShape() comes back without an owner.
        auto *before = new EllipseShape;
        before->radiusX = before->radiusY = 1;
        before->cutSetting = vectorLayers[0];
        doc.addShape(before, true);

        auto *rect = new RectShape(10, 6);
        rect->translate(Point2(5, 3));
        rect->cutSetting = vectorLayers[2];
        auto *ellipse = new EllipseShape;
        ellipse->radiusX = 4;
        ellipse->radiusY = 2;
        ellipse->translate(Point2(30, 3));
        ellipse->cutSetting = vectorLayers[2];

        // The array and both shapes are added to the document first, and only then does addSources
        // attach the shapes. The array stands ahead of its sources in document order.
        auto *array = new ArrayShape;
        array->params.numCols = 3;
        array->params.numRows = 2;
        // 2.5 and -1.5 have exact float values, so the tests can compare them with EXPECT_EQ after
        // a trip through text.
        array->params.colSpace = 2.5f;
        array->params.rowShift = -1.5f;
        array->params.colYMirror = true;
        array->params.incAmount = 3;
        array->params.randomSeed = 99;
        doc.addShape(array, true);
        doc.addShape(rect, true);
        doc.addShape(ellipse, true);
        array->addSources({rect, ellipse});
        return array;
    }

    // Walks the document's shape list and returns the first array in document order, or nullptr if
    // there is none. With several arrays the later ones have to be reached through nextShape().
    static ArrayShape *arrayIn(ProjectDocument &doc)
    {
        for (Shape *s = doc.firstShape(); s; s = s->nextShape()) {
            if (s->type() == Shape::Kind_VirtualArray)
                return static_cast<ArrayShape *>(s);
        }
        return nullptr;
    }

    static QString saveText(ProjectDocument &doc, int version = 1)
    {
        return QString::fromUtf8(saveToBytes(doc, version));
    }

    Prefs prefs;
    TestLayers layers;
    ProjectDocument first;
};

// The parameter is the format version handed to saveToBytes.
class VirtualArrayRoundTrip : public VirtualArrayElements, public testing::WithParamInterface<int>
{
};

// Saves the built array, reads it into an empty document and compares layout, sources and
// generated copies. Saving the second document must then give the same bytes, which also catches
// differences the single checks do not name.
TEST_P(VirtualArrayRoundTrip, TwoSourcesComeBackAttachedWithTheSameLayout)
{
    ArrayShape *array = buildArray(first);
    const QByteArray saved = saveToBytes(first, GetParam());

    ProjectDocument second;
    // From here CurrentDocument follows whichever document is being worked on; it goes back to
    // first while the original's instances are made.
    CurrentDocument = &second;
    ASSERT_TRUE(readFromBytes(second, saved));
    EXPECT_TRUE(second.loadMessages.isEmpty()) << second.loadMessages.join('|').toStdString();
    ArrayShape *back = arrayIn(second);
    ASSERT_NE(back, nullptr);
    // The array itself carries no cut setting; buildArray gives one to the rectangle and the
    // ellipse only.
    EXPECT_EQ(back->cutSetting, nullptr);
    EXPECT_EQ(back->params.numCols, 3);
    EXPECT_EQ(back->params.numRows, 2);
    EXPECT_EQ(back->params.colSpace, 2.5f);
    EXPECT_EQ(back->params.rowShift, -1.5f);
    EXPECT_TRUE(back->params.colYMirror);
    EXPECT_EQ(back->params.incAmount, 3);
    EXPECT_EQ(back->params.randomSeed, 99);

    const QVector<Shape *> sources = back->sources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources.at(0)->type(), Shape::Kind_Rect);
    EXPECT_EQ(sources.at(1)->type(), Shape::Kind_Ellipse);
    for (Shape *s : sources)
        EXPECT_EQ(s->ownerArray, back);
    // The lone circle must not be drawn into the array just because it stands in the same
    // document.
    EXPECT_EQ(second.firstShape()->ownerArray, nullptr);

    EXPECT_EQ(back->boundingBox(), array->boundingBox());
    // instances() hands out raw pointers that these vectors take over and delete. They are
    // declared after second, so the copies are freed before that document.
    std::vector<std::unique_ptr<Shape>> mine, theirs;
    CurrentDocument = &first;
    for (Shape *s : array->instances())
        mine.emplace_back(s);
    CurrentDocument = &second;
    for (Shape *s : back->instances())
        theirs.emplace_back(s);
    // A 3 x 2 layout has 6 cells; leaving out the one where the sources themselves stand gives 5,
    // and 5 cells x 2 sources make 10 instances.
    ASSERT_EQ(theirs.size(), 10u);
    // The sizes must match before the loop, which indexes both vectors by the length of mine.
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i)
        EXPECT_EQ(theirs[i]->boundingBox(), mine[i]->boundingBox()) << i;

    EXPECT_EQ(saveToBytes(second, GetParam()), saved);
}

INSTANTIATE_TEST_SUITE_P(FormatVersions, VirtualArrayRoundTrip, testing::Values(0, 1));

// Attribute order matters here, because the search text spans the type, the id and the first
// layout values in one run.
TEST_F(VirtualArrayElements, TheArrayWritesItsIdThenItsLayout)
{
    buildArray(first);
    const QString text = saveText(first);
    EXPECT_TRUE(text.contains(QLatin1String(
            R"(<Shape Type="VirtualArray" VArrayID="0" numCols="3" numRows="2" colSpace="2.5")")))
            << text.toStdString();
    // The id appears three times: once on the array and once on each of its two sources.
    EXPECT_EQ(text.count(QLatin1String("VArrayID=\"0\"")), 3);
    EXPECT_FALSE(text.contains(QLatin1String(R"(Type="VirtualArray" CutIndex)")));
}

// The layout is taken only along with an id: numCols="4" and colSpace="9" are ignored, leaving 1
// and 5. The rectangle names array 0, finds no array with that id and stays without an owner.
TEST_F(VirtualArrayElements, WithoutItsIdTheLayoutKeepsItsDefaults)
{
    ASSERT_TRUE(readShapesFromBytes(
            first, shapesFile(QStringLiteral(R"(<Shape Type="VirtualArray" numCols="4" colSpace="9"/>)"
                                             R"(<Shape Type="Rect" W="2" H="2" Cr="0" VArrayID="0"/>)"))));
    ArrayShape *array = arrayIn(first);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->params.numCols, 1);
    EXPECT_EQ(array->params.colSpace, 5.0f);
    EXPECT_TRUE(array->sources().isEmpty());
    EXPECT_EQ(first.lastShape()->ownerArray, nullptr);
}

// The first read ends with the flags held in prefs, X off and Y on. The second file states the
// opposite for both axes, so a result taken from prefs would fail the test.
TEST_F(VirtualArrayElements, MirrorFlagsComeFromTheFileOrElseTheDevice)
{
    const QString body = QStringLiteral(R"(<Shape Type="VirtualArray" VArrayID="0"/>)");
    prefs.mirrorY = true;
    ASSERT_TRUE(readShapesFromBytes(first, shapesFile(body)));
    EXPECT_FALSE(arrayIn(first)->mirrorXAtSetup);
    EXPECT_TRUE(arrayIn(first)->mirrorYAtSetup);

    ProjectDocument second;
    const QByteArray file = QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelShapes FormatVersion=\"1\" "
                                           "MirrorX=\"True\" MirrorY=\"False\">%1</ZentrelShapes>\n")
                                    .arg(body)
                                    .toUtf8();
    ASSERT_TRUE(readShapesFromBytes(second, file));
    EXPECT_TRUE(arrayIn(second)->mirrorXAtSetup);
    EXPECT_FALSE(arrayIn(second)->mirrorYAtSetup);
}

// Five columns show that a changed layout alone does not get an array written. Both ways of saving
// are checked, the whole document and a chosen list of shapes.
TEST_F(VirtualArrayElements, AnArrayWithoutSourcesIsNotWritten)
{
    auto *array = new ArrayShape;
    array->params.numCols = 5;
    first.addShape(array, true);
    EXPECT_FALSE(saveText(first).contains(QLatin1String("VirtualArray")));
    EXPECT_FALSE(QString::fromUtf8(shapesToBytes(first, {array})).contains(QLatin1String("VirtualArray")));

    // Nor does it take a number: a second save of what was read must give the same ids.
    buildArray(first);
    // The empty array still stands ahead of the new one in the document. If it used up a number,
    // the array that is written would get 1 instead of 0.
    const QString text = saveText(first);
    EXPECT_TRUE(text.contains(QLatin1String(R"(Type="VirtualArray" VArrayID="0")")));
    EXPECT_FALSE(text.contains(QLatin1String("VArrayID=\"1\"")));
}

// The group has no children. It is read and attached as a source, but saving leaves it out, so the
// array would be written with nothing naming it.
TEST_F(VirtualArrayElements, AnArrayWhoseSourcesAreNotWrittenIsNotWritten)
{
    ASSERT_TRUE(readShapesFromBytes(
            first, shapesFile(QStringLiteral(R"(<Shape Type="VirtualArray" VArrayID="0" numCols="2"/>)"
                                             R"(<Shape Type="Group" VArrayID="0"/>)"))));
    // The source list is not empty here, which sets this case apart from an array without sources:
    // the writer has to look at what its sources become in the file.
    ASSERT_EQ(arrayIn(first)->sources().size(), 1);
    EXPECT_FALSE(saveText(first).contains(QLatin1String("VirtualArray")));
}

// Having ownerArray set is not enough for a shape to be saved with the array's id; the array must
// also list it as a source.
TEST_F(VirtualArrayElements, OnlyShapesTheArrayListsNameIt)
{
    ArrayShape *array = buildArray(first);
    Shape *rect = array->sources().first();
    // Taken out by a step that keeps the owner to put it back on redo.
    array->removeSource(rect, true);
    ASSERT_EQ(rect->ownerArray, array);
    // Two are left, the array's own id and the ellipse's. The rectangle still points at the array
    // but no longer names it.
    EXPECT_EQ(saveText(first).count(QLatin1String("VArrayID=\"0\"")), 2);
}

// When an id is repeated, the first array in the file keeps it and gets the source, while the
// second ends up with none. The different column counts tell the two apart.
TEST_F(VirtualArrayElements, TwoArraysClaimingOneIdDoNotShareTheSources)
{
    ASSERT_TRUE(readShapesFromBytes(
            first, shapesFile(QStringLiteral(R"(<Shape Type="VirtualArray" VArrayID="0" numCols="2"/>)"
                                             R"(<Shape Type="VirtualArray" VArrayID="0" numCols="3"/>)"
                                             R"(<Shape Type="Rect" W="2" H="2" Cr="0" VArrayID="0"/>)"))));
    auto *a = static_cast<ArrayShape *>(first.firstShape());
    auto *b = static_cast<ArrayShape *>(a->nextShape());
    EXPECT_EQ(a->params.numCols, 2);
    EXPECT_EQ(a->sources().size(), 1);
    EXPECT_TRUE(b->sources().isEmpty());
    EXPECT_EQ(first.lastShape()->ownerArray, a);
}

// The outer array's only source is itself an array, so the outer one is left out and the inner one
// takes id 0. The saved text must then read back without any load message.
TEST_F(VirtualArrayElements, AnArrayRepeatingAnotherWritesOnlyTheInnerOne)
{
    // The file cannot say that an array is a source: the outer array would come back empty.
    ArrayShape *inner = buildArray(first);
    auto *outer = new ArrayShape;
    first.addShape(outer, true);
    outer->addSources({inner});
    const QString text = saveText(first);
    EXPECT_EQ(text.count(QLatin1String(R"(<Shape Type="VirtualArray")")), 1);
    EXPECT_TRUE(text.contains(QLatin1String(R"(<Shape Type="VirtualArray" VArrayID="0")")));

    ProjectDocument second;
    ASSERT_TRUE(readFromBytes(second, text.toUtf8()));
    EXPECT_TRUE(second.loadMessages.isEmpty()) << second.loadMessages.join('|').toStdString();
}

} // namespace
