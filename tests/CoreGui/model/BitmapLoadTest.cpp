/*
 * Tests how a bitmap shape takes in image data: from bytes, from files, from hand-built BMP data
 * and as an undoable replacement. Most inputs are encoded from the ramp image, so the expected
 * grey of a pixel follows from its position and a vertical flip can be seen by comparing rows.
 * Loading from a file stores the image mirrored and keeps no bytes for saving, while
 * loadImageData() without mirroring keeps exactly what it was given. The replacement test goes
 * through the global undo manager and the current document, so it has to clean up both.
 */
#include "../../platform/ExifFixtures.h"
#include "BitmapFixtures.h"
#include "ImageCache.h"
#include "LoadBmpImage.h"
#include "UndoManager.h"
#include "UndoNode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// PNG keeps the pixels and the dots per metre exactly. JPEG is lossy, so tests that use it compare
// resolution and size but no grey values.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// ASSERT_TRUE needs a function returning void, and its failure ends only this helper; the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A 1-bit BMP, rows bottom-up with a 4-byte stride, palette black then white.
QByteArray monoBmp(int w, int h, int dotsPerMetre, quint32 compression = 0, quint16 bits = 1)
{
    // Rows are padded to whole groups of 32 pixels: 10 pixels take 4 bytes and 33 take 8.
    const int stride = ((w + 31) / 32) * 4;
    // The pixels start at 62: 14 bytes of file header, 40 of info header and two palette entries
    // of 4 bytes.
    QByteArray d(62 + stride * h, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, d.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, d.data() + at); };
    d[0] = 'B';
    d[1] = 'M';
    put32(2, quint32(d.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1);
    put16(28, bits);
    put32(30, compression);
    put32(38, quint32(dotsPerMetre));
    put32(42, quint32(dotsPerMetre));
    put32(58, 0x00FFFFFF); // entry 1 white; entry 0 stays black
    // The file's last row (the image's top row) is all set: white.
    for (int i = 0; i < stride; ++i)
        d[62 + (h - 1) * stride + i] = char(0xFF);
    return d;
}

} // namespace

TEST(BitmapLoad, BytesKeptAsTheyCameWhenNotMirrored)
{
    BitmapShape b;
    const QByteArray png = encoded(rampImage(12, 6, 4000), "PNG");
    ASSERT_TRUE(b.loadImageData(png, false));
    EXPECT_EQ(b.sourceBytes, png);
    EXPECT_TRUE(b.sourceBytesValid);
    EXPECT_EQ(b.sourceImage->size(), QSize(12, 6));
    EXPECT_EQ(greyAt(*b.sourceImage, 5, 0), greyAt(rampImage(12, 6), 5, 0));
    // 12 pixels at 4000 dots per metre are 3 mm.
    EXPECT_NEAR(b.width, 3.0, 0.01);

    // A mirrored load flips the rows and keeps no bytes to write back.
    ASSERT_TRUE(b.loadImageData(png, true));
    EXPECT_TRUE(b.sourceBytes.isEmpty());
    EXPECT_FALSE(b.sourceBytesValid);
    // Row 0 of the source is now the last of the six rows.
    EXPECT_EQ(greyAt(*b.sourceImage, 5, 5), greyAt(rampImage(12, 6), 5, 0));
}

TEST(BitmapLoad, UndecodableBytesLeaveTheShapeAlone)
{
    BitmapShape b;
    ASSERT_TRUE(b.loadImageData(encoded(rampImage(4, 4, 4000), "PNG"), false));
    const QByteArray before = b.sourceBytes;
    // The inputs fail at different depths: nothing at all, no known signature, a BMP signature
    // without a header, and a PNG cut inside its header chunk, which ends at byte 33. The length 4
    // is given so that the array holds exactly those bytes.
    const QByteArray bad[] = {QByteArray(), QByteArray("not an image"),
                              QByteArray("BM\x01\x02", 4),
                              encoded(rampImage(4, 4), "PNG").left(30)};
    for (const QByteArray &bytes : bad) {
        EXPECT_FALSE(b.loadImageData(bytes, false));
        // A failed load must not touch the shape, so decoding has to succeed before any member is
        // replaced.
        EXPECT_EQ(b.sourceBytes, before);
        EXPECT_EQ(b.sourceImage->size(), QSize(4, 4));
    }
}

