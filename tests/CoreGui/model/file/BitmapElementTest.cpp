/*
 * Builds documents with small generated bitmaps, saves them as project text, loads that text into
 * another document and compares pixels, attributes, links and messages; other tests start from
 * hand-written XML. The fixture's helpers make the document at hand current before they build,
 * save or load, so calls for two documents can alternate. prefs.shareImages and the format version
 * decide whether equal images are stored once under a hash or in each bitmap, and shared images
 * are counted in the document's imageCache.
 */
#include "ProjectFileFixtures.h"

#include "BitmapShape.h"
#include "ImageCache.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "RectShape.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The seed shifts each pixel by 37, so seeds 1 and 2 differ everywhere: pixel (0, 0) is 37 in one
// and 74 in the other. Calls with equal arguments give equal pixels in separate buffers, which the
// sharing tests need. 2000 dots per metre is two pixels a millimetre.
QImage greyImage(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x * 5 + y * 11 + seed * 37) % 256);
    img.setDotsPerMeterX(2000);
    img.setDotsPerMeterY(2000);
    return img;
}

// Takes width bytes from each row and leaves out the padding that brings a QImage row to a
// multiple of four bytes: a row 10 pixels wide has 12 bytes, and the last two must not be
// compared. It counts on one byte a pixel.
QByteArray pixels(const QImage &img)
{
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width());
    return out;
}

class BitmapElements : public testing::Test
{
protected:
    BitmapElements() { GlobalPrefs = &prefs; }
    ~BitmapElements() override
    {
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    // A bitmap of the image in the document that is current while it is made.
    BitmapShape *addBitmap(ProjectDocument &doc, const QImage &img, Point2 at)
    {
        CurrentDocument = &doc;
        auto *b = new BitmapShape();
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(b->setImage(img, false, false, false));
        b->setTransform(Transform2::fromTranslation(at));
        b->cutSetting = imageLayers.at(3);
        doc.addShape(b, false);
        return b;
    }

    QString save(ProjectDocument &doc, int formatVersion)
    {
        CurrentDocument = &doc;
        return QString::fromUtf8(saveToBytes(doc, formatVersion));
    }

    // Gives the bitmaps alone, in the order of the document's list, so b[0] and b[1] can be
    // matched with the elements written. Other shapes are passed over; the mask test reaches its
    // rectangle through the bitmap.
    QVector<BitmapShape *> load(ProjectDocument &doc, const QString &text)
    {
        CurrentDocument = &doc;
        EXPECT_TRUE(readFromBytes(doc, text.toUtf8()));
        QVector<BitmapShape *> out;
        for (Shape *s : doc.allShapes(false)) {
            if (s->type() == Shape::Kind_Bitmap)
                out.append(static_cast<BitmapShape *>(s));
        }
        return out;
    }

    static int count(const QString &text, const char *what)
    {
        return text.count(QLatin1String(what));
    }

    TestLayers layers;
    Prefs prefs;
};

} // namespace

TEST_F(BitmapElements, EachDistinctImageIsWrittenOnceAndSharedAgainOnLoad)
{
    ProjectDocument source;
    addBitmap(source, greyImage(20, 10, 1), Point2(10, 10));
    addBitmap(source, greyImage(20, 10, 1), Point2(40, 10));
    addBitmap(source, greyImage(8, 8, 2), Point2(70, 10));
    const QString text = save(source, 1);
    // Each bitmap names its image by hash, but the second has the same pixels as the first and so
    // carries no Data.
    EXPECT_EQ(count(text, "SourceHash="), 3);
    EXPECT_EQ(count(text, "Data="), 2);

    ProjectDocument loaded;
    const QVector<BitmapShape *> b = load(loaded, text);
    ASSERT_EQ(b.size(), 3);
    for (BitmapShape *s : b)
        ASSERT_NE(s->sourceImage, nullptr);
    EXPECT_EQ(b[0]->sourceHash, b[1]->sourceHash);
    EXPECT_NE(b[0]->sourceHash, b[2]->sourceHash);
    // Equal addresses show one pixel buffer behind both bitmaps, not two equal ones. constBits()
    // is used because bits() could detach a copy.
    EXPECT_EQ(b[0]->sourceImage->constBits(), b[1]->sourceImage->constBits());
    EXPECT_EQ(loaded.imageCache.count(b[0]->sourceHash), 2);
    EXPECT_EQ(pixels(*b[1]->sourceImage), pixels(greyImage(20, 10, 1)));
    EXPECT_FLOAT_EQ(b[1]->transform.dx, 40.0f);
    EXPECT_FLOAT_EQ(b[1]->halfWidth, 5.0f); // 20 px at 2000 dots per metre: 10 mm

    // Saving what was loaded writes the same file body again.
    EXPECT_EQ(save(loaded, 1).section(QLatin1String("<Shape"), 1),
              text.section(QLatin1String("<Shape"), 1));
}

