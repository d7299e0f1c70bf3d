// Imported filled shapes cover the same pixels as an independent SVG renderer draws.
#include "SVGTranslator.h"

#include "GroupShape.h"
#include "PathShape.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// At this scale the 60 × 40 mm page is about 226.8 × 151.2 pixels, the same scale the renderer is
// asked for further down.
constexpr double PxPerMm = 96.0 / 25.4;

// The imported outlines filled even-odd on an image of the given size at 96 dpi.
QImage fillImported(Shape *tree, QSize size)
{
    // The image starts fully transparent, so a pixel's alpha alone tells how much of it the shapes
    // cover.
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainterPath all;
    all.setFillRule(Qt::OddEvenFill);
    // Imported shapes are in millimetres with y pointing up, so the page lies below zero, while
    // image rows count downwards. The point (5, -3) mm becomes pixel (18.9, 11.3).
    auto px = [](Point2 p) { return QPointF(p.x * PxPerMm, -p.y * PxPerMm); };
    for (Shape *s : static_cast<GroupShape *>(tree)->leafShapes()) {
        std::unique_ptr<PathShape> flat;
        // A path shape is borrowed from the tree; every other kind is first turned into a path,
        // which flat owns until the end of this iteration. Keeping p past the loop body would
        // leave it dangling.
        PathShape *p = s->type() == Shape::Kind_Path ? static_cast<PathShape *>(s) : nullptr;
        if (!p) {
            flat.reset(s->makePath(0.001f, Transform2()));
            p = flat.get();
        }
        if (!p)
            continue;
        // No vertex has index -1, so the first primitive of each shape always opens a subpath.
        int previousEnd = -1;
        // Primitives are chained by vertex index. With 0-1, 1-2, 2-0, 3-4 a new subpath opens at 0
        // and at 3, because 3 is not the end of the primitive before. Open subpaths need no
        // closing line, as filling closes them implicitly.
        for (const PathPrim &q : p->prims) {
            const PathVertex &a = p->verts.at(q.start);
            const PathVertex &b = p->verts.at(q.end);
            if (q.start != previousEnd)
                all.moveTo(px(a.pos));
            // The control points of a segment sit on its two ends: cp1 of the start vertex leaves
            // it, cp2 of the end vertex arrives at it. Swapping them would bend the curve with its
            // neighbours' handles.
            if (q.kind == PathPrim::Cubic)
                all.cubicTo(px(a.cp1), px(b.cp2), px(b.pos));
            else
                all.lineTo(px(b.pos));
            previousEnd = q.end;
        }
    }
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    // All shapes go into one even-odd path, so where two shapes overlap the fill cancels out. Only
    // the "no size" case has such an overlap, a sliver of about 363 of some 19,660 pixels, which
    // stays inside the tolerance. A new case with a large overlap would fail although the import
    // is right.
    painter.fillPath(all, Qt::black);
    return img;
}

// Only alpha counts, with half coverage as the limit. Colour is ignored, so the renderer's red to
// blue gradient matches the plain black fill of the imported shape.
bool drawn(QRgb c)
{
    return qAlpha(c) >= 128;
}

} // namespace

