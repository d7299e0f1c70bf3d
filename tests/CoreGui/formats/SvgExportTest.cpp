// SVG export: document frame, element text, fill treatment, write failures and round trips.
#include "SVGShapeWriter.h"
#include "SVGTranslator.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "EllipseShape.h"
#include "ExportTestSupport.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "RectShape.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {



// Builds small shapes in memory, exports them with SVGTranslator and checks the result in three
// ways: by parsing the XML, by importing it again, and by comparing pixels with an external
// renderer. SetUp prepares the palette, preferences and layer lists before a test calls layer(),
// through which rect() and circle() get their cut settings. A test then passes its shapes to
// write(), parses the bytes with root() and lists the top-level nodes with elements(). The shapes
// come back as raw pointers that the test must own. The free functions outline(),
// segmentDistance() and directed() measure how far two outlines lie apart.
class SvgExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        prefs->looseColorMatch = false;
        prefs->matchToolLayerColors = false;
        // GlobalPrefs only borrows the object that the fixture owns, so a test that changes prefs
        // changes the global settings too.
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    void TearDown() override
    {
        freeLayerLists();
        // The fixture is destroyed right after TearDown and takes prefs with it; without this
        // reset the global pointer would dangle into the next test.
        GlobalPrefs = nullptr;
    }
    // Returns the slot's shared setting, not a copy: asking for the same slot with another fill
    // flag also changes the shapes already made on it.
    static CutSetting *layer(int slot, bool fill)
    {
        CutSetting *s = layerCutSetting(slot, false);
        s->subLayers[0].type = fill ? 1 : 0;
        return s;
    }
    // Takes the lower left corner, while RectShape is centred on its own origin, hence the half
    // sizes in the transform. rect(10, 5, 40, 20) is placed at (30, 15) and spans x 10 to 50 and y
    // 5 to 25.
    static Shape *rect(float x, float y, float w, float h, int slot, bool fill = false)
    {
        auto *r = new RectShape(w, h);
        r->setTransform(Transform2(1, 0, 0, 1, x + w / 2, y + h / 2));
        r->cutSetting = layer(slot, fill);
        return r;
    }
    static Shape *circle(Point2 c, float radius, int slot, bool fill = false)
    {
        auto *e = new EllipseShape(radius, radius);
        e->setTransform(Transform2(1, 0, 0, 1, c.x, c.y));
        e->cutSetting = layer(slot, fill);
        return e;
    }
    QByteArray write(const QVector<Shape *> &shapes, SVGTranslator &t)
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(t.exportShapes(shapes, &buffer));
        return out;
    }
    QDomElement root(const QByteArray &svg)
    {
        // The second argument turns on namespace processing, without which namespaceURI() would be
        // empty in the frame test.
        doc.setContent(svg, true);
        return doc.documentElement();
    }
    // Lists direct children only, so a shape nested inside a "g" would not be counted.
    static QVector<QDomElement> elements(const QDomElement &root)
    {
        QVector<QDomElement> out;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            out.append(e);
        return out;
    }

    std::unique_ptr<Prefs> prefs;
    QDomDocument doc;
};

