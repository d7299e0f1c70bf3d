// Image dictionaries, pixel decoding per colour space, soft masks, inline images and limits.
#include "AITranslator.h"
#include "ImageInfo.h"
#include "PDFObject.h"
#include "PdfFilters.h"
#include "PostScriptLine.h"

#include "BitmapShape.h"
#include "GroupShape.h"
#include "ImageCache.h"
#include "PdfTestSupport.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectFileFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {


// Builds one complete indirect stream object. /Length is taken from the data, so callers leave it
// out of dict. With an empty or short dict the same helper also makes palette and ICC profile
// streams.
QByteArray imageObject(int number, const QByteArray &dict, const QByteArray &data)
{
    return QByteArray::number(number) + " 0 obj\n<< " + dict + " /Length " + QByteArray::number(data.size())
         + " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// Takes the reader's two steps in turn: the dictionary fills an ImageInfo, then the data is
// decoded with it. An object that is no stream, or a dictionary that is refused, gives a null
// image, just as a failed decoding does, so the tables below need only one check for "no image".
QImage decodeObject(PdfDoc &d, int number)
{
    PDFObject_Stream *s = pdfStream(d.t.object(number));
    if (!s)
        return {};
    ImageInfo info;
    if (!d.t.readImageInfo(s->dictionary, s->data, info))
        return {};
    return d.t.decodeImage(info, s->data);
}

// One row as grey values, left to right. The decoder's own weighting shows through only if its
// image is already grey: pure blue is expected as 28, whereas qGray() on a blue pixel would give
// 39.
QVector<int> grayRow(const QImage &img, int y)
{
    QVector<int> row;
    for (int x = 0; x < img.width(); ++x)
        row << qGray(img.pixel(x, y));
    return row;
}

} // namespace

TEST(PdfImages, GrayLevels)
{
    const quint8 blue[3] = {0, 0, 255};
    const quint8 white[3] = {255, 255, 255};
    // Blue weighs 0.11, and 0.11 * 255 = 28.05 is cut to 28. In the CMYK calls below, no ink is
    // white (255) and full black ink is 0.
    EXPECT_EQ(rgbToGray(blue), 28);
    EXPECT_EQ(rgbToGray(white), 255);
    EXPECT_EQ(cmykToGray(0, 0, 0, 0), 255);
    EXPECT_EQ(cmykToGray(0, 0, 0, 255), 0);
}

