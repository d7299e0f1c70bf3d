// The tracer against pictures drawn by hand: which pixels are ink, the map potrace receives, the
// paths made of its curves, and the same fixtures traced by the potrace command.
#include "ImageTracer.h"

#include "CutSetting.h"
#include "DitherEngine.h"
#include "PathShape.h"
#include "Transform2.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A picture of side pixels, white, with the drawing on top.
QImage tracerPicture(int w, int h, const std::function<void(QPainter &)> &draw,
                     QImage::Format format = QImage::Format_RGB32, QColor background = Qt::white)
{
    QImage img(w, h, format);
    // A new QImage holds uninitialised pixels, so the fill has to come before the drawing. With a
    // transparent background, the pixels the drawing leaves out keep alpha 0, which the
    // transparency cases build on.
    img.fill(background);
    QPainter p(&img);
    draw(p);
    return img;
}

// An integer rectangle is filled without soft edges, so exactly w times h pixels get the grey: 20
// by 20 gives 400, the area the cases expect.
void fillPixels(QPainter &p, int x, int y, int w, int h, int grey)
{
    p.fillRect(QRect(x, y, w, h), QColor(grey, grey, grey));
}

// The sign of the area depends on which way round a path runs, and an outline and its hole may
// differ, so the size alone is compared. The identity keeps it in picture pixels.
float pathArea(PathShape *path)
{
    const Transform2 identity;
    return std::fabs(path->signedArea(&identity));
}

// Sorting makes the comparison independent of the order in which the tracer lists its paths; the
// expected areas are therefore written in ascending order.
std::vector<float> sortedAreas(const QList<PathShape *> &paths)
{
    std::vector<float> areas;
    for (PathShape *p : paths)
        areas.push_back(pathArea(p));
    std::sort(areas.begin(), areas.end());
    return areas;
}

// One row of the table. The options run on a fresh tracer before it gets the picture. The
// tolerance scales with the area: at 0.01 a block of 400 may be off by 4, at 0.5 a speck of 6 by
// 3.
struct TraceCase
{
    const char *name;
    QImage picture;
    std::function<void(ImageTracer &)> options;
    std::vector<float> areas;   // of the paths, ascending
    float tolerance = 0.01f;    // share of each area
};

// The parameter is an index into traceCases() rather than the case itself, so gtest does not have
// to copy or print pictures and lambdas.
class ImageTracerCases : public ::testing::TestWithParam<int>
{
};

