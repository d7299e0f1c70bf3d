// Illustrator 5 export: the document frame, the path objects in points, mirroring, what is left
// out, and write failures.
#include "AITranslator.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "EllipseShape.h"
#include "ExportTestSupport.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "RectShape.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {



class AiExport : public ::testing::Test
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
        ProgramDisplayName = QStringLiteral("Zentrel");
    }
    void TearDown() override
    {
        freeLayerLists();
        GlobalPrefs = nullptr;
        ProgramDisplayName.clear();
    }
    static PathShape *polyline(const QVector<Point2> &points, const QVector<QPair<int, int>> &lines, bool layer = true)
    {
        auto *p = new PathShape;
        for (Point2 q : points)
            p->verts.edit().append(PathVertex(q));
        for (const auto &l : lines)
            p->prims.edit().append(PathPrim{PathPrim::Line, l.first, l.second});
        if (layer)
            p->cutSetting = layerCutSetting(Red, false);
        return p;
    }
    QStringList write(const QVector<Shape *> &shapes)
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        AITranslator t;
        t.setPrefs(prefs.get());
        EXPECT_TRUE(t.exportShapes(shapes, &buffer));
        return QString::fromLatin1(out).split('\n');
    }
    // The lines between the graphics state and the trailer.
    QStringList body(const QVector<Shape *> &shapes)
    {
        const QStringList all = write(shapes);
        const int from = all.indexOf(QStringLiteral("0 J 0 j 1 w 10 M []0 d")) + 1;
        const int to = all.indexOf(QStringLiteral("LB"));
        return from > 0 && to >= from ? all.mid(from, to - from) : QStringList{QStringLiteral("no body")};
    }
    std::unique_ptr<Prefs> prefs;
};

TEST_F(AiExport, WholeDocumentOfARedLine)
{
    std::unique_ptr<Shape> line(polyline({{0, 0}, {10, 0}}, {{0, 1}}));
    const QStringList expected = {
        "%!PS-Adobe-3.0",
        "%%Creator: Zentrel",
        "%%Title: ",
        "%%BoundingBox: 0 0 29 0",
        "%%HiResBoundingBox: 0 0 28.3465 0",
        "%%DocumentProcessColors: Cyan Magenta Yellow Black",
        "%%DocumentSuppliedResources: procset Adobe_level2_AI5 1.2 0",
        "%%+ procset Adobe_typography_AI5 1.0 1",
        "%%+ procset Adobe_ColorImage_AI6 1.1 0",
        "%%+ procset Adobe_Illustrator_AI5 1.2 0",
        "%%+ procset Adobe_cshow 2.0 8",
        "%AI3_ColorUsage: Color",
        "%AI3_DocumentPreview: None",
        "%AI5_NumLayers: 1",
        "%AI5_FileFormat 2.0",
        "%%EndComments",
        "%%BeginProlog",
        "%%IncludeResource: procset Adobe_level2_AI5 1.2 0",
        "%%IncludeResource: procset Adobe_typography_AI5 1.0 1",
        "%%IncludeResource: procset Adobe_ColorImage_AI6 1.1 0",
        "%%IncludeResource: procset Adobe_Illustrator_AI5 1.2 0",
        "%%IncludeResource: procset Adobe_cshow 2.0 8",
        "%%EndProlog",
        "%%BeginSetup",
        "Adobe_level2_AI5 /initialize get exec",
        "Adobe_cshow /initialize get exec",
        "Adobe_Illustrator_AI5_vars Adobe_Illustrator_AI5 Adobe_typography_AI5 /initialize get exec",
        "Adobe_ColorImage_AI6 /initialize get exec",
        "Adobe_Illustrator_AI5 /initialize get exec",
        "%%EndSetup",
        "%AI5_BeginLayer",
        "1 1 1 1 0 0 0 0 0 0 Lb",
        "(Layer 1) Ln",
        "1 XR",
        "0 A",
        "0 O",
        "0 J 0 j 1 w 10 M []0 d",
        "0 1 1 0 K",
        "0 0 m",
        "28.346458 0 L",
        "S",
        "LB",
        "%AI5_EndLayer--",
        "%%PageTrailer",
        "gsave annotatepage grestore showpage",
        "%%Trailer",
        "Adobe_Illustrator_AI5 /terminate get exec",
        "Adobe_ColorImage_AI6 /terminate get exec",
        "Adobe_typography_AI5 /terminate get exec",
        "Adobe_cshow /terminate get exec",
        "Adobe_level2_AI5 /terminate get exec",
        "%%EOF",
        "",
    };
    EXPECT_EQ(write({line.get()}), expected);
}