// Six decimals are kept at most. -0.0000001 rounds to zero but keeps its sign, giving "-0", and
// 100 must not lose the zeros before its point.
TEST(SvgNumber, TrimsZerosAndPoint)
{
    const struct { float v; const char *text; } cases[] = {
        {100.0f, "100"}, {0.125f, "0.125"}, {-0.0000001f, "-0"}, {1.5f, "1.5"}, {2.0f, "2"}, {0.0f, "0"},
        {-3.25f, "-3.25"}, {10.000001f, "10.000001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatSvgNumber(c.v), QByteArray(c.text)) << c.v;
}

TEST_F(SvgExport, FrameOfARectangleWithAndWithoutMirror)
{
    // The rectangle spans x 10 to 50 and y 5 to 25. SVG's y axis points down, so the unmirrored
    // frame starts at y = -25; mirroring Y cancels that flip and starts it at 5. Mirroring X turns
    // the span into -50 to -10, so the frame starts at x = -50.
    const struct { bool mirrorX, mirrorY; const char *viewBox; } cases[] = {
        {false, false, "10.000000 -25.000000 40.000000 20.000000"},
        {false, true, "10.000000 5.000000 40.000000 20.000000"},
        {true, false, "-50.000000 -25.000000 40.000000 20.000000"},
    };
    for (const auto &c : cases) {
        prefs->mirrorX = c.mirrorX;
        prefs->mirrorY = c.mirrorY;
        std::unique_ptr<Shape> r(rect(10, 5, 40, 20, Red));
        SVGTranslator t;
        t.setPrefs(prefs.get());
        const QDomElement svg = root(write({r.get()}, t));
        EXPECT_EQ(svg.tagName(), "svg");
        EXPECT_EQ(svg.namespaceURI(), "http://www.w3.org/2000/svg");
        EXPECT_EQ(svg.attribute("width"), "40.000mm");
        EXPECT_EQ(svg.attribute("height"), "20.000mm");
        EXPECT_EQ(svg.attribute("viewBox"), c.viewBox) << c.mirrorX << c.mirrorY;
    }
}

// Geometry is written in each shape's local coordinates, and the flip to SVG's downward y axis
// sits in the matrix alone.
TEST_F(SvgExport, ElementTextOfLineShapes)
{
    std::unique_ptr<Shape> c(circle({0, 0}, 5, Red));
    c->setTransform(Transform2());
    auto *square = new PathShape;
    square->verts = QVector<PathVertex>{PathVertex({0, 0}), PathVertex({10, 0}), PathVertex({10, 10}),
                                        PathVertex({0, 10})};
    square->prims = QVector<PathPrim>{{PathPrim::Line, 0, 1}, {PathPrim::Line, 1, 2}, {PathPrim::Line, 2, 3},
                                      {PathPrim::Line, 3, 0}};
    square->cutSetting = layer(Blue, false);
    std::unique_ptr<Shape> sq(square);
    std::unique_ptr<Shape> r(rect(0, 0, 4, 2, Green));
    static_cast<RectShape *>(r.get())->setCornerRadius(1);
    SVGTranslator t;
    t.setPrefs(prefs.get());
    const QVector<QDomElement> e = elements(root(write({c.get(), sq.get(), r.get()}, t)));
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].tagName(), "circle");
    EXPECT_EQ(e[0].attribute("transform"), "matrix(1,0,0,-1,0,0)");
    EXPECT_EQ(e[0].attribute("style"), "stroke:#ff0000;stroke-width:0.050000mm;fill:none");
    EXPECT_EQ(e[0].attribute("r"), "5");
    EXPECT_EQ(e[0].attribute("cx"), "0");
    EXPECT_EQ(e[1].tagName(), "path");
    // The fourth line returns to the first vertex: it is written out as L0,0 and the subpath is
    // closed with z as well.
    EXPECT_EQ(e[1].attribute("d"), "M0,0L10,0L10,10L0,10L0,0z");
    EXPECT_EQ(e[2].tagName(), "rect");
    EXPECT_EQ(e[2].attribute("x"), "-2");
    EXPECT_EQ(e[2].attribute("y"), "-1");
    EXPECT_EQ(e[2].attribute("width"), "4");
    EXPECT_EQ(e[2].attribute("rx"), "1");
    // The 4 by 2 rectangle has its centre at (2, 1), which the flip moves to (2, -1); x and y stay
    // at minus half the size.
    EXPECT_EQ(e[2].attribute("transform"), "matrix(1,0,0,-1,2,-1)");
    EXPECT_FALSE(e[2].hasAttribute("id"));
}

TEST_F(SvgExport, PathDataOfCubicsAndDegenerateLines)
{
    auto *p = new PathShape;
    // The cubic takes its first control point from the start vertex's second argument, (1, 2), and
    // its second from the end vertex's third argument, (3, 2).
    p->verts = QVector<PathVertex>{PathVertex({0, 0}, {1, 2}, {0, 0}), PathVertex({4, 0}, {0, 0}, {3, 2}),
                                   PathVertex({8, 8})};
    p->prims = QVector<PathPrim>{{PathPrim::Cubic, 0, 1}, {PathPrim::Line, 2, 2}, {PathPrim::Line, 2, 0}};
    std::unique_ptr<Shape> s(p);
    SVGTranslator t;
    t.setPrefs(prefs.get());
    const QVector<QDomElement> e = elements(root(write({s.get()}, t)));
    ASSERT_EQ(e.size(), 1);
    // No cut setting: no style at all.
    EXPECT_FALSE(e[0].hasAttribute("style"));
    // The line from vertex 2 to itself adds no L of its own. The jump from (4, 0) to (8, 8) starts
    // a new subpath, which ends at (0, 0) and not where it began, so no z follows.
    EXPECT_EQ(e[0].attribute("d"), "M0,0C1,2,3,2,4,0M8,8L0,0");
}

