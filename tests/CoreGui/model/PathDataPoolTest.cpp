// Sharing of equal path arrays through a pool: the pool never keeps a key whose data are gone.
#include "PathDataPool.h"
#include "PathFixtures.h"

#include <gtest/gtest.h>

namespace {

// Primitives and vertices go to separate pools, so either array of a path can be shared, copied or
// dropped without the other.
void intern(PathDataPool &prims, PathDataPool &verts, PathShape *path)
{
    prims.internPrims(path, -1);
    verts.internVerts(path, -1);
}

// gtest builds a new fixture for each test, so both pools start empty. Paths that are locals of a
// test body are destroyed before these members, so the pools outlive them; the cases where a pool
// goes first use a pool of their own.
class PathDataPoolTest : public testing::Test
{
protected:
    PathDataPool primPool;
    PathDataPool vertPool;
};

TEST_F(PathDataPoolTest, EqualPathsShareOneArrayOfEachKind)
{
    auto a = makeSquare();
    auto b = makeSquare();
    intern(primPool, vertPool, a.get());
    intern(primPool, vertPool, b.get());
    EXPECT_TRUE(a->prims.sharesWith(b->prims));
    EXPECT_TRUE(a->verts.sharesWith(b->verts));
    // The two paths are the two holders. The pool's entry is not counted, which is what lets a key
    // leave with the last path.
    EXPECT_EQ(a->verts.holders(), 2);
    EXPECT_EQ(primPool.size(), 1);
    EXPECT_EQ(vertPool.size(), 1);
    EXPECT_EQ(b->prims.pool, &primPool);
    // The entry leads to the very block the paths hold, not to a copy of equal content.
    EXPECT_EQ(vertPool.find(PathShape::hashVerts(a->verts.items())), a->verts.block());
}

TEST_F(PathDataPoolTest, KeyLeavesWithTheLastHolder)
{
    auto a = makeSquare();
    auto b = makeSquare();
    intern(primPool, vertPool, a.get());
    intern(primPool, vertPool, b.get());
    a.reset();
    // One holder is left, so the key must stay until b goes too.
    EXPECT_EQ(vertPool.size(), 1);
    b.reset();
    EXPECT_EQ(vertPool.size(), 0);
    EXPECT_EQ(primPool.size(), 0);

    // A later path with the same content becomes the pooled array itself.
    auto c = makeSquare();
    // Had the old entry stayed behind, this lookup would have found a block that is already freed.
    intern(primPool, vertPool, c.get());
    EXPECT_EQ(vertPool.find(PathShape::hashVerts(c->verts.items())), c->verts.block());
}

TEST_F(PathDataPoolTest, CloneWithoutPoolLinkStillTakesTheKeyOutWhenItLetsGoLast)
{
    auto original = makeSquare();
    intern(primPool, vertPool, original.get());
    std::unique_ptr<Shape> copy(original->clone());
    // The clone shares the block but carries no link to the pool, so taking out the key cannot
    // depend on the link of the path that lets go last.
    EXPECT_EQ(static_cast<PathShape *>(copy.get())->verts.pool, nullptr);

    original.reset();
    ASSERT_EQ(vertPool.size(), 1);   // the clone still holds the data
    copy.reset();
    EXPECT_EQ(vertPool.size(), 0);
    EXPECT_EQ(primPool.size(), 0);
}

TEST_F(PathDataPoolTest, WritingInPlaceTakesTheKeyOut)
{
    auto original = makeSquare();
    intern(primPool, vertPool, original.get());
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(original->clone()));
    original.reset();

    // The clone is the last holder; its edit changes the content under the key.
    copy->verts.edit()[0].pos = Point2(1, 1);
    // A sole holder writes without copying first, so the old key would now stand for changed
    // vertices and has to go.
    EXPECT_EQ(vertPool.size(), 0);

    // An untouched square hashes to the old key; with a stale entry it would receive the clone's
    // vertices, with (1, 1) in place of (0, 0).
    auto fresh = makeSquare();
    intern(primPool, vertPool, fresh.get());
    EXPECT_FALSE(fresh->verts.sharesWith(copy->verts));
    EXPECT_EQ(fresh->verts.at(0).pos, Point2(0, 0));
}

