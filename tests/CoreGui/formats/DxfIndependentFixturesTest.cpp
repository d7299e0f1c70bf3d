// Drawings written by an independent DXF library (ezdxf, run by the script in data/) read back
// into the shapes the script lists.
#include "DxfTestSupport.h"

#include "BoxExpectations.h"

#include "EllipseShape.h"
#include "FontRegistry.h"
#include "PathShape.h"
#include "TextShape.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

struct Expectation
{
    QString kind;
    double x = 0, y = 0, r = 0;
    double x1 = 0, y1 = 0;      // bounds: the far corner
    QString text;
};

struct Fixture
{
    QString name;
    int count = 0;
    int preference = 0;
    QVector<Expectation> expected;
};

QVector<Fixture> parse(const QByteArray &listing)
{
    QVector<Fixture> out;
    for (const QByteArray &raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.at(0) == QLatin1String("file")) {
            out.append(Fixture{w.at(1), 0, 0, {}});
        } else if (w.at(0) == QLatin1String("preference")) {
            out.last().preference = w.at(1).toInt();
        } else if (w.at(0) == QLatin1String("count")) {
            out.last().count = w.at(1).toInt();
        } else {
            Expectation e;
            e.kind = w.at(0);
            e.x = w.at(1).toDouble();
            e.y = w.at(2).toDouble();
            if (e.kind == QLatin1String("circle"))
                e.r = w.at(3).toDouble();
            if (e.kind == QLatin1String("bounds")) {
                e.x1 = w.at(3).toDouble();
                e.y1 = w.at(4).toDouble();
            }
            if (e.kind.endsWith(QLatin1String("text")))
                e.text = QStringList(w.mid(3)).join(QLatin1Char(' ')).replace(QLatin1String("\\n"), QLatin1String("\n"));
            out.last().expected.append(e);
        }
    }
    return out;
}

double tolerance(double x, double y, double base)
{
    return base + 2e-7 * std::max(std::fabs(x), std::fabs(y));
}

double distanceToOutlines(const QVector<Shape *> &shapes, Point2 p)
{
    double best = 1e30;
    for (Shape *s : shapes) {
        if (s->type() != Shape::Kind_Path && s->type() != Shape::Kind_Ellipse)
            continue;
        const Rect2 box = s->boundingBox();
        const float size = std::fabs(box.x) + std::fabs(box.y) + box.width + box.height;
        std::unique_ptr<PathShape> flat(s->makePath(0.0005f + 5e-7f * size, Transform2()));
        if (!flat)
            continue;
        for (const PathPrim &q : flat->prims) {
            const Point2 a = flat->verts.at(q.start).pos, b = flat->verts.at(q.end).pos;
            const Point2 ab = b - a;
            const double len2 = double(ab.x) * ab.x + double(ab.y) * ab.y;
            double t = len2 > 0 ? ((p.x - a.x) * double(ab.x) + (p.y - a.y) * double(ab.y)) / len2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            best = std::min(best, std::hypot(a.x + t * ab.x - p.x, a.y + t * ab.y - p.y));
        }
    }
    return best;
}

class DxfIndependentFixtures : public DxfTest
{
protected:
    static void SetUpTestSuite() { FontRegistry::instance().fillSystemFonts(QFontDatabase::Any); }
};

