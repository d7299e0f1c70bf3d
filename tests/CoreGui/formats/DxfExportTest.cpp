// DXF export: tables, entities, units, mirroring, bulges, write failures and round trips.
#include "DxfTestSupport.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "EllipseShape.h"
#include "ExportTestSupport.h"
#include "PathShape.h"
#include "RectShape.h"
#include "WorkArea.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

// One group of a DXF file, a line with the code and a line with the value. The value keeps its
// bytes as written, so the tests also notice a change in number formatting or stray spaces.
struct Pair
{
    int code;
    QByteArray value;
};


// The tests export with write(), split the text with pairs(), pick one entity with entity() and
// read a group with value(), so they check the file itself without relying on the importer.
class DxfExport : public DxfTest
{
protected:
    // Each call uses a new translator with the fixture's prefs as they are at that moment, so a
    // test sets its options first. A failed export is recorded but still returns what was written.
    QByteArray write(const QVector<Shape *> &shapes)
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        DXFTranslator t;
        t.setPrefs(prefs.get());
        EXPECT_TRUE(t.exportShapes(shapes, &buffer));
        return out;
    }
    static QVector<Pair> pairs(const QByteArray &dxf)
    {
        QVector<Pair> out;
        const QList<QByteArray> lines = dxf.split('\n');
        // The text ends in a newline, so split() leaves an empty last piece. The bound i + 1 drops
        // it: "0\nEOF\n" gives three pieces and one pair.
        for (int i = 0; i + 1 < lines.size(); i += 2)
            out.append({lines[i].trimmed().toInt(), lines[i + 1]});
        return out;
    }
    // The values of every pair of the first entity of the kind, from its 0 pair to the next.
    static QVector<Pair> entity(const QVector<Pair> &all, const char *kind, int nth = 0)
    {
        QVector<Pair> out;
        bool inside = false;
        for (const Pair &p : all) {
            if (p.code == 0) {
                // The next 0 pair ends the entity, so a POLYLINE comes back without its vertices,
                // which are entities of their own.
                if (inside)
                    break;
                // The countdown runs only when the kind matches, as && skips it otherwise. With
                // nth = 1 the first match lowers it to 0 and the second is taken.
                if (p.value == kind && nth-- == 0)
                    inside = true;
            }
            if (inside)
                out.append(p);
        }
        return out;
    }
    // Gives the first match, or an empty value when the entity or the group is absent, so a
    // comparison with the expected text fails without a crash.
    static QByteArray value(const QVector<Pair> &e, int code)
    {
        for (const Pair &p : e)
            if (p.code == code)
                return p.value;
        return QByteArray();
    }
    static int count(const QVector<Pair> &all, const char *kind)
    {
        int n = 0;
        // Only 0 pairs count, so a table or layer that bears the same name is not taken for an
        // entity.
        for (const Pair &p : all)
            n += p.code == 0 && p.value == kind;
        return n;
    }
    // The ellipse is centred on its own origin and placed by its transform alone, so a later
    // setTransform() replaces the centre as well. The caller owns the shape.
    static Shape *circle(Point2 c, float r, int slot)
    {
        auto *e = new EllipseShape(r, r);
        e->setTransform(Transform2(1, 0, 0, 1, c.x, c.y));
        e->cutSetting = layerCutSetting(slot, false);
        return e;
    }
    // The corners run counter-clockwise, and the last edge returns to vertex 0 by index, which
    // makes the path closed without a repeated vertex.
    static PathShape *square(int slot)
    {
        auto *p = new PathShape;
        p->verts = QVector<PathVertex>{PathVertex({0, 0}), PathVertex({10, 0}), PathVertex({10, 10}),
                                       PathVertex({0, 10})};
        p->prims = QVector<PathPrim>{{PathPrim::Line, 0, 1}, {PathPrim::Line, 1, 2}, {PathPrim::Line, 2, 3},
                                     {PathPrim::Line, 3, 0}};
        p->cutSetting = layerCutSetting(slot, false);
        return p;
    }
};

