/*
 * Checks a reference-counted image store keyed by a hash of the pixels, first on its own and then
 * through bitmap shapes that register in the current document's store. An insert hands back the
 * stored image for its content, an adoption by hash raises the count, and a release lowers it
 * until the entry goes. The lifetime cases then take apart bitmap, store and document in different
 * orders, because a bitmap has to keep a usable image whichever of them is destroyed first.
 */
#include "BitmapFixtures.h"
#include "ImageCache.h"

#include <QCryptographicHash>

#include <memory>

#include <gtest/gtest.h>

TEST(ImageCacheHash, IdenticalPixelsGiveOneHashAndOneImage)
{
    ImageCache cache;
    auto *a = new QImage(rampImage(17, 5, 2000));
    auto *b = new QImage(rampImage(17, 5, 4000)); // resolution is not part of the pixels
    QString ha, hb;
    EXPECT_EQ(cache.insert(a, &ha), a);
    EXPECT_EQ(cache.insert(b, &hb), a);
    EXPECT_EQ(ha, hb);
    // An MD5 digest is 16 bytes, so its hex text has 32 characters; lower case matters because the
    // text itself is the lookup key.
    EXPECT_EQ(ha.size(), 32);
    EXPECT_EQ(ha, ha.toLower());
    EXPECT_EQ(cache.count(ha), 1); // adopting raises the count, inserting does not
    // The second insert returned a, so the cache did not take b over and the caller still has to
    // free it.
    delete b;

    QImage other = rampImage(17, 5, 2000);
    setGrey(other, 3, 3, 0);
    EXPECT_NE(cache.imageHash(other), ha);
    // Both images hold 85 pixels, so the size has to be part of the hashed data to keep their keys
    // apart.
    EXPECT_NE(cache.imageHash(rampImage(5, 17)), cache.imageHash(rampImage(17, 5)));
}

TEST(ImageCacheHash, LinesAreHashedOverTheirPixelsNotTheirPadding)
{
    ImageCache cache;
    // 3 px grey lines are padded to 4 bytes; 3 px ARGB lines are 12 bytes.
    QImage grey = rampImage(3, 2);
    QImage greyOtherPadding = grey.copy();
    // Bytes 0 to 2 of each line are pixels and index 3 is the padding byte, so these writes change
    // no pixel.
    greyOtherPadding.scanLine(0)[3] = 0xAB;
    greyOtherPadding.scanLine(1)[3] = 0xCD;
    EXPECT_EQ(cache.imageHash(grey), cache.imageHash(greyOtherPadding));

    // The expected key is rebuilt by hand: the three strings first, then the pixel bytes of each
    // line from top to bottom. The strings are the same for the grey and the ARGB image, so only
    // the line bytes differ between the two checks.
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData("3");
    md5.addData("2");
    md5.addData("1");
    md5.addData(reinterpret_cast<const char *>(grey.constScanLine(0)), 3);
    md5.addData(reinterpret_cast<const char *>(grey.constScanLine(1)), 3);
    EXPECT_EQ(cache.imageHash(grey), QString::fromLatin1(md5.result().toHex()));

    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(1, 2, 3, 4));
    // Reading the result does not empty the digest, so without the reset the grey bytes would
    // still count in the next key.
    md5.reset();
    md5.addData("3");
    md5.addData("2");
    md5.addData("1");
    md5.addData(reinterpret_cast<const char *>(argb.constScanLine(0)), 12);
    md5.addData(reinterpret_cast<const char *>(argb.constScanLine(1)), 12);
    EXPECT_EQ(cache.imageHash(argb), QString::fromLatin1(md5.result().toHex()));

    // A one-bit image is read over its own bytes only, never past the line.
    QImage mono(1000, 3, QImage::Format_Mono);
    // 1000 one-bit pixels fill 125 bytes of a 128-byte line. Counting a byte for each pixel would
    // read 1000 bytes from a buffer that has 384 in all.
    mono.fill(1);
    EXPECT_EQ(cache.imageHash(mono).size(), 32);
}

TEST(ImageCacheCounts, LastReleaseDeletesAndExtraReleasesAreIgnored)
{
    ImageCache cache;
    QString hash;
    QImage *img = cache.insert(new QImage(rampImage(4, 4)), &hash);
    ASSERT_NE(img, nullptr);
    // The lookup adopts the image and takes the count from 1 to 2, so two releases are needed
    // before the entry goes.
    EXPECT_EQ(cache.imageForHash(hash), img);
    EXPECT_EQ(cache.count(hash), 2);
    cache.release(hash);
    EXPECT_TRUE(cache.contains(hash));
    cache.release(hash);
    EXPECT_FALSE(cache.contains(hash));
    cache.release(hash); // already gone: nothing happens
    cache.release(QString());
    // Looking up a hash that has gone gives null and, as the size shows, creates no entry.
    EXPECT_EQ(cache.imageForHash(hash), nullptr);
    EXPECT_EQ(cache.size(), 0);
}

