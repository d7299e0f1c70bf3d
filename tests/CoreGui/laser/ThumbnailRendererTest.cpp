// The thumbnail renderer: placement, what it draws and skips, and its indexed forms.
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ThumbnailRenderer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A layer record and the cut setting tied to it. The setting holds a pointer to the record beside
// it, so a Layer has to stay where it was built and must not be copied. The destructor breaks the
// tie before either member goes.
struct Layer
{
    explicit Layer(int index, bool hidden = false) : record(index, Qt::black, 1, false)
    {
        setting.setLayer(&record);
        setting.hide = hidden;
    }
    ~Layer() { setting.setLayer(nullptr); }

    CutLayer record;
    CutSetting setting;
};

// Takes the corner with the smallest x and y. A RectShape is centred on its own origin, so it is
// moved by its centre: a 10 mm square at (10, 10) is translated by (15, 15). A null layer gives a
// shape without a cut setting. The caller must hand the result to an owner.
RectShape *rectAt(Layer *layer, float x, float y, float w, float h)
{
    auto *r = new RectShape(w, h);
    r->translate(Point2(x + w / 2, y + h / 2));
    r->cutSetting = layer ? &layer->setting : nullptr;
    return r;
}

// The box of every pixel darker than light grey; null when there is none.
QRect darkBox(const QImage &image)
{
    // Uniting a null rectangle with another gives the other, so the first dark pixel starts the
    // box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Rounds to the nearest pixel and does not check bounds, so p has to lie inside the image.
bool darkAt(const QImage &image, QPointF p)
{
    return qGray(image.pixel(p.toPoint())) < 200;
}

// Whether anything dark lies within two pixels of p: an outline's pixels round either way.
bool darkNear(const QImage &image, QPointF p)
{
    // A 5 by 5 window centred on p and clipped to the image, so a point on the border can be
    // tested too. If nothing is left after clipping, the loops do not run and the answer is false.
    const QRect around = QRect(p.toPoint() - QPoint(2, 2), QSize(5, 5)).intersected(image.rect());
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 200)
                return true;
        }
    }
    return false;
}

// The tolerance covers the rounding of outlines and a difference between the two types: the right
// edge of a QRect 10 wide at 0 is 9, while that of a QRectF is 10. A failed assertion leaves this
// helper only, not the calling test.
void expectBox(const QRect &box, QRectF expected)
{
    SCOPED_TRACE(testing::Message() << "box " << box.x() << "," << box.y() << " " << box.width()
                                    << "x" << box.height());
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.left(), expected.left(), 1.5);
    EXPECT_NEAR(box.top(), expected.top(), 1.5);
    EXPECT_NEAR(box.right(), expected.right(), 1.5);
    EXPECT_NEAR(box.bottom(), expected.bottom(), 1.5);
}

// Points the global document and preferences at its own members. The destructor body clears both
// globals before the members are destroyed, so neither is left pointing at a dead object.
struct ThumbnailFixture : ::testing::Test
{
    ThumbnailFixture()
    {
        CurrentDocument = &doc;
        GlobalPrefs = &prefs;
    }
    ~ThumbnailFixture() override
    {
        GlobalPrefs = nullptr;
        CurrentDocument = nullptr;
    }

    // Shapes owned by the test, not the document.
    template <typename T> T *own(T *shape)
    {
        // Takes ownership and returns the same pointer with its concrete type, so a shape can be
        // created and kept in one expression.
        owned.emplace_back(shape);
        return shape;
    }

    Prefs prefs;
    Layer visible{0};
    Layer hidden{1, true};
    ProjectDocument doc;   // after the layers: its shapes release them when it goes
    // Declared last and so destroyed first, while the document and the layers that the shapes
    // refer to still exist.
    std::vector<std::unique_ptr<Shape>> owned;
};

} // namespace