// The table is built on the first call and kept, so the range, the test names and the test bodies
// all index the same list.
const std::vector<TraceCase> &traceCases()
{
    // Areas: potrace outlines pixel edges, so a traced block has its pixel count as area; the
    // corners of these blocks stay corners, so the areas hold exactly.
    static const std::vector<TraceCase> cases = {
        {"WhiteHasNoPaths", tracerPicture(40, 40, [](QPainter &) {}), [](ImageTracer &) {}, {}},
        {"BlackSquare", tracerPicture(40, 40, [](QPainter &p) { fillPixels(p, 10, 10, 20, 20, 0); }),
         [](ImageTracer &) {}, {400}},
        {"GreyAboveThresholdIsNoInk",
         tracerPicture(40, 40, [](QPainter &p) { fillPixels(p, 10, 10, 20, 20, 200); }),
         [](ImageTracer &) {}, {}},
        {"BothGreysInTheBand",
         tracerPicture(80, 40, [](QPainter &p) {
             // Both greys, 30 and 100, lie at or below the threshold of 128 and are ink. The next
             // case draws the same two blocks with a cutoff of 50, which takes the 30 out and
             // leaves 900.
             fillPixels(p, 5, 5, 20, 20, 30);
             fillPixels(p, 45, 5, 30, 30, 100);
         }),
         [](ImageTracer &t) { t.threshold = 128; }, {400, 900}},
        {"CutoffLeavesTheDarkestOut",
         tracerPicture(80, 40, [](QPainter &p) {
             fillPixels(p, 5, 5, 20, 20, 30);
             fillPixels(p, 45, 5, 30, 30, 100);
         }),
         [](ImageTracer &t) { t.cutoff = 50; }, {900}},
        {"TransparencyOutlinesAnOpaqueWhiteShape",
         tracerPicture(40, 40, [](QPainter &p) { p.fillRect(QRect(8, 8, 16, 16), Qt::white); },
                       QImage::Format_ARGB32, Qt::transparent),
         [](ImageTracer &t) { t.traceTransparency = true; }, {256}},
        {"WithoutTransparencyTheWhiteShapeIsPaper",
         tracerPicture(40, 40, [](QPainter &p) { p.fillRect(QRect(8, 8, 16, 16), Qt::white); },
                       QImage::Format_ARGB32, Qt::transparent),
         [](ImageTracer &) {}, {}},
        {"TurdSizeDropsFiveKeepsSix",
         tracerPicture(40, 40, [](QPainter &p) {
             fillPixels(p, 5, 5, 1, 5, 0);     // 5 pixels
             fillPixels(p, 20, 20, 2, 3, 0);   // 6 pixels
         }),
         // Too small for its corners to stay: the count decides.
         [](ImageTracer &t) { t.turdSize = 5; }, {6}, 0.5f},
        {"RingIsTwoPaths",
         tracerPicture(60, 60, [](QPainter &p) {
             // The outer path has the area of the whole block, 40 by 40 = 1600, and the hole is a
             // path of its own with 400. The ink itself would be 1200, which is not what either
             // path measures.
             fillPixels(p, 10, 10, 40, 40, 0);
             fillPixels(p, 20, 20, 20, 20, 255);
         }),
         [](ImageTracer &) {}, {400, 1600}},
        {"CropStaysInsideThePicture",
         tracerPicture(20, 20, [](QPainter &p) { fillPixels(p, 0, 0, 20, 20, 0); }),
         [](ImageTracer &t) {
             // The crop reaches past three sides of the picture. Clipped to it, all 20 columns and
             // the rows 15 to 19 remain, and 20 by 5 gives 100.
             t.cropEnabled = true;
             t.cropRect = Rect2(-7.5f, 15.0f, 100.0f, 100.0f);
         },
         {100}},
        {"CropPastThePictureIsEmpty",
         tracerPicture(20, 20, [](QPainter &p) { fillPixels(p, 0, 0, 20, 20, 0); }),
         [](ImageTracer &t) {
             // The crop starts at 30, beyond the 20 pixels of the picture. Nothing is left to
             // trace, yet trace() still reports success, as it does for a white page.
             t.cropEnabled = true;
             t.cropRect = Rect2(30, 30, 10, 10);
         },
         {}},
    };
    return cases;
}

TEST_P(ImageTracerCases, TracesTheInk)
{
    const TraceCase &c = traceCases().at(size_t(GetParam()));
    ImageTracer tracer;
    c.options(tracer);
    tracer.setImage(c.picture);
    ASSERT_TRUE(tracer.trace());
    const std::vector<float> areas = sortedAreas(tracer.results);
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], c.areas[i], c.areas[i] * c.tolerance) << "path " << i;
}

INSTANTIATE_TEST_SUITE_P(ImageTracer, ImageTracerCases,
                         ::testing::Range(0, int(traceCases().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // The case name becomes part of the test name, so gtest requires it
                             // to be unique and made of letters, digits and underscores.
                             return std::string(traceCases().at(size_t(info.param)).name);
                         });

TEST(ImageTracer, CornerPathIsTwoLinesPerSegmentClosingOnVertexZero)
{
    ImageTracer tracer;
    tracer.setImage(tracerPicture(40, 40, [](QPainter &p) { fillPixels(p, 10, 10, 20, 20, 0); }));
    ASSERT_TRUE(tracer.trace());
    ASSERT_EQ(tracer.results.size(), 1);
    PathShape *square = tracer.results.first();
    // Four corners, each a line in and a line out.
    ASSERT_EQ(square->prims.size(), 8);
    ASSERT_EQ(square->verts.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const PathPrim &prim = square->prims.at(i);
        EXPECT_EQ(prim.kind, PathPrim::Line);
        EXPECT_EQ(prim.start, i);
        EXPECT_EQ(prim.end, (i + 1) % 8);
    }
    // The corners lie on the pixel edges, in picture pixels with y down the rows.
    QVector<Point2> corners;
    // The corners sit at the odd vertices; the even ones lie between them on the edges. Pixels 10
    // to 29 are black, so the far edge is at 30.
    for (int i = 1; i < 8; i += 2)
        corners << square->verts.at(i).pos;
    for (Point2 expected : {Point2(10, 10), Point2(30, 10), Point2(30, 30), Point2(10, 30)})
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](Point2 c) {
            return std::fabs(c.x - expected.x) < 1e-4f && std::fabs(c.y - expected.y) < 1e-4f;
        })) << expected.x << "," << expected.y;
    for (const PathVertex &v : square->verts.items()) {
        // Vertices between straight lines carry (1, 0) in both handles as filler. The curve test
        // below uses that value to tell handles that were set from those that were not.
        EXPECT_EQ(v.cp1, Point2(1, 0));
        EXPECT_EQ(v.cp2, Point2(1, 0));
    }
}