TEST_F(BitmapElements, OlderFormatAndSharingOffCarryDataInEveryBitmap)
{
    struct Row { const char *name; int formatVersion; bool share; };
    // Each row has one reason for leaving out the hashes: the older format although sharing is on,
    // and sharing off although the format is 1.
    const Row rows[] = {{"format 0", 0, true}, {"sharing off", 1, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prefs.shareImages = r.share;
        ProjectDocument source;
        addBitmap(source, greyImage(20, 10, 1), Point2(10, 10));
        addBitmap(source, greyImage(20, 10, 1), Point2(40, 10));
        const QString text = save(source, r.formatVersion);
        EXPECT_EQ(count(text, "SourceHash="), 0);
        EXPECT_EQ(count(text, "Data="), 2);

        ProjectDocument loaded;
        const QVector<BitmapShape *> b = load(loaded, text);
        ASSERT_EQ(b.size(), 2);
        EXPECT_EQ(prefs.shareImages, r.share); // the load put the switch back
        for (BitmapShape *s : b) {
            ASSERT_NE(s->sourceImage, nullptr);
            EXPECT_EQ(pixels(*s->sourceImage), pixels(greyImage(20, 10, 1)));
        }
        if (!r.share) {
            // Sharing off after the load: private images, nothing left in the cache.
            EXPECT_EQ(loaded.imageCache.size(), 0);
            EXPECT_TRUE(b[0]->sourceHash.isEmpty());
            EXPECT_TRUE(b[0]->privateImage);
        }
        // source and loaded end with this pass of the loop, so the pointer is cleared before they
        // go.
        CurrentDocument = nullptr;
    }
    prefs.shareImages = true;
}

TEST_F(BitmapElements, SharedFileReadWithSharingOffGivesEveryBitmapItsImage)
{
    ProjectDocument source;
    addBitmap(source, greyImage(20, 10, 1), Point2(10, 10));
    addBitmap(source, greyImage(20, 10, 1), Point2(40, 10));
    const QString text = save(source, 1);
    // Makes sure that the second bitmap has nothing but a hash to go by; otherwise the load below
    // would prove nothing.
    ASSERT_EQ(count(text, "Data="), 1);

    // Switched off between save and load: the reader still has to find the first bitmap's image
    // for the second by hash, and must leave the cache empty afterwards.
    prefs.shareImages = false;
    ProjectDocument loaded;
    const QVector<BitmapShape *> b = load(loaded, text);
    ASSERT_EQ(b.size(), 2);
    ASSERT_NE(b[1]->sourceImage, nullptr);
    EXPECT_EQ(pixels(*b[1]->sourceImage), pixels(greyImage(20, 10, 1)));
    EXPECT_EQ(loaded.imageCache.size(), 0);
    // Saved again without sharing, both carry their data.
    EXPECT_EQ(count(save(loaded, 1), "Data="), 2);
    prefs.shareImages = true;
}

TEST_F(BitmapElements, ImageFromAFileIsEncodedOnceAndKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(greyImage(12, 6, 3).save(path, "PNG"));
    ProjectDocument source;
    CurrentDocument = &source;
    auto *b = new BitmapShape();
    ASSERT_TRUE(b->loadFromFile(path, &source));
    source.addShape(b, false);
    // Loading from a file leaves no valid encoded bytes; the first save makes them and marks them
    // valid, and the second save must give the same text.
    ASSERT_FALSE(b->sourceBytesValid);
    const QString first = save(source, 1);
    EXPECT_TRUE(b->sourceBytesValid);
    EXPECT_FALSE(b->sourceBytes.isEmpty());
    EXPECT_EQ(save(source, 1), first);
    EXPECT_TRUE(first.contains(QStringLiteral("File=\"%1\"").arg(path)));

    // Read back, the rows stay the canvas way round: no second flip.
    ProjectDocument loaded;
    const QVector<BitmapShape *> back = load(loaded, first);
    ASSERT_EQ(back.size(), 1);
    // Compared with b's own image and not with greyImage(12, 6, 3), because loading from a file
    // may already have turned the rows over.
    EXPECT_EQ(pixels(*back[0]->sourceImage), pixels(*b->sourceImage));
}

TEST_F(BitmapElements, AttributesAreReadBack)
{
    // W and H do not fit the picture: 10 by 4 pixels at 2000 dots per metre would be 5 by 2 mm, so
    // a halfWidth of 50 shows that the attributes decide the size.
    const QString element = QStringLiteral(
            "<ZentrelProject FormatVersion=\"1\"><Shape Type=\"Bitmap\" CutIndex=\"3\" W=\"100\" "
            "H=\"40\" Gamma=\"1.5\" Contrast=\"-0.25\" Brightness=\"0.1\" EnhanceAmount=\"2\" "
            "EnhanceRadius=\"4\" EnhanceDenoise=\"9\" File=\"/a/b.png\" Data=\"%1\">"
            "<XForm>1 0 0 1 30 20</XForm></Shape></ZentrelProject>");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    greyImage(10, 4, 0).save(&buffer, "PNG");
    ProjectDocument doc;
    const QVector<BitmapShape *> b = load(doc, element.arg(QString::fromLatin1(png.toBase64())));
    ASSERT_EQ(b.size(), 1);
    EXPECT_FLOAT_EQ(b[0]->halfWidth, 50.0f);
    EXPECT_FLOAT_EQ(b[0]->halfHeight, 20.0f);
    EXPECT_FLOAT_EQ(b[0]->width, 100.0f);
    EXPECT_FLOAT_EQ(b[0]->gamma, 1.5f);
    EXPECT_FLOAT_EQ(b[0]->contrast, -0.25f);
    EXPECT_FLOAT_EQ(b[0]->brightness, 0.1f);
    EXPECT_FLOAT_EQ(b[0]->enhanceAmount, 2.0f);
    EXPECT_EQ(b[0]->enhanceRadius, 4);
    EXPECT_EQ(b[0]->enhanceDenoise, 9);
    EXPECT_EQ(b[0]->fileName, QStringLiteral("/a/b.png"));
    EXPECT_EQ(b[0]->sourceBytes, png);
    EXPECT_TRUE(b[0]->sourceBytesValid);
    EXPECT_FLOAT_EQ(b[0]->transform.dx, 30.0f); // the stored place, not the work-area centre
    EXPECT_EQ(b[0]->cutSetting, imageLayers.at(3));
}

TEST_F(BitmapElements, EmptyDataLoadsTheFileOrSaysItIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(greyImage(12, 6, 3).save(path, "PNG"));
    const QString element = QStringLiteral(
            "<ZentrelProject FormatVersion=\"1\"><Shape Type=\"Bitmap\" W=\"6\" H=\"3\" "
            "File=\"%1\" Data=\"\"/></ZentrelProject>");

    ProjectDocument doc;
    QVector<BitmapShape *> b = load(doc, element.arg(path));
    ASSERT_EQ(b.size(), 1);
    ASSERT_NE(b[0]->sourceImage, nullptr);
    EXPECT_EQ(b[0]->sourceImage->size(), QSize(12, 6));
    EXPECT_TRUE(doc.loadMessages.isEmpty());

    ProjectDocument missing;
    b = load(missing, element.arg(dir.filePath(QStringLiteral("gone.png"))));
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0]->sourceImage, nullptr);
    ASSERT_EQ(missing.loadMessages.size(), 1);
    EXPECT_TRUE(missing.loadMessages.first().contains(
            QLatin1String("gone.png' could not be found")));
}