// A hidden 100 mm frame sets the bounds; the 10 mm square at (10, 10) lands where the fit and
// the device mirrors put it.
TEST_F(ThumbnailFixture, SquareLandsWhereTheTransformPutsIt)
{
    struct Row { const char *name; bool mirrorX, mirrorY; QPointF centre; };
    // 200 px over 100 mm at 99 %: 1.98 px/mm about the image centre; the square's centre
    // (15, 15) lies 35 mm from the design's centre on both axes.
    const double d = 35.0 * 1.98;
    // d is 69.3, so the plain case puts the centre at (30.7, 169.3): image y grows downwards, so a
    // square low in the design lands near the bottom. Each mirror flips the sign on its own axis.
    const Row rows[] = {
        {"plain: y up", false, false, {100 - d, 100 + d}},
        {"mirror x", true, false, {100 + d, 100 + d}},
        {"mirror y", false, true, {100 - d, 100 - d}},
        {"both", true, true, {100 + d, 100 - d}},
    };
    Shape *frame = own(rectAt(&hidden, 0, 0, 100, 100));
    Shape *square = own(rectAt(&visible, 10, 10, 10, 10));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The mirrors are read from the global preferences, which the fixture points at this
        // object. Both are set on each pass, so nothing carries over from the row before.
        prefs.mirrorX = r.mirrorX;
        prefs.mirrorY = r.mirrorY;
        ThumbnailRenderer renderer;
        renderer.setSize(200, 200);
        renderer.setShapes({frame, square});
        renderer.render(false, false);
        const QPointF mapped = renderer.imageTransform().map(QPointF(15, 15));
        EXPECT_NEAR(mapped.x(), r.centre.x(), 1e-3);
        EXPECT_NEAR(mapped.y(), r.centre.y(), 1e-3);
        const double half = 5.0 * 1.98;
        // The square is 19.8 px wide. Had the frame on the hidden layer been drawn, the box would
        // be about 198 px wide.
        expectBox(darkBox(renderer.image()),
                  QRectF(r.centre - QPointF(half, half), r.centre + QPointF(half, half)));
    }
}

TEST_F(ThumbnailFixture, FitsByTheLimitingSideAndAFlatSetByItsWidth)
{
    // 100 x 50 mm in 256 x 256: scale 256 / 100 x 0.99, white bands above and below.
    Shape *wide = own(rectAt(&visible, 0, 0, 100, 50));
    ThumbnailRenderer renderer;
    renderer.setSize(256, 256);
    renderer.setShapes({wide});
    renderer.render(false, false);
    const double s = 256.0 / 100.0 * 0.99;
    // s is 2.5344, so the outline is about 253.4 px wide and 126.7 px high. The height alone would
    // have allowed twice that scale.
    expectBox(darkBox(renderer.image()),
              QRectF(128 - 50 * s, 128 - 25 * s, 100 * s, 50 * s));
    EXPECT_EQ(renderer.image().format(), QImage::Format_ARGB32_Premultiplied);

    // A horizontal line has no height: its width alone fits it.
    auto *line = own(new PathShape);
    line->cutSetting = &visible.setting;
    line->verts.edit() << PathVertex(Point2(0, 5)) << PathVertex(Point2(50, 5));
    line->prims.edit() << PathPrim{PathPrim::Line, 0, 1};
    // The vertices and primitives were edited directly, so the shape has to be told that its
    // geometry changed.
    line->markChanged();
    renderer.setSize(200, 100);
    renderer.setShapes({line});
    renderer.render(false, false);
    // The 50 mm line gets 200 / 50 x 0.99 = 3.96 px/mm and runs from x 1 to 199 at mid-height. Its
    // zero height must not enter the scale, as that would mean dividing by zero.
    expectBox(darkBox(renderer.image()), QRectF(100 - 99, 50, 198, 0));
}