// Each case is drawn twice, by rsvg-convert and by fillImported, and the two images are compared
// as the share of pixels drawn in both among those drawn in either. A shape that is missing, moved
// or scaled wrongly lowers that share.
TEST(SvgRenderCompare, FilledShapesCoverTheRenderersPixels)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed";
    const char *head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" ";
    // A root of its own replaces the 60 × 40 mm page and its viewBox.
    struct Case { const char *name; const char *viewBox; const char *body; const char *root = nullptr; };
    // The aspect cases differ in how the view box meets the page. For "aspect meet", 120 × 40
    // units scale by 0.5 to 60 × 20 mm and are centred 10 mm down. For "aspect slice", 30 × 30
    // units scale by 2 and only the upper 20 units fit the page, so its shapes end at y = 18 and
    // none is cut off.
    const Case cases[] = {
        {"rounded rect", "viewBox=\"0 0 60 40\"", "<rect x=\"5\" y=\"5\" width=\"40\" height=\"25\" rx=\"8\" ry=\"5\"/>"},
        {"circle and ellipse", "viewBox=\"0 0 60 40\"",
         "<circle cx=\"15\" cy=\"20\" r=\"12\"/><ellipse cx=\"45\" cy=\"20\" rx=\"10\" ry=\"6\" "
         "transform=\"rotate(30 45 20)\"/>"},
        {"arcs", "viewBox=\"0 0 60 40\"",
         "<path d=\"M10 30 A15 10 20 1 1 40 30 L40 35 a5 5 0 0 0 -10 0 Z\"/>"},
        {"curves", "viewBox=\"0 0 60 40\"",
         "<path d=\"M5 35 C5 5 25 5 25 20 S45 35 50 10 Q55 30 40 38 T5 35 Z\"/>"},
        {"even-odd star", "viewBox=\"0 0 60 40\"",
         "<polygon fill-rule=\"evenodd\" points=\"30,2 41,36 12,14 48,14 19,36\"/>"},
        {"shifted view box", "viewBox=\"-10 -5 120 80\"",
         "<g transform=\"translate(20 10) scale(1.5)\"><rect width=\"20\" height=\"15\"/></g>"
         "<path d=\"M60 60 h30 v-30 z\"/>"},
        {"nested viewport", "viewBox=\"0 0 60 40\"",
         "<svg x=\"10\" y=\"5\" width=\"30\" height=\"30\" viewBox=\"0 0 100 100\"><circle cx=\"50\" cy=\"50\" "
         "r=\"40\"/></svg>"},
        {"aspect meet", "viewBox=\"0 0 120 40\"", "<rect width=\"50\" height=\"40\"/><circle cx=\"90\" cy=\"20\" r=\"15\"/>"},
        {"aspect slice", "viewBox=\"0 0 30 30\" preserveAspectRatio=\"xMinYMin slice\"",
         "<rect x=\"2\" y=\"2\" width=\"10\" height=\"10\"/><circle cx=\"20\" cy=\"12\" r=\"6\"/>"},
        {"aspect none", "viewBox=\"0 0 30 30\" preserveAspectRatio=\"none\"",
         "<circle cx=\"15\" cy=\"15\" r=\"10\"/>"},
        {"nested aspect", "viewBox=\"0 0 60 40\"",
         "<svg x=\"5\" y=\"5\" width=\"50\" height=\"20\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMaxYMid meet\">"
         "<rect width=\"10\" height=\"10\"/></svg>"},
        {"units on shapes", "viewBox=\"0 0 226.77 151.18\"",
         "<rect x=\"5mm\" y=\"0.5cm\" width=\"30mm\" height=\"1in\"/><circle cx=\"48mm\" cy=\"25mm\" r=\"18pt\"/>"},
        {"percentages", "viewBox=\"0 0 60 40\"",
         "<rect x=\"10%\" y=\"25%\" width=\"50%\" height=\"50%\"/><circle cx=\"80%\" cy=\"50%\" r=\"10%\"/>"},
        {"no size", nullptr, "<rect width=\"150\" height=\"100\"/><circle cx=\"180\" cy=\"50\" r=\"40\"/>",
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\""},
        {"use of a drawn shape and a link", "viewBox=\"0 0 60 40\"",
         "<a href=\"https://example.org/\"><rect id=\"r\" x=\"2\" y=\"2\" width=\"15\" height=\"10\"/></a>"
         "<use href=\"#r\" x=\"20\" y=\"5\"/><use xlink:href=\"#r\" x=\"40\" y=\"20\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>"},
        {"symbol in the use viewport", "viewBox=\"0 0 60 40\"",
         "<symbol id=\"s\" viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" r=\"5\"/></symbol>"
         "<use href=\"#s\" x=\"2\" y=\"2\" width=\"40\" height=\"20\"/>"
         "<use href=\"#s\" x=\"44\" y=\"10\" width=\"12\" height=\"24\"/>"},
        {"gradient and clip path", "viewBox=\"0 0 60 40\"",
         "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" "
         "stop-color=\"#00f\"/></linearGradient></defs><clipPath id=\"c\"><rect width=\"60\" height=\"40\"/>"
         "</clipPath><rect x=\"5\" y=\"5\" width=\"30\" height=\"20\" fill=\"url(#g)\" clip-path=\"url(#c)\"/>"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The head ends inside the opening tag, so the viewBox attributes can follow it and the
        // fill closes the tag. A case with its own root leaves out both, which is why its viewBox
        // may be null.
        const QByteArray svg = (c.root ? "<svg xmlns=\"http://www.w3.org/2000/svg\" " + QByteArray(c.root)
                                       : QByteArray(head) + c.viewBox)
                               + " fill=\"#000\">" + c.body + "</svg>";
        const QString file = dir.filePath(QStringLiteral("fixture.svg"));
        {
            // The inner scope closes the file, and so flushes it, before the renderer opens it.
            // Each case overwrites the same file.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(svg);
        }
        QProcess p;
        // Both resolutions are set to 96 to agree with PxPerMm. Without an output file the PNG
        // goes to standard output, where it is read below.
        p.start(rsvg, {QStringLiteral("-d"), QStringLiteral("96"), QStringLiteral("-p"), QStringLiteral("96"),
                       QStringLiteral("-f"), QStringLiteral("png"), file});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QImage reference = QImage::fromData(p.readAllStandardOutput(), "PNG");
        // The exit code is not looked at; a renderer that fails writes no readable PNG and is
        // caught here.
        ASSERT_FALSE(reference.isNull());

        SVGTranslator t;
        std::unique_ptr<Shape> tree(t.importShapes(svg.constData(), svg.size()));
        ASSERT_TRUE(tree);
        // The size comes from the reference image, so the same x and y name the same spot in both,
        // also for the drawing that states no size.
        const QImage ours = fillImported(tree.get(), reference.size());
        qint64 both = 0, either = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const bool a = drawn(reference.pixel(x, y)), b = drawn(ours.pixel(x, y));
                both += a && b;
                either += a || b;
            }
        // Two blank images would otherwise divide zero by zero.
        ASSERT_GT(either, 0);
        // The slack is for edge pixels that two rasterisers round differently: of 30,000 pixels
        // drawn in either image, up to 900 may differ.
        EXPECT_GE(double(both) / double(either), 0.97) << both << " of " << either;
    }
}