TEST_F(DxfIndependentFixtures, ImportMatchesTheWritersListing)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZT_FORMATS_TEST_DATA "/make_dxf_fixtures.py"), dir.path()});
    ASSERT_TRUE(script.waitForFinished(120000));
    if (script.exitCode() == 77)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().constData();
    const QVector<Fixture> fixtures = parse(script.readAllStandardOutput());
    ASSERT_EQ(fixtures.size(), 5);
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name.toStdString());
        prefs->dxfUnits = f.preference;
        QFile file(dir.filePath(f.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(import(file.readAll()));
        EXPECT_EQ(translator->nullReason, DXFTranslator::Null_None);
        const QVector<Shape *> shapes = leaves();
        EXPECT_EQ(shapes.size(), f.count);
        for (const Expectation &e : f.expected) {
            const double tol = tolerance(e.x, e.y, 1e-4);
            bool found = false;
            if (e.kind == QLatin1String("vertex")) {
                for (Shape *s : shapes)
                    if (s->type() == Shape::Kind_Path)
                        for (const PathVertex &v : static_cast<PathShape *>(s)->verts) {
                            const Point2 w = s->worldTransform().map(v.pos);
                            found = found || (std::fabs(w.x - e.x) <= tol && std::fabs(w.y - e.y) <= tol);
                        }
            } else if (e.kind == QLatin1String("circle")) {
                for (Shape *s : shapes)
                    if (s->type() == Shape::Kind_Ellipse) {
                        const Transform2 m = s->worldTransform();
                        const Point2 c = m.map(Point2(0, 0));
                        const double r = static_cast<EllipseShape *>(s)->radiusX * std::sqrt(std::fabs(m.determinant()));
                        found = found
                                || (std::fabs(c.x - e.x) <= tol && std::fabs(c.y - e.y) <= tol
                                    && std::fabs(r - e.r) <= tolerance(e.r, 0, 1e-4));
                    }
            } else if (e.kind == QLatin1String("near")) {
                // Sampled and fitted curves stay within their fitting tolerance.
                found = distanceToOutlines(shapes, Point2(float(e.x), float(e.y))) <= 0.02 + 2e-6 * std::hypot(e.x, e.y);
            } else if (e.kind == QLatin1String("text")) {
                for (Shape *s : shapes)
                    if (s->type() == Shape::Kind_Text && static_cast<TextShape *>(s)->text == e.text)
                        found = std::fabs(s->transform.dx - e.x) <= tol && std::fabs(s->transform.dy - e.y) <= tol;
            } else if (e.kind == QLatin1String("bounds")) {
                Rect2 box;
                bool started = false;
                for (Shape *s : shapes) {
                    if (s->type() == Shape::Kind_Text)
                        continue;
                    if (started)
                        box.include(s->boundingBox());
                    else
                        box = s->boundingBox();
                    started = true;
                }
                const double tol = tolerance(e.x1, e.y1, 2e-3);
                found = started && std::fabs(box.x - e.x) <= tol && std::fabs(box.y - e.y) <= tol
                        && std::fabs(box.x + box.width - e.x1) <= tol && std::fabs(box.y + box.height - e.y1) <= tol;
                if (!found)
                    ADD_FAILURE() << "bounds " << box.x << ' ' << box.y << ' ' << box.x + box.width << ' '
                                  << box.y + box.height;
            } else if (e.kind == QLatin1String("mtext")) {
                for (Shape *s : shapes)
                    if (s->type() == Shape::Kind_Text && static_cast<TextShape *>(s)->text == e.text) {
                        const Rect2 box = s->boundingBox();
                        found = std::fabs(box.x - e.x) <= tolerance(e.x, e.y, 1e-3)
                                && std::fabs(box.top() - e.y) <= tolerance(e.x, e.y, 1e-3);
                    }
            }
            EXPECT_TRUE(found) << e.kind.toStdString() << ' ' << e.x << ' ' << e.y << ' ' << e.text.toStdString();
        }
    }
}

} // namespace

// Hand-written drawings of data/foreign, checked against what ezdxf draws of them (see the
// README there): a block inserted from below the drawing plane lands mirrored, a spline of fit
// points alone passes through them, and what cannot be drawn is named: splines whose knots are
// too many or too few for their control points too.
TEST_F(DxfIndependentFixtures, ForeignFilesDrawWhatEzdxfDraws)
{
    const struct
    {
        const char *file;
        int shapes;
        // Points on the outlines, from ezdxf, and the box of every shape.
        QVector<Point2> onOutlines;
        float left, bottom, right, top;
        QStringList notes;
        double within = 0.01; // of the points on the outlines
    } rows[] = {
        // Mirrored as a circle with that extrusion is: plain at (30, 0), turned 90 degrees at
        // (30, 20), and inside block C at (100, 0).
        {"dxf-insert-extrusion.dxf", 6,
         {Point2(-30, 0), Point2(-40, 0), Point2(-38, 5), Point2(-40, 7), Point2(-30, 20), Point2(-30, 30),
          Point2(-23, 30), Point2(100, 0), Point2(90, 0), Point2(92, 5)},
         -42, 0, 100, 32, {}},
        // The fit points and the curve's points at a parameter of 1/8 to 7/8, without end
        // tangents and with (1, 0) at both ends.
        {"dxf-spline-fit-points.dxf", 2,
         {Point2(0, 0), Point2(10, 10), Point2(20, 0), Point2(30, 10), Point2(3.1470f, 5.2393f), Point2(7.2243f, 9.3862f),
          Point2(11.3103f, 9.3628f), Point2(15, 5), Point2(18.6897f, 0.6372f), Point2(22.7757f, 0.6138f),
          Point2(26.8530f, 4.7607f), Point2(0, 20), Point2(10, 30), Point2(20, 20), Point2(30, 30),
          Point2(4.4296f, 23.1641f), Point2(7.8107f, 28.4375f), Point2(11.1820f, 29.5703f), Point2(15, 25),
          Point2(18.8180f, 20.4297f), Point2(22.1893f, 21.5625f), Point2(25.5704f, 26.8359f)},
         0, -0.0733f, 30, 30, {}},
        // Two points in model space and one in each of the two copies of block D; the one in
        // paper space and the one on a layer that is off are not drawn by anyone.
        // Polygon meshes as their grid: the middles of column edges and of closing edges, which
        // the vertices joined in order miss (each edge is checked in PolygonMeshesAreCutAsTheirGrid).
        {"dxf-polygon-mesh-open.dxf", 1, {Point2(0, 5), Point2(30, 15), Point2(15, 20), Point2(20, 5)}, 0, 0, 30, 20, {}},
        {"dxf-polygon-mesh-closed.dxf", 1, {Point2(20, 50), Point2(40, 50), Point2(25, 25), Point2(75, 75), Point2(50, 80)},
         20, 20, 80, 80, {}},
        {"dxf-left-out.dxf", 3, {Point2(0, 0), Point2(10, 0), Point2(0, 5), Point2(15, 5)}, 0, 0, 15, 5,
         {QStringLiteral("Entities that could not be drawn were left out: POINT (4), SOLID (1), TRACE (1).")}},
        // Five cubics on the same 6 control points: the one of 10 knots is drawn, through its
        // end points and ezdxf's points at a quarter, a half and three quarters of its range;
        // the ones of 11 (uneven and uniform), 12 and 9 knots are refused by ezdxf and named
        // here (the three of surplus knots were drawn, out to x 4.7 × 10^10 mm). Uneven knots
        // are sampled and fitted, within the fit's 0.0125 mm.
        {"dxf-spline-knot-counts.dxf", 1,
         {Point2(0, 0), Point2(70, 20), Point2(16.0133f, 5.0182f), Point2(29.7257f, 9.8792f),
          Point2(47.8307f, 14.5605f)},
         0, 0, 70, 20, {QStringLiteral("Entities that could not be drawn were left out: SPLINE (4).")}, 0.02},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/") + QLatin1String(row.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(import(file.readAll()));
        const QVector<Shape *> shapes = leaves();
        EXPECT_EQ(shapes.size(), row.shapes);
        for (const Point2 &p : row.onOutlines)
            EXPECT_LT(distanceToOutlines(shapes, p), row.within) << p.x << ", " << p.y;
        result->updateBounds();
        expectBox(result->boundingBox(), row.left, row.bottom, row.right, row.top);
        EXPECT_EQ(translator->importNotes, row.notes);
    }
}