TEST_F(DxfExport, CircleOnARedLayerInUnitsAndMirrored)
{
    paletteEntry(3)->colour = QColor(255, 0, 0);
    // With units 4 the lengths are in inches: 20 / 25.4 = 0.78740156 and 5 / 25.4 = 0.19685039.
    // Mirroring turns x into the work area's width less x, 600 - 20 = 580, and leaves y and the
    // radius alone.
    const struct { int units; bool mirrorX; const char *x, *y, *r; } cases[] = {
        {0, false, "20", "30", "5"},
        {4, false, "0.78740156", "1.1811024", "0.19685039"},
        {0, true, "580", "30", "5"},
    };
    WorkArea::instance().width = 600;
    for (const auto &c : cases) {
        prefs->dxfUnits = c.units;
        prefs->mirrorX = c.mirrorX;
        std::unique_ptr<Shape> s(circle({20, 30}, 5, 3));
        const QVector<Pair> all = pairs(write({s.get()}));
        ASSERT_GE(all.size(), 5);
        EXPECT_EQ(all[0].value, "SECTION");
        EXPECT_EQ(all[1].value, "HEADER");
        EXPECT_EQ(all[3].value, "AC1009");
        const QVector<Pair> layer = entity(all, "LAYER");
        EXPECT_EQ(value(layer, 2), "Layer_3");
        EXPECT_EQ(value(layer, 62), "1");
        EXPECT_EQ(value(layer, 6), "CONTINUOUS");
        const QVector<Pair> e = entity(all, "CIRCLE");
        EXPECT_EQ(value(e, 5), "90");
        EXPECT_EQ(value(e, 8), "Layer_3");
        EXPECT_EQ(value(e, 62), "1");
        EXPECT_EQ(value(e, 10), c.x) << c.units;
        EXPECT_EQ(value(e, 20), c.y) << c.units;
        EXPECT_EQ(value(e, 40), c.r) << c.units;
        EXPECT_EQ(all.last().value, "EOF");
    }
    // The work area is shared by the whole process, so its width is put back to 0 for the tests
    // that follow.
    WorkArea::instance().width = 0;
}

TEST_F(DxfExport, StretchedCircleIsAnEllipse)
{
    std::unique_ptr<Shape> s(circle({0, 0}, 5, 1));
    // This replaces the transform, so the centre is now (10, 10) and x is doubled. The half axes
    // are 10 and 5, written as the major vector (10, 0) and the ratio 0.5, and the range ends at a
    // full turn.
    s->setTransform(Transform2(2, 0, 0, 1, 10, 10));
    const QVector<Pair> e = entity(pairs(write({s.get()})), "ELLIPSE");
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(value(e, 11), "10");
    EXPECT_EQ(value(e, 21), "0");
    EXPECT_EQ(value(e, 40), "0.5");
    EXPECT_EQ(value(e, 42), "6.2831855");
}

TEST_F(DxfExport, SquareVerticesWithAndWithoutArcs)
{
    for (bool arcs : {false, true}) {
        prefs->dxfExportArcs = arcs;
        std::unique_ptr<Shape> s(square(1));
        const QVector<Pair> all = pairs(write({s.get()}));
        // Without arcs the first corner is written again at the end, five vertices in all; with
        // arcs the closed flag alone closes the outline. The flag is set in both cases.
        EXPECT_EQ(count(all, "VERTEX"), arcs ? 4 : 5);
        EXPECT_EQ(value(entity(all, "POLYLINE"), 70), "1");
        // Handles are unique: the polyline 90, its vertices 91, 92, …
        EXPECT_EQ(value(entity(all, "POLYLINE"), 5), "90");
        EXPECT_EQ(value(entity(all, "VERTEX", 1), 5), "92");
    }
}