TEST(ImageCacheCounts, ReleaseByImageKnowsOnlyItsOwnImages)
{
    ImageCache cache;
    QString hash;
    QImage *img = cache.insert(new QImage(rampImage(4, 4)), &hash);
    // Its pixels equal those of the stored image but its address does not: images are released by
    // pointer, not by content.
    QImage stranger = rampImage(4, 4);
    EXPECT_FALSE(cache.releaseImage(&stranger));
    EXPECT_TRUE(cache.releaseImage(img));
    EXPECT_FALSE(cache.contains(hash));
}

TEST(ImageCacheIds, AssignedInAscendingHashOrderAndTablesReset)
{
    ImageCache cache;
    QStringList hashes;
    for (int i = 0; i < 3; ++i) {
        QString h;
        cache.insert(new QImage(rampImage(4 + i, 4)), &h);
        hashes << h;
    }
    // Both tables are filled beforehand so that finding them empty afterwards shows that assigning
    // the ids cleared them.
    cache.written.insert(hashes.at(0));
    cache.loadIds.insert(QStringLiteral("7"), hashes.at(1));
    cache.assignIds();
    EXPECT_TRUE(cache.written.isEmpty());
    EXPECT_TRUE(cache.loadIds.isEmpty());
    // The images went in by width, 4 to 6, while the ids follow the sorted hashes: the smallest
    // hash gets "0", whichever image it belongs to.
    QStringList sorted = hashes;
    sorted.sort();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.ids.value(sorted.at(i)), QString::number(i));
}

TEST(ImageCacheLifetime, ClearingTheCacheLeavesEveryBitmapItsImage)
{
    CurrentDocumentScope scope;
    BitmapShape a, b;
    ASSERT_TRUE(a.setImage(rampImage(10, 10, 2000), false, false, false));
    ASSERT_TRUE(b.setImage(rampImage(10, 10, 2000), false, false, false));
    EXPECT_EQ(a.sourceHash, b.sourceHash);
    EXPECT_EQ(scope.doc.imageCache.count(a.sourceHash), 2);
    // The same address means that the two bitmaps share one pixel buffer, and constBits reads it
    // without detaching a copy.
    EXPECT_EQ(a.sourceImage->constBits(), b.sourceImage->constBits());

    // The cache is emptied while its entry still has a count of 2, so neither bitmap can rely on
    // the entry from here on.
    scope.doc.imageCache.clear();
    EXPECT_EQ(scope.doc.imageCache.size(), 0);
    // Each bitmap still owns a usable image and frees it itself (ASan checks the rest).
    EXPECT_EQ(greyAt(*a.sourceImage, 3, 3), greyAt(rampImage(10, 10), 3, 3));
    EXPECT_EQ(pixelBytes(a.outputImage()), pixelBytes(*b.sourceImage));
}

TEST(ImageCacheLifetime, ABitmapReleasesIntoItsOwnCacheOnly)
{
    ProjectDocument a;
    ProjectDocument b;
    ProjectDocument *previous = CurrentDocument;
    CurrentDocument = &a;
    auto fromA = std::make_unique<BitmapShape>();
    ASSERT_TRUE(fromA->setImage(rampImage(10, 10, 2000), false, false, false));
    CurrentDocument = &b;
    BitmapShape fromB;
    ASSERT_TRUE(fromB.setImage(rampImage(10, 10, 2000), false, false, false));
    // The hashes must be equal for the test to mean anything: with different ones, a release into
    // the wrong cache would find no entry there and go unnoticed.
    ASSERT_EQ(fromA->sourceHash, fromB.sourceHash);

    // Deleted while another document is current, it does not take B's image away.
    fromA.reset();
    EXPECT_EQ(b.imageCache.count(fromB.sourceHash), 1);
    EXPECT_FALSE(a.imageCache.contains(fromB.sourceHash));
    // Both documents are locals, so the global pointer must be put back before they go out of
    // scope.
    CurrentDocument = previous;
}

TEST(ImageCacheLifetime, ABitmapMayOutliveItsCache)
{
    auto doc = std::make_unique<ProjectDocument>();
    ProjectDocument *previous = CurrentDocument;
    CurrentDocument = doc.get();
    BitmapShape b;
    ASSERT_TRUE(b.setImage(rampImage(10, 10, 2000), false, false, false));
    ASSERT_FALSE(b.sourceHash.isEmpty());
    doc.reset(); // the cache goes first; the bitmap still shows and frees its own image
    // The pointer still holds the address of the destroyed document until this line.
    CurrentDocument = previous;
    EXPECT_EQ(greyAt(*b.sourceImage, 2, 2), greyAt(rampImage(10, 10), 2, 2));
}