TEST(BitmapLoad, ExifResolutionSetsTheSize)
{
    // The JPEG itself states 10 dots per metre, so the sizes below can come only from the inserted
    // Exif block.
    const QByteArray jpeg = encoded(rampImage(300, 150, 10), "JPEG");
    ExifBlock dpi150;
    dpi150.xNum = 150;
    dpi150.yNum = 150;
    BitmapShape b;
    ASSERT_TRUE(b.loadImageData(withSegmentAfterStart(jpeg, dpi150.segment()), false));
    // 150 dpi: 5906 dots per metre, 300 px = 50.8 mm.
    EXPECT_EQ(b.sourceImage->dotsPerMeterX(), 5906);
    EXPECT_NEAR(b.width, 50.8, 0.01);
    EXPECT_NEAR(b.height, 25.4, 0.01);

    ExifBlock cm;
    // Unit 3 is the centimetre in Exif: 40 dots per cm make 4000 per metre.
    cm.unit = 3;
    cm.xNum = 40;
    cm.yNum = 40;
    BitmapShape c;
    ASSERT_TRUE(c.loadImageData(withSegmentAfterStart(jpeg, cm.segment()), false));
    EXPECT_EQ(c.sourceImage->dotsPerMeterX(), 4000);

    // An absurd stated resolution is ignored rather than overflowing.
    ExifBlock huge;
    huge.xNum = 0xFFFFFFFFu;
    huge.yNum = 0xFFFFFFFFu;
    BitmapShape d;
    ASSERT_TRUE(d.loadImageData(withSegmentAfterStart(jpeg, huge.segment()), false));
    EXPECT_GT(d.sourceImage->dotsPerMeterX(), 0);
}

TEST(BitmapLoad, OneBitBmp)
{
    QImage img;
    ASSERT_EQ(loadBmpImage(monoBmp(10, 3, 3937), &img), 0);
    EXPECT_EQ(img.size(), QSize(10, 3));
    EXPECT_EQ(img.format(), QImage::Format_Mono);
    EXPECT_EQ(img.dotsPerMeterX(), 3937);
    EXPECT_EQ(img.pixel(9, 0), qRgb(255, 255, 255)); // top row from the file's last row
    EXPECT_EQ(img.pixel(9, 2), qRgb(0, 0, 0));

    struct Row { const char *name; QByteArray bytes; int result; };
    // Result 4 stands for malformed data and 3 for a well-formed header with a compression or
    // depth that is not handled. The third row keeps 62 + 8 bytes, two of the three pixel rows, so
    // the header promises more than the data holds.
    const Row rows[] = {
        {"too short", monoBmp(10, 3, 0).left(49), 4},
        {"not BM", QByteArray("XM") + monoBmp(10, 3, 0).mid(2), 4},
        {"rows beyond the end", monoBmp(10, 3, 0).left(62 + 4 * 2), 4},
        {"compressed", monoBmp(10, 3, 0, 1), 3},
        {"eight bits", monoBmp(10, 3, 0, 0, 8), 3},
        {"zero width", monoBmp(0, 3, 0), 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QImage out;
        EXPECT_EQ(loadBmpImage(r.bytes, &out), r.result);
        // On failure the output image stays null, so callers never see a half-filled one.
        EXPECT_TRUE(out.isNull());
    }
    QByteArray hugeHeight = monoBmp(10, 3, 0);
    // The height is stored at byte 22. With 4 bytes a row it asks for about 8.6 billion bytes,
    // more than 32 bits can count, and must be refused like any other missing rows.
    qToLittleEndian<quint32>(0x7FFFFFFF, hugeHeight.data() + 22);
    QImage out;
    EXPECT_EQ(loadBmpImage(hugeHeight, &out), 4);
}

TEST(BitmapLoad, FileBesideTheProjectIsFoundWhenTheStoredPathIsGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("photo.png")), encoded(rampImage(8, 4, 4000), "PNG"));
    ProjectDocument doc;
    // Only the folder of the project path matters here; the project file itself is never created.
    doc.filePath = dir.filePath(QStringLiteral("job.ztrl2"));
    struct Row { const char *name; QString stored; };
    // Both separators must be understood on any platform, or the file name could not be cut from a
    // path stored on another system.
    const Row rows[] = {
        {"unix path", QStringLiteral("/nowhere/else/photo.png")},
        {"windows path", QStringLiteral("C:\\Users\\me\\photo.png")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        BitmapShape b;
        ASSERT_TRUE(b.loadFromFile(r.stored, &doc));
        EXPECT_EQ(b.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("photo.png")));
        EXPECT_EQ(b.sourceImage->size(), QSize(8, 4));
        EXPECT_FALSE(b.sourceBytesValid); // loaded mirrored: encoded again on save
    }
    EXPECT_TRUE(doc.loadMessages.isEmpty());
}