TEST_F(SvgExport, GroupChildrenInOrderWithExportIds)
{
    auto *g = new GroupShape;
    Shape *a = rect(0, 0, 1, 1, Red);
    Shape *b = circle({5, 5}, 1, Red);
    Shape *c = rect(8, 0, 2, 1, Blue);
    g->addChild(a, false);
    g->addChild(b, false);
    g->addChild(c, false);
    std::unique_ptr<Shape> group(g);
    SVGTranslator t;
    t.setPrefs(prefs.get());
    t.writeIds = true;
    const QVector<QDomElement> e = elements(root(write({group.get()}, t)));
    // The exported group leaves no wrapper: its three children stand directly under the root.
    ASSERT_EQ(e.size(), 3);
    const char *tags[] = {"rect", "circle", "rect"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i].tagName(), tags[i]);
        EXPECT_EQ(e[i].attribute("id"), QString::number(i + 1));
    }
    // Numbers start at 1 in document order and are also stored in the shapes; the group itself
    // uses none up, since its first child has 1.
    EXPECT_EQ(a->exportId, 1);
    EXPECT_EQ(c->exportId, 3);
    // A group's own element: a "g" without attributes holding its children.
    QByteArray out;
    QXmlStreamWriter w(&out);
    SVGShapeWriter writer;
    writer.prefs = prefs.get();
    writer.writeShape(w, g);
    // Comparing the start of the text shows both that "g" carries no attribute and that the first
    // child follows it at once.
    EXPECT_TRUE(out.startsWith("<g><rect")) << out.constData();
}

// Both circles share one filled layer, so they become a single path with two subpaths, and the
// even-odd rule leaves the inner circle as a hole. The line shape is passed last but written
// first.
TEST_F(SvgExport, FilledRingIsOnePathAfterLineShapes)
{
    std::unique_ptr<Shape> outer(circle({20, 20}, 10, Green, true));
    std::unique_ptr<Shape> inner(circle({20, 20}, 4, Green, true));
    std::unique_ptr<Shape> line(rect(50, 50, 5, 5, Red));
    SVGTranslator t;
    t.setPrefs(prefs.get());
    const QVector<QDomElement> e = elements(root(write({outer.get(), inner.get(), line.get()}, t)));
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].tagName(), "rect");
    EXPECT_EQ(e[1].tagName(), "path");
    EXPECT_EQ(e[1].attribute("style"), "stroke:none;fill:#00e000;fill-rule:evenodd");
    EXPECT_EQ(e[1].attribute("d").count('M'), 2) << e[1].attribute("d").toStdString();
}

TEST_F(SvgExport, FilledShapesByPriorityAndDirectOption)
{
    CutSetting *first = layer(Green, true);
    CutSetting *second = layer(Red, true);
    // The priorities run against the list order, so the two can be told apart. The rect() calls
    // below fetch the same settings again but set only the type, so the priorities survive.
    first->priority = 2;
    second->priority = 1;
    std::unique_ptr<Shape> a(rect(0, 0, 5, 5, Green, true));
    std::unique_ptr<Shape> b(rect(10, 0, 5, 5, Red, true));
    {
        SVGTranslator t;
        t.setPrefs(prefs.get());
        const QVector<QDomElement> e = elements(root(write({a.get(), b.get()}, t)));
        ASSERT_EQ(e.size(), 2);
        // Red has priority 1 and is written before green with 2, although green comes first in the
        // list.
        EXPECT_TRUE(e[0].attribute("style").contains("#ff0000"));
        EXPECT_TRUE(e[1].attribute("style").contains("#00e000"));
    }
    {
        SVGTranslator t;
        t.setPrefs(prefs.get());
        t.directShapesOnly = true;
        const QVector<QDomElement> e = elements(root(write({a.get(), b.get()}, t)));
        ASSERT_EQ(e.size(), 2);
        // With directShapesOnly each filled shape keeps its own element, and the list order counts
        // instead of the priority.
        EXPECT_EQ(e[0].tagName(), "rect");
        EXPECT_TRUE(e[0].attribute("style").contains("#00e000"));
    }
}

TEST_F(SvgExport, EmptyListAndFailingDeviceReturnFalse)
{
    SVGTranslator t;
    t.setPrefs(prefs.get());
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(t.exportShapes({}, &buffer));
    // An empty list must fail before the first byte is written, not leave an empty document
    // behind.
    EXPECT_TRUE(out.isEmpty());
    std::unique_ptr<Shape> r(rect(0, 0, 1, 1, Red));
    FullDevice full;
    full.open(QIODevice::WriteOnly);
    // A write error has to reach the caller through the return value, since nothing else here
    // would reveal a truncated document.
    EXPECT_FALSE(t.exportShapes({r.get()}, &full));
}

