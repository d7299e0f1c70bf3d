// HPGL plots read into strokes: pens, units, dots, arcs and the open cases of the format.
#include "HPGLTranslator.h"

#include "EllipseShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class HpglImport : public ::testing::Test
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
    void TearDown() override
    {
        result.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    GroupShape *import(const QByteArray &text)
    {
        HPGLTranslator t;
        t.setPrefs(prefs.get());
        result.reset(t.importShapes(text.constData(), text.size()));
        return static_cast<GroupShape *>(result.get());
    }
    // Vertex positions of every path of the result as "x,y" texts, a path per entry.
    QStringList strokes(const QByteArray &text)
    {
        QStringList out;
        GroupShape *g = import(text);
        if (!g)
            return out;
        for (Shape *s : g->leafShapes()) {
            QStringList points;
            if (s->type() == Shape::Kind_Path)
                for (const PathVertex &v : static_cast<PathShape *>(s)->verts)
                    points << QStringLiteral("%1,%2").arg(double(v.pos.x), 0, 'g', 6).arg(double(v.pos.y), 0, 'g', 6);
            else
                points << QStringLiteral("dot %1,%2").arg(s->transform.dx).arg(s->transform.dy);
            out << points.join(' ');
        }
        return out;
    }
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Shape> result;
};

