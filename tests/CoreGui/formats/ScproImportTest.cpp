// SignCut Pro drawings read into paths: nodes and their handles, closing, the scale with the
// device's mirror flags, and files that are not, or no longer whole, SignCut Pro documents.
#include "SCProTranslator.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScproImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        // The translator is handed the same Prefs object the fixture keeps, so a test can change
        // the mirror flags on prefs before an import.
        translator.setPrefs(prefs.get());
        buildLayerLists();
    }
    void TearDown() override
    {
        // Shapes carry the cutSetting of a layer, so they are destroyed before the layer lists.
        result.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    // The drawing belongs to result and is replaced by the next import, so the returned pointer
    // must not be kept across two calls.
    GroupShape *import(const QByteArray &text)
    {
        result.reset(translator.importShapes(text.constData(), text.size()));
        return static_cast<GroupShape *>(result.get());
    }
    // The empty Path under Other is a decoy: only paths inside Image and Paths may be read. The
    // scale, if given, stands ahead of the paths.
    static QByteArray document(const QByteArray &paths, const QByteArray &scale = QByteArray())
    {
        return "<?xml version=\"1.0\"?>\n<SignCut Version=\"2.1\"><Other><Path/></Other><Image>" + scale
               + "<Paths>" + paths + "</Paths></Image></SignCut>\n";
    }
    // "kind:start-end" per primitive and "x,y" per vertex of the single path of a drawing.
    QString outline(const QByteArray &paths)
    {
        GroupShape *g = import(document(paths));
        // A failed import and a wrong number of paths both give a text that matches no expected
        // outline, so the comparison fails with a readable message.
        if (!g || g->childCount() != 1)
            return QStringLiteral("no single path");
        auto *p = static_cast<PathShape *>(g->firstChild());
        QStringList out;
        for (const PathVertex &v : p->verts)
            out << QStringLiteral("%1,%2").arg(double(v.pos.x)).arg(double(v.pos.y));
        for (const PathPrim &q : p->prims)
            out << QStringLiteral("%1:%2-%3").arg(q.kind == PathPrim::Line ? "L" : "C").arg(q.start).arg(q.end);
        return out.join(' ');
    }
    std::unique_ptr<Prefs> prefs;
    SCProTranslator translator;
    std::unique_ptr<Shape> result;
};