TEST_F(DxfExport, CirclePathHasQuarterBulges)
{
    prefs->dxfExportArcs = true;
    std::unique_ptr<Shape> c(circle({0, 0}, 5, 1));
    // The clone belongs to this test. The transform and cut setting are then copied from the
    // circle, so the path is exported in the same place and on the same layer.
    std::unique_ptr<Shape> path(c->toPath()->clone());
    path->setTransform(c->transform);
    path->cutSetting = c->cutSetting;
    const QVector<Pair> all = pairs(write({path.get()}));
    ASSERT_EQ(count(all, "VERTEX"), 4);
    // Each vertex starts a quarter circle, whose bulge is the tangent of 90 / 4 = 22.5 degrees,
    // 0.41421356. Its sign follows the path's direction, so it is taken from the signed area and
    // not assumed.
    const bool ccw = static_cast<PathShape *>(path.get())->signedArea() > 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(value(entity(all, "VERTEX", i), 42), ccw ? "0.41421356" : "-0.41421356") << i;
}

TEST_F(DxfExport, EmptyListAndFailingDeviceReturnFalse)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    DXFTranslator t;
    t.setPrefs(prefs.get());
    // With nothing to export, not even a header may reach the device.
    EXPECT_FALSE(t.exportShapes({}, &buffer));
    EXPECT_TRUE(out.isEmpty());
    std::unique_ptr<Shape> s(square(1));
    FullDevice full;
    full.open(QIODevice::WriteOnly);
    EXPECT_FALSE(t.exportShapes({s.get()}, &full));
}

QVector<Point2> outline(Shape *s)
{
    QVector<Point2> out;
    // An import gives a group and an export takes a single shape. Both are brought to one list of
    // leaves here, so the same comparison serves either.
    QVector<Shape *> leaves{s};
    if (s->type() == Shape::Kind_Group)
        leaves = static_cast<GroupShape *>(s)->leafShapes();
    for (Shape *leaf : leaves) {
        std::unique_ptr<PathShape> flat(leaf->makePath(0.001f, Transform2()));
        if (flat)
            for (const PathVertex &v : flat->verts)
                out.append(v.pos);
    }
    return out;
}

// The lowest x and the lowest y are taken separately, so this is the corner of the bounding box
// and need not be a point of the outline.
Point2 lowerLeft(const QVector<Point2> &points)
{
    Point2 c = points.isEmpty() ? Point2() : points.first();
    for (Point2 p : points)
        c = Point2(std::min(c.x, p.x), std::min(c.y, p.y));
    return c;
}

