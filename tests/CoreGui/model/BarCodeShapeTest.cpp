// Bar codes: the symbology table, content evaluation, the generated SVG and outline, the
// crossed box of a failed encoding, and outlines that a decoder reads back.
#include "BarCodeShape.h"

#include "BarCodeSvgReader.h"
#include "BarCodeSymbology.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "VariableTextFormat.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Encoding a bar code needs several globals: palette, preferences, layer lists and the reader that
// turns generated SVG into a path. SetUp() installs them and TearDown() takes away all but the
// palette, so tests built on this fixture do not depend on which test ran before.
class BarCodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The palette is a global that TearDown() leaves filled; without clearing it, a second
        // test would append 32 more entries.
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        buildLayerLists();
        // The lambda captures nothing and looks up GlobalPrefs at each call, so it must not be
        // called once TearDown() has nulled that pointer; the reader is therefore removed first.
        BarCodeShape::setSvgReader([](const QByteArray &svg) { return readBarCodeSvg(svg, GlobalPrefs); });
    }
    void TearDown() override
    {
        BarCodeShape::setSvgReader(nullptr);
        freeLayerLists();
        // TearDown() runs before the fixture's members are destroyed, so the global is reset while
        // the object it points to still exists.
        GlobalPrefs = nullptr;
    }

    // The width is the full one: the default of 40 gives a halfWidth of 20. No height is taken,
    // because toPath() works out halfHeight itself.
    static std::unique_ptr<BarCodeShape> make(int symbology, const QByteArray &content, float width = 40)
    {
        auto b = std::make_unique<BarCodeShape>();
        b->symbology = symbology;
        b->content = content;
        b->halfWidth = width / 2;
        return b;
    }
    // An outline without vertices passes too, so callers that care must also check the primitives.
    static bool finiteOutline(PathShape *p)
    {
        for (const PathVertex &v : p->verts)
            if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y))
                return false;
        return true;
    }

    std::unique_ptr<Prefs> prefs;
};

// The outline filled even-odd, black on white, a margin of quiet zone around it; y up becomes
// rows down.
QImage rasterise(PathShape *outline, float halfWidth, float halfHeight, float pixelsPerMm)
{
    // The margin is in pixels, not millimetres. At 6 pixels per mm a code 80 mm wide gives an
    // image of 480 + 2 * 40 = 560 pixels.
    const int margin = 40;
    const int w = int(std::ceil(2 * halfWidth * pixelsPerMm)) + 2 * margin;
    const int h = int(std::ceil(2 * halfHeight * pixelsPerMm)) + 2 * margin;
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // The upper edge, y = halfHeight, lands on row 40 and lower points on higher rows; without the
    // flip the symbol would be drawn mirrored.
    auto map = [&](Point2 p) {
        return QPointF(margin + (p.x + halfWidth) * pixelsPerMm, margin + (halfHeight - p.y) * pixelsPerMm);
    };
    // Every closed run of lines is one subpath.
    int last = -1;
    for (const PathPrim &prim : outline->prims) {
        if (prim.start != last) {
            if (last >= 0)
                path.closeSubpath();
            path.moveTo(map(outline->verts.at(prim.start).pos));
        }
        path.lineTo(map(outline->verts.at(prim.end).pos));
        last = prim.end;
    }
    // The loop closes a run only when the next one begins, which leaves the last run to be closed
    // here.
    path.closeSubpath();
    QPainter painter(&image);
    // Without smoothing every pixel is either black or white, so the decoder gets hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, Qt::black);
    return image;
}

} // namespace

