#include "CanvasFixture.h"
#include "DocumentFixtures.h"
#include "PathFixtures.h"

#include "BitmapShape.h"
#include "EllipseShape.h"
#include "PathShape.h"
#include "RectShape.h"

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <limits>

namespace {

// 800 × 600 pixels over 600 × 400 mm at zoom 0.98: 1.30667 px/mm, world (300, 200) at the
// widget centre (400, 300).
class CanvasPaintTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        prefs.antialiasing = false;
    }

    QImage paint() { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QPoint screen(float x, float y)
    {
        const Point2 p = canvas->worldToScreen(Point2(x, y));
        return QPoint(int(std::floor(p.x)), int(std::floor(p.y)));
    }

    // Every colour found within radius pixels of p.
    static QList<QRgb> coloursNear(const QImage &image, QPoint p, int radius)
    {
        QList<QRgb> out;
        for (int y = p.y() - radius; y <= p.y() + radius; ++y)
            for (int x = p.x() - radius; x <= p.x() + radius; ++x)
                if (image.valid(x, y) && !out.contains(image.pixel(x, y)))
                    out << image.pixel(x, y);
        return out;
    }

    // A horizontal line of lines shape on the layer from (x0, y) to (x1, y).
    PathShape *addLine(float x0, float x1, float y, TestLayer *on)
    {
        auto *path = new PathShape();
        QVector<PathVertex> &v = path->verts.edit();
        v.append(PathVertex(Point2(x0, y)));
        v.append(PathVertex(Point2(x1, y)));
        path->prims.edit().append(line(0, 1));
        path->cutSetting = &on->setting;
        path->invalidate();
        doc.addShape(path, false);
        return path;
    }

    // The row of the line's pixels at screen column x near row y (the line lands on either).
    static int lineRow(const QImage &image, int x, int y, QRgb background)
    {
        for (int r = y - 1; r <= y + 1; ++r)
            if (image.pixel(x, r) != background)
                return r;
        return -1;
    }

    const QRgb light = qRgb(248, 248, 248);
};

TEST_F(CanvasPaintTest, BackgroundIsLightGreyOrDarkGrey)
{
    EXPECT_EQ(paint().pixel(1, 1), light);
    prefs.darkBackground = true;
    EXPECT_EQ(paint().pixel(1, 1), qRgb(72, 72, 72));
}