TEST(ImageTracer, CurvesCloseOnVertexZeroWithItsHandle)
{
    // Smoothing trims the staircase of the edge by about half a pixel's corner a step; large
    // enough a disk keeps that under 1 % of its ink.
    const QImage picture = tracerPicture(200, 200, [](QPainter &p) {
        // A pen would add its own width to the disk and so change the ink.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(100, 100), 80, 80);
    });
    // The reference is the number of pixels really drawn, not pi times 80 squared, so the
    // rasterising error of the disk does not count against the tracer. Without antialiasing each
    // pixel is either black or white, and the exact grey limit makes no difference here.
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) <= 128;
    ImageTracer tracer;
    tracer.setImage(picture);
    ASSERT_TRUE(tracer.trace());
    ASSERT_EQ(tracer.results.size(), 1);
    PathShape *disk = tracer.results.first();
    ASSERT_FALSE(disk->prims.isEmpty());
    const PathPrim last = disk->prims.at(disk->prims.size() - 1);
    EXPECT_EQ(last.end, 0);
    int cubics = 0;
    for (const PathPrim &prim : disk->prims.items()) {
        if (prim.kind != PathPrim::Cubic)
            continue;
        ++cubics;
        // A cubic's handles are set, never the line filler.
        EXPECT_NE(disk->verts.at(prim.start).cp1, Point2(1, 0));
        EXPECT_NE(disk->verts.at(prim.end).cp2, Point2(1, 0));
    }
    // Without a cubic the loop above would have checked nothing and still passed.
    EXPECT_GT(cubics, 0);
    EXPECT_NEAR(pathArea(disk), ink, ink * 0.01f);
}

TEST(ImageTracer, CurveOptZeroTurnsOptimisationOff)
{
    const QImage disk = tracerPicture(200, 200, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(100, 100), 80, 80);
    });
    auto segments = [&](float curveOpt) {
        // A new tracer for each value keeps the two runs independent. An empty result counts as 0
        // segments, so a failed trace shows as a failed check instead of a read past the end of
        // the list.
        ImageTracer tracer;
        tracer.curveOpt = curveOpt;
        tracer.setImage(disk);
        EXPECT_TRUE(tracer.trace());
        return tracer.results.isEmpty() ? 0 : tracer.results.first()->prims.size();
    };
    // Optimisation joins the curve segments of a circle into a few long ones.
    EXPECT_GT(segments(0.0f), segments(0.2f));
}

TEST(ImageTracer, ResultsTakeTheCutSettingAndARetraceReplacesThem)
{
    ImageTracer tracer;
    CutSetting layer;
    CutSetting *setting = &layer;
    tracer.cutSetting = setting;
    tracer.setImage(tracerPicture(40, 40, [](QPainter &p) { fillPixels(p, 10, 10, 20, 20, 0); }));
    ASSERT_TRUE(tracer.trace());
    ASSERT_EQ(tracer.results.size(), 1);
    EXPECT_EQ(tracer.results.first()->cutSetting, setting);
    // With both limits at 0 just pure black is ink. The block has grey 0, so finding it shows that
    // the band includes both of its ends.
    tracer.threshold = 0;
    tracer.cutoff = 0;
    tracer.setImage(tracerPicture(40, 40, [](QPainter &p) { fillPixels(p, 0, 0, 10, 10, 0); }));
    ASSERT_TRUE(tracer.trace());
    // Had the second trace added to the first, there would be two paths.
    EXPECT_EQ(tracer.results.size(), 1);
}

TEST(ImageTracer, TransparencyChangedAfterSetImageIsPreparedAgain)
{
    ImageTracer tracer;
    tracer.setImage(tracerPicture(40, 40, [](QPainter &p) { p.fillRect(QRect(8, 8, 16, 16), Qt::white); },
                                  QImage::Format_ARGB32, Qt::transparent));
    ASSERT_TRUE(tracer.trace());
    EXPECT_TRUE(tracer.results.isEmpty());
    // The picture is not set again. White on transparent is paper without this option and ink with
    // it, so a map prepared under the old setting would give no path.
    tracer.traceTransparency = true;
    ASSERT_TRUE(tracer.trace());
    EXPECT_EQ(tracer.results.size(), 1);
}