// Covers a set with no bounds at all and two sets that have bounds but nothing to draw. Both
// render flags are on, so neither of them may bring a skipped shape back.
TEST_F(ThumbnailFixture, NothingToDrawLeavesTheImageWhite)
{
    // The shapes come from a function, so they are made when their row runs.
    struct Row { const char *name; std::function<QVector<Shape *>()> shapes; };
    const Row rows[] = {
        {"no shapes", [] { return QVector<Shape *>(); }},
        {"hidden layer", [&] { return QVector<Shape *>{own(rectAt(&hidden, 0, 0, 10, 10))}; }},
        {"no cut setting", [&] { return QVector<Shape *>{own(rectAt(nullptr, 0, 0, 10, 10))}; }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ThumbnailRenderer renderer;
        renderer.setSize(64, 64);
        renderer.setShapes(r.shapes());
        renderer.render(true, true);
        EXPECT_TRUE(darkBox(renderer.image()).isNull());
        // darkBox ignores light greys, so the corner is also compared with exact white.
        EXPECT_EQ(renderer.image().pixel(0, 0), qRgb(255, 255, 255));
    }
}

// The members belong to the group once added, so only the group goes through own.
TEST_F(ThumbnailFixture, GroupsDrawTheirMembers)
{
    auto *group = own(new GroupShape);
    group->addChild(rectAt(&visible, 0, 0, 10, 10), true);
    group->addChild(rectAt(&visible, 90, 0, 10, 10), true);
    group->addChild(rectAt(&hidden, 40, 0, 20, 10), true);
    ThumbnailRenderer renderer;
    renderer.setSize(200, 20);
    renderer.setShapes({group});
    renderer.render(false, false);
    const QTransform &t = renderer.imageTransform();
    EXPECT_TRUE(darkNear(renderer.image(), t.map(QPointF(0, 5))));
    EXPECT_TRUE(darkNear(renderer.image(), t.map(QPointF(100, 5))));
    // The hidden member's left edge is 30 mm from the nearest visible one, about 59 px, far beyond
    // the two pixels that darkNear searches.
    EXPECT_FALSE(darkNear(renderer.image(), t.map(QPointF(40, 5)))) << "hidden member";
}

// The array makes its copies for drawing, and none may remain in it afterwards.
TEST_F(ThumbnailFixture, ArraysDrawTheirCopiesAndFreeThem)
{
    RectShape *source = rectAt(&visible, 0, 0, 10, 10);
    // The document owns the source from here on, so it must not go through own as well, or it
    // would be deleted twice.
    doc.addShape(source, true);
    ArrayShape array;
    array.params.numCols = 3;
    array.addSources({source});
    ThumbnailRenderer renderer;
    renderer.setSize(200, 200);
    renderer.setShapes({source, &array});
    renderer.render(false, false);
    // Pitch 15 mm: copies at x 15 and 30; the leak checker sees any copy not deleted.
    const QTransform &t = renderer.imageTransform();
    for (float x : {0.0f, 15.0f, 30.0f}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(darkNear(renderer.image(), t.map(QPointF(x, 5))));
    }
    // The middle of the gap between the first square, which ends at 10, and the copy starting at
    // 15. At 4.95 px/mm the nearest outline is about 12 px away.
    EXPECT_FALSE(darkNear(renderer.image(), t.map(QPointF(12.5, 5))));
    EXPECT_TRUE(array.params.instances.isEmpty());
}

namespace {

// Four vertical stripes, one per colour, 10 mm square at 1 px/mm, on the given layer.
BitmapShape *stripes(Layer *layer, const QVector<QRgb> &colours)
{
    QImage img(40, 40, QImage::Format_RGB32);
    // Integer division picks the stripe: with four colours, columns 0 to 9 get the first and 30 to
    // 39 the last. A single colour fills the whole picture.
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y)
            img.setPixel(x, y, colours.at(x * colours.size() / img.width()));
    }
    // 4000 dots per metre are 4 per millimetre, which makes 40 pixels 10 mm.
    img.setDotsPerMeterX(4000);
    img.setDotsPerMeterY(4000);
    auto *b = new BitmapShape;
    b->setPrivateImage(true, true);
    EXPECT_TRUE(b->setImage(img, false, true, false));
    b->cutSetting = layer ? &layer->setting : nullptr;
    b->markChanged();
    return b;
}