// In each row, option is the index of the one option the symbology has among its three, or -1 for
// none; first, last and def are then left at 0 and not compared.
TEST(BarCodeTable, SymbologiesAndOptionRanges)
{
    const QMap<int, BarCodeSymbology> t = buildBarCodeSymbologies();
    ASSERT_EQ(t.size(), 23);
    struct Row { int id; const char *name; int maxLength; bool singleLine, hasText; int option; int first, last, def; };
    const Row rows[] = {
        {2, "2 of 5", 80, true, true, -1, 0, 0, 0},
        {20, "Code 128", 512, false, true, -1, 0, 0, 0},
        {13, "EAN", 18, true, true, 1, 7, 12, 7},
        {37, "UPC E", 17, true, false, 1, 9, 12, 9},
        {55, "PDF417", 1850, false, false, 0, 0, 8, 0},
        {71, "DataMatrix", 2300, false, false, 2, 0, 100, 100},
        {58, "QR Code", 4000, false, false, 0, 1, 4, 1},
        {97, "QR Micro", 17, true, false, 0, 1, 3, 1},
        {142, "Grid Matrix", 1750, false, false, 0, 1, 5, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(t.contains(r.id));
        const BarCodeSymbology &s = t[r.id];
        EXPECT_EQ(s.name, QString::fromLatin1(r.name));
        EXPECT_EQ(s.maxLength, r.maxLength);
        EXPECT_EQ(s.singleLine, r.singleLine);
        EXPECT_EQ(s.hasText, r.hasText);
        // With option at -1 no index matches, so all three options must be absent.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.options[i].present, i == r.option) << i;
        if (r.option < 0)
            continue;
        const BarCodeOption &o = s.options[r.option];
        EXPECT_EQ(o.values.first(), r.first);
        EXPECT_EQ(o.values.last(), r.last);
        EXPECT_EQ(o.defaultValue, r.def);
    }
    EXPECT_EQ(t[58].options[0].valueNames,
              QStringList({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                           QStringLiteral("Very High")}));
    // PDF417 has a single value name although its values run from 0 to 8, so valueNames can be
    // shorter than values and must not be indexed by value unchecked.
    EXPECT_EQ(t[55].options[0].valueNames, QStringList(QStringLiteral("Auto")));
    EXPECT_EQ(t[71].options[2].kind, BarCodeOption::Kind_Switch);
    // Ordered by id.
    EXPECT_EQ(t.firstKey(), 2);
    EXPECT_EQ(t.lastKey(), 145);

    // Both ends belong to the range, and a last value below the first gives an empty list rather
    // than counting down.
    EXPECT_EQ(barCodeOptionRange(1, 4), QVector<int>({1, 2, 3, 4}));
    EXPECT_EQ(barCodeOptionRange(0, 0), QVector<int>({0}));
    EXPECT_TRUE(barCodeOptionRange(3, 2).isEmpty());
}

TEST(BarCodeContent, ControlCharacterNames)
{
    // A name in angle brackets becomes the one character it stands for, and whatever does not form
    // a known name stays as typed. In "<<CR>" the first bracket begins no name and is kept, while
    // the second starts a valid one.
    struct Case { const char *content; QString expected; };
    const Case cases[] = {
        {"A<GS>B", QStringLiteral("A") + QChar(29) + QStringLiteral("B")},
        {"<NUL><US>", QString(QChar(0)) + QChar(31)},
        {"A<XY>B", QStringLiteral("A<XY>B")},     // not a name: as typed
        {"<ABCDEFG>", QStringLiteral("<ABCDEFG>")}, // longer than any name
        {"x<", QStringLiteral("x<")},
        {"<<CR>", QStringLiteral("<") + QChar(13)},
        {"a>b", QStringLiteral("a>b")},
    };
    BarCodeShape b;
    b.processControlChars = true;
    for (const Case &c : cases) {
        b.content = c.content;
        const QByteArray bytes = b.evaluatedContent();
        // The size is passed explicitly because "<NUL>" yields a zero byte, at which a conversion
        // from a plain C string would stop.
        EXPECT_EQ(QString::fromUtf8(bytes.constData(), bytes.size()), c.expected) << c.content;
    }
    b.content = "A<GS>B";
    // Six typed characters shrink to three bytes, with the separator, 29, in the middle.
    EXPECT_EQ(b.evaluatedContent().size(), 3);
    EXPECT_EQ(b.evaluatedContent().at(1), char(29));
    b.processControlChars = false;
    EXPECT_EQ(b.evaluatedContent(), QByteArray("A<GS>B"));
}

TEST(BarCodeContent, SerialNumberModeAddsTheOffset)
{
    // The counter is shared by the whole program, so it is put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early and skip that.
    const qint32 saved = VariableTextCounter;
    VariableTextCounter = 5;
    BarCodeShape b;
    b.content = "7";
    b.contentMode = 3;
    b.variableOffset = 2;
    // Until the program installs its formatter the pattern stands; with one, counter + offset.
    const QString expected = formatSerialNumber(QStringLiteral("7"), 7);
    EXPECT_EQ(QString::fromUtf8(b.evaluatedContent()), expected);
    VariableTextCounter = saved;
}

TEST_F(BarCodes, QrCodeIsManyClosedRectanglesInASquareBox)
{
    auto b = make(58, "abc");
    PathShape *outline = b->toPath();
    ASSERT_TRUE(outline);
    EXPECT_TRUE(b->lastError.isEmpty()) << b->lastError.toStdString();
    // make() sets only halfWidth, so a matching height shows that toPath() took it from the
    // symbol's proportions.
    EXPECT_NEAR(b->halfHeight, b->halfWidth, 1e-4);
    // Each module run is a closed rectangle of four lines.
    EXPECT_GT(outline->prims.size(), 100);
    EXPECT_EQ(outline->prims.size() % 4, 0);
    // As many vertices as lines means that each rectangle has its own four corners and neighbours
    // share none.
    EXPECT_EQ(outline->verts.size(), outline->prims.size());
    for (const PathVertex &v : outline->verts) {
        EXPECT_LE(std::fabs(v.pos.x), b->halfWidth + 1e-3);
        EXPECT_LE(std::fabs(v.pos.y), b->halfHeight + 1e-3);
    }
    const Rect2 box = outline->boundingBox();
    EXPECT_NEAR(box.width, 40, 1e-3);
    EXPECT_NEAR(box.height, 40, 1e-3);
}

TEST_F(BarCodes, EmptyContentEncodesABlank)
{
    auto empty = make(58, "");
    auto blank = make(58, " ");
    ASSERT_TRUE(empty->toPath());
    ASSERT_TRUE(blank->toPath());
    EXPECT_GT(empty->toPath()->prims.size(), 4);
    // Comparing the vertices shows that empty content gives the very symbol of a single space, not
    // merely some valid one.
    EXPECT_EQ(empty->toPath()->verts.items(), blank->toPath()->verts.items());
}

TEST_F(BarCodes, FailuresGiveTheCrossedBoxAndTheEncodersMessage)
{
    struct Case { const char *name; int symbology; QByteArray content; };
    // 5000 characters exceed the 4000 that the symbology table allows a QR code, an EAN takes
    // digits, and 9999 is beyond the last id in the table.
    const Case cases[] = {
        {"too long", 58, QByteArray(5000, 'a')},
        {"letters in an EAN", 13, "ABC"},
        {"unknown symbology", 9999, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = make(c.symbology, c.content, 20);
        PathShape *outline = b->toPath();
        ASSERT_TRUE(outline);
        // A failed encoding still returns an outline, made of two lines. From a width of 20 the
        // box reaches from -10 to 10 both ways, as its halfHeight is set equal to halfWidth.
        // Callers must look at lastError to tell it from a symbol.
        ASSERT_EQ(outline->prims.size(), 2);
        EXPECT_EQ(outline->verts.at(0).pos, Point2(-10, -10));
        EXPECT_EQ(outline->verts.at(1).pos, Point2(10, 10));
        EXPECT_FLOAT_EQ(b->halfHeight, 10);
        EXPECT_FALSE(b->lastError.isEmpty());
        // The text after the encoder's number.
        EXPECT_FALSE(b->lastError.startsWith(QLatin1String("Error"))) << b->lastError.toStdString();
    }
    // A warning is a failure too: an Aztec code given an error correction level it does not
    // have is made with the default level, which the user did not ask for.
    auto warned = make(92, "ABC");
    warned->option1 = 9;
    EXPECT_EQ(warned->toPath()->prims.size(), 2);
    EXPECT_EQ(warned->lastError, QStringLiteral("Invalid error correction level - using default instead"));
}

TEST_F(BarCodes, ABoxOfNoWidthHasNoNaN)
{
    // The default width is 0: the crossed box has no area to fit by, and a symbol no box.
    for (const QByteArray &content : {QByteArray("abc"), QByteArray(5000, 'a')}) {
        BarCodeShape b;
        b.content = content;
        PathShape *outline = b.toPath();
        ASSERT_TRUE(outline);
        EXPECT_TRUE(finiteOutline(outline));
        EXPECT_TRUE(outline->prims.isEmpty());
        EXPECT_FLOAT_EQ(b.halfHeight, 0);
        b.updateBounds();
        EXPECT_TRUE(std::isfinite(b.bounds.width) && std::isfinite(b.bounds.height));
    }
}

TEST_F(BarCodes, GeneratedSvg)
{
    auto code = make(20, "AB");
    const QByteArray svg = code->encodeSvg("AB");
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_TRUE(svg.startsWith("<?xml version=\"1.0\" standalone=\"no\"?>\n<!DOCTYPE svg PUBLIC "
                               "\"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                               "<svg width=\""));
    EXPECT_TRUE(svg.contains("\" stroke=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
                             "<g id=\"barcode\" fill=\"#000000\">\n  <path d=\"M"));
    EXPECT_TRUE(svg.contains("\"/>\n\n<text x=\""));
    EXPECT_TRUE(svg.contains("text-anchor=\"middle\" font-family=\"Arial, sans-serif\" font-size=\""));
    EXPECT_TRUE(svg.contains(">AB</text>"));
    EXPECT_TRUE(svg.endsWith("</text>\n</g>\n</svg>\n"));
    // One rectangle as the encoder draws it: M x y h w v h h-w Z.
    const QRegularExpression rect(QStringLiteral("M[-0-9.e]+ [-0-9.e]+h[0-9.e]+v[0-9.e]+h-[0-9.e]+Z"));
    EXPECT_TRUE(rect.match(QString::fromUtf8(svg)).hasMatch());

    auto ean = make(13, "5901234123457");
    EXPECT_TRUE(ean->encodeSvg(ean->content).contains("font-family=\"monospace\""));
    auto noText = make(20, "AB");
    noText->showText = false;
    EXPECT_FALSE(noText->encodeSvg("AB").contains("<text"));
    auto escaped = make(20, "a<&");
    // The readable text is put into XML, where a bare "<" or "&" would make the document
    // malformed.
    EXPECT_TRUE(escaped->encodeSvg("a<&").contains(">a&lt;&amp;</text>"));
}

TEST_F(BarCodes, ChangesReencodeOnTheNextOutline)
{
    auto b = make(58, "abc");
    // The vertices are copied by value, so they can still be compared after the outline has been
    // rebuilt.
    const QVector<PathVertex> first = b->toPath()->verts.items();
    b->setContentMode(1);
    EXPECT_TRUE(b->stateFlags & Shape::outlineStale);
    b->content = "yyyy";
    // The content is assigned directly, which tells the shape nothing, so markModified() has to
    // follow. setContentMode() and setSettings() mark the outline stale themselves.
    b->markModified();
    EXPECT_NE(b->toPath()->verts.items(), first);
    BarCodeSettings s = b->settings();
    s.symbology = 71;
    b->setSettings(s);
    EXPECT_TRUE(b->stateFlags & Shape::outlineStale);
}

TEST_F(BarCodes, CloneCopiesSettingsButNoLogo)
{
    auto b = make(71, "data");
    b->option3 = 100;
    b->showText = false;
    b->processControlChars = true;
    b->contentMode = 2;
    b->variableOffset = 4;
    auto *logo = new PathShape;
    // The logo gets a cut setting of its own, copied from that of a layer, so it does not share
    // the layer's object.
    logo->cutSetting = new CutSetting(*layerCutSetting(3, false));
    b->setLogo(logo);
    std::unique_ptr<Shape> copy(b->clone());
    auto *c = static_cast<BarCodeShape *>(copy.get());
    EXPECT_EQ(c->symbology, 71);
    EXPECT_EQ(c->option3, 100);
    EXPECT_FALSE(c->showText);
    EXPECT_TRUE(c->processControlChars);
    EXPECT_EQ(c->contentMode, 2);
    EXPECT_EQ(c->variableOffset, 4);
    EXPECT_EQ(c->content, QByteArray("data"));
    EXPECT_EQ(c->logo, nullptr);
    // The copy is due to encode for itself on first use instead of relying on the source's
    // outline.
    EXPECT_TRUE(c->stateFlags & Shape::outlineStale);
}

// Runs the whole chain: content is encoded to SVG, read back as an outline, painted into an image
// and decoded by ZXing. Wrong sizes, lost rectangles or a flipped axis would show up here even if
// the outline looked plausible by its counts.
TEST_F(BarCodes, OutlinesDecodeToTheirContent)
{
    struct Case { const char *name; int symbology; QByteArray content; };
    const Case cases[] = {
        {"QR Code", 58, "abc"},
        {"Data Matrix", 71, "Zentrel DM"},
        {"Aztec", 92, "Aztec text"},
        {"PDF417", 55, "PDF417 text"},
        {"Code 128", 20, "Zentrel-128"},
        {"Code 39", 9, "ZT39"},
        {"Code 93", 25, "ZT93"},
        {"CodaBar", 18, "A12345B"},
        {"EAN", 13, "5901234123457"},
        {"UPC A", 34, "012345678905"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = make(c.symbology, c.content, 80);
        // The readable text would add black shapes beside the bars that are no part of the symbol.
        b->showText = false;
        PathShape *outline = b->toPath();
        ASSERT_TRUE(outline);
        // Checked before decoding, so that a failed encoding is reported with the encoder's
        // message and not as an unreadable image.
        ASSERT_TRUE(b->lastError.isEmpty()) << b->lastError.toStdString();
        ASSERT_GT(outline->prims.size(), 4);
        const QImage image = rasterise(outline, b->halfWidth, b->halfHeight, 6);
        ZXing::DecodeHints hints;
        hints.setTryHarder(true);
        // The content "A12345B" includes Codabar's start and stop letters, which must be returned
        // for the texts to match.
        hints.setReturnCodabarStartEnd(true);
        const ZXing::Result result = ZXing::ReadBarcode(
                {image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum, int(image.bytesPerLine())},
                hints);
        ASSERT_TRUE(result.isValid()) << "nothing decoded";
        EXPECT_EQ(QString::fromStdWString(result.text()), QString::fromUtf8(b->evaluatedContent()));
    }
}