// A POLYLINE polygon mesh (flag 16) is cut as the grid ezdxf draws (the edges of its faces, see
// data/foreign/README.md): along each of its M rows of N vertices and down each column, closed
// back where flags 1 (M) and 32 (N) say. Joined in order it was one zigzag with diagonals that
// are not in the mesh and four edges missing, which a box cannot see: each edge is checked.
TEST_F(DxfIndependentFixtures, PolygonMeshesAreCutAsTheirGrid)
{
    using Edge = QPair<QPointF, QPointF>;
    auto edge = [](float x0, float y0, float x1, float y1) {
        QPointF a(x0, y0), b(x1, y1);
        if (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y()))
            std::swap(a, b);
        return Edge(a, b);
    };
    QVector<Edge> open;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            open << edge(10 * j, 10 * i, 10 * j + 10, 10 * i);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            open << edge(10 * j, 10 * i, 10 * j, 10 * i + 10);
    // The three rings of the torus seen from above, closed in N, and the lines from ring to
    // ring, closed in M from the outer ring back to the inner one.
    const QVector<Edge> closed{
        edge(20, 20, 20, 80), edge(20, 20, 30, 30), edge(20, 20, 40, 40), edge(20, 20, 80, 20), edge(20, 80, 30, 70),
        edge(20, 80, 40, 60), edge(20, 80, 80, 80), edge(30, 30, 30, 70), edge(30, 30, 40, 40), edge(30, 30, 70, 30),
        edge(30, 70, 40, 60), edge(30, 70, 70, 70), edge(40, 40, 40, 60), edge(40, 40, 60, 40), edge(40, 60, 60, 60),
        edge(60, 40, 60, 60), edge(60, 40, 70, 30), edge(60, 40, 80, 20), edge(60, 60, 70, 70), edge(60, 60, 80, 80),
        edge(70, 30, 70, 70), edge(70, 30, 80, 20), edge(70, 70, 80, 80), edge(80, 20, 80, 80)};
    const struct
    {
        const char *file;
        QVector<Edge> edges;
    } rows[] = {{"dxf-polygon-mesh-open.dxf", open}, {"dxf-polygon-mesh-closed.dxf", closed}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/") + QLatin1String(row.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(import(file.readAll()));
        ASSERT_EQ(leaves().size(), 1);
        ASSERT_EQ(leaves().first()->type(), Shape::Kind_Path);
        auto *p = static_cast<PathShape *>(leaves().first());
        QVector<Edge> got;
        for (const PathPrim &q : p->prims) {
            EXPECT_EQ(q.kind, PathPrim::Line);
            const Point2 a = p->verts.at(q.start).pos, b = p->verts.at(q.end).pos;
            got << edge(a.x, a.y, b.x, b.y);
        }
        auto order = [](const Edge &a, const Edge &b) {
            return std::make_tuple(a.first.x(), a.first.y(), a.second.x(), a.second.y())
                   < std::make_tuple(b.first.x(), b.first.y(), b.second.x(), b.second.y());
        };
        QVector<Edge> want = row.edges;
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(translator->importNotes.isEmpty());
    }

    // Counts that its vertices do not fill give no grid, and the mesh is named as left out.
    EXPECT_FALSE(import(dxfFile("0 POLYLINE\n70 16\n71 3\n72 3\n0 VERTEX\n70 64\n10 0\n20 0\n0 VERTEX\n70 64\n10 1\n20 0\n"
                                "0 SEQEND\n")));
    EXPECT_EQ(translator->nullMessage, QStringLiteral("The drawing holds nothing that can be imported. Entities that "
                                                      "could not be drawn were left out: POLYLINE (1)."));
}