TEST_F(CanvasPaintTest, DarkGridShadeIsNeverNegative)
{
    struct Case { int shade; bool dark; int expected; };
    const Case cases[] = {
        {0, true, 163}, {138, true, 255}, {224, true, 56}, {139, true, 0},
        {224, false, 224}, {0, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditWindow::gridShadeFor(c.shade, c.dark), c.expected)
            << c.shade << " dark " << c.dark;
    for (int shade = 0; shade <= 255; ++shade) {
        const int v = EditWindow::gridShadeFor(shade, true);
        EXPECT_TRUE(v >= 0 && v <= 255) << shade;
    }
}

TEST_F(CanvasPaintTest, OriginSquareUnlessGalvo)
{
    const QPoint o = screen(0, 0);
    // The square runs from the origin into the work area: right and up on the screen.
    EXPECT_EQ(paint().pixel(o.x() + 3, o.y() - 3), qRgb(192, 0, 0));
    host.galvo = true;
    EXPECT_NE(paint().pixel(o.x() + 3, o.y() - 3), qRgb(192, 0, 0));
}

TEST_F(CanvasPaintTest, OriginSquareFollowsMirrorX)
{
    prefs.mirrorX = true;
    canvas->updateTransform();
    const QPoint o = screen(0, 0);
    const QRgb p = paint().pixel(o.x() - 4, o.y() - 3);
    EXPECT_EQ(qRed(p), 192);
    EXPECT_LE(qGreen(p), 2);
}

TEST_F(CanvasPaintTest, AxisLabelOnlyWhenBedTimesZoomExceeds20)
{
    WorkArea::instance().bedWidth = 40;
    WorkArea::instance().bedHeight = 40;
    makeCanvas();
    struct Case { float zoom; bool label; };
    for (const Case c : {Case{0.4f, false}, Case{0.6f, true}}) {
        canvas->zoomBy(c.zoom / canvas->zoom());
        const QImage image = paint();
        const QPoint o = screen(0, 0);
        // Below the origin lies outside the work area: only the "X" label draws there.
        bool ink = false;
        for (int y = o.y() + 1; y <= o.y() + 12; ++y)
            for (int x = o.x() + 18; x <= o.x() + 42; ++x)
                ink = ink || image.pixel(x, y) != light;
        EXPECT_EQ(ink, c.label) << c.zoom;
    }
}

TEST_F(CanvasPaintTest, LayerColoursAndFadedOutputOff)
{
    TestLayer on(1);
    on.record.colour = QColor(0, 0, 255);
    TestLayer off(2);
    off.setting.doOutput = false;
    // Off the grid lines, which lie every 10 mm.
    addLine(100, 200, 305, &on);
    addLine(100, 200, 105, &off);
    const QImage image = paint();
    const QPoint a = screen(155, 305);
    const QPoint b = screen(155, 105);
    const int ra = lineRow(image, a.x(), a.y(), light);
    const int rb = lineRow(image, b.x(), b.y(), light);
    ASSERT_GE(ra, 0);
    ASSERT_GE(rb, 0);
    EXPECT_EQ(image.pixel(a.x(), ra), qRgb(0, 0, 255));
    // Black two thirds of the way to 248: (0 + 2 × 248) / 3.
    EXPECT_EQ(image.pixel(b.x(), rb), qRgb(165, 165, 165));
}

TEST_F(CanvasPaintTest, HiddenLayerIsNotDrawn)
{
    TestLayer hidden(1);
    hidden.setting.hide = true;
    addLine(100, 200, 305, &hidden);
    const QImage image = paint();
    const QPoint a = screen(155, 305);
    EXPECT_EQ(lineRow(image, a.x(), a.y(), light), -1);
}

TEST_F(CanvasPaintTest, ToolLayerIsDashedAndNeverAntialiased)
{
    prefs.antialiasing = true;
    TestLayer tool(30, 5);
    tool.record.colour = QColor(255, 0, 0);
    addLine(100, 200, 305, &tool);
    const QImage image = paint();
    const QPoint a = screen(155, 305);
    const int row = lineRow(image, a.x(), a.y(), light);
    ASSERT_GE(row, 0);
    int inked = 0;
    int gaps = 0;
    const QPoint from = screen(110, 305);
    const QPoint to = screen(190, 305);
    for (int x = from.x(); x <= to.x(); ++x) {
        const QRgb p = image.pixel(x, row);
        // Only the pure colour or the background: no blended edge pixels.
        const bool grey = qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
        EXPECT_TRUE(p == qRgb(255, 0, 0) || grey) << x;
        (grey ? gaps : inked)++;
        // No red bleeding into the rows beside the line (grid lines may cross there).
        for (int r : {row - 1, row + 1}) {
            const QRgb q = image.pixel(x, r);
            EXPECT_TRUE(qRed(q) == qGreen(q) && qGreen(q) == qBlue(q)) << x << " " << r;
        }
    }
    // Dashes of three on, one off.
    EXPECT_GT(gaps, 0);
    EXPECT_GT(inked, 2 * gaps);
}

TEST_F(CanvasPaintTest, SelectedShapeIsDashed)
{
    TestLayer layer(1);
    PathShape *plain = addLine(100, 200, 305, &layer);
    PathShape *chosen = addLine(100, 200, 105, &layer);
    chosen->setUser(Shape::selected, true);
    (void)plain;
    const QImage image = paint();
    auto gapsOn = [&](float y) {
        const QPoint a = screen(155, y);
        const int row = lineRow(image, a.x(), a.y(), light);
        int gaps = 0;
        for (int x = screen(110, y).x(); x <= screen(190, y).x(); ++x)
            gaps += image.pixel(x, row) != qRgb(0, 0, 0) ? 1 : 0;
        return row < 0 ? -1 : gaps;
    };
    // Grid lines cross the solid line under it, not through it: the shape is drawn on top.
    EXPECT_EQ(gapsOn(305), 0);
    EXPECT_GT(gapsOn(105), 10);
}

TEST_F(CanvasPaintTest, SubPixelShapeShowsAsOneDot)
{
    TestLayer layer(1);
    doc.addShape(rectOn(&layer, 150, 150, 0.2f, 0.2f), false);
    const QImage image = paint();
    const QList<QRgb> near = coloursNear(image, screen(150.1f, 150.1f), 1);
    EXPECT_TRUE(near.contains(qRgb(0, 0, 0)));
}

TEST_F(CanvasPaintTest, ShapesOutsideTheViewAreSkipped)
{
    TestLayer layer(1);
    doc.addShape(rectOn(&layer, 100, 100, 50, 50), false);
    doc.addShape(rectOn(&layer, 5000, 5000, 50, 50), false);
    paint();
    EXPECT_EQ(canvas->shapesDrawn(), 1);
}

TEST_F(CanvasPaintTest, MinorGridLinesFadeInAbove60PixelsPerSpacing)
{
    // World x = 10 lies on a minor line of every spacing below, never on a major one; row of
    // world y = 225 is clear of grid rows and ruler labels.
    struct Case { float spacing; int expectedMin; int expectedMax; };
    const Case cases[] = {
        {40, 248, 248},    // 52 px per spacing: no minor lines
        {100, 240, 247},   // 131 px: a part-strength line between 248 and (248 + 224) / 2
        {200, 236, 236},   // 261 px: full strength (248 + 224) / 2
    };
    for (const Case &c : cases) {
        prefs.setGridSpacing(c.spacing);
        const float x = c.spacing == 200 ? 20 : 10;
        const QImage image = paint();
        const QPoint p = screen(x, 225);
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, qRed(image.pixel(p.x() + dx, p.y())));
        EXPECT_GE(darkest, c.expectedMin) << c.spacing;
        EXPECT_LE(darkest, c.expectedMax) << c.spacing;
    }
}