// The upper four bits of each channel, which is how the counted table holds colours. 250 (0xFA)
// becomes 240 (0xF0), so stripes of 250 and 240 count as one red.
const QRgb Red = 0xFFF00000, Green = 0xFF00F000, Blue = 0xFF0000F0;

} // namespace

TEST_F(ThumbnailFixture, BitmapsArePicturesOnlyWhenAsked)
{
    BitmapShape *bitmap = own(stripes(&visible, {qRgb(0, 0, 0)}));
    // The pixel positions below rely on this width: 10 mm at 9.9 px/mm give 99 px with a margin of
    // 0.5.
    ASSERT_NEAR(bitmap->width, 10.0f, 1e-4f);
    ThumbnailRenderer renderer;
    renderer.setSize(100, 100);
    renderer.setShapes({bitmap});
    renderer.render(false, true);
    EXPECT_TRUE(darkAt(renderer.image(), QPointF(50, 50))) << "picture drawn";

    // Same shapes, picture flag off: the outline stays and the middle is blank.
    renderer.render(false, false);
    EXPECT_FALSE(darkAt(renderer.image(), QPointF(50, 50))) << "frame only";
    expectBox(darkBox(renderer.image()), QRectF(0.5, 0.5, 99, 99));

    // Picture rows run with the design's y, as the engraving scans them: the first row is the
    // lowest, at the bottom of an unmirrored thumbnail.
    QImage firstRowDark(40, 40, QImage::Format_Grayscale8);
    firstRowDark.fill(255);
    // Ten of the 40 rows are black, a quarter of the height, so the dark band should be 24.75 px
    // high and reach from 74.75 to 99.5.
    for (int y = 0; y < 10; ++y)
        std::memset(firstRowDark.scanLine(y), 0, 40);
    firstRowDark.setDotsPerMeterX(4000);
    firstRowDark.setDotsPerMeterY(4000);
    ASSERT_TRUE(bitmap->setImage(firstRowDark, false, false, false));
    renderer.setShapes({bitmap});
    renderer.render(false, true);
    expectBox(darkBox(renderer.image()), QRectF(0.5, 99.5 - 99 / 4.0, 99, 99 / 4.0));

    // The hidden layer wins over the picture flag, and not even the frame is drawn.
    BitmapShape *onHidden = own(stripes(&hidden, {qRgb(0, 0, 0)}));
    renderer.setShapes({onHidden});
    renderer.render(false, true);
    EXPECT_TRUE(darkBox(renderer.image()).isNull());
}