TEST(PdfImages, ImageCases)
{
    struct Row {
        const char *name;
        QByteArray dict;
        QByteArray data;
        int width;                 // 0: no image expected
        QVector<QVector<int>> rows; // expected grey rows
    };
    // Ten pixels and two filler bytes a row: 24 bytes over 2 rows make a step of 12. The 0xee
    // bytes must not turn up in the result, nor shift the second row.
    const QByteArray gray10x2 = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\xee\xee"
                                           "\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\xee\xee", 24);
    // Lengths are given with the data because several literals hold zero bytes, where a plain
    // literal would end. For the 1 bit row, a0 80 is 10100000 1, so pixels 0, 2 and 8 are white.
    // In the PNG rows the first byte is the filter: Sub gives 16 and 16 + 5 = 21, then Up adds 1
    // to each value above, giving 17 and 22. A full Separation tint, ff, is full ink and so reads
    // as 0.
    const Row rows[] = {
        {"1 bit, width 9, two bytes a row", "/Width 9 /Height 1 /BitsPerComponent 1",
         QByteArray("\xa0\x80", 2), 9, {{255, 0, 255, 0, 0, 0, 0, 0, 255}}},
        {"1 bit without colour space is accepted", "/Width 1 /Height 1 /BitsPerComponent 1",
         QByteArray("\x80", 1), 1, {{255}}},
        {"8 bit without colour space is refused", "/Width 1 /Height 1 /BitsPerComponent 8",
         QByteArray("\x80", 1), 0, {}},
        {"padded gray rows", "/Width 10 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", gray10x2, 10,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}},
        {"gray rows with a trailing byte", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         QByteArray("\x10\x20\xff\x30\x40\xff", 6), 2, {{16, 32}, {48, 64}}},
        {"gray PNG Sub rows", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                              "/DecodeParms << /Predictor 15 >>",
         QByteArray("\x01\x10\x05\x02\x01\x01", 6), 2, {{16, 21}, {17, 22}}},
        {"short gray data gives nothing", "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         QByteArray("\x01\x02", 2), 0, {}},
        {"RGB", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
         QByteArray("\x00\x00\xff\xff\xff\xff", 6), 2, {{28, 255}}},
        {"RGB by data size", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/CalRGB << >>]",
         QByteArray("\xff\xff\xff", 3), 1, {{255}}},
        {"CMYK", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK",
         QByteArray("\x00\x00\x00\x00\x00\x00\x00\xff", 8), 2, {{255, 0}}},
        {"Separation Black inverted", "/Width 2 /Height 1 /BitsPerComponent 8 "
                                      "/ColorSpace [/Separation /Black /DeviceCMYK 9 0 R]",
         QByteArray("\xff\x00", 2), 2, {{0, 255}}},
        {"JPX gives nothing", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /JPXDecode",
         QByteArray("\x00", 1), 0, {}},
        // Entry 1 is (0, 255, 255): 0.59 * 255 + 0.11 * 255 = 178.5.
        {"indexed with a string palette",
         "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <00000000ffff>]",
         QByteArray("\x01", 1), 1, {{178}}},
        {"absurd size", "/Width 100000 /Height 100000 /BitsPerComponent 1", QByteArray(16, '\0'), 0, {}},
        {"negative size", "/Width -3 /Height 2 /BitsPerComponent 1", QByteArray(16, '\0'), 0, {}},
    };
    // Each row has a document to itself, so numbers cannot clash. The number moves on only after a
    // row that yields an image, since the other rows leave the loop body early.
    int number = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PdfDoc d(imageObject(number, row.dict, row.data));
        ASSERT_TRUE(d.ok);
        const QImage img = decodeObject(d, number);
        if (row.width == 0) {
            EXPECT_TRUE(img.isNull());
            continue;
        }
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), row.width);
        // Must stop the test on a mismatch, as the loop below indexes the expected rows by the
        // image's height.
        ASSERT_EQ(img.height(), row.rows.size());
        for (int y = 0; y < img.height(); ++y)
            EXPECT_EQ(grayRow(img, y), row.rows.at(y)) << "row " << y;
        ++number;
    }
}