TEST_F(AiExport, BoundsInPointsWithTheMirrorSigns)
{
    // A 10 x 20 mm rectangle at (5, 10): 14.173229 to 42.519685 and 28.346457 to 85.03937 points.
    const struct { bool mirrorX, mirrorY; const char *box, *hiRes; } cases[] = {
        {false, false, "%%BoundingBox: 14 28 43 86", "%%HiResBoundingBox: 14.1732 28.3465 42.5197 85.0394"},
        {true, false, "%%BoundingBox: -43 28 -14 86", "%%HiResBoundingBox: -42.5197 28.3465 -14.1732 85.0394"},
        {false, true, "%%BoundingBox: 14 -86 43 -28", "%%HiResBoundingBox: 14.1732 -85.0394 42.5197 -28.3465"},
    };
    for (const auto &c : cases) {
        prefs->mirrorX = c.mirrorX;
        prefs->mirrorY = c.mirrorY;
        std::unique_ptr<Shape> r(polyline({{5, 10}, {15, 10}, {15, 30}, {5, 30}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
        const QStringList lines = write({r.get()});
        EXPECT_EQ(lines.value(3), c.box) << c.mirrorX << c.mirrorY;
        EXPECT_EQ(lines.value(4), c.hiRes) << c.mirrorX << c.mirrorY;
    }
}

TEST_F(AiExport, PathObjects)
{
    prefs->mirrorX = true;
    std::unique_ptr<Shape> mirrored(polyline({{0, 0}, {10, 0}}, {{0, 1}}));
    EXPECT_EQ(body({mirrored.get()}), QStringList({"0 1 1 0 K", "0 0 m", "-28.346458 0 L", "S"}));
    prefs->mirrorX = false;

    // Two closed unit squares in one path, the second 2 mm further right.
    std::unique_ptr<Shape> squares(polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {3, 0}, {3, 1}, {2, 1}},
                                            {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}, false));
    EXPECT_EQ(body({squares.get()}),
              QStringList({"0 0 m", "2.8346457 0 L", "2.8346457 2.8346457 L", "0 2.8346457 L", "0 0 L", "s",
                           "5.6692915 0 m", "8.5039368 0 L", "8.5039368 2.8346457 L", "5.6692915 2.8346457 L",
                           "5.6692915 0 L", "s"}));

    // A cubic from (0, 0) to (1, 0) with handles at (0, 1) and (1, 1), placed 1 mm up.
    auto *curve = new PathShape;
    curve->verts.edit() << PathVertex(Point2(0, 0), Point2(0, 1), Point2(0, 0))
                        << PathVertex(Point2(1, 0), Point2(1, 0), Point2(1, 1));
    curve->prims.edit() << PathPrim{PathPrim::Cubic, 0, 1};
    curve->setTransform(Transform2(1, 0, 0, 1, 0, 1));
    GroupShape group;
    group.addChild(curve, false);
    EXPECT_EQ(body({&group}), QStringList({"0 2.8346457 m", "0 5.6692915 2.8346457 5.6692915 2.8346457 2.8346457 C",
                                           "S"}));
}

TEST_F(AiExport, ShapesLeftOut)
{
    // A bitmap, a path of one vertex and a path without primitives write nothing.
    GroupShape group;
    auto *bitmap = new BitmapShape;
    QImage image(4, 4, QImage::Format_Grayscale8);
    image.fill(0);
    bitmap->setImage(image, false, false, false);
    bitmap->cutSetting = layerCutSetting(Red, true);
    group.addChild(bitmap, false);
    group.addChild(polyline({{0, 0}}, {}), false);
    group.addChild(polyline({{0, 0}, {1, 0}}, {}), false);
    auto *rect = new RectShape(2, 2);
    rect->cutSetting = layerCutSetting(Red, false);
    group.addChild(rect, false);
    const QStringList lines = body({&group});
    EXPECT_EQ(lines.count(QStringLiteral("0 1 1 0 K")), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(" m$")).size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.last(), "s");
}

TEST_F(AiExport, NothingOrAFailedDevice)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    AITranslator t;
    t.setPrefs(prefs.get());
    EXPECT_FALSE(t.exportShapes({}, &buffer));
    EXPECT_TRUE(out.isEmpty());

    std::unique_ptr<Shape> line(polyline({{0, 0}, {10, 0}}, {{0, 1}}));
    FullDevice full;
    full.open(QIODevice::WriteOnly);
    EXPECT_FALSE(t.exportShapes({line.get()}, &full));
}

} // namespace
