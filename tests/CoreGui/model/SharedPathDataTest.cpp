// Paths of a document share equal arrays through its pools; keys leave with their last holder
// and the arrays are numbered in key order for a save.
#include "DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The caller owns the result until it is added to a document. Two calls with the same side give
// equal arrays in separate blocks, which is what interning needs to work on.
PathShape *squareOf(float side)
{
    return makePath({{0, 0}, {side, 0}, {side, side}, {0, side}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)})
            .release();
}

// The reference order for keys. char may be signed, and then 0x80 would be -128 and sort before
// 0x01, hence the casts. A key that is a prefix of another comes first.
bool unsignedLess(const QByteArray &a, const QByteArray &b)
{
    return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return quint8(x) < quint8(y); });
}

class SharedPathDataTest : public testing::Test
{
protected:
    ProjectDocument doc;
};

TEST_F(SharedPathDataTest, CopiesShareOneArrayOfEachKindOnceSharingIsOn)
{
    PathShape *a = squareOf(10);
    PathShape *b = squareOf(10);
    doc.addShape(a, true);
    // One of the squares sits inside a group, so switching sharing on has to reach the children as
    // well as the top level.
    doc.addShape(groupOf({b}), true);
    EXPECT_FALSE(a->verts.sharesWith(b->verts));

    doc.setPathSharing(true);
    EXPECT_TRUE(a->verts.sharesWith(b->verts));
    EXPECT_TRUE(a->prims.sharesWith(b->prims));
    // Only the two paths count as holders; the pool's own entry does not.
    EXPECT_EQ(a->verts.holders(), 2);
    EXPECT_EQ(doc.vertPool.size(), 1);
    EXPECT_EQ(doc.primPool.size(), 1);
    EXPECT_EQ(a->verts.pool, &doc.vertPool);
}

TEST_F(SharedPathDataTest, WithSharingOffInterningChangesNothing)
{
    PathShape *a = squareOf(10);
    PathShape *b = squareOf(10);
    doc.addShape(a, true);
    doc.addShape(b, true);
    doc.internPathData(a);
    doc.internPathData(b);
    doc.internAllPathData();
    EXPECT_FALSE(a->verts.sharesWith(b->verts));
    EXPECT_EQ(a->verts.pool, nullptr);
    EXPECT_EQ(doc.vertPool.size(), 0);
}

TEST_F(SharedPathDataTest, SwitchingOffEmptiesThePoolsButPathsKeepSharing)
{
    PathShape *a = squareOf(10);
    PathShape *b = squareOf(10);
    doc.addShape(a, true);
    doc.addShape(b, true);
    doc.setPathSharing(true);
    // Only the pools let go. The paths still hold their common block, so nothing is copied apart
    // again.
    doc.setPathSharing(false);
    EXPECT_EQ(doc.vertPool.size(), 0);
    EXPECT_EQ(doc.primPool.size(), 0);
    EXPECT_TRUE(a->verts.sharesWith(b->verts));
}

TEST_F(SharedPathDataTest, TheKeyLeavesWithTheLastPathThatHoldsIt)
{
    doc.setPathSharing(true);
    PathShape *a = squareOf(10);
    PathShape *b = squareOf(10);
    doc.addShape(a, true);
    doc.addShape(b, true);
    // Adding a shape does not intern it, even with sharing on, so each path is interned
    // explicitly.
    doc.internPathData(a);
    doc.internPathData(b);

    doc.removeShape(a, true);
    // removeShape hands the shape back to the caller, and deleting it releases its hold. The key
    // stays as long as b still holds the block.
    delete a;
    EXPECT_EQ(doc.vertPool.size(), 1);
    doc.removeShape(b, true);
    delete b;
    EXPECT_EQ(doc.vertPool.size(), 0);
    EXPECT_EQ(doc.primPool.size(), 0);

    PathShape *later = squareOf(10);
    doc.addShape(later, true);
    doc.internPathData(later);
    // The same content is entered afresh with the new path's own block, which shows that no entry
    // for the freed block was left behind.
    EXPECT_EQ(doc.vertPool.find(PathShape::hashVerts(later->verts.items())),
              later->verts.block());
}

TEST_F(SharedPathDataTest, ACloneOutsideThePoolNeverFreesWhatThePoolStillHolds)
{
    doc.setPathSharing(true);
    PathShape *a = squareOf(10);
    PathShape *b = squareOf(10);
    doc.addShape(a, true);
    doc.addShape(b, true);
    doc.internAllPathData();

    std::unique_ptr<Shape> clone(a->clone());
    // The clone's handle carries no pool pointer, although it holds the same block as a.
    EXPECT_EQ(static_cast<PathShape *>(clone.get())->verts.pool, nullptr);
    clone.reset();
    ASSERT_EQ(doc.vertPool.size(), 1);
    PathArrayBlock *pooled = doc.vertPool.find(PathShape::hashVerts(a->verts.items()));
    EXPECT_EQ(pooled, a->verts.block());
    // The holders are a and b again; the clone added one and took it away.
    EXPECT_EQ(a->verts.holders(), 2);
    EXPECT_EQ(b->verts.at(2).pos, Point2(10, 10));   // the sanitizer watches this read
}

