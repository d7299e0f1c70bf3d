// Deep copies keep the links inside a selection pointing at the copies, never at the originals.
#include "BitmapShape.h"
#include "DocumentFixtures.h"
#include "LinkedShapeFixtures.h"
#include "ProgramPointers.h"
#include "ShapeCloneMap.h"

#include <gtest/gtest.h>

namespace {

// Sets up a document and a clone map bound to it for each test, and publishes the document as
// CurrentDocument. The tests place originals in doc, clone them through map, and call
// relinkReferences to join the copies to one another. The destructor deletes what is still listed
// in map.copies while doc exists, so a test that has the copies deleted earlier must also leave
// that list empty.
struct CloneFixture : ::testing::Test
{
    CloneFixture()
    {
        CurrentDocument = &doc;
        map.document = &doc;
    }
    ~CloneFixture() override
    {
        qDeleteAll(map.copies);
        CurrentDocument = nullptr;
    }

    // Hands back the pointer it was given, with its own type, so that a shape can be created,
    // added and kept in one expression.
    template<typename T>
    T *inDocument(T *shape)
    {
        doc.addShape(shape, false);
        return shape;
    }

    // A text laid on a path, both in the document.
    void makeTextOnPath()
    {
        // The path comes first because linkPair needs both shapes, and the text is the one that
        // refers to the path.
        path = inDocument(rectOn(nullptr, 0, 20, 30, 2));
        text = inDocument(new LinkedText());
        linkPair(doc, text, path);
    }

    ProjectDocument doc;
    ShapeCloneMap map;
    Shape *path = nullptr;
    Shape *text = nullptr;
};

TEST_F(CloneFixture, CopiesGroupsDeepAndNumbersMembersBeforeTheirGroup)
{
    RectShape *a = rectOn(nullptr, 0, 0);
    RectShape *b = rectOn(nullptr, 20, 0);
    GroupShape *g = inDocument(groupOf({a, b}));
    RectShape *c = inDocument(rectOn(nullptr, 40, 0));

    // Members are visited before their group: a is 0, b is 1, g is 2, and only then c is 3. The
    // number is the place of the copy in allCopies, whereas copies lists just the two top-level
    // results.
    map.cloneAll({g, c}, 0);
    ASSERT_EQ(map.copies.size(), 2);
    EXPECT_EQ(map.copies.at(0)->type(), Shape::Kind_Group);
    EXPECT_NE(map.copies.at(0), g);
    EXPECT_EQ(static_cast<GroupShape *>(map.copies.at(0))->childCount(), 2);
    EXPECT_EQ(map.sourceIndex.value(a), 0);
    EXPECT_EQ(map.sourceIndex.value(b), 1);
    EXPECT_EQ(map.sourceIndex.value(g), 2);
    EXPECT_EQ(map.sourceIndex.value(c), 3);
    ASSERT_EQ(map.allCopies.size(), 4);
    EXPECT_EQ(map.allCopies.at(2), map.copies.at(0));
    EXPECT_EQ(map.allCopies.at(3), map.copies.at(1));
    EXPECT_EQ(map.allCopies.at(0)->parent, map.copies.at(0));
    EXPECT_EQ(map.allCopies.at(0)->boundingBox(), a->boundingBox());
}

TEST_F(CloneFixture, CopyingATextAloneBringsItsPathAlong)
{
    makeTextOnPath();
    // Only the text is asked for, but its path is copied after it, at index 1. The pair is noted
    // in linkOwners and linkPartners at the same position in both lists.
    map.cloneShape(text, 0);
    ASSERT_EQ(map.copies.size(), 2);
    Shape *textCopy = map.copies.at(0);
    Shape *pathCopy = map.copies.at(1);
    EXPECT_EQ(textCopy->type(), Shape::Kind_Text);
    ASSERT_EQ(map.linkOwners, QVector<Shape *>{textCopy});
    ASSERT_EQ(map.linkPartners, QVector<Shape *>{pathCopy});

    // Turns the noted pair into a real link, which has a flag on each side and a usedBy pointer
    // from the partner back to its owner.
    map.relinkReferences();
    EXPECT_TRUE(textCopy->testUser(Shape::hasPartner));
    EXPECT_TRUE(pathCopy->testUser(Shape::linkedPartner));
    EXPECT_EQ(pathCopy->usedBy, textCopy);
    // The originals keep their own link.
    EXPECT_EQ(path->usedBy, text);
}

TEST_F(CloneFixture, AMaskedBitmapIsMaskedByTheCopyOfItsMask)
{
    Shape *mask = inDocument(rectOn(nullptr, 0, 0, 4, 4));
    auto *bitmap = inDocument(new BitmapShape());
    // The link is built by hand from its parts: the mask pointer, a flag on either shape and the
    // way back through usedBy.
    bitmap->mask = mask;
    bitmap->setUser(Shape::hasPartner, true);
    mask->setUser(Shape::linkedPartner, true);
    mask->usedBy = bitmap;

    map.cloneShape(bitmap, 0);
    map.relinkReferences();
    ASSERT_EQ(map.copies.size(), 2);
    auto *bitmapCopy = static_cast<BitmapShape *>(map.copies.at(0));
    EXPECT_EQ(bitmapCopy->mask, map.copies.at(1));
    EXPECT_EQ(map.copies.at(1)->usedBy, bitmapCopy);
    EXPECT_EQ(bitmap->mask, mask);
}

TEST_F(CloneFixture, APathAlreadyInTheListOrItsGroupsIsNotCopiedTwice)
{
    makeTextOnPath();
    // The path is a member of the list itself, so linking the text adds no third copy.
    map.cloneAll({path, text}, 0);
    EXPECT_EQ(map.copies.size(), 2);

    ShapeCloneMap grouped;
    // The path must leave the document as a shape of its own before it comes back inside a group.
    doc.removeShape(path, false);
    GroupShape *g = inDocument(groupOf({path}));
    grouped.cloneAll({g, text}, 0);
    EXPECT_EQ(grouped.copies.size(), 2);
    ASSERT_EQ(grouped.linkPartners.size(), 1);
    // The partner is found inside the copied group, so the text copy is linked to a member that is
    // not in the top-level list.
    EXPECT_EQ(grouped.linkPartners.first()->parent, grouped.copies.first());
    // The fixture cleans up only its own map. Deleting the group copy takes the path copy inside
    // it along.
    qDeleteAll(grouped.copies);
}

TEST_F(CloneFixture, RegisteredCopiesAreUnlinkedAndDeletedTogether)
{
    makeTextOnPath();
    // Counted after the text and path exist, so it is the number to return to once the copies are
    // gone.
    const int before = liveShapeCount;
    map.cloneShape(text, 0);
    map.relinkReferences();
    for (Shape *copy : map.copies)
        doc.addShape(copy, false);
    // The copies are in the document by now, and registering lets the document itself answer which
    // shape is linked to which.
    map.registerLinks();
    Shape *textCopy = map.copies.at(0);
    EXPECT_EQ(doc.linkedShape(textCopy), map.copies.at(1));

    // Takes the two copies out of the document, from four shapes back to two, and deletes them.
    // The emptied list keeps the fixture's destructor from deleting them a second time.
    map.unlinkCopies(true);
    EXPECT_TRUE(map.copies.isEmpty());
    EXPECT_TRUE(map.linkOwners.isEmpty());
    EXPECT_EQ(liveShapeCount, before);
    EXPECT_EQ(doc.shapeCount(), 2);
    EXPECT_FALSE(doc.linkMap.contains(textCopy));
    EXPECT_EQ(doc.linkedShape(text), path);
}

} // namespace