TEST_F(ScproImport, PathsOfTheDrawing)
{
    // A node describes the segment that arrives at it: bez1 is the handle leaving the previous
    // point and bez2 the one reaching its own. If both lie on their points, the segment is a line;
    // the handle 8;4 beside the point 10;0 makes it a cubic. A last node on the first point adds
    // no vertex but leads back to vertex 0, so three nodes give two vertices and the primitives
    // 0-1 and 1-0. With the status 16384 the handles are ignored, although they lie off their
    // points.
    const struct { const char *name; QByteArray path; const char *expected; } cases[] = {
        {"closed three-node path",
         "<Path><Nodes><Node status=\"0\" point=\"0;0\" bez1=\"0;0\" bez2=\"0;0\"/>"
         "<Node status=\"0\" point=\"10;0\" bez1=\"0;0\" bez2=\"10;0\"/>"
         "<Node status=\"0\" point=\"0;0\" bez1=\"10;0\" bez2=\"0;0\"/></Nodes></Path>",
         "0,0 10,0 L:0-1 L:1-0"},
        {"open path", "<Path><Nodes><Node point=\"0;0\"/><Node point=\"5;5\" bez1=\"0;0\" bez2=\"5;5\"/></Nodes></Path>",
         "0,0 5,5 L:0-1"},
        {"a handle off the point makes a cubic",
         "<Path><Nodes><Node point=\"0;0\"/><Node point=\"10;0\" bez1=\"0;0\" bez2=\"8;4\"/></Nodes></Path>",
         "0,0 10,0 C:0-1"},
        {"handles of a node flagged without them are not used",
         "<Path><Nodes><Node point=\"1;1\"/><Node status=\"16384\" point=\"10;0\" bez1=\"3;7\" bez2=\"8;4\"/></Nodes></Path>",
         "1,1 10,0 L:0-1"},
        {"other elements are skipped",
         "<Extra><Node point=\"9;9\"/></Extra><Path><Colour/><Nodes><Junk/><Node point=\"0;0\"/>"
         "<Node point=\"2;0\" bez1=\"0;0\" bez2=\"2;0\"><Inner/></Node></Nodes></Path>",
         "0,0 2,0 L:0-1"},
        {"missing and unreadable numbers count as 0",
         "<Path><Nodes><Node point=\"nan;x\"/><Node point=\"4\" bez1=\"0;0\" bez2=\"4;0\"/></Nodes></Path>",
         "0,0 4,0 L:0-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outline(c.path), QString::fromLatin1(c.expected)) << c.name;
}

TEST_F(ScproImport, ClosingTakesTheLastIncomingHandle)
{
    GroupShape *g = import(document("<Path><Nodes><Node point=\"0;0\"/>"
                                    "<Node point=\"10;0\" bez1=\"0;0\" bez2=\"10;0\"/>"
                                    "<Node point=\"0;0\" bez1=\"10;5\" bez2=\"2;-3\"/></Nodes></Path>"));
    ASSERT_TRUE(g);
    auto *p = static_cast<PathShape *>(g->firstChild());
    ASSERT_EQ(p->verts.size(), 2);
    // The third node falls together with the first and gets no vertex of its own, so its handles
    // must go elsewhere: bez2 becomes the incoming handle of vertex 0 and bez1 the outgoing handle
    // of vertex 1. Losing either would change the shape of the closing curve.
    EXPECT_EQ(p->verts[0].cp2, Point2(2, -3));
    EXPECT_EQ(p->verts[1].cp1, Point2(10, 5));
    EXPECT_EQ(p->prims[1], (PathPrim{PathPrim::Cubic, 1, 0}));
    EXPECT_EQ(p->cutSetting, layerCutSetting(0, false));
    EXPECT_FLOAT_EQ(translator.version, 2.1f);
}

TEST_F(ScproImport, ScaleWithTheMirrorFlags)
{
    const QByteArray square = "<Path><Nodes><Node point=\"0;0\"/><Node point=\"1;0\" bez1=\"0;0\" bez2=\"1;0\"/>"
                              "</Nodes></Path>";
    // Each axis is worked out by itself: a missing, zero or infinite factor counts as 1, and the
    // mirror flag then turns the sign. So 0.5 mirrored in y gives -0.5, and no scale mirrored in x
    // gives -1.
    const struct { const char *name; QByteArray scale; bool mirrorX, mirrorY; float m11, m22; } cases[] = {
        {"half, mirrored in y", "<Scale x=\"0.5\" y=\"0.5\"/>", false, true, 0.5f, -0.5f},
        {"no scale", "", false, false, 1.0f, 1.0f},
        {"no scale, mirrored in x", "", true, false, -1.0f, 1.0f},
        {"one axis given", "<Scale x=\"2\"/>", false, false, 2.0f, 1.0f},
        {"a collapsing scale is left at 1", "<Scale x=\"0\" y=\"inf\"/>", false, false, 1.0f, 1.0f},
    };
    for (const auto &c : cases) {
        // The flags are set before the import, since they go into the transform of the group it
        // builds.
        prefs->mirrorX = c.mirrorX;
        prefs->mirrorY = c.mirrorY;
        GroupShape *g = import(document(square, c.scale));
        ASSERT_TRUE(g) << c.name;
        EXPECT_FLOAT_EQ(g->transform.m11, c.m11) << c.name;
        EXPECT_FLOAT_EQ(g->transform.m22, c.m22) << c.name;
        // Mirroring only changes signs on the diagonal; it neither turns the drawing nor shifts it
        // back into view.
        EXPECT_FLOAT_EQ(g->transform.m12, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(g->transform.dx, 0.0f) << c.name;
    }
}

TEST_F(ScproImport, NullResultsKeepTheirReason)
{
    // The first reason that applies is kept. The svg row holds a drawable path and fails for its
    // root alone. A single node gives no segment, so it counts as no path. The first 120 bytes of
    // the last row end inside its second Node: the root has been recognised by then, which makes
    // the file damaged and not foreign.
    const struct { const char *name; QByteArray text; SCProTranslator::NullReason reason; } cases[] = {
        {"empty", "", SCProTranslator::Null_Empty},
        {"another root", "<svg><Image><Paths><Path><Nodes><Node point=\"0;0\"/><Node point=\"1;0\"/></Nodes></Path>"
                         "</Paths></Image></svg>",
         SCProTranslator::Null_NotSignCut},
        {"not XML", "G1 X10 Y10\n", SCProTranslator::Null_NotSignCut},
        {"no paths", document(""), SCProTranslator::Null_NoPaths},
        {"a path without nodes", document("<Path><Nodes/></Path><Path/>"), SCProTranslator::Null_NoPaths},
        {"one node only", document("<Path><Nodes><Node point=\"1;1\"/></Nodes></Path>"), SCProTranslator::Null_NoPaths},
        {"cut off", document("<Path><Nodes><Node point=\"0;0\"/><Node point=\"1;0\"/></Nodes></Path>").left(120),
         SCProTranslator::Null_Damaged},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(import(c.text), nullptr) << c.name;
        EXPECT_EQ(translator.nullReason, c.reason) << c.name;
    }
    EXPECT_FALSE(translator.nullMessage.isEmpty());

    // The limit itself is still allowed: three vertices fail with a maximum of 2 and pass with 3.
    translator.maxVertices = 2;
    const QByteArray three = document("<Path><Nodes><Node point=\"0;0\"/><Node point=\"1;0\"/><Node point=\"1;1\"/>"
                                      "</Nodes></Path>");
    EXPECT_EQ(import(three), nullptr);
    EXPECT_EQ(translator.nullReason, SCProTranslator::Null_Limit);
    translator.maxVertices = 3;
    EXPECT_TRUE(import(three));
    // The vertex limit would now let this drawing through, so the failure can come only from its
    // size in bytes.
    translator.maxBytes = 16;
    EXPECT_EQ(import(three), nullptr);
    EXPECT_EQ(translator.nullReason, SCProTranslator::Null_Limit);
}

} // namespace