TEST_F(CanvasPaintTest, FilledViewFillsClosedShapesOnly)
{
    prefs.filledView = true;
    TestLayer scan(1, 1);
    scan.record.colour = QColor(0, 128, 0);
    doc.addShape(rectOn(&scan, 100, 100, 50, 50), false);
    auto *open = new PathShape();
    QVector<PathVertex> &v = open->verts.edit();
    for (Point2 p : {Point2(300, 150), Point2(300, 100), Point2(350, 100), Point2(350, 150)})
        v.append(PathVertex(p));
    for (int i = 1; i < 4; ++i)
        open->prims.edit().append(line(i - 1, i));
    open->cutSetting = &scan.setting;
    open->invalidate();
    doc.addShape(open, false);
    const QImage image = paint();
    const QPoint inside = screen(125, 125);
    EXPECT_EQ(image.pixel(inside), qRgb(0, 128, 0));
    const QPoint cup = screen(325, 125);
    EXPECT_NE(qGreen(image.pixel(cup)), 128);
    // The open path is still outlined.
    const QPoint bottom = screen(325, 100);
    EXPECT_GE(lineRow(image, bottom.x(), bottom.y(), image.pixel(cup)), 0);
}

TEST_F(CanvasPaintTest, FilledViewDrawsLayersThatShareAPriority)
{
    prefs.filledView = true;
    TestLayer first(1, 1);
    first.record.colour = QColor(0, 128, 0);
    TestLayer second(2, 1);
    second.record.colour = QColor(0, 0, 128);
    first.setting.priority = second.setting.priority = 3;
    doc.addShape(rectOn(&first, 100, 100, 50, 50), false);
    doc.addShape(rectOn(&second, 300, 100, 50, 50), false);
    const QImage image = paint();
    EXPECT_EQ(image.pixel(screen(125, 125)), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(screen(325, 125)), qRgb(0, 0, 128));
}

TEST_F(CanvasPaintTest, CurvesAreDrawn)
{
    TestLayer layer(1);
    auto *e = new EllipseShape(50, 50);
    e->translate(Point2(300, 200));
    e->cutSetting = &layer.setting;
    doc.addShape(e, false);
    const QImage image = paint();
    // A point of the circle off the grid lines: 45 degrees.
    const float d = 50 * std::sqrt(0.5f);
    const QList<QRgb> near = coloursNear(image, screen(300 + d, 200 + d), 1);
    EXPECT_TRUE(near.contains(qRgb(0, 0, 0)));
    // Its centre is empty.
    EXPECT_EQ(image.pixel(screen(300, 200) + QPoint(5, 5)), light);
}

TEST_F(CanvasPaintTest, BadGeometryAndExtremeZoomDoNotCrash)
{
    TestLayer layer(1);
    doc.addShape(rectOn(&layer, 100, 100, 50, 50), false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto *bad = new PathShape();
    bad->verts.edit().append(PathVertex(Point2(nan, 0)));
    bad->verts.edit().append(PathVertex(Point2(10, nan)));
    bad->prims.edit().append(line(0, 1));
    bad->prims.edit().append(line(1, 7));   // a vertex that does not exist
    bad->cutSetting = &layer.setting;
    bad->invalidate();
    doc.addShape(bad, false);
    prefs.setGridSpacing(nan);
    prefs.displayTolerance = 0;
    // The bad path is left out; the good rectangle beside it is still drawn (its left edge).
    const QImage first = paint();
    EXPECT_TRUE(coloursNear(first, screen(100, 125), 1).contains(qRgb(0, 0, 0)));
    canvas->zoomBy(1e9f);
    EXPECT_FALSE(paint().isNull());
    canvas->zoomBy(1e-12f);
    EXPECT_FALSE(paint().isNull());
    WorkArea::instance().bedWidth = 0;
    WorkArea::instance().bedHeight = 0;
    makeCanvas();
    EXPECT_FALSE(paint().isNull());
    canvas->resize(0, 0);
    paint();
    EXPECT_TRUE(std::isfinite(canvas->zoom()));
}

} // namespace

