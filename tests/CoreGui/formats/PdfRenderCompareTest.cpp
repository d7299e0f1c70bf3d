// The imported page against an independent renderer: where pdftoppm is installed, each PDF
// rendered at 72 dpi and the imported shapes filled in their colours cover the same pixels
// (at least 97 % of the drawn ones).
#include "AITranslator.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Side of the square page in points. At 72 dpi a point is one pixel, so the same number is the
// side of both pictures.
constexpr int PagePoints = 400;
// Millimetres in one point: 25.4 / 72.
constexpr double PointMm = 0.35277778;

// Three filled shapes: a triangle, a curve shifted by a matrix inside q and Q, and a rectangle.
// The shift moves the start of the curve from x 80 to x 100, and Q has to undo it before the
// rectangle is placed. No xref table is written, so there are no byte offsets to keep in step when
// the content is edited; /Length follows the content by itself.
QByteArray handMadePdf()
{
    const QByteArray content = "0 0 1 rg 50 50 m 350 50 l 200 350 l h f\n"
                               "q 1 0 0 1 20 0 cm 1 0 0 rg 80 300 m 80 390 200 390 250 300 c h f Q\n"
                               "0 0.6 0 rg 300 200 80 150 re f\n";
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R >>\nendobj\n"
           "4 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
           + "\nendstream\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

// With no margins and 72 units per inch, painter coordinates are points from the top left corner
// of the page. The pen is off because the comparison fills outlines only, and a stroked border
// would have no counterpart there. The inner block ends the painter and then the writer, so the
// file is complete before it is read back.
QByteArray qtPdf(const QString &path)
{
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(PagePoints, PagePoints), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter p(&writer);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(40, 40, 150, 100));
        p.setBrush(Qt::blue);
        p.drawEllipse(QPointF(250, 260), 110, 80);
        p.setBrush(QColor(200, 0, 0));
        const QPointF triangle[3] = {{60, 380}, {180, 380}, {120, 200}};
        p.drawPolygon(triangle, 3);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Turns an imported path into pixels. Primitives refer to vertices by index, so a new subpath
// begins wherever one does not start at the vertex the last one ended on; the -1 in last matches
// no index and makes the first primitive move.
QPainterPath outline(PathShape *p)
{
    QPainterPath out;
    // The import has y pointing up from the bottom of the page and the image has it pointing down:
    // y = 0 mm lands on row 400, and y = 141.1 mm, which is 400 points, on row 0.
    auto px = [](Point2 mm) { return QPointF(mm.x / PointMm, PagePoints - mm.y / PointMm); };
    int last = -1;
    for (const PathPrim &q : p->prims) {
        if (q.start != last)
            out.moveTo(px(p->verts[q.start].pos));
        if (q.kind == PathPrim::Cubic)
            out.cubicTo(px(p->verts[q.start].cp1), px(p->verts[q.end].cp2), px(p->verts[q.end].pos));
        else
            out.lineTo(px(p->verts[q.end].pos));
        last = q.end;
    }
    out.closeSubpath();
    return out;
}

class PdfRenderCompare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    // The lists are freed while GlobalPrefs still points at a live object. The pointer is then
    // cleared, because prefs is destroyed with the fixture.
    void TearDown() override
    {
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    // Share of the drawn pixels of either picture that both draw.
    double overlap(const QByteArray &pdf)
    {
        const QString file = dir.filePath(QStringLiteral("page.pdf"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pdf);
        out.close();
        QProcess render;
        // -singlefile leaves the page number out of the output name, so the result is page.pgm,
        // and -gray selects that format.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                                  QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("page"))});
        EXPECT_TRUE(render.waitForFinished(60000));
        const QImage reference(dir.filePath(QStringLiteral("page.pgm")));
        EXPECT_EQ(reference.size(), QSize(PagePoints, PagePoints));

        AITranslator t;
        t.setPrefs(prefs.get());
        std::unique_ptr<Shape> tree(t.importShapes(pdf.constData(), pdf.size()));
        EXPECT_TRUE(tree);
        QImage ours(PagePoints, PagePoints, QImage::Format_RGB32);
        ours.fill(Qt::white);
        {
            QPainter p(&ours);
            p.setRenderHint(QPainter::Antialiasing);
            // Drawing goes group by group, so overlapping shapes may be stacked differently from
            // the page. That does no harm, since only coverage is compared and all the colours
            // used here are dark: pure blue has a qGray of 39 and pure red 87.
            for (const ImportColorGroup &g : t.colorMap.colorGroups())
                for (Shape *s : g.shapes)
                    if (s->type() == Shape::Kind_Path)
                        p.fillPath(outline(static_cast<PathShape *>(s)), QColor(g.red, g.green, g.blue));
        }
        qint64 both = 0, either = 0;
        for (int y = 0; y < PagePoints; ++y)
            for (int x = 0; x < PagePoints; ++x) {
                // Just below white, so that faint edge pixels count as blank: black covering a
                // tenth of a pixel gives about 230 and counts as drawn, a twentieth gives about
                // 242 and does not.
                const bool a = qGray(reference.pixel(x, y)) < 240;
                const bool b = qGray(ours.pixel(x, y)) < 240;
                // Pixels blank in both pictures enter neither sum; otherwise the empty part of the
                // page would raise the share.
                both += a && b;
                either += a || b;
            }
        // Two nearly empty pictures would agree as well, so a minimum of drawn pixels, out of
        // 160000, is required.
        EXPECT_GT(either, 10000) << "the page draws something";
        return either ? double(both) / double(either) : 0.0;
    }
    std::unique_ptr<Prefs> prefs;
    QTemporaryDir dir;
};

TEST_F(PdfRenderCompare, ImportedShapesCoverWhatPdftoppmDraws)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    EXPECT_GE(overlap(handMadePdf()), 0.97) << "hand-made page";
    EXPECT_GE(overlap(qtPdf(dir.filePath(QStringLiteral("qt.pdf")))), 0.97) << "page drawn with QPdfWriter";
}

} // namespace
