// Project and shapes files imported as one group: order, bad files and axis adaptation.
#include "ZTRLTranslator.h"

#include "EllipseShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "RectShape.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds shapes files to ZTRLTranslator::importShapes and checks the group that comes back, or the
// reason when nothing does. The files come either from ProjectFile::writeShapes, through
// shapesFile(), or from text in the test. Saving and importing both depend on the global
// preferences, so the fixture sets up palette, preferences and layer lists before a shape is made.
// A test that wants different axis directions on the two sides changes the preferences between
// saving and importing.
class ZtrlImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The palette is global and outlives a test, so it is emptied first; otherwise each test
        // would add another 32 colours.
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        // GlobalPrefs only borrows the object that the fixture owns. TearDown clears it before the
        // fixture, and the object with it, is destroyed.
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    void TearDown() override
    {
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    static Shape *placed(Shape *s, float x, float y)
    {
        // An identity matrix with an offset: the shape is neither scaled nor turned, and its
        // centre lands on (x, y).
        s->setTransform(Transform2(1, 0, 0, 1, x, y));
        s->cutSetting = layerCutSetting(1, false);
        return s;
    }
    // A shapes file of a rectangle at (10, 10), a group of two circles and a rectangle at
    // (90, 10), saved with the given X mirror flag.
    QByteArray shapesFile(bool mirrorX)
    {
        // The flag stays set after the return, so a later import in the same test sees it too
        // unless the test changes it back.
        prefs->mirrorX = mirrorX;
        ProjectDocument doc;
        auto *group = new GroupShape;
        group->addChild(placed(new EllipseShape(5, 5), 40, 20), false);
        group->addChild(placed(new EllipseShape(2, 2), 60, 20), false);
        QVector<Shape *> list{placed(new RectShape(20, 10), 10, 10), group,
                              placed(new RectShape(20, 10), 90, 10)};
        for (Shape *s : list)
            doc.addShape(s, false);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        ProjectFile::writeShapes(doc, &buffer, list);
        return out;
    }
    std::unique_ptr<Prefs> prefs;
};

TEST_F(ZtrlImport, ThreeShapesInFileOrder)
{
    const QByteArray file = shapesFile(false);
    ZTRLTranslator t;
    std::unique_ptr<Shape> tree(t.importShapes(file.constData(), file.size()));
    ASSERT_TRUE(tree);
    auto *g = static_cast<GroupShape *>(tree.get());
    ASSERT_EQ(g->childCount(), 3);
    Shape *first = g->firstChild();
    EXPECT_EQ(first->type(), Shape::Kind_Rect);
    EXPECT_FLOAT_EQ(first->transform.dx, 10);
    // The type is asserted before the cast on the next line, because static_cast would not notice
    // a shape of another kind.
    ASSERT_EQ(first->nextShape()->type(), Shape::Kind_Group);
    EXPECT_EQ(static_cast<GroupShape *>(first->nextShape())->childCount(), 2);
    EXPECT_FLOAT_EQ(g->lastChild()->transform.dx, 90);
}