TEST_F(HpglImport, StrokesOfThePlot)
{
    const struct { const char *name; const char *text; QStringList expected; } cases[] = {
        {"square corner", "IN;SP2;PU0,0;PD1016,0,1016,1016;PU;", {"0,0 25.4,0 25.4,25.4"}},
        {"dot", "PU100,100;PD100,100;PU;", {"dot 2.5,2.5"}},
        {"pen-up point moved", "PU0,0;PU500,500;PD600,500;PU;", {"12.5,12.5 15,12.5"}},
        {"space separated", "PU0 0;PA100 200;PD;PA200 200;PU;", {"2.5,5 5,5"}},
        {"nothing drawn", "IN;SP1;", {}},
        // A pen-up move draws nothing: no stray shape at the origin from a closing PU0,0.
        {"trailing pen up", "PU0,0;PD1016,0;PU;PU0,0;", {"0,0 25.4,0"}},
        // The terminator is optional between mnemonics, as plotters read them.
        {"no terminators", "INSP2PU0,0PD1016,0,1016,1016PU", {"0,0 25.4,0 25.4,25.4"}},
        {"blanks between instructions", "IN SP1 PU0,0 PD1016,0 PU", {"0,0 25.4,0"}},
        {"lower-case mnemonics", "pu0,0pd1016,0pu", {"0,0 25.4,0"}},
        {"pen up and plot absolute joined", "PUPA508,0;PD1016,0;PU;", {"12.7,0 25.4,0"}},
        // A label's letters are text, not instructions.
        {"label text skipped", "PU0,0LBPD99,99 SP3\x03PD1016,0PU", {"0,0 25.4,0"}},
        {"label terminator changed", "DT@;PU0,0;LBPD5,5@PD1016,0;PU;", {"0,0 25.4,0"}},
        {"pen down first starts at the pen", "PD1016,0;PU;", {"0,0 25.4,0"}},
        {"pen down after an exact PU", "PU1016,0;PD1016,1016;PU;PD0,1016;PU;", {"25.4,0 25.4,25.4", "25.4,25.4 0,25.4"}},
        // After PR each pair is a step from the pen, until PA.
        {"relative", "PU1016,0;PR;PD1016,0,0,1016;PU;", {"25.4,0 50.8,0 50.8,25.4"}},
        {"relative move then absolute", "PR1016,1016;PD1016,0;PA;PD0,0;PU;", {"25.4,25.4 50.8,25.4 0,0"}},
        {"relative pen up steps", "PR;PU1016,0;PU1016,0;PD0,1016;PU;", {"50.8,0 50.8,25.4"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(strokes(c.text), c.expected) << c.name;
}

TEST_F(HpglImport, LayerSelection)
{
    const struct { const char *text; int slot; } cases[] = {
        {"SP2;PU0,0;PD10,0;PU;", 2}, {"SP;PU0,0;PD10,0;PU;", 0}, {"SP5;SP30;PU0,0;PD10,0;PU;", 5},
    };
    for (const auto &c : cases) {
        GroupShape *g = import(c.text);
        ASSERT_TRUE(g) << c.text;
        EXPECT_EQ(g->firstChild()->cutSetting, layerCutSetting(c.slot, false)) << c.text;
    }
}

TEST_F(HpglImport, ThousandUnitsPerInch)
{
    prefs->hpgl1000 = true;
    EXPECT_EQ(strokes("IN;SP2;PU0,0;PD1016,0,1016,1016;PU;"), QStringList{"0,0 25.8064,0 25.8064,25.8064"});
}

TEST_F(HpglImport, ArcsInThePenUnits)
{
    for (bool thousand : {false, true}) {
        prefs->hpgl1000 = thousand;
        const float unit = thousand ? 25.4f / 1000 : 25.4f / 1016;
        // Quarter turn about (1016, 1016) from (2032, 1016): ends at (1016, 2032).
        GroupShape *g = import("PU2032,1016;PD;AA1016,1016,90;PU;");
        ASSERT_TRUE(g);
        auto *p = static_cast<PathShape *>(g->firstChild());
        ASSERT_EQ(p->prims.size(), 1);
        EXPECT_EQ(p->prims[0].kind, PathPrim::Cubic);
        EXPECT_NEAR(p->verts[1].pos.x, 1016 * unit, 1e-4) << thousand;
        EXPECT_NEAR(p->verts[1].pos.y, 2032 * unit, 1e-4) << thousand;
        // The middle of the cubic lies on the circle.
        const Point2 a = p->verts[0].pos, b = p->verts[0].cp1, c = p->verts[1].cp2, d = p->verts[1].pos;
        const Point2 mid((a.x + 3 * b.x + 3 * c.x + d.x) / 8, (a.y + 3 * b.y + 3 * c.y + d.y) / 8);
        EXPECT_NEAR(std::hypot(mid.x - 1016 * unit, mid.y - 1016 * unit), 1016 * unit, 1e-3);
    }
    // Without a pen down the arc is appended but the exact PU does not finish the path.
    GroupShape *g = import("PU1016,0;AA0,0,90;PU;");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->childCount(), 1);
    EXPECT_EQ(static_cast<PathShape *>(g->firstChild())->prims.size(), 1);
}

TEST_F(HpglImport, CirclesAroundThePen)
{
    const struct { const char *name; const char *text; int circles; float x, y, r; int paths; } cases[] = {
        // The pen-up point alone draws nothing; the circle stays.
        {"pen up", "PU1016,1016;CI508;", 1, 25.4f, 25.4f, 12.7f, 0},
        {"negative radius and chord", "PU2032,0;CI-254,5;", 1, 50.8f, 0, 6.35f, 0},
        {"while drawing", "PU0,0;PD1016,0;CI254;PD1016,1016;PU;", 1, 25.4f, 0, 6.35f, 1},
        {"zero radius draws nothing", "PU0,0;CI0;PD10,0;PU;", 0, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GroupShape *g = import(c.text);
        ASSERT_TRUE(g);
        int circles = 0, paths = 0;
        for (Shape *s : g->leafShapes()) {
            if (s->type() == Shape::Kind_Path) {
                ++paths;
                continue;
            }
            ASSERT_EQ(s->type(), Shape::Kind_Ellipse);
            ++circles;
            auto *e = static_cast<EllipseShape *>(s);
            EXPECT_NEAR(e->radiusX, c.r, 1e-4);
            EXPECT_NEAR(e->radiusY, c.r, 1e-4);
            EXPECT_NEAR(s->transform.dx, c.x, 1e-4);
            EXPECT_NEAR(s->transform.dy, c.y, 1e-4);
        }
        EXPECT_EQ(circles, c.circles);
        EXPECT_EQ(paths, c.paths);
    }
    // The pen stays at the centre and keeps drawing from there.
    EXPECT_EQ(strokes("PU0,0;PD1016,0;CI254;PD1016,1016;PU;").last(), QStringLiteral("0,0 25.4,0 25.4,25.4"));
}

TEST_F(HpglImport, MirrorFlagsAndLimits)
{
    prefs->mirrorX = true;
    GroupShape *g = import("PU0,0;PD10,0;PU;");
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->transform.m11, -1);
    EXPECT_FLOAT_EQ(g->transform.m22, 1);
    HPGLTranslator t;
    t.setPrefs(prefs.get());
    t.maxVertices = 3;
    const QByteArray text = "PU0,0;PD1,0,1,1,0,1,0,0;PU;";
    EXPECT_EQ(t.importShapes(text.constData(), text.size()), nullptr);
    EXPECT_EQ(t.nullReason, HPGLTranslator::Null_Limit);
}

} // namespace

// A plot file written without terminators and closed by a pen-up move to the origin: one stroke,
// nothing at the origin (the same plot hp2xx draws as one square corner).
TEST_F(HpglImport, PlotFileWithoutTerminators)
{
    QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/hpgl-no-terminators.plt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(strokes(file.readAll()), QStringList{"0,0 25.4,0 25.4,25.4"});
}