TEST(ImageTracer, EmptyPictureFails)
{
    ImageTracer tracer;
    // A tracer that was never given a picture has to fail in the same way as one given a null
    // picture below.
    EXPECT_FALSE(tracer.trace());
    tracer.setImage(QImage());
    EXPECT_FALSE(tracer.trace());
    EXPECT_TRUE(tracer.results.isEmpty());
}

TEST(ImageTracer, CropBoundsRoundHalfAwayFromZero)
{
    ImageTracer tracer;
    tracer.setImage(tracerPicture(20, 20, [](QPainter &p) { fillPixels(p, 0, 0, 20, 20, 0); }));
    tracer.cropEnabled = true;
    // x from round(2.5) = 3 to round(7.5) = 8, y from round(3.5) = 4 to round(9.5) = 10.
    tracer.cropRect = Rect2(2.5f, 3.5f, 5.0f, 6.0f);
    ASSERT_TRUE(tracer.trace());
    ASSERT_EQ(tracer.results.size(), 1);
    const Rect2 box = tracer.results.first()->boundingBox();
    // This is the edge that tells the rounding rules apart: half to even would turn 2.5 into 2.
    // The other three, 3.5, 7.5 and 9.5, come out as 4, 8 and 10 under either rule.
    EXPECT_NEAR(box.x, 3, 1e-4);
    EXPECT_NEAR(box.y, 4, 1e-4);
    EXPECT_NEAR(box.right(), 8, 1e-4);
    // Here top() is the larger y, the origin plus the height, as y runs down the rows.
    EXPECT_NEAR(box.top(), 10, 1e-4);
}

// Sketch mode hands potrace the adaptive conversion's set bits, whatever the cutoff.
TEST(ImageTracer, SketchMapIsTheAdaptiveConversion)
{
    QImage page(90, 60, QImage::Format_Grayscale8);
    // A ramp from 230 at the left down to 230 - 2 * 89 = 52 at the right, which stays within a
    // byte. The dark bar drawn over it is 2 pixels high.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.scanLine(y)[x] = uchar(230 - 2 * x);
    {
        // The painter lives in its own scope so that it has finished with the page before the
        // tracer and the engine read it.
        QPainter p(&page);
        p.fillRect(QRect(10, 28, 70, 2), Qt::black);
    }
    ImageTracer tracer;
    tracer.sketchTrace = true;
    // The threshold is also what the engine gets below. In normal mode a cutoff of 200 above a
    // threshold of 40 would leave no grey as ink, so any set bit shows that the cutoff plays no
    // part here.
    tracer.threshold = 40;
    tracer.cutoff = 200;
    tracer.setImage(page);
    // This step fills the map without tracing it, which is all the comparison needs.
    ASSERT_TRUE(tracer.ImageToPotrace());
    DitherEngine engine;
    engine.init(1.0f);
    const QImage bits = engine.sketch(page, 40);
    const unsigned long *words = tracer.bitmapWords();
    int differing = 0, set = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // The two layouts number their bits from opposite ends. For x = 10 the conversion has
            // bit 2 of byte 1, lowest bit first, while the map has bit 53 of word 0, highest bit
            // first. The map side takes unsigned long to have 64 bits.
            const bool expected = bits.constScanLine(y)[x >> 3] & (1 << (x & 7));
            const bool got = words[y * tracer.wordsPerLine() + x / 64] & (1ul << (63 - x % 64));
            differing += expected != got;
            set += got;
        }
    EXPECT_EQ(differing, 0);
    // An all-empty or all-full map could match for trivial reasons, so some pixels have to be set
    // and some not.
    EXPECT_GT(set, 0);
    EXPECT_LT(set, page.width() * page.height());
}