// Sampled outline points, flattened finely, in world coordinates.
QVector<Point2> outline(Shape *s)
{
    QVector<Point2> out;
    QVector<Shape *> leaves{s};
    if (s->type() == Shape::Kind_Group)
        leaves = static_cast<GroupShape *>(s)->leafShapes();
    for (Shape *leaf : leaves) {
        // The flattened path is a new object owned here; a leaf that yields none adds no points.
        std::unique_ptr<PathShape> flat(leaf->makePath(0.001f, Transform2()));
        if (flat)
            for (const PathVertex &v : flat->verts)
                out.append(v.pos);
    }
    return out;
}

// Projects p onto the line through a and b and clamps the position to the segment. For p (5, 3), a
// (0, 0), b (2, 0), t is 10 / 4 = 2.5, clamped to 1, so the distance is measured from b: about
// 4.24. len is the squared length; when it is zero, t stays 0 and the distance to a is returned.
float segmentDistance(Point2 p, Point2 a, Point2 b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = dx * dx + dy * dy;
    float t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// One-way distance from the points of a to the polyline of b's points (closed).
float directed(const QVector<Point2> &a, const QVector<Point2> &b)
{
    // An empty a gives 0 and an empty b gives 1e9, so only the larger of both directions reveals
    // that one side is missing.
    float worst = 0;
    for (Point2 p : a) {
        float best = 1e9f;
        // The modulo joins the last point back to the first; with three points the segments are
        // 0-1, 1-2 and 2-0.
        for (int i = 0; i < b.size(); ++i)
            best = std::min(best, segmentDistance(p, b[i], b[(i + 1) % b.size()]));
        worst = std::max(worst, best);
    }
    return worst;
}

TEST_F(SvgExport, RoundTripKeepsGeometryAndLayers)
{
    auto *path = new PathShape;
    path->verts = QVector<PathVertex>{PathVertex({0, 0}, {3, 6}, {0, 0}), PathVertex({12, 2}, {0, 0}, {9, 7}),
                                      PathVertex({6, -4})};
    path->prims = QVector<PathPrim>{{PathPrim::Cubic, 0, 1}, {PathPrim::Line, 1, 2}, {PathPrim::Line, 2, 0}};
    path->setTransform(Transform2(1, 0, 0, 1, 30, 40));
    path->cutSetting = layer(Blue, false);
    auto *ellipse = new EllipseShape(8, 3);
    // A pure rotation, as 0.8² + 0.6² = 1, so the ellipse keeps its radii of 8 and 3.
    ellipse->setTransform(Transform2(0.8f, 0.6f, -0.6f, 0.8f, 70, 15));
    ellipse->cutSetting = layer(Green, false);
    const struct { const char *name; Shape *shape; int slot; } cases[] = {
        {"path", path, Blue},
        {"rect", rect(5, 5, 40, 20, Red), Red},
        {"ellipse", ellipse, Green},
    };
    for (bool mirror : {false, true}) {
        // Export and import read the same preference, so the import has to undo the mirroring. The
        // path is asymmetric, so a mirrored result would not match its outline.
        prefs->mirrorX = mirror;
        for (const auto &c : cases) {
            SVGTranslator out;
            out.setPrefs(prefs.get());
            const QByteArray svg = write({c.shape}, out);
            SVGTranslator in;
            in.setPrefs(prefs.get());
            std::unique_ptr<Shape> back(in.importShapes(svg.constData(), svg.size()));
            ASSERT_TRUE(back) << c.name;
            const Rect2 b0 = c.shape->boundingBox(), b1 = back->boundingBox();
            // Lines up the lower left corners of both bounding boxes first: the test compares form
            // and size, not the position on the page.
            back->translate(Point2(b0.x - b1.x, b0.y - b1.y));
            const QVector<Point2> p0 = outline(c.shape), p1 = outline(back.get());
            // Measured both ways, because a result that lost part of the outline could still lie
            // wholly on the original.
            EXPECT_LT(std::max(directed(p0, p1), directed(p1, p0)), 0.001f) << c.name << " " << mirror;
            QVector<Shape *> leaves = static_cast<GroupShape *>(back.get())->leafShapes();
            ASSERT_EQ(leaves.size(), 1) << c.name;
            ASSERT_TRUE(leaves[0]->cutLayer()) << c.name;
            EXPECT_EQ(leaves[0]->cutLayer()->index, c.slot) << c.name;
        }
    }
    // The table holds raw pointers that both mirror passes reuse, so they are freed only after the
    // last pass.
    for (const auto &c : cases)
        delete c.shape;
}

} // namespace