// A shapes file written by hand, not by the writer under test: a 20 x 10 rectangle centred on
// (20, 15), a group holding a circle of radius 5 at (40, 20), and a rectangle at (100, 15).
TEST_F(ZtrlImport, HandWrittenShapesFile)
{
    const QByteArray file =
        "<?xml version=\"1.0\"?>\n<ZentrelShapes FormatVersion=\"1\">\n"
        "<Shape Type=\"Rect\" CutIndex=\"1\" W=\"20\" H=\"10\" Cr=\"0\"><XForm>1 0 0 1 20 15</XForm></Shape>\n"
        "<Shape Type=\"Group\"><XForm>1 0 0 1 0 0</XForm><Children>\n"
        "<Shape Type=\"Ellipse\" CutIndex=\"1\" Rx=\"5\" Ry=\"5\"><XForm>1 0 0 1 40 20</XForm></Shape>\n"
        "</Children></Shape>\n"
        "<Shape Type=\"Rect\" CutIndex=\"1\" W=\"20\" H=\"10\" Cr=\"0\"><XForm>1 0 0 1 100 15</XForm></Shape>\n"
        "</ZentrelShapes>\n";
    ZTRLTranslator t;
    std::unique_ptr<Shape> tree(t.importShapes(file.constData(), file.size()));
    ASSERT_TRUE(tree);
    auto *g = static_cast<GroupShape *>(tree.get());
    ASSERT_EQ(g->childCount(), 3);
    // Bounds follow from size and centre: the first rectangle is 20 x 10 around (20, 15), so x
    // runs 20 ± 10 and y 15 ± 5. The group has no offset of its own and takes the bounds of its
    // circle, 40 ± 5 and 20 ± 5.
    const struct
    {
        int kind;
        float x0, y0, x1, y1;
    } expected[] = {
        {Shape::Kind_Rect, 10, 10, 30, 20},
        {Shape::Kind_Group, 35, 15, 45, 25},
        {Shape::Kind_Rect, 90, 10, 110, 20},
    };
    Shape *s = g->firstChild();
    for (const auto &e : expected) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type(), e.kind);
        const Rect2 box = s->boundingBox();
        EXPECT_NEAR(box.x, e.x0, 1e-3);
        EXPECT_NEAR(box.y, e.y0, 1e-3);
        EXPECT_NEAR(box.x + box.width, e.x1, 1e-3);
        EXPECT_NEAR(box.y + box.height, e.y1, 1e-3);
        s = s->nextShape();
    }
}

TEST_F(ZtrlImport, SavedWithOtherAxisDirectionsComesOutMirrored)
{
    const QByteArray file = shapesFile(true);
    // The file was saved with X mirrored and is read with X not mirrored; this difference is what
    // makes the importer flip the shapes.
    prefs->mirrorX = false;
    ZTRLTranslator t;
    std::unique_ptr<Shape> tree(t.importShapes(file.constData(), file.size()));
    ASSERT_TRUE(tree);
    auto *g = static_cast<GroupShape *>(tree.get());
    ASSERT_EQ(g->childCount(), 3);
    // Union of bounds: x 0 … 100, centre 50; each shape is mirrored about it.
    EXPECT_NEAR(g->firstChild()->boundingBox().center().x, 90, 1e-4);
    // Mirroring maps x to 2 * 50 - x, so 90 becomes 10 and 10 becomes 90. The children keep their
    // file order: the first is now the one on the right.
    EXPECT_NEAR(g->lastChild()->boundingBox().center().x, 10, 1e-4);
    // The shape itself is flipped, not just moved, so its X scale turns from 1 to -1. Y directions
    // agree, so the centre's y stays at 10.
    EXPECT_FLOAT_EQ(g->firstChild()->transform.m11, -1);
    EXPECT_NEAR(g->firstChild()->boundingBox().center().y, 10, 1e-4);
}

TEST_F(ZtrlImport, BadFilesGiveNullWithAReason)
{
    // Text that is not XML and XML with another root give the same reason. A proper root without
    // shapes is reported as empty, just like a file of no bytes.
    const struct { const char *name; QByteArray text; ZTRLTranslator::NullReason reason; } cases[] = {
        {"empty", QByteArray(), ZTRLTranslator::Null_Empty},
        {"other root", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ZTRLTranslator::Null_NotProject},
        {"not xml", "G1 X10 Y10\n", ZTRLTranslator::Null_NotProject},
        {"no shapes", "<ZentrelShapes FormatVersion=\"1\"></ZentrelShapes>", ZTRLTranslator::Null_Empty},
    };
    for (const auto &c : cases) {
        // A new translator for each case keeps the reason of one case from passing for that of the
        // next.
        ZTRLTranslator t;
        EXPECT_EQ(t.importShapes(c.text.constData(), c.text.size()), nullptr) << c.name;
        EXPECT_EQ(t.nullReason, c.reason) << c.name;
    }
    ZTRLTranslator small;
    // The file is a good one that imports elsewhere in these tests, so the size limit of 16 bytes
    // is the only ground for refusing it.
    small.maxBytes = 16;
    const QByteArray file = shapesFile(false);
    EXPECT_EQ(small.importShapes(file.constData(), file.size()), nullptr);
    EXPECT_EQ(small.nullReason, ZTRLTranslator::Null_Limit);
}

} // namespace