// The words potrace reads: (w + 63) / 64 to a line, the first pixel in the most significant bit.
TEST(ImageTracer, MapFollowsPotraceWordLayout)
{
    QImage img(70, 2, QImage::Format_Grayscale8);
    img.fill(255);
    // The pixels sit around the word boundary: 0 and 63 are the ends of the first word, 64 opens
    // the second and 69 is the last of the row.
    for (int x : {0, 9, 63, 64, 69})
        img.scanLine(1)[x] = 0;
    ImageTracer tracer;
    tracer.setImage(img);
    ASSERT_TRUE(tracer.ImageToPotrace());
    ASSERT_EQ(tracer.wordsPerLine(), 2);
    ASSERT_EQ(tracer.bitmapWidth(), 70);
    ASSERT_EQ(tracer.bitmapHeight(), 2);
    const unsigned long *w = tracer.bitmapWords();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], 0ul);
    EXPECT_EQ(w[1], 0ul);
    // Row 1 starts at word 2, after the two words of row 0. Pixel 9 is bit 63 - 9 = 54 and pixel
    // 63 is bit 0. In the next word, pixel 69 is its sixth pixel, bit 63 - 5 = 58.
    EXPECT_EQ(w[2], (1ul << 63) | (1ul << 54) | 1ul);
    EXPECT_EQ(w[3], (1ul << 63) | (1ul << 58));

    // Cleared on every fill: a crop that leaves the pixels out leaves no bits.
    tracer.cropEnabled = true;
    // The crop keeps the columns 1 to 62, so of the five pixels just 9 remains. Its bit stays at
    // 54: cropping blanks the map around it but does not shift it.
    tracer.cropRect = Rect2(1, 0, 62, 2);
    ASSERT_TRUE(tracer.ImageToPotrace());
    // The map is reused for the same picture, so what the first fill left in it would remain if it
    // were not cleared.
    EXPECT_EQ(w, tracer.bitmapWords());
    EXPECT_EQ(tracer.bitmapWords()[2], 1ul << 54);
    EXPECT_EQ(tracer.bitmapWords()[3], 0ul);
}