TEST_F(SharedPathDataTest, ACloneThatOutlivesThePooledPathsTakesTheKeyOutWhenItGoes)
{
    doc.setPathSharing(true);
    PathShape *a = squareOf(10);
    doc.addShape(a, true);
    doc.internPathData(a);
    std::unique_ptr<Shape> clone(a->clone());
    doc.removeShape(a, true);
    delete a;
    EXPECT_EQ(doc.vertPool.size(), 1);
    // The clone is the last holder, and its handle names no pool, yet the key must still go.
    // Otherwise the pool would keep an entry for a freed block.
    clone.reset();
    EXPECT_EQ(doc.vertPool.size(), 0);
}

TEST_F(SharedPathDataTest, InterningThroughTheCurrentDocument)
{
    PathShape *a = squareOf(10);
    PathShape *b = squareOf(10);
    doc.addShape(a, true);
    doc.addShape(b, true);
    doc.setPathSharing(true);
    PathShape *c = squareOf(10);
    doc.addShape(c, true);

    CurrentDocument = nullptr;
    // Without a current document the call does nothing: c keeps its own block.
    internPathDataInCurrentDocument(c);
    EXPECT_FALSE(c->verts.sharesWith(a->verts));
    CurrentDocument = &doc;
    internPathDataInCurrentDocument(c);
    EXPECT_TRUE(c->verts.sharesWith(a->verts));
    EXPECT_EQ(a->verts.holders(), 3);
    // The document dies with the test, so the global must not go on pointing at it.
    CurrentDocument = nullptr;
}

TEST_F(SharedPathDataTest, EmptyArraysShareTheEmptyKey)
{
    doc.setPathSharing(true);
    auto *a = new PathShape();
    auto *b = new PathShape();
    doc.addShape(a, true);
    doc.addShape(b, true);
    doc.internAllPathData();
    EXPECT_TRUE(a->verts.sharesWith(b->verts));
    // An empty array hashes to an empty key, which is an ordinary entry and not a sign for "not
    // found".
    EXPECT_NE(doc.vertPool.find(QByteArray()), nullptr);
}

TEST_F(SharedPathDataTest, IdsFollowTheKeyOrderWhateverTheInterningOrder)
{
    doc.setPathSharing(true);
    QVector<PathShape *> paths;
    // The sides are out of order on purpose, so that ids given in order of arrival would fail.
    for (float side : {3.0f, 1.0f, 7.0f, 5.0f}) {
        paths.append(squareOf(side));
        doc.addShape(paths.last(), true);
    }
    doc.addShape(new PathShape(), true);   // the empty key sorts first
    doc.internAllPathData();
    // A marker to look for after clear().
    doc.vertPool.writtenIds.insert(9);
    doc.vertPool.assignIds();

    QVector<QByteArray> keys = doc.vertPool.byKey.keys().toVector();
    ASSERT_EQ(keys.size(), 5);
    QVector<QByteArray> sorted = keys;
    std::sort(sorted.begin(), sorted.end(), unsignedLess);
    EXPECT_EQ(keys, sorted);
    EXPECT_TRUE(sorted.first().isEmpty());
    // An id is the position in key order, here 0 to 4: the empty key first, then the four squares.
    for (int i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(doc.vertPool.idOf(doc.vertPool.find(sorted.at(i))), i);
    EXPECT_EQ(doc.vertPool.idOf(nullptr), -1);
    // The save empties writtenIds itself; clearing the pool does not.
    doc.vertPool.clear();
    EXPECT_TRUE(doc.vertPool.writtenIds.contains(9));
    // The path still holds the block, but its id went with the pool's contents.
    EXPECT_EQ(doc.vertPool.idOf(paths.first()->verts.block()), -1);
}

TEST_F(SharedPathDataTest, KeysCompareAsUnsignedBytesWithPrefixesFirst)
{
    // Lengths are given because some keys contain NUL bytes, where a C string would end early.
    struct Row {
        const char *a;
        int aLen;
        const char *b;
        int bLen;
    };
    const Row rows[] = {{"", 0, "\x00", 1},
                        {"\x01", 1, "\x80", 1},
                        {"\x7f\xff", 2, "\x80", 1},
                        {"ab", 2, "ab\x00", 3},
                        {"a\x00z", 3, "a\x01", 2}};
    for (const Row &r : rows) {
        const QByteArray a(r.a, r.aLen);
        const QByteArray b(r.b, r.bLen);
        EXPECT_TRUE(unsignedLess(a, b));
        // The pool's key order rests on this operator, so it has to agree with the reference order
        // above. Hex keeps unprintable bytes readable in a failure message.
        EXPECT_TRUE(a < b) << a.toHex().constData() << " < " << b.toHex().constData();
        EXPECT_FALSE(b < a);
    }
}

TEST_F(SharedPathDataTest, ADroppedKeyTakesItsIdWithIt)
{
    doc.setPathSharing(true);
    PathShape *a = squareOf(2);
    doc.addShape(a, true);
    doc.internAllPathData();
    doc.vertPool.assignIds();
    // Taken before the edit, to ask afterwards for the id of the block that was registered.
    PathArrayBlock *block = a->verts.block();
    ASSERT_EQ(doc.vertPool.idOf(block), 0);
    a->verts.edit()[0].pos = Point2(1, 1);   // sole holder: the key leaves the pool
    EXPECT_EQ(doc.vertPool.size(), 0);
    EXPECT_EQ(doc.vertPool.idOf(block), -1);
}

} // namespace