TEST(PdfImages, IndexedPalettes)
{
    // Object 2, where a row needs it, is the palette or the ICC profile of the base space.
    struct Row {
        const char *name;
        // The space is written straight after /ColorSpace. The other text goes in front of the
        // image object and is what "2 0 R" in the space points to; it stays empty when the palette
        // is written inline.
        QByteArray space, other;
        int width, bits;
        QByteArray data;
        QVector<QVector<int>> rows; // from the top; empty: no image
        // Stands last and has a default, so that only the row with PNG prediction needs to give
        // it.
        QByteArray parms = QByteArray();
    };
    // Two RGB entries of three bytes each: index 0 is black, index 1 white.
    const QByteArray blackWhite = imageObject(2, "", QByteArray("\x00\x00\x00\xff\xff\xff", 6));
    // The number of bytes in a palette entry follows from the base space: 3 for RGB, 1 for grey, 4
    // for CMYK and for an ICC profile with /N 4. Indices are packed from the high bit down: e4 is
    // 11 10 01 00, so three pixels of two bits are the indices 3, 2, 1 and give ff, aa, 55, or
    // 255, 170, 85. With one bit, a0 40 sets pixels 0, 2 and 9.
    const Row rows[] = {
        // Index 5 lies past the end of the two entries and must not be read.
        {"RGB palette stream", "[/Indexed /DeviceRGB 1 2 0 R]", blackWhite, 3, 8, QByteArray("\x01\x00\x05", 3),
         {{255, 0, 0}}},
        {"CMYK palette stream", "[/Indexed /DeviceCMYK 1 2 0 R]",
         imageObject(2, "", QByteArray("\x00\x00\x00\xff\x00\x00\x00\x00", 8)), 2, 8, QByteArray("\x00\x01", 2),
         {{0, 255}}},
        {"literal string palette", "[/Indexed /DeviceRGB 1 (\\000\\000\\000\\377\\377\\377)]", "", 2, 8,
         QByteArray("\x01\x00", 2), {{255, 0}}},
        {"string palette by reference", "[/Indexed /DeviceRGB 1 2 0 R]", "2 0 obj\n<000000 FFFFFF>\nendobj\n", 2, 8,
         QByteArray("\x01\x00", 2), {{255, 0}}},
        {"grey base", "[/Indexed /DeviceGray 2 <00 80 FF>]", "", 3, 8, QByteArray("\x02\x01\x00", 3), {{255, 128, 0}}},
        {"ICC base of four components", "[/Indexed [/ICCBased 2 0 R] 1 <00000000 000000FF>]",
         imageObject(2, "/N 4", QByteArray(20, '\0')), 2, 8, QByteArray("\x00\x01", 2), {{255, 0}}},
        // Set bits are index 1, black here: the palette decides, not the bit.
        {"one bit an index", "[/Indexed /DeviceRGB 1 <FFFFFF 000000>]", "", 10, 1, QByteArray("\xa0\x40", 2),
         {{0, 255, 0, 255, 255, 255, 255, 255, 255, 0}}},
        {"two bits an index", "[/Indexed /DeviceGray 3 <00 55 AA FF>]", "", 3, 2, QByteArray("\xe4", 1),
         {{255, 170, 85}}},
        // Rows 1 1 (Sub) and 1 0 (Up) restore to the indices 1 2 and 2 2.
        {"PNG rows", "[/Indexed /DeviceGray 3 <00 10 20 30>]", "", 2, 8, QByteArray("\x01\x01\x01\x02\x01\x00", 6),
         {{16, 32}, {32, 32}}, " /DecodeParms << /Predictor 15 /Columns 2 >>"},
        {"no palette gives nothing", "[/Indexed /DeviceRGB 1]", "", 1, 8, QByteArray("\x00", 1), {}},
        {"short data gives nothing", "[/Indexed /DeviceGray 1 <00 FF>]", "", 3, 8, QByteArray("\x00", 1), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A row that expects no image has no expected rows either, yet its dictionary still needs
        // a valid height. Without the minimum of 1 it would be refused for its size and not for
        // the reason under test.
        const int height = qMax(1, row.rows.size());
        const QByteArray dict = "/Width " + QByteArray::number(row.width) + " /Height " + QByteArray::number(height)
                              + " /BitsPerComponent " + QByteArray::number(row.bits) + " /ColorSpace " + row.space
                              + row.parms;
        PdfDoc d(row.other + imageObject(1, dict, row.data));
        ASSERT_TRUE(d.ok);
        const QImage img = decodeObject(d, 1);
        if (row.rows.isEmpty()) {
            EXPECT_TRUE(img.isNull());
            continue;
        }
        ASSERT_FALSE(img.isNull());
        ASSERT_EQ(img.height(), height);
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(grayRow(img, y), row.rows.at(y)) << "row " << y;
    }
}

// A mask is applied only if its size equals the picture's. Object 1 has a 2 x 1 mask and gains an
// alpha channel; object 4 has a 1 x 1 mask and is still imported, but without one.
TEST(PdfImages, SoftMasksOfTheImageSizeOnly)
{
    const QByteArray gray2 = QByteArray("\x40\x80", 2);
    const QByteArray maskSame = imageObject(2, "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                            QByteArray("\x00\xff", 2));
    const QByteArray maskOther = imageObject(3, "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                             QByteArray("\x00", 1));
    PdfDoc d(maskSame + maskOther
          + imageObject(1, "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 2 0 R", gray2)
          + imageObject(4, "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 3 0 R", gray2));
    ASSERT_TRUE(d.ok);
    // The imported shape belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Shape> masked(d.t.importImageXObject(pdfStream(d.t.object(1))->dictionary, pdfStream(d.t.object(1))->data));
    ASSERT_TRUE(masked);
    EXPECT_TRUE(static_cast<BitmapShape *>(masked.get())->outputImage().hasAlphaChannel());
    std::unique_ptr<Shape> plain(d.t.importImageXObject(pdfStream(d.t.object(4))->dictionary, pdfStream(d.t.object(4))->data));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(static_cast<BitmapShape *>(plain.get())->outputImage().hasAlphaChannel());
}

// Two soft-masked pictures of one size that differ only in their right halves stay two
// pictures in the project's image cache, in the saved file and after reopening it; a masked
// picture is kept premultiplied, four bytes a pixel, and every byte tells them apart. Gamma
// reaches such a picture as it reaches a grey one.
TEST(PdfImages, TwoMaskedPicturesStayTwoThroughSaveAndReopen)
{
    // Sets the global preferences for this test and clears both globals again, even when an ASSERT
    // returns early. As the first local it is destroyed last, so the preferences outlive both
    // documents declared below.
    struct Globals
    {
        Globals() { GlobalPrefs = &prefs; }
        ~Globals()
        {
            CurrentDocument = nullptr;
            GlobalPrefs = nullptr;
        }
        Prefs prefs;
    } globals;
    // With sharing switched off, the cache checks below would say nothing about telling pictures
    // apart.
    ASSERT_TRUE(globals.prefs.shareImages);
    TestLayers layers;
    // 8 x 2 grey pictures, alike in their left four columns; one mask for both, half opaque.
    const QByteArray left("\x10\x40\x80\xc0", 4);
    // Each picture is this row twice. Columns 0 to 3 are the same in both, columns 4 to 7 are 0x20
    // in one and 0xe0 in the other.
    const QByteArray a = left + QByteArray("\x20\x20\x20\x20", 4);
    const QByteArray b = left + QByteArray("\xe0\xe0\xe0\xe0", 4);
    // The first eight mask bytes stay 0xff and the last eight become 0x80, so row 0 is opaque and
    // row 1 half transparent. The reads at y 0 and y 1 below rely on this.
    const QByteArray mask = imageObject(3, "/Width 8 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                        QByteArray(16, '\xff').replace(8, 8, QByteArray(8, '\x80')));
    const QByteArray dict = "/Width 8 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 3 0 R";
    PdfDoc d(mask + imageObject(1, dict, a + a) + imageObject(2, dict, b + b));
    ASSERT_TRUE(d.ok);

    ProjectDocument source;
    // The current document is set before the import and switched again before the saved text is
    // read, so that each step works against its own document.
    CurrentDocument = &source;
    BitmapShape *pictures[2] = {};
    for (int i = 0; i < 2; ++i) {
        PDFObject_Stream *s = pdfStream(d.t.object(i + 1));
        ASSERT_NE(s, nullptr);
        Shape *shape = d.t.importImageXObject(s->dictionary, s->data);
        ASSERT_NE(shape, nullptr);
        pictures[i] = static_cast<BitmapShape *>(shape);
        pictures[i]->cutSetting = imageLayers.at(3);
        source.addShape(pictures[i], false);
    }
    ASSERT_NE(pictures[0]->sourceImage, nullptr);
    // 32 bits a pixel shows that the picture was stored with its alpha and not as plain grey.
    EXPECT_EQ(pictures[0]->sourceImage->depth(), 32);
    // Compares the pointers: the two shapes must not share one cached image. The hashes must
    // differ as well, since they identify the pictures in the saved file.
    EXPECT_NE(pictures[0]->sourceImage, pictures[1]->sourceImage);
    EXPECT_NE(pictures[0]->sourceHash, pictures[1]->sourceHash);
    EXPECT_EQ(source.imageCache.size(), 2);

    // Gamma 2 darkens a mid grey: 0x80 becomes about 128^2 / 255 = 64, whatever the alpha.
    auto greyAt = [](const QImage &img, int x, int y) { return qGray(img.convertToFormat(QImage::Format_ARGB32).pixel(x, y)); };
    // Column 2 holds 0x80 in both pictures. This first call also produces an output with the old
    // gamma.
    const int before = greyAt(pictures[0]->outputImage(), 2, 0);
    pictures[0]->gamma = 2.0f;
    // Gamma was written straight to the field, so the flag has to ask for a new output in place of
    // the one made above.
    pictures[0]->reprocess = true;
    const int after = greyAt(pictures[0]->outputImage(), 2, 0);
    EXPECT_NEAR(before, 0x80, 2);
    EXPECT_NEAR(after, 64, 3);
    // The kept pixels are premultiplied, so 0x80 at half alpha is stored as about 64. Gamma must
    // act on the colour with the alpha divided out: applied to the stored 64 it would give 16,
    // which reads back as about 32 and not 64.
    EXPECT_NEAR(greyAt(pictures[0]->outputImage(), 2, 1), 64, 3) << "the half transparent row";

    const QString text = QString::fromUtf8(saveToBytes(source, 1));
    // Two data blocks mean that the pictures were not merged on saving. The two hashes gathered
    // below must differ too, or both shapes would name the same picture.
    EXPECT_EQ(text.count(QLatin1String("Data=")), 2);
    QStringList ids;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("SourceHash=\"([0-9]+)\"")).globalMatch(text);
    while (it.hasNext())
        ids << it.next().captured(1);
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids.at(0), ids.at(1));

    ProjectDocument loaded;
    CurrentDocument = &loaded;
    ASSERT_TRUE(readFromBytes(loaded, text.toUtf8()));
    QVector<BitmapShape *> back;
    for (Shape *s : loaded.allShapes(false))
        if (s->type() == Shape::Kind_Bitmap)
            back << static_cast<BitmapShape *>(s);
    ASSERT_EQ(back.size(), 2);
    // Stops the test here if either image is missing, as the checks below dereference both
    // pointers.
    ASSERT_TRUE(back[0]->sourceImage && back[1]->sourceImage);
    EXPECT_NE(back[0]->sourceImage, back[1]->sourceImage);
    // The right halves are their own again, the left halves alike; the gamma still applies.
    EXPECT_NEAR(greyAt(*back[0]->sourceImage, 6, 0), 0x20, 2);
    // Column 6 lies in the right half, where the pictures differ, and column 2 in the left half,
    // where they agree. Both reads use the opaque row, so hardly any rounding comes in.
    EXPECT_NEAR(greyAt(*back[1]->sourceImage, 6, 0), 0xe0, 2);
    EXPECT_EQ(greyAt(*back[0]->sourceImage, 2, 0), greyAt(*back[1]->sourceImage, 2, 0));
    EXPECT_FLOAT_EQ(back[0]->gamma, 2.0f);
    // Gamma took effect from the file alone: nothing is set on the reopened shape before its
    // output is asked for.
    EXPECT_NEAR(greyAt(back[0]->outputImage(), 2, 0), 64, 3);
}

TEST(PdfImages, PlacedThroughTheCurrentTransformation)
{
    AITranslator t;
    // A 72 x 36 pt image at (72, 144) pt: the unit square scaled and moved by the matrix.
    t.ctm = Transform2(72, 0, 0, 36, 72, 144);
    // The 4 x 2 pixels have no say in the placed size, which comes from the matrix alone.
    QImage img(4, 2, QImage::Format_Grayscale8);
    img.fill(128);
    std::unique_ptr<BitmapShape> s(t.placeImage(img, Point2(0, 0)));
    ASSERT_TRUE(s);
    // The bounds have to be brought up to date before they are read.
    s->updateBounds();
    // Points become millimetres at 25.4 / 72: 72 pt is 25.4 mm, 144 pt is 50.8 mm and 36 pt is
    // 12.7 mm.
    const Rect2 b = s->bounds;
    EXPECT_NEAR(b.x, 25.4, 1e-3);
    EXPECT_NEAR(b.y, 50.8, 1e-3);
    EXPECT_NEAR(b.width, 25.4, 1e-3);
    EXPECT_NEAR(b.height, 12.7, 1e-3);
}

TEST(PdfImages, InlineImages)
{
    // The pixel bytes are joined on with an explicit length because they begin with zeros, which
    // would end a plain literal.
    const QByteArray content = QByteArray("q\nBI\n/W 2\n/H 1\n/BPC 8\n/CS /RGB\nID ") + QByteArray("\x00\x00\xff\xff\xff\xff", 6)
                             + QByteArray(" EI Q\n");
    {
        SCOPED_TRACE("one image");
        AITranslator t;
        GroupShape group;
        t.currentGroup = &group;
        // "q" and "BI" with their line ends take 2 + 3 bytes, so reading starts at "/W".
        qint64 offset = 5; // after the "BI" line
        t.readInlineImage(nullptr, content, offset);
        EXPECT_EQ(group.childCount(), 1);
        // The offset is passed by reference and is left just behind EI, so the caller goes on with
        // the Q operator.
        EXPECT_EQ(content.mid(int(offset), 2), QByteArray(" Q"));
    }
    {
        SCOPED_TRACE("no EI: the rest is skipped, never before the start");
        AITranslator t;
        GroupShape group;
        t.currentGroup = &group;
        const QByteArray shortContent = "ID";
        // There is neither a dictionary nor an EI here. The offset may move on to the end but must
        // not turn negative, as the caller goes on reading from it.
        qint64 offset = 0;
        t.readInlineImage(nullptr, shortContent, offset);
        EXPECT_GE(offset, 0);
        EXPECT_EQ(group.childCount(), 0);
    }
}

// Inline pictures wherever they stand in the content: the operators before and after them on
// the same line still run. Each picture's rows are given from its top.
TEST(PdfImages, InlineImagesWithinContentLines)
{
    // Header of a one-pixel grey picture; a row adds the pixel byte and the EI. Lengths such as 64
    // and 40 in the table count the whole content, so that zero pixel bytes are kept. In the
    // stencil row, 0F is 00001111: bits at 0 paint and read as black, bits at 1 read as 255, and
    // the missing /BPC is taken as one bit.
    const QByteArray grey = "BI /W 1 /H 1 /CS /G /BPC 8 ID ";
    // notes: the pictures said to be left out.
    const struct { const char *name; QByteArray content; int paths; QVector<QVector<int>> pictures; int notes = 0; } rows[] = {
        {"between operators", "0 0 m 72 0 l " + grey + "\x40 EI S", 1, {{64}}},
        // 'E', 'I' and a blank are grey 69, 73 and 32: the known length ends the data, not them.
        {"data holding EI", "BI /W 3 /H 1 /CS /G /BPC 8 ID EI  EI 0 0 m 72 0 l S", 1, {{69, 73, 32}}},
        {"long keys, EI at the very end",
         QByteArray("BI /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 ID \x10\x20 EI"), 0, {{16, 32}}},
        {"two on one line", grey + "\x40 EI " + grey + "\x80 EI", 0, {{64}, {128}}},
        {"arrays and other keys",
         QByteArray("BI /W 1 /H 1 /CS /RGB /BPC 8 /D [0 1 0 1 0 1] /I false ID \xff\xff\xff EI", 64), 0, {{255}}},
        {"CMYK", QByteArray("BI /W 1 /H 1 /CS /CMYK /BPC 8 ID \x00\x00\x00\x00 EI", 40), 0, {{255}}},
        // Encoded data goes through the stream reader's filters, never read as pixels.
        {"ASCII hex data", "BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 1020> EI 0 0 m 72 0 l S", 1, {{16, 32}}},
        {"EI right after the end marker", "BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 10 20>EI 0 0 m 72 0 l S", 1, {{16, 32}}},
        // "5uEIF" is the group of the bytes 65 81 137 9; white space inside it is no end.
        {"an 'EI' inside ASCII85 text", "BI /W 4 /H 1 /CS /G /BPC 8 /F /A85 ID 5u\nEI\nF~> EI", 0, {{65, 81, 137, 9}}},
        {"a stencil mask without its bits", "BI /W 8 /H 1 /IM true /F /AHx ID 0F> EI", 0, {{0, 0, 0, 0, 255, 255, 255, 255}}},
        {"a filter no reader knows", "BI /W 2 /H 1 /CS /G /BPC 8 /F /Zip ID xy EI 0 0 m 72 0 l S", 1, {}, 1},
        {"JPEG data that does not read", "BI /W 2 /H 1 /CS /G /BPC 8 /F /DCT ID \xff\xd8xy EI", 0, {}, 1},
        {"a BI in a comment is none", "0 0 m 72 0 l S % BI /W 1 /H 1 /CS /G /BPC 8 ID x EI", 1, {}},
        {"a BI in a string is none", "BT (BI) Tj ET 0 0 m 72 0 l S", 1, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AITranslator t;
        GroupShape group;
        // Both groups are the same one, so whatever the content draws at any level can be
        // collected from it afterwards.
        t.rootGroup = t.currentGroup = &group;
        t.runContentStream(nullptr, row.content, 0);
        // A path is counted to prove that the operators around a picture ran: "0 0 m 72 0 l S"
        // must give exactly one, even when the picture beside it is left out.
        int paths = 0;
        QVector<QVector<int>> pictures;
        for (Shape *s : group.leafShapes()) {
            if (s->type() == Shape::Kind_Path)
                ++paths;
            if (s->type() == Shape::Kind_Bitmap) {
                auto *b = static_cast<BitmapShape *>(s);
                ASSERT_TRUE(b->sourceImage);
                // Kept bottom row first, as the design's y axis points up.
                const QImage img = b->sourceImage->mirrored(false, true);
                // Rows of every picture go into one list in the order of the shapes, so two
                // pictures of one pixel give {64}, {128}.
                for (int y = 0; y < img.height(); ++y)
                    pictures << grayRow(img, y);
            }
        }
        EXPECT_EQ(paths, row.paths);
        EXPECT_EQ(pictures, row.pictures);
        // A picture that cannot be read must leave a note, and one that reads must leave none. The
        // notes are printed on failure to show what was dropped.
        EXPECT_EQ(t.importNotes.size(), row.notes) << t.importNotes.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(PdfImages, CcittGroup4ThroughTheTiffWrapper)
{
    QFile f(QStringLiteral(ZT_FORMATS_TEST_DATA "/g4-16x4.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray strip = f.readAll();
    AITranslator t;
    // Filled in by hand, as the fixture is bare fax data without a PDF dictionary. A negative k
    // selects Group 4 coding.
    ImageInfo info;
    info.width = 16;
    info.height = 4;
    info.bitsPerComponent = 1;
    info.filter = "CCITTFaxDecode";
    info.k = -1;
    const QImage img = t.decodeImage(info, strip);
    // Decoding goes through Qt's TIFF support, so a null image for this good strip points to a
    // missing plug-in.
    ASSERT_FALSE(img.isNull()) << "the TIFF image plug-in is missing";
    ASSERT_EQ(img.size(), QSize(16, 4));
    // The picture has white rows at top and bottom, black in the even columns of row 1, and a
    // black bar over columns 4 to 11 of row 2. This shows swapped colours, a shifted row or a
    // reversed bit order at once.
    auto black = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    for (int x = 0; x < 16; ++x) {
        EXPECT_FALSE(black(x, 0)) << x;
        EXPECT_EQ(black(x, 1), x % 2 == 0) << x;
        EXPECT_EQ(black(x, 2), x >= 4 && x < 12) << x;
        EXPECT_FALSE(black(x, 3)) << x;
    }
    // Damaged data and an absurd size give no image.
    t.decodeImage(info, QByteArray("\x00\x01garbage", 9)); // damaged data: no crash
    // 2^20 x 2^20 pixels would take 2^37 bytes even at one bit each. The strip is the good one
    // from above, so the size alone must cause the refusal.
    info.width = 1 << 20;
    info.height = 1 << 20;
    EXPECT_TRUE(t.decodeImage(info, strip).isNull());
}