// The developer overlays draw over the outline view only while the master switch is on: curve
// end points, a line for each primitive that closes back to an earlier vertex, shape boxes.
TEST_F(CanvasPaintTest, DebugOverlaysFollowTheirSwitches)
{
    TestLayer layer(1);
    auto *e = new EllipseShape(50, 50);
    e->translate(Point2(300, 200));
    e->cutSetting = &layer.setting;
    doc.addShape(e, false);
    const auto magentaNear = [this](const QImage &image, float x, float y) {
        for (QRgb c : coloursNear(image, screen(x, y), 2))
            if (qRed(c) > qGreen(c) + 40 && qBlue(c) > qGreen(c) + 40)
                return true;
        return false;
    };
    const struct
    {
        const char *name;
        bool master, bezier, closing, box;
        bool atCurveEnd, onClosingChord, atBoxCorner;
    } rows[] = {
        {"all off", false, false, false, false, false, false, false},
        {"overlays on, master off", false, true, true, true, false, false, false},
        {"curve ends", true, true, false, false, true, false, false},
        {"closing primitive", true, false, true, false, false, true, false},
        // The box's left side runs through the circle's leftmost point.
        {"bounding box", true, false, false, true, true, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        canvas->debugDrawing = row.master;
        canvas->debugBezierPoints = row.bezier;
        canvas->debugClosingPrim = row.closing;
        canvas->debugBoundingBox = row.box;
        const QImage image = paint();
        // Curves end at the four quadrant points, (250, 200) among them; the closing step runs
        // from the last vertex (300, 250) straight back to the first (350, 200), through
        // (325, 225) inside the circle.
        EXPECT_EQ(magentaNear(image, 250, 200), row.atCurveEnd);
        EXPECT_EQ(magentaNear(image, 325, 225), row.onClosingChord);
        EXPECT_EQ(magentaNear(image, 250, 150), row.atBoxCorner);
    }
}
// The top and bottom rulers leave out a label the canvas edge would cut: "600" centred 8 px
// from the right edge would read "60"; "560" further in is still drawn.
TEST_F(CanvasPaintTest, RulerLabelsAreNotCutAtTheCanvasEdge)
{
    const QImage image = paint();
    const QFontMetrics fm(canvas->font());
    const int w = image.width(), h = image.height();
    const auto inkIn = [&](int x0, int x1, int y0, int y1) {
        int ink = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ink += qRed(image.pixel(x, y)) < 200 ? 1 : 0;
        return ink;
    };
    const int top = 4, bottom = h - 5;
    for (const auto &band : {std::make_pair(top, top + fm.height()), std::make_pair(bottom - fm.height(), bottom)}) {
        EXPECT_EQ(inkIn(w - 3, w - 1, band.first, band.second), 0) << band.first;
        EXPECT_EQ(inkIn(0, 2, band.first, band.second), 0) << band.first;
        const int at560 = screen(560, 0).x();
        EXPECT_GT(inkIn(at560 - 8, at560 + 8, band.first, band.second), 0) << band.first;
    }
}

// A picture loaded as an import loads it (top half black, bottom half white) shows the way
// its file has it: black above, white below (the job burns it so; the canvas showed it upside
// down).
TEST_F(CanvasPaintTest, APictureShowsItsTopRowHighest)
{
    QImage file(40, 40, QImage::Format_RGB32);
    file.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            file.setPixel(x, y, qRgb(0, 0, 0));
    file.setDotsPerMeterX(1000); // 1 mm pixels: 40 x 40 mm
    file.setDotsPerMeterY(1000);
    TestLayer image(1, 4);
    auto *bitmap = new BitmapShape;
    ASSERT_TRUE(bitmap->setImage(file, true, false, false));
    bitmap->cutSetting = &image.setting;
    bitmap->transform.dx = 300;
    bitmap->transform.dy = 200;
    bitmap->invalidate();
    doc.addShape(bitmap, false);
    const QImage painted = paint();
    EXPECT_EQ(painted.pixel(screen(300, 210)), qRgb(0, 0, 0)) << "the top half is black";
    EXPECT_EQ(painted.pixel(screen(300, 190)), qRgb(255, 255, 255)) << "the bottom half is white";
}