TEST_F(BitmapElements, CorruptDataIsReportedKeptAndWrittenBackUnchanged)
{
    const QString garbage = QString::fromLatin1(QByteArray("not an image at all").toBase64());
    // Three cases in one file: hash 0 with bytes that are no image, hash 0 again without Data, and
    // hash 9, for which the file has no data. Just one message is expected for the three.
    const QString file = QStringLiteral(
            "<ZentrelProject FormatVersion=\"1\"><Shape Type=\"Bitmap\" W=\"6\" H=\"3\" "
            "SourceHash=\"0\" Data=\"%1\"/><Shape Type=\"Bitmap\" W=\"6\" H=\"3\" "
            "SourceHash=\"0\"/><Shape Type=\"Bitmap\" W=\"6\" H=\"3\" SourceHash=\"9\"/>"
            "</ZentrelProject>").arg(garbage);
    ProjectDocument doc;
    const QVector<BitmapShape *> b = load(doc, file);
    // Bitmaps stay in the design without an image; nothing refers to a missing one.
    ASSERT_EQ(b.size(), 3);
    for (BitmapShape *s : b) {
        EXPECT_EQ(s->sourceImage, nullptr);
        EXPECT_TRUE(s->outputImage().isNull());
        EXPECT_NE(s->toPath(), nullptr);
    }
    ASSERT_EQ(doc.loadMessages.size(), 1);
    EXPECT_TRUE(doc.loadMessages.first().contains(QLatin1String("could not be read")));
    EXPECT_TRUE(save(doc, 1).contains(QStringLiteral("Data=\"%1\"").arg(garbage)));
}