// The areas of the subpaths of the potrace command's SVG paths ("M", "m", "c", "l", "z"; the
// relative forms are the ones it writes), curves flattened in 64 steps, times the area scale.
std::vector<float> svgSubpathAreas(const QString &svg)
{
    std::vector<float> areas;
    const QRegularExpressionMatch scale =
            QRegularExpression(QStringLiteral("scale\\(([-0-9.]+),([-0-9.]+)\\)")).match(svg);
    // The coordinates are written in scaled units, and an area grows with both factors:
    // scale(0.01,-0.01) means times 0.0001. The absolute value drops the sign that comes from
    // flipping y.
    const double areaScale = scale.hasMatch() ? std::fabs(scale.captured(1).toDouble() * scale.captured(2).toDouble()) : 1.0;
    QRegularExpressionMatchIterator paths = QRegularExpression(QStringLiteral("d=\"([^\"]*)\"")).globalMatch(svg);
    // A minus sign starts a new number even without a space before it, so "5-3" gives 5 and -3.
    const QRegularExpression token(QStringLiteral("[MmcClLzZ]|-?[0-9.]+"));
    while (paths.hasNext()) {
        QStringList tokens;
        QRegularExpressionMatchIterator t = token.globalMatch(paths.next().captured(1));
        while (t.hasNext())
            tokens << t.next().captured(0);
        double cx = 0, cy = 0, twice = 0;
        bool open = false;
        QChar command;
        // Adds the subpath just finished and resets the sum. It does nothing when no subpath is
        // open, so a moveto right after a z does not add a second area.
        auto close = [&] {
            if (open)
                areas.push_back(float(std::fabs(twice) / 2 * areaScale));
            twice = 0;
            open = false;
        };
        // Sums twice the signed area edge by edge as cross products. For the square (0,0), (2,0),
        // (2,2), (0,2) the edges give 0, 4, 4 and 0, and half of 8 is the area 4.
        auto lineTo = [&](double x, double y) {
            twice += cx * y - x * cy;
            cx = x;
            cy = y;
        };
        int i = 0;
        // Every call uses up one token, so the order of the calls is the order of the coordinates.
        // Declarators in one declaration are evaluated from left to right, which keeps x before y
        // in the lines below.
        auto number = [&] { return tokens.at(i++).toDouble(); };
        double sx = 0, sy = 0;
        while (i < tokens.size()) {
            // Without a new letter the last command goes on: a c followed by twelve numbers is two
            // curves.
            if (tokens.at(i).at(0).isLetter())
                command = tokens.at(i++).at(0);
            if (command == QLatin1Char('z') || command == QLatin1Char('Z')) {
                // The closing edge back to the start belongs to the area. It also moves the
                // current point there, which is where a following relative m counts from.
                lineTo(sx, sy);
                close();
                continue;
            }
            if (command == QLatin1Char('M') || command == QLatin1Char('m')) {
                close();
                const double x = number(), y = number();
                cx = command == QLatin1Char('M') ? x : cx + x;
                cy = command == QLatin1Char('M') ? y : cy + y;
                sx = cx;
                sy = cy;
                open = true;
                // In SVG further number pairs after a moveto are lines, so the command changes to
                // the line form of the same kind.
                command = command == QLatin1Char('M') ? QLatin1Char('L') : QLatin1Char('l');
            } else if (command == QLatin1Char('l')) {
                const double x = number(), y = number();
                lineTo(cx + x, cy + y);
            } else if (command == QLatin1Char('c')) {
                // All three points of a relative curve count from its start, not from one another.
                // The start is copied because lineTo moves the current point during the
                // flattening.
                const double x0 = cx, y0 = cy;
                const double x1 = x0 + number(), y1 = y0 + number();
                const double x2 = x0 + number(), y2 = y0 + number();
                const double x3 = x0 + number(), y3 = y0 + number();
                // At k = 64, u is 1 and v is 0, so the last chord ends exactly on the curve's end
                // point and the next segment starts without an error.
                for (int k = 1; k <= 64; ++k) {
                    const double u = k / 64.0, v = 1 - u;
                    lineTo(v * v * v * x0 + 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u * x3,
                           v * v * v * y0 + 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u * y3);
                }
            } else {
                ADD_FAILURE() << "unexpected SVG command " << command.toLatin1();
                return areas;
            }
        }
        // Counts a subpath that the path data leaves open; after a z it does nothing.
        close();
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

// The potrace command on the same fixtures: the same number of paths, areas within 1 %.
TEST(ImageTracer, AgreesWithThePotraceCommand)
{
    const QString potrace = QStandardPaths::findExecutable(QStringLiteral("potrace"));
    if (potrace.isEmpty())
        GTEST_SKIP() << "the potrace command is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage logo = tracerPicture(300, 200, [](QPainter &p) {
        // Soft edges produce greys between black and white, so the two sides agree only if they
        // cut at the same value.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 12));
        p.drawEllipse(QPointF(70, 100), 50, 50);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(150, 30, 40, 140);
        p.drawPolygon(QPolygonF({QPointF(210, 170), QPointF(250, 30), QPointF(290, 170)}));
        QFont f;
        f.setPixelSize(40);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPointF(20, 195), QStringLiteral("Ze"));
    });
    ImageTracer tracer;
    tracer.setImage(logo);
    ASSERT_TRUE(tracer.trace());

    // The same ink as a PBM: a set bit is black.
    QImage mono(logo.size(), QImage::Format_Mono);
    // The two colours are fixed so that index 1 is black, the ink in a PBM; the loop below can
    // then set plain indices.
    mono.setColorCount(2);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    const QImage grey = logo.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            mono.setPixel(x, y, grey.constScanLine(y)[x] <= 128 ? 1 : 0);
    const QString pbm = dir.filePath(QStringLiteral("logo.pbm"));
    ASSERT_TRUE(mono.save(pbm, "PBM"));
    QProcess run;
    // Here -t drops specks of up to 5 pixels, -a sets the corner threshold and -O the tolerance
    // for joining curves. With -u 100 the coordinates are rounded to a hundredth of a pixel, far
    // below the 1 % allowed, and -o with a dash sends the SVG to standard output.
    run.start(potrace, {QStringLiteral("-b"), QStringLiteral("svg"), QStringLiteral("-u"), QStringLiteral("100"),
                        QStringLiteral("-t"), QStringLiteral("5"), QStringLiteral("-a"), QStringLiteral("1"),
                        QStringLiteral("-O"), QStringLiteral("1"), QStringLiteral("-o"), QStringLiteral("-"), pbm});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    const std::vector<float> expected = svgSubpathAreas(QString::fromUtf8(run.readAllStandardOutput()));
    // The ring gives two paths, the bar and the triangle one each. More than four means that the
    // letters were drawn and traced too.
    ASSERT_GT(expected.size(), 4u);
    const std::vector<float> areas = sortedAreas(tracer.results);
    ASSERT_EQ(areas.size(), expected.size());
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], expected[i], expected[i] * 0.01f) << "path " << i;
}

} // namespace