// The return value counts the colours without the background. With a background index the table
// has that index plus one entries, and the unused ones are near-white. With -1 there is no
// background, and the table is just as long as the count.
TEST_F(ThumbnailFixture, CountColorsBuildsTheTableInScanOrder)
{
    struct Row {
        const char *name;
        int background;
        int count;
        QVector<QRgb> head;   // the table's first entries
        int size;
    };
    const QRgb white = ThumbnailRenderer::NearWhite;
    const Row rows[] = {
        {"background 127", 127, 3, {Red, Green, Blue, white}, 128},
        {"no background: near-white is a colour", -1, 4, {white, Red, Green, Blue}, 4},
        // Colours past the background index share an entry, so every index stays below it.
        {"background 2", 2, 2, {Red, Green, white}, 3},
    };
    // White margins on all sides: the first pixel met is the background.
    BitmapShape *bitmap = own(stripes(&visible, {qRgb(250, 0, 0), Green, qRgb(0, 0, 255), Red}));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ThumbnailRenderer renderer;
        renderer.setSize(60, 50);
        renderer.setShapes({bitmap});
        renderer.render(false, true);
        // Keeps the picture as rendered, because countColors replaces the renderer's image with
        // the indexed one. For the same reason each row has its own renderer.
        const QImage before = renderer.image();
        EXPECT_EQ(renderer.countColors(r.background), r.count);
        const QImage &indexed = renderer.image();
        ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
        ASSERT_EQ(indexed.colorCount(), r.size);
        EXPECT_EQ(indexed.colorTable().mid(0, r.head.size()), r.head);
        for (int i = r.head.size(); i < r.size; ++i)
            EXPECT_EQ(indexed.color(i), white) << i;
        for (int y = 0; y < indexed.height(); ++y) {
            const uchar *line = indexed.constScanLine(y);
            for (int x = 0; x < indexed.width(); ++x) {
                // An index past the table would have no colour, so each pixel is checked. The row
                // with background 2 matters most here, as it has three colours but only indices 0
                // and 1 for them.
                ASSERT_LT(line[x], r.size);
                // With a background index, pure white pixels must all map to it. With -1, white is
                // an ordinary colour with an entry of its own.
                if (before.pixel(x, y) == qRgb(255, 255, 255) && r.background >= 0)
                    ASSERT_EQ(line[x], r.background) << x << "," << y;
            }
        }
    }
}

// The outline is pure black without in-between greys, which would raise the count above 1.
TEST_F(ThumbnailFixture, CountColorsOfABlackDrawing)
{
    Shape *square = own(rectAt(&visible, 0, 0, 10, 10));
    ThumbnailRenderer renderer;
    renderer.setSize(32, 32);
    renderer.setShapes({square});
    renderer.render(false, false);
    EXPECT_EQ(renderer.countColors(127), 1);
    QVector<QRgb> expected(128, ThumbnailRenderer::NearWhite);
    expected[0] = 0xFF000000;
    EXPECT_EQ(renderer.image().colorTable(), expected);
    // The centre of the square is background, since a rectangle is drawn as an outline and not
    // filled.
    EXPECT_EQ(renderer.image().pixelIndex(16, 16), 127);
}

TEST_F(ThumbnailFixture, ToIndexedUsesTheGivenTable)
{
    BitmapShape *bitmap = own(stripes(&visible, {Red, Green, Blue, Red}));
    ThumbnailRenderer renderer;
    renderer.setSize(60, 50);
    renderer.setShapes({bitmap});
    renderer.render(false, true);
    const QTransform &t = renderer.imageTransform();
    // The bitmap is centred on the origin and spans -5 to 5 mm, so its four stripes are 2.5 mm
    // wide. The centres of the first three lie at -3.75, -1.25 and 1.25.
    auto at = [&](float x) { return t.map(QPointF(x, 0)).toPoint(); };
    const QPoint red = at(-3.75f), green = at(-1.25f), blue = at(1.25f);
    // The order differs from the scan order on purpose: red is met first but has to get index 1,
    // its place in the given table.
    renderer.toIndexed({Blue, Red}, 5);
    const QImage &indexed = renderer.image();
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    // The background index gets an entry even past the given table.
    ASSERT_EQ(indexed.colorCount(), 6);
    EXPECT_EQ(indexed.color(0), Blue);
    EXPECT_EQ(indexed.color(5), ThumbnailRenderer::NearWhite);
    EXPECT_EQ(indexed.pixelIndex(red), 1);
    EXPECT_EQ(indexed.pixelIndex(blue), 0);
    // A colour missing from the table falls back to index 0. That is blue's entry here, so green
    // and blue read the same.
    EXPECT_EQ(indexed.pixelIndex(green), 0) << "not in the table";
    // The canvas is wider than the square picture, so this corner lies in the side margin and gets
    // the background index.
    EXPECT_EQ(indexed.pixelIndex(0, 0), 5);
}