// The greatest distance from a point of a to the nearest edge of b. It works one way only: a part
// of b that a lacks goes unnoticed, so the caller takes the larger of both directions. If b is
// empty the result stays at 1e9, which fails the comparison.
float directed(const QVector<Point2> &a, const QVector<Point2> &b)
{
    float worst = 0;
    for (Point2 p : a) {
        float best = 1e9f;
        for (int i = 0; i < b.size(); ++i) {
            // The last point is joined to the first, so b is treated as one closed outline.
            const Point2 s = b[i], e = b[(i + 1) % b.size()];
            const float dx = e.x - s.x, dy = e.y - s.y, len = dx * dx + dy * dy;
            // len is the squared length, which makes t a fraction of the edge. An edge of no
            // length uses its start point, which avoids a division by zero, and the clamp below
            // keeps the nearest point on the edge.
            float t = len > 0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / len : 0;
            t = std::max(0.0f, std::min(1.0f, t));
            best = std::min(best, std::hypot(p.x - (s.x + t * dx), p.y - (s.y + t * dy)));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST_F(DxfExport, RoundTripInMillimetresAndInches)
{
    WorkArea::instance().width = 600;
    WorkArea::instance().height = 400;
    for (int units : {0, 4}) {
        for (bool mirror : {false, true}) {
            prefs->dxfUnits = units;
            prefs->dxfAutoDetectUnits = false;
            prefs->mirrorX = mirror;
            std::unique_ptr<Shape> c(circle({20, 30}, 5, 1));
            std::unique_ptr<Shape> e(circle({60, 30}, 5, 2));
            // The pairs (1.6, 1.2) and (-0.3, 0.4) are at right angles with lengths 2 and 0.5, so
            // the circle of radius 5 becomes a tilted ellipse with half axes 10 and 2.5.
            e->setTransform(Transform2(1.6f, 1.2f, -0.3f, 0.4f, 60, 30));
            std::unique_ptr<Shape> sq(square(3));
            sq->setTransform(Transform2(1, 0, 0, 1, 100, 5));
            std::unique_ptr<Shape> rounded(circle({150, 40}, 8, 4));
            std::unique_ptr<Shape> arc(rounded->toPath()->clone());
            arc->setTransform(rounded->transform);
            arc->cutSetting = rounded->cutSetting;
            for (Shape *s : {c.get(), e.get(), sq.get(), arc.get()}) {
                const QByteArray dxf = write({s});
                GroupShape *back = import(dxf);
                ASSERT_TRUE(back) << units << mirror;
                // Aligned by the lower-left corners of the flattened outlines themselves.
                const QVector<Point2> p0 = outline(s);
                QVector<Point2> p1 = outline(back);
                // Shifting one outline onto the other takes position out of the comparison. Size,
                // form and orientation remain, so a wrong unit or a mirroring that isn't undone
                // still shows.
                const Point2 c0 = lowerLeft(p0), c1 = lowerLeft(p1);
                for (Point2 &p : p1)
                    p = Point2(p.x + c0.x - c1.x, p.y + c0.y - c1.y);
                // A mirrored ellipse is flattened from its cubic form, which alone is 0.0003 of
                // the radius off the true curve; the shape must still come back an ellipse.
                const bool curvedMirror = mirror && s->type() == Shape::Kind_Ellipse;
                if (curvedMirror) {
                    ASSERT_EQ(back->leafShapes().size(), 1);
                    EXPECT_EQ(back->leafShapes()[0]->type(), Shape::Kind_Ellipse);
                }
                EXPECT_LT(std::max(directed(p0, p1), directed(p1, p0)), curvedMirror ? 0.005f : 0.001f)
                    << s->typeName().toStdString() << " units " << units << " mirror " << mirror;
            }
        }
    }
    WorkArea::instance().width = 0;
    WorkArea::instance().height = 0;
}

} // namespace

namespace {

TEST_F(DxfExport, IndependentReaderAuditsTheExport)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3";
    std::unique_ptr<Shape> c(circle({20, 30}, 5, 3));
    std::unique_ptr<Shape> e(circle({60, 30}, 5, 2));
    e->setTransform(Transform2(2, 0, 0, 1, 60, 30));
    std::unique_ptr<Shape> sq(square(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.dxf"));
    DXFTranslator t;
    t.setPrefs(prefs.get());
    // Two stretched or plain circles and a square, each on its own layer, so that the reader's
    // output can tell them apart.
    ASSERT_TRUE(t.exportToFile({c.get(), e.get(), sq.get()}, path));
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZT_FORMATS_TEST_DATA "/read_dxf_with_ezdxf.py"), path});
    // This is also false when the script could not be started, and the error text then says why.
    ASSERT_TRUE(script.waitForFinished(120000)) << script.errorString().toStdString();
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    // The script's exit code 77 stands for a missing ezdxf module. It must be handled before the
    // check for 0, or such a machine would report a failure instead of a skipped test.
    if (script.exitCode() == 77)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().constData();
    // The script prints the kind and layer of each entity, compared in the order in which the
    // shapes were exported.
    EXPECT_EQ(QString::fromUtf8(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"CIRCLE Layer_3", "ELLIPSE Layer_2", "POLYLINE Layer_1"}));
}

} // namespace