TEST_F(PathDataPoolTest, WritingASharedArrayCopiesItAndLeavesThePoolIntact)
{
    auto a = makeSquare();
    auto b = makeSquare();
    intern(primPool, vertPool, a.get());
    intern(primPool, vertPool, b.get());
    // Two paths hold the array, so b writes to a copy of its own while a and the pool keep the
    // original block.
    b->verts.edit()[0].pos = Point2(2, 2);
    EXPECT_FALSE(a->verts.sharesWith(b->verts));
    // The link outlasts the copy, although the pool's entry still leads to a's block and not to
    // b's.
    EXPECT_EQ(b->verts.pool, &vertPool);
    EXPECT_EQ(vertPool.find(PathShape::hashVerts(a->verts.items())), a->verts.block());
    EXPECT_EQ(a->verts.at(0).pos, Point2(0, 0));
}

TEST_F(PathDataPoolTest, AssigningAnotherArrayClearsThePoolLink)
{
    auto a = makeSquare();
    intern(primPool, vertPool, a.get());
    auto other = makeArch();
    // The link goes because the arch's array was never interned, and with it goes a's hold on the
    // square's vertices.
    a->verts.assign(other->verts);
    EXPECT_EQ(a->verts.pool, nullptr);
    EXPECT_TRUE(a->verts.sharesWith(other->verts));
    EXPECT_EQ(vertPool.size(), 0);   // the square's vertices had no other holder

    // Assigning a plain list replaces the array as well, and a was the last holder of the old
    // primitives.
    a->prims = QVector<PathPrim>{line(0, 1)};
    EXPECT_EQ(primPool.size(), 0);
    EXPECT_EQ(a->prims.size(), 1);
}

TEST_F(PathDataPoolTest, PoolThatDiesFirstLeavesItsPathsUsable)
{
    auto a = makeSquare();
    {
        // The inner scope destroys the pool while the path still holds an array registered in it,
        // so the edit and the destruction that follow must manage without it.
        PathDataPool shortLived;
        shortLived.internVerts(a.get(), 3);
        // The second argument is an id, here 3, under which the pool also records the key of the
        // content.
        EXPECT_EQ(shortLived.keyOfId.value(3), PathShape::hashVerts(a->verts.items()));
    }
    a->verts.edit()[1].pos = Point2(20, 0);
    a.reset();   // the sanitizer reports a freed pool being touched
}

TEST_F(PathDataPoolTest, ClearForgetsEntriesButPathsKeepSharing)
{
    auto a = makeSquare();
    auto b = makeSquare();
    intern(primPool, vertPool, a.get());
    intern(primPool, vertPool, b.get());
    vertPool.clear();
    EXPECT_EQ(vertPool.size(), 0);
    EXPECT_TRUE(a->verts.sharesWith(b->verts));
    // The blocks are let go after their entries were forgotten, so a release has to cope with a
    // key that is not there.
    a.reset();
    b.reset();
}

TEST_F(PathDataPoolTest, EmptyArraysShareTheEmptyKey)
{
    PathShape a;
    PathShape b;
    intern(primPool, vertPool, &a);
    intern(primPool, vertPool, &b);
    // Two arrays without elements are still pooled and shared like others, so an empty path needs
    // no special case.
    EXPECT_TRUE(a.verts.sharesWith(b.verts));
    EXPECT_NE(vertPool.find(QByteArray()), nullptr);
}

TEST_F(PathDataPoolTest, UnregisterRemovesTheEntryOfTheContent)
{
    auto a = makeSquare();
    intern(primPool, vertPool, a.get());
    // The entry is found from the content alone, and the path goes on holding its array, whose
    // later release then finds no key.
    PathShape::unregisterPrims(&primPool, a->prims.items());
    PathShape::unregisterVerts(&vertPool, a->verts.items());
    EXPECT_EQ(primPool.size(), 0);
    EXPECT_EQ(vertPool.size(), 0);
    // A null pool is accepted.
    PathShape::unregisterVerts(nullptr, a->verts.items());
    a.reset();
}

TEST_F(PathDataPoolTest, ArrayInternedInASecondPoolIsCopiedNotMoved)
{
    auto a = makeSquare();
    intern(primPool, vertPool, a.get());
    auto b = makeSquare();
    intern(primPool, vertPool, b.get());
    PathDataPool otherDocument;
    // b's block is also a's and is registered in the first pool, so b gets a copy for the second
    // pool. Moving the block itself would leave the first pool's entry and a tied to the other
    // document's pool.
    otherDocument.internVerts(b.get(), -1);
    EXPECT_FALSE(a->verts.sharesWith(b->verts));
    EXPECT_EQ(vertPool.find(PathShape::hashVerts(a->verts.items())), a->verts.block());
    EXPECT_EQ(otherDocument.find(PathShape::hashVerts(b->verts.items())), b->verts.block());
    b.reset();
    EXPECT_EQ(otherDocument.size(), 0);
}

} // namespace