TEST_F(BitmapElements, TruncatedDataDoesNotCrash)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    greyImage(30, 30, 5).save(&buffer, "PNG");
    const QString data = QString::fromLatin1(png.toBase64());
    // Cuts are counted in base64 characters, of which four hold three bytes: 1 gives no whole
    // byte, 8 gives 6 bytes, less than the 8 of the PNG signature, and 40 gives 30, which ends
    // inside the header chunk. The last two take off half of the text and its very end.
    for (int cut : {1, 8, 40, data.size() / 2, data.size() - 3}) {
        SCOPED_TRACE(cut);
        ProjectDocument doc;
        const QVector<BitmapShape *> b = load(
                doc, QStringLiteral("<ZentrelProject><Shape Type=\"Bitmap\" W=\"6\" H=\"3\" "
                                    "Data=\"%1\"/></ZentrelProject>")
                             .arg(data.left(cut)));
        ASSERT_EQ(b.size(), 1);
        // A decoder may keep the rows it got; anything else leaves no image.
        if (b[0]->sourceImage)
            EXPECT_EQ(b[0]->sourceImage->size(), QSize(30, 30));
        CurrentDocument = nullptr;
    }
}

TEST_F(BitmapElements, MaskLinkIsWrittenAndRestored)
{
    ProjectDocument source;
    BitmapShape *b = addBitmap(source, greyImage(20, 10, 1), Point2(10, 10));
    auto *mask = new RectShape(5.0f, 5.0f);
    mask->cutSetting = vectorLayers.at(1);
    mask->setTransform(Transform2::fromTranslation(Point2(10, 10)));
    source.addShape(mask, false);
    // Mask and link are two steps: setMask gives the bitmap its mask, linkShapes ties the two in
    // the document. Both are checked after loading, through mask and usedBy on the shapes and
    // linkedShape on the document.
    b->setMask(mask);
    source.linkShapes(b, mask);
    const QString text = save(source, 1);
    EXPECT_TRUE(text.contains(QLatin1String("MaskID=")));

    ProjectDocument loaded;
    const QVector<BitmapShape *> back = load(loaded, text);
    ASSERT_EQ(back.size(), 1);
    Shape *m = back[0]->mask;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type(), Shape::Kind_Rect);
    EXPECT_TRUE(back[0]->testUser(Shape::hasPartner));
    EXPECT_EQ(m->usedBy, back[0]);
    EXPECT_TRUE(m->testUser(Shape::linkedPartner));
    EXPECT_EQ(loaded.linkedShape(back[0]), m);
    // The masked output covers the mask only.
    EXPECT_EQ(qAlpha(back[0]->outputImage().pixel(0, 0)), 0);
}

TEST_F(BitmapElements, MaskIdOfNoShapeLeavesTheBitmapUnmasked)
{
    ProjectDocument doc;
    const QVector<BitmapShape *> b = load(
            doc, QStringLiteral("<ZentrelProject><Shape Type=\"Bitmap\" W=\"6\" H=\"3\" "
                                "MaskID=\"4\"/></ZentrelProject>"));
    ASSERT_EQ(b.size(), 1);
    // Nothing in the file answers to id 4, so the mask stays null, and the partner flag must stay
    // clear with it.
    EXPECT_EQ(b[0]->mask, nullptr);
    EXPECT_FALSE(b[0]->testUser(Shape::hasPartner));
}