namespace {

TEST_F(SvgExport, FileExportReplacesTheFileOnlyWhenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("design.svg"));
    {
        // The inner scope closes the file, so its content is on disk before the export runs.
        QFile good(path);
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        good.write("good");
    }
    SVGTranslator t;
    t.setPrefs(prefs.get());
    QString error;
    // A failed export must report a reason and leave the earlier file untouched, which the read
    // below confirms.
    EXPECT_FALSE(t.exportToFile({}, path, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "good");
    // Closed before the next export and reopened after it: an open handle could go on showing the
    // old content or, on some platforms, block the replacement.
    kept.close();
    std::unique_ptr<Shape> r(rect(0, 0, 1, 1, Red));
    EXPECT_TRUE(t.exportToFile({r.get()}, path, &error));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("<svg"));
    // A missing folder is an error; the export does not create it.
    EXPECT_FALSE(t.exportToFile({r.get()}, dir.filePath(QStringLiteral("missing/design.svg")), &error));
}

} // namespace

namespace {

TEST_F(SvgExport, RendererFillsTheExportedShapesAlike)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed";
    auto *ellipse = new EllipseShape(9, 4);
    ellipse->setTransform(Transform2(0.866f, 0.5f, -0.5f, 0.866f, 60, 20));
    ellipse->cutSetting = layer(Green, true);
    auto *rounded = new RectShape(20, 12, 3);
    rounded->setTransform(Transform2(1, 0, 0, 1, 20, 35));
    rounded->cutSetting = layer(Green, true);
    std::vector<std::unique_ptr<Shape>> shapes;
    // All four shapes share one filled layer. The circle of radius 5 lies inside the one of radius
    // 10 and must come out as a hole in both images.
    shapes.emplace_back(circle({20, 15}, 10, Green, true));
    shapes.emplace_back(circle({20, 15}, 5, Green, true));
    shapes.emplace_back(ellipse);
    shapes.emplace_back(rounded);
    QVector<Shape *> list;
    for (auto &s : shapes)
        list.append(s.get());
    SVGTranslator t;
    t.setPrefs(prefs.get());
    const QByteArray svg = write(list, t);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.svg"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    QProcess p;
    // Fixes the resolution at 96 dots per inch on both axes, which PxPerMm below must match: 96 /
    // 25.4 is about 3.78 pixels a millimetre.
    p.start(rsvg, {QStringLiteral("-d"), QStringLiteral("96"), QStringLiteral("-p"), QStringLiteral("96"),
                   QStringLiteral("-f"), QStringLiteral("png"), file});
    // Also false when the program cannot be started, not only after the 60 seconds.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage reference = QImage::fromData(p.readAllStandardOutput(), "PNG");
    ASSERT_FALSE(reference.isNull());

    const Rect2 box = Shape::unionOfBounds(list);
    constexpr double PxPerMm = 96.0 / 25.4;
    QImage ours(reference.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before its alpha is compared.
    ours.fill(Qt::transparent);
    QPainterPath all;
    all.setFillRule(Qt::OddEvenFill);
    for (Shape *s : list) {
        std::unique_ptr<PathShape> flat(s->makePath(0.001f, Transform2()));
        ASSERT_TRUE(flat);
        QPolygonF polygon;
        // Moves the top left corner of the common bounds to pixel (0, 0) and flips y: a point 10
        // mm below the top edge lands about 37.8 pixels down.
        for (const PathVertex &v : flat->verts)
            polygon << QPointF((v.pos.x - box.x) * PxPerMm, (box.y + box.height - v.pos.y) * PxPerMm);
        all.addPolygon(polygon);
        all.closeSubpath();
    }
    QPainter painter(&ours);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(all, Qt::black);
    // Painting has to be finished before the pixels are read.
    painter.end();
    qint64 both = 0, either = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            // Only coverage counts, not colour: a pixel is filled from half opacity up, which
            // evens out differences in how the two renderers smooth edges.
            const bool a = qAlpha(reference.pixel(x, y)) >= 128, b = qAlpha(ours.pixel(x, y)) >= 128;
            both += a && b;
            either += a || b;
        }
    // Keeps the ratio from dividing by zero and stops two blank images from passing as equal.
    ASSERT_GT(either, 0);
    // The shared area over the combined area: 970 common pixels out of 1000 filled in either image
    // just pass.
    EXPECT_GE(double(both) / double(either), 0.97) << both << " of " << either;
}

} // namespace