TEST(BitmapLoad, MissingFileIsReportedAndLeavesNoImage)
{
    ProjectDocument doc;
    BitmapShape b;
    EXPECT_FALSE(b.loadFromFile(QStringLiteral("/nowhere/missing.png"), &doc));
    EXPECT_EQ(b.sourceImage, nullptr);
    ASSERT_EQ(doc.loadMessages.size(), 1);
    EXPECT_EQ(doc.loadMessages.first(),
              QStringLiteral("The image file '/nowhere/missing.png' could not be found"));
    // The stored name survives the failure, so the reference to the image is not lost.
    EXPECT_EQ(b.fileName, QStringLiteral("/nowhere/missing.png"));

    // A device named as the image is not read (it would never end).
    BitmapShape device;
    EXPECT_FALSE(device.loadFromFile(QStringLiteral("/dev/zero"), &doc));
    EXPECT_EQ(device.sourceImage, nullptr);
}

TEST(BitmapReplace, ReplaceAndRefreshAreUndoable)
{
    CurrentDocumentScope scope;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString second = dir.filePath(QStringLiteral("second.png"));
    writeFile(second, encoded(rampImage(40, 10, 1000), "PNG")); // 40 x 10 mm

    auto *b = new BitmapShape();
    ASSERT_TRUE(b->setImage(rampImage(20, 20, 1000), true, false, false)); // 20 x 20 mm
    b->fileName = QStringLiteral("first.png");
    // Scale 2 on a 20 mm image gives the 40 x 40 mm extent that the last row fits into.
    b->transform = Transform2(2.0f, 0.0f, 0.0f, 2.0f, 5.0f, 6.0f);
    // Marker bytes flagged as valid make it visible that a replacement drops them.
    b->sourceBytes = QByteArrayLiteral("old");
    b->sourceBytesValid = true;
    scope.doc.addShape(b, false);
    const QString firstHash = b->sourceHash;

    struct Row { const char *name; bool fit; bool applyFit; const char *stepName; float m11; };
    const Row rows[] = {
        // A refresh keeps the bitmap's scale.
        {"refresh", false, false, "Refresh Image", 2.0f},
        // A replacement sizes the new image from its own resolution.
        {"replace", true, false, "Replace Image", 2.0f},
        // Fitted into the old 40 x 40 mm extent: 40 mm wide over a 40 mm image, scale 1.
        {"replace to fit", true, true, "Replace Image", 1.0f},
    };
    // Each round ends with an undo, so the next one starts from the first image again.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(b->replaceFromFile(second, r.fit, r.applyFit));
        ASSERT_TRUE(GlobalUndoManager.canUndo());
        EXPECT_EQ(GlobalUndoManager.undoText(), QString::fromLatin1(r.stepName));
        EXPECT_EQ(b->sourceImage->size(), QSize(40, 10));
        EXPECT_EQ(b->fileName, second);
        EXPECT_FLOAT_EQ(b->width, 40.0f);
        EXPECT_FLOAT_EQ(b->transform.m11, r.m11);
        EXPECT_FALSE(b->sourceBytesValid);
        EXPECT_NE(b->sourceHash, firstHash);

        GlobalUndoManager.undo();
        EXPECT_EQ(b->sourceImage->size(), QSize(20, 20));
        EXPECT_EQ(b->fileName, QStringLiteral("first.png"));
        EXPECT_FLOAT_EQ(b->transform.m11, 2.0f);
        EXPECT_FLOAT_EQ(b->halfWidth, 10.0f);
        EXPECT_EQ(b->sourceHash, firstHash);
        // The old image comes back the way it was stored, not mirrored a second time.
        EXPECT_EQ(greyAt(*b->sourceImage, 3, 19), greyAt(rampImage(20, 20), 3, 0));

        GlobalUndoManager.redo();
        EXPECT_EQ(b->sourceImage->size(), QSize(40, 10));
        GlobalUndoManager.undo();
    }
    EXPECT_FALSE(b->replaceFromFile(dir.filePath(QStringLiteral("none.png")), true, false));
    // Reading a device or a folder would never end or means nothing: refused, nothing recorded.
    const int steps = GlobalUndoManager.undoList.count;
    for (const QString &notAFile : {QStringLiteral("/dev/zero"), dir.path()})
        EXPECT_FALSE(b->replaceFromFile(notAFile, false, false)) << notAFile.toStdString();
    EXPECT_EQ(GlobalUndoManager.undoList.count, steps);
    // The recorded steps concern a shape that the scope deletes when the test ends, so the global
    // manager is emptied first.
    GlobalUndoManager.clear();
}
