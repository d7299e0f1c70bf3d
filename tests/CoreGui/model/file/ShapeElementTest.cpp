/*
 * Checks how shape elements are turned into shape objects and back, using small XML bodies held in
 * strings instead of files on disk. Most tests read a body into the fixture's document, then look
 * at the resulting shapes and at the messages the load left behind. Tests of the writer build
 * shapes by hand or take loaded ones, save them, and often read the result into a second document
 * to compare. Format version 0 stores path geometry as attributes, version 1 as compact text
 * lists, so a body has to be paired with the version it is written for. Numbering of linked shapes
 * lives in the document, which is why it has to be prepared before a shape is written on its own.
 */
#include "ProjectFileFixtures.h"

#include "EllipseShape.h"
#include "GroupShape.h"
#include "PolygonShape.h"
#include "RectShape.h"
#include "ShapeElementReader.h"
#include "ShapeElementWriter.h"
#include "ShapeFileNumbers.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ShapeElements : public testing::Test
{
protected:
    // Reads one shapes file into the document and answers its first shape.
    Shape *readFirst(const QString &body, int formatVersion = 1)
    {
        // This check does not stop the test, so a failed read still returns whatever the document
        // holds. Callers therefore test the pointer with ASSERT_NE before using it.
        EXPECT_TRUE(readShapesFromBytes(doc, shapesFile(body, formatVersion)));
        return doc.firstShape();
    }

    // Joining the messages lets a test search them all at once. Comparing the joined text for
    // equality, as the format 0 test does, also shows that nothing else was reported.
    QString messages() const { return doc.loadMessages.join(QLatin1Char('|')); }

    // Members are built in this order and destroyed in reverse, so the layers exist before the
    // document and outlive it.
    TestLayers layers;
    ProjectDocument doc;
};

// Gives the bare element without an XML declaration or a root, so the text can be passed to
// shapesFile() again. An empty result means that the writer chose to leave the shape out.
QString writeOne(ProjectDocument &doc, Shape *shape, int formatVersion)
{
    QString out;
    QXmlStreamWriter w(&out);
    ShapeElementWriter writer(doc, formatVersion);
    // IDs have to be in place before the element is written, because linked shapes carry them as
    // attributes.
    writer.prepareIds();
    writer.writeShape(shape, w, QStringLiteral("Shape"));
    return out;
}

} // namespace

struct TypeCase
{
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters, digits or underscores.
    const char *name;
    const char *element;
    // A plain int, so that -1 can stand next to the Shape::Kind_ values.
    int kind;              // -1: rejected
    const char *message;   // part of the load message, empty for none
};

class ShapeTypes : public ShapeElements, public testing::WithParamInterface<TypeCase>
{
};

TEST_P(ShapeTypes, TypeAttributePicksTheKind)
{
    const TypeCase &c = GetParam();
    Shape *s = readFirst(QLatin1String(c.element));
    // The body holds a single element, so a rejected type leaves the document with no first shape
    // at all.
    if (c.kind < 0) {
        EXPECT_EQ(s, nullptr);
    } else {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type(), c.kind);
    }
    // Looks at the first character, so "no message" has to be given as an empty string; a null
    // pointer would be dereferenced here. An empty string also demands that the load reported
    // nothing.
    if (*c.message)
        EXPECT_TRUE(messages().contains(QLatin1String(c.message))) << messages().toStdString();
    else
        EXPECT_TRUE(doc.loadMessages.isEmpty()) << messages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
        Kinds, ShapeTypes,
        testing::Values(
                TypeCase{"missingType", "<Shape/>", Shape::Kind_Group, ""},
                TypeCase{"emptyType", "<Shape Type=\"\"/>", Shape::Kind_Group, ""},
                TypeCase{"rect", "<Shape Type=\"Rect\" W=\"4\" H=\"2\" Cr=\"0\"/>", Shape::Kind_Rect, ""},
                TypeCase{"ellipse", "<Shape Type=\"Ellipse\" Rx=\"4\" Ry=\"2\"/>", Shape::Kind_Ellipse, ""},
                TypeCase{"unknown", "<Shape Type=\"Blob\"/>", -1, "bad shape type Blob in file at line 2"},
                TypeCase{"caseMatters", "<Shape Type=\"rect\"/>", -1, "bad shape type rect"},
                TypeCase{"polygon", "<Shape Type=\"Polygon\" Rx=\"4\" Ry=\"2\" N=\"5\"/>", Shape::Kind_Polygon, ""},
                TypeCase{"group", "<Shape Type=\"Group\"/>", Shape::Kind_Group, ""},
                TypeCase{"olderBarCodeName", "<Shape Type=\"QrCode\"/>", Shape::Kind_BarCode, ""},
                TypeCase{"text", "<Shape Type=\"Text\" Str=\"a\"/>", Shape::Kind_Text, "Could not find font"},
                TypeCase{"bitmap", "<Shape Type=\"Bitmap\" W=\"6\" H=\"3\"/>", Shape::Kind_Bitmap, ""},
                TypeCase{"barCode", "<Shape Type=\"BarCode\"/>", Shape::Kind_BarCode, ""},
                TypeCase{"model", "<Shape Type=\"Model\"/>", Shape::Kind_Model, ""},
                TypeCase{"virtualArray", "<Shape Type=\"VirtualArray\"/>", Shape::Kind_VirtualArray, ""}),
        [](const testing::TestParamInfo<TypeCase> &info) { return info.param.name; });

struct LayerCase
{
    const char *name;
    // Pasted unchanged into the element's start tag, so it has to be valid attribute text or
    // empty.
    const char *attributes;
    int layer;
    // Whether the load has to report something, which is expected when the index was out of range
    // and had to be moved.
    bool message;
};

class LayerIndices : public ShapeElements, public testing::WithParamInterface<LayerCase>
{
};

TEST_P(LayerIndices, MapToThePaletteAndSayWhenMoved)
{
    const LayerCase &c = GetParam();
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\" %1/>")
                                 .arg(QLatin1String(c.attributes)));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->cutLayer(), nullptr);
    // The layer is checked both by its index and by its setting pointer, since the shape has to
    // refer to the palette's own entry and not to an equal copy.
    EXPECT_EQ(s->cutLayer()->index, c.layer);
    EXPECT_EQ(s->cutSetting, vectorLayers[c.layer]);
    EXPECT_EQ(!doc.loadMessages.isEmpty(), c.message) << messages().toStdString();
}

// Indices 0 to 31 are kept. A negative one goes to 0, and one beyond 31 goes to 30 or 31 with the
// same parity, so 32 becomes 30 and 45 becomes 31. Text that is not a number counts as 0 without a
// message, because 0 is a valid index. CutIndex is preferred even when LayerIndex stands before
// it.
INSTANTIATE_TEST_SUITE_P(
        Indices, LayerIndices,
        testing::Values(LayerCase{"none", "", 0, false},
                        LayerCase{"negative", "CutIndex=\"-3\"", 0, true},
                        LayerCase{"tool31", "CutIndex=\"31\"", 31, false},
                        LayerCase{"evenBeyond", "CutIndex=\"32\"", 30, true},
                        LayerCase{"oddBeyond", "CutIndex=\"45\"", 31, true},
                        LayerCase{"cutIndexWins", "LayerIndex=\"7\" CutIndex=\"5\"", 5, false},
                        LayerCase{"olderLayerIndex", "LayerIndex=\"7\"", 7, false},
                        LayerCase{"garbageIsZero", "CutIndex=\"seven\"", 0, false}),
        [](const testing::TestParamInfo<LayerCase> &info) { return info.param.name; });

// Here the index comes as a child element with a Value attribute, and has to lead to the same
// palette entry as the attribute form.
TEST_F(ShapeElements, OlderLayerChildSelectsTheVectorSetting)
{
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Rect\" W=\"2\" H=\"2\" Cr=\"0\">"
                                        "<CutIndex Value=\"9\"/></Shape>"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cutSetting, vectorLayers[9]);
}

// Sizes are stored as halves, so W 10 gives halfWidth 5, and PowerScale is a percentage, so 50
// gives 0.5. An XForm with four numbers leaves the translation at zero. In Tabs just the entries
// with exactly two numbers count: "7" and "1,2,3" are dropped, which leaves (10,5) and (20,5).
TEST_F(ShapeElements, CommonAttributesAndChildren)
{
    Shape *s = readFirst(QStringLiteral(
            "<Shape Type=\"Rect\" W=\"10\" H=\"4\" Cr=\"1\" CutOrder=\"3\" PowerScale=\"50\" "
            "Locked=\"1\"><XForm>2 0 0 3</XForm><Tabs>10,5 20,5 7 1,2,3 </Tabs></Shape>"));
    ASSERT_NE(s, nullptr);
    auto *r = static_cast<RectShape *>(s);
    EXPECT_FLOAT_EQ(r->halfWidth, 5.0f);
    EXPECT_FLOAT_EQ(r->halfHeight, 2.0f);
    EXPECT_FLOAT_EQ(r->cornerRadius, 1.0f);
    EXPECT_EQ(s->cutOrder, 3);
    EXPECT_FLOAT_EQ(s->powerScale, 0.5f);
    EXPECT_TRUE(s->testUser(Shape::locked));
    EXPECT_EQ(s->transform, Transform2(2, 0, 0, 3, 0, 0));
    EXPECT_EQ(s->tabs[0], (QVector<Point2>{{10, 5}, {20, 5}}));
    EXPECT_TRUE(s->testUser(Shape::manualTabs));
}

// 1e39 is a valid number but exceeds the largest float, about 3.4e38, so it would become infinite.
// With both offsets read as zero the matrix is 1 0 0 1 0 0, the identity.
TEST_F(ShapeElements, NonFiniteNumbersReadAsZero)
{
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Ellipse\" Rx=\"nan\" Ry=\"inf\">"
                                        "<XForm>1 0 0 1 nan 1e39</XForm></Shape>"));
    ASSERT_NE(s, nullptr);
    auto *e = static_cast<EllipseShape *>(s);
    EXPECT_EQ(e->radiusX, 0.0f);
    EXPECT_EQ(e->radiusY, 0.0f);
    EXPECT_EQ(s->transform, Transform2());
}

TEST_F(ShapeElements, LockedIsOnlyForTopLevelShapes)
{
    Shape *s = readFirst(QStringLiteral(
            "<Shape Type=\"Group\" Locked=\"1\"><Children>"
            "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\" Locked=\"1\"/>"
            "<NotAShape Type=\"Ellipse\"/></Children></Shape>"));
    ASSERT_NE(s, nullptr);
    auto *g = static_cast<GroupShape *>(s);
    // The unknown sibling element is passed over, so the ellipse is the one child.
    ASSERT_EQ(g->childCount(), 1);
    EXPECT_TRUE(g->testUser(Shape::locked));
    EXPECT_FALSE(g->firstChild()->testUser(Shape::locked));

    // The flag is set by hand because the reader has just refused it; this way the writer is
    // tested separately.
    g->firstChild()->setUser(Shape::locked, true);
    EXPECT_FALSE(writeOne(doc, g, 1).contains(QLatin1String("Locked=\"1\" ShapeID")));
    // The text holds the group with its child inside, so a single Locked attribute means the
    // child's flag was left out.
    EXPECT_EQ(writeOne(doc, g, 1).count(QLatin1String("Locked=")), 1);
}

// 2000000000 still fits in a 32-bit int, so this tests the limit on the side count and not a
// failed conversion. The value is lowered to 1000, and the message quotes the number from the
// file.
TEST_F(ShapeElements, PolygonSidesAreKeptInABuildableRange)
{
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Polygon\" Rx=\"5\" Ry=\"5\" N=\"2000000000\"/>"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<PolygonShape *>(s)->sides, 1000);
    EXPECT_TRUE(messages().contains(QLatin1String("2000000000")));
}

TEST_F(ShapeElements, DeepNestingIsCutOffWithAMessage)
{
    QString body;
    // Has to stay well above ShapeElementReader::MaxGroupDepth, otherwise nothing is cut off and
    // the test proves nothing.
    const int depth = 5000;
    for (int i = 0; i < depth; ++i)
        body += QLatin1String("<Shape Type=\"Group\"><Children>");
    body += QLatin1String("<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/>");
    for (int i = 0; i < depth; ++i)
        body += QLatin1String("</Children></Shape>");
    Shape *s = readFirst(body);
    ASSERT_NE(s, nullptr);
    int levels = 0;
    // Follows the first child down and stops at a null pointer or at a shape that is not a group.
    // The pointer is tested first, because the innermost kept group has no children.
    for (Shape *g = s; g && g->type() == Shape::Kind_Group;
         g = static_cast<GroupShape *>(g)->firstChild())
        ++levels;
    EXPECT_EQ(levels, ShapeElementReader::MaxGroupDepth);
    EXPECT_TRUE(messages().contains(QLatin1String("nested deeper")));
}

// Nested elements that are passed over must be consumed up to their own end tag. If the reader
// lost its place, the siblings that follow (the ellipse, and the polygon after the model) would be
// missing or end up in the wrong parent.
TEST_F(ShapeElements, ChildrenAKindDoesNotTakeAreLeftOutAndTheRestIsRead)
{
    Shape *s = readFirst(QStringLiteral(
            "<Shape Type=\"Group\"><Children>"
            "<Shape Type=\"Text\" Str=\"x\"><BackupPath><Shape Type=\"Rect\" W=\"1\" H=\"1\"/>"
            "</BackupPath><XForm>1 0 0 1 0 0</XForm></Shape>"
            "<Shape Type=\"Ellipse\" Rx=\"2\" Ry=\"1\"/>"
            "</Children></Shape>"
            "<Shape Type=\"Model\"><Children><Shape Type=\"Rect\" W=\"1\" H=\"1\"/></Children></Shape>"
            "<Shape Type=\"Polygon\" Rx=\"1\" Ry=\"1\" N=\"3\"/>"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->type(), Shape::Kind_Group);
    auto *group = static_cast<GroupShape *>(s);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->firstChild()->type(), Shape::Kind_Text);
    EXPECT_EQ(group->lastChild()->type(), Shape::Kind_Ellipse);
    // A model takes no group children: they are passed over.
    Shape *model = s->nextShape();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->type(), Shape::Kind_Model);
    ASSERT_NE(model->nextShape(), nullptr);
    EXPECT_EQ(model->nextShape()->type(), Shape::Kind_Polygon);
    EXPECT_EQ(model->nextShape()->nextShape(), nullptr);
    // The missing font is the sole message, so passing over the unwanted children is silent.
    EXPECT_EQ(doc.loadMessages.size(), 1) << messages().toStdString();
    EXPECT_TRUE(messages().contains(QLatin1String("Could not find font")));
}

TEST_F(ShapeElements, NegativeZeroAttributesReadAsZero)
{
    Shape *s = readFirst(QStringLiteral(
            "<Shape Type=\"Path\"><V vx=\"-0\" vy=\"1\" c0x=\"-0\" c1y=\"-0\"/><V vx=\"2\" vy=\"-0\"/>"
            "<P T=\"L\" p0=\"0\" p1=\"1\"/></Shape>"),
            0);
    ASSERT_NE(s, nullptr);
    const auto *path = static_cast<PathShape *>(s);
    ASSERT_EQ(path->verts.size(), 2);
    const PathVertex &v = path->verts[0];
    // -0 compares equal to 0, so an equality check would pass either way; the sign bit tells them
    // apart.
    for (float f : {v.pos.x, v.cp1.x, v.cp2.y, path->verts[1].pos.y})
        EXPECT_FALSE(std::signbit(f));
}

TEST(ShapeFileNumbersTest, NegativeZeroIsWrittenAsZero)
{
    // A value clamped to -0 (a negative corner radius, say) must save as the next load reads it.
    EXPECT_EQ(ShapeFileNumbers::g8(-0.0f), QStringLiteral("0"));
    EXPECT_EQ(ShapeFileNumbers::g6(-0.0f), QStringLiteral("0"));
    // The sign is dropped for zero alone; other negative values keep it.
    EXPECT_EQ(ShapeFileNumbers::g8(-0.5f), QStringLiteral("-0.5"));
}

// A handle coordinate that is absent defaults to 1 for x and 0 for y. The second vertex gives just
// c0x=2 and c1y=3, so its handles become (2,0) and (1,3). A primitive without T is a line, and the
// infinite vx reads as 0.
TEST_F(ShapeElements, FormatZeroVerticesAndPrimitives)
{
    Shape *s = readFirst(QStringLiteral(
            "<Shape Type=\"Path\"><V vx=\"0\" vy=\"0\"/><V vx=\"10\" vy=\"0\" c0x=\"2\" c1y=\"3\" sm=\"1\"/>"
            "<V vx=\"inf\" vy=\"5\"/><P T=\"L\" p0=\"0\" p1=\"1\"/><P T=\"B\" p0=\"1\" p1=\"2\"/>"
            "<P p0=\"2\" p1=\"0\"/><P T=\"L\" p0=\"0\" p1=\"5\"/></Shape>"),
            0);
    ASSERT_NE(s, nullptr);
    auto *path = static_cast<PathShape *>(s);
    ASSERT_EQ(path->verts.size(), 3);
    EXPECT_EQ(path->verts[0], PathVertex(Point2(0, 0), Point2(1, 0), Point2(1, 0)));
    EXPECT_EQ(path->verts[1], PathVertex(Point2(10, 0), Point2(2, 0), Point2(1, 3), 1));
    EXPECT_EQ(path->verts[2].pos, Point2(0, 5));
    EXPECT_EQ(path->prims.items(), (QVector<PathPrim>{{PathPrim::Line, 0, 1},
                                                      {PathPrim::Cubic, 1, 2},
                                                      {PathPrim::Line, 2, 0}}));
    // The last primitive refers to vertex 5 while the path has 0 to 2. It is dropped alone, and
    // the path keeps its three good primitives.
    EXPECT_EQ(messages(), QStringLiteral("Error: prim uses bad vert index (line 2)"));
}

// A coordinate is written when it differs from the default handle (1,0). For the second vertex
// that leaves c1y=0.5 alone, since cp1 and the x of cp2 match it. Reading the text back has to
// restore the omitted values, so the reader's and writer's defaults must change together.
TEST_F(ShapeElements, FormatZeroHandlesAtTheirDefaultsAreLeftOut)
{
    PathShape *path = newPath({{0, 0}, {1, 1}}, false);
    path->verts.edit()[1].cp1 = Point2(1, 0);
    path->verts.edit()[1].cp2 = Point2(1, 0.5f);
    doc.addShape(path, false);
    const QString xml = writeOne(doc, path, 0);
    EXPECT_TRUE(xml.contains(QLatin1String("<V vx=\"0\" vy=\"0\"/>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("<V vx=\"1\" vy=\"1\" c1y=\"0.5\"/>")));

    ProjectDocument other;
    ASSERT_TRUE(readShapesFromBytes(other, shapesFile(xml, 0)));
    ASSERT_NE(other.firstShape(), nullptr);
    EXPECT_EQ(static_cast<PathShape *>(other.firstShape())->verts.items(), path->verts.items());
}

// A list's text may come in pieces (split by a comment, an entity, a CDATA section or a stray
// element); the pieces read as one text, and the next path's list is not mixed with it.
TEST_F(ShapeElements, CompactListsInPiecesReadAsOneText)
{
    struct Case
    {
        const char *verts;
        const char *prims;
    };
    // The first row is the plain form and the others must give the same path. &#86; is the letter
    // V and &#32; a space, so a piece may begin or end in the middle of an entry. Text inside a
    // stray element does not belong to the list: "V9 9" would otherwise show up as a fourth
    // vertex.
    const Case cases[] = {
        {"V0 0V4 0V4 3", "L0 1L1 2L2 0"},
        {"V0 0<!-- note -->V4 0V4 3", "L0 1L1 2<!-- -->L2 0"},
        {"V0 0&#86;4 0V4&#32;3", "L0 1L1&#32;2L2 0"},
        {"V0 0<![CDATA[V4 0]]>V4 3", "<![CDATA[L0 1L1 2L2 0]]>"},
        {"V0 0<X>V9 9</X>V4 0V4 3", "L0 1<Y/>L1 2L2 0"},
    };
    const QVector<Point2> expected{{0, 0}, {4, 0}, {4, 3}};
    for (const Case &c : cases) {
        ProjectDocument read;
        // The second path follows at once with its own short lists, so text left over from the
        // first would change its counts or positions.
        const QString body = QStringLiteral("<Shape Type=\"Path\"><VertList>%1</VertList><PrimList>%2</PrimList>"
                                            "</Shape><Shape Type=\"Path\"><VertList>V7 7V8 8</VertList>"
                                            "<PrimList>L0 1</PrimList></Shape>")
                                     .arg(QLatin1String(c.verts), QLatin1String(c.prims));
        ASSERT_TRUE(readShapesFromBytes(read, shapesFile(body, 1))) << c.verts;
        auto *first = static_cast<PathShape *>(read.firstShape());
        ASSERT_NE(first, nullptr) << c.verts;
        QVector<Point2> at;
        for (const PathVertex &v : first->verts.items())
            at.append(v.pos);
        EXPECT_EQ(at, expected) << c.verts;
        EXPECT_EQ(first->prims.size(), 3) << c.prims;
        ASSERT_NE(first->nextShape(), nullptr) << c.verts;
        auto *second = static_cast<PathShape *>(first->nextShape());
        ASSERT_EQ(second->verts.size(), 2) << c.verts;
        EXPECT_EQ(second->verts.items().at(1).pos, Point2(8, 8)) << c.verts;
        EXPECT_EQ(second->prims.size(), 1) << c.verts;
    }
}

// A path needs both vertices and primitives. The third one names PrimID 4, which no earlier path
// has defined, so it has no primitives either. The read itself still succeeds.
TEST_F(ShapeElements, PathsWithoutGeometryAreDropped)
{
    readFirst(QStringLiteral("<Shape Type=\"Path\"><VertList>V0 0V1 1</VertList></Shape>"
                             "<Shape Type=\"Path\"><PrimList>L0 1</PrimList></Shape>"
                             "<Shape Type=\"Path\" PrimID=\"4\"><VertList>V0 0V1 1</VertList></Shape>"));
    EXPECT_EQ(doc.firstShape(), nullptr);
}

// writeShapeList() leaves out both shapes. Given directly to writeShape(), the empty path still
// produces an element, while the empty group produces nothing either way.
TEST_F(ShapeElements, EmptyShapesAreSkippedByTheListButNotAlone)
{
    auto *empty = new PathShape;
    auto *group = new GroupShape;
    doc.addShape(empty, false);
    doc.addShape(group, false);
    QString out;
    QXmlStreamWriter w(&out);
    ShapeElementWriter writer(doc, 1);
    writer.writeShapeList(doc.firstShape(), w);
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_TRUE(writeOne(doc, empty, 1).contains(QLatin1String("Type=\"Path\"")));
    EXPECT_TRUE(writeOne(doc, group, 1).isEmpty());
}

// Emptiness is judged through all levels: outer holds hollow, which holds an empty group and an
// empty path, so nothing of it is written. In kept, the ellipse is enough to save the group, but
// inner is still left out.
TEST_F(ShapeElements, AGroupOfOnlyEmptyMembersIsNotWritten)
{
    auto *hollow = new GroupShape;
    hollow->addChild(new GroupShape, false);
    hollow->addChild(new PathShape, false);
    auto *outer = new GroupShape;
    outer->addChild(hollow, false);
    auto *kept = new GroupShape;
    auto *inner = new GroupShape;
    inner->addChild(new GroupShape, false);
    kept->addChild(inner, false);
    auto *ellipse = new EllipseShape(2, 1);
    // A shape read without an index lands on layer 0, so starting there keeps the first and the
    // second save comparable.
    ellipse->cutSetting = vectorLayers[0];
    kept->addChild(ellipse, false);
    kept->cutSetting = vectorLayers[0];
    doc.addShape(outer, false);
    doc.addShape(kept, false);
    doc.formatVersion = 1;

    EXPECT_TRUE(writeOne(doc, outer, 1).isEmpty());
    const QByteArray saved = shapesToBytes(doc, {outer, kept});
    EXPECT_EQ(saved.count("Type=\"Group\""), 1) << saved.constData();
    ProjectDocument again;
    ASSERT_TRUE(readShapesFromBytes(again, saved));
    // The count includes members of groups: one for the group and one for its ellipse.
    ASSERT_EQ(again.shapeCount(), 2);
    EXPECT_EQ(shapesToBytes(again, {again.firstShape()}).toStdString(), saved.toStdString());
}

// Only texts and bitmaps use another shape; a link from any other kind would be written with
// ShapeIDs that no later read can resolve, so each save of the file would differ from the last.
TEST_F(ShapeElements, OlderLinksFromKindsThatCannotUseAShapeAreIgnored)
{
    // The pair is loaded in both orders, because either end of a link may come first in the file.
    // The outcome has to be the same.
    for (bool usesFirst : {false, true}) {
        ProjectDocument d;
        const QString a = QStringLiteral("<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\" UsesShape=\"4\"/>");
        const QString b = QStringLiteral("<Shape Type=\"Rect\" W=\"1\" H=\"1\" Cr=\"0\" UsedByShape=\"4\"/>");
        ASSERT_TRUE(readShapesFromBytes(d, shapesFile(usesFirst ? a + b : b + a)));
        Shape *user = usesFirst ? d.firstShape() : d.lastShape();
        Shape *used = usesFirst ? d.lastShape() : d.firstShape();
        // Neither the document's map nor the flags and pointer on the two shapes may keep a trace
        // of the refused link.
        EXPECT_TRUE(d.linkMap.isEmpty());
        EXPECT_FALSE(user->testUser(Shape::hasPartner));
        EXPECT_FALSE(used->testUser(Shape::linkedPartner));
        EXPECT_EQ(used->usedBy, nullptr);
        EXPECT_EQ(d.loadMessages.size(), 1);
        EXPECT_TRUE(d.loadMessages.join('|').contains(
                QLatin1String("type Ellipse at line 2 cannot use another shape; its link 4")))
                << d.loadMessages.join('|').toStdString();

        d.formatVersion = 1;
        const QByteArray saved = shapesToBytes(d, {d.firstShape(), d.lastShape()});
        EXPECT_FALSE(saved.contains("ShapeID")) << saved.constData();
        ProjectDocument again;
        ASSERT_TRUE(readShapesFromBytes(again, saved));
        // Saving what was just read has to give the same bytes, which would fail if one end of the
        // link survived.
        EXPECT_EQ(shapesToBytes(again, {again.firstShape(), again.lastShape()}), saved);
    }
}

// The ellipse names 3 on both ends, so it would be its own partner. The path with number 8 has one
// vertex and no primitives and is dropped, so the rectangle's link has no shape left to point to.
TEST_F(ShapeElements, OlderLinksToThemselvesOrToDroppedShapesAreIgnored)
{
    readFirst(QStringLiteral(
            "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\" UsedByShape=\"3\" UsesShape=\"3\"/>"
            "<Shape Type=\"Path\" UsedByShape=\"8\"><VertList>V0 0</VertList></Shape>"
            "<Shape Type=\"Rect\" W=\"1\" H=\"1\" Cr=\"0\" UsesShape=\"8\"/>"));
    EXPECT_TRUE(doc.linkMap.isEmpty());
    EXPECT_EQ(doc.loadMessages.size(), 2) << messages().toStdString();
    ASSERT_NE(doc.lastShape(), nullptr);
    EXPECT_FALSE(doc.firstShape()->testUser(Shape::hasPartner));
    EXPECT_FALSE(doc.lastShape()->testUser(Shape::hasPartner));
}

TEST_F(ShapeElements, SharedGeometryIsWrittenOnceAndReadBackShared)
{
    // Switched on before the clone is made, so that both paths can hold the same vertex and
    // primitive lists.
    doc.setPathSharing(true);
    PathShape *a = newPath({{0, 0}, {10, 0}, {10, 10}}, true);
    PathShape *b = static_cast<PathShape *>(a->clone());
    // Moves the copy through its transform and leaves the vertices alone; changing them would give
    // the two paths different geometry.
    b->translate(Point2(20, 0));
    doc.addShape(a, false);
    doc.addShape(b, false);
    doc.formatVersion = 1;
    const QByteArray bytes = shapesToBytes(doc, {a, b});
    const QString text = QString::fromUtf8(bytes);
    // Both paths name the same IDs, but the lists themselves appear once, in the first path that
    // needs them.
    EXPECT_EQ(text.count(QLatin1String("VertID=\"0\"")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1String("PrimID=\"0\"")), 2);
    EXPECT_EQ(text.count(QLatin1String("<VertList>")), 1);
    EXPECT_EQ(text.count(QLatin1String("<PrimList>LineClosed</PrimList>")), 1);

    // The same bytes have to load with sharing off as well. The contents are then equal but held
    // separately, which is what the sharesWith() check tells apart.
    for (bool sharing : {true, false}) {
        ProjectDocument other;
        other.setPathSharing(sharing);
        ASSERT_TRUE(readShapesFromBytes(other, bytes));
        ASSERT_EQ(other.shapeCount(), 2);
        auto *ra = static_cast<PathShape *>(other.firstShape());
        auto *rb = static_cast<PathShape *>(other.lastShape());
        EXPECT_EQ(ra->verts.items(), a->verts.items());
        EXPECT_EQ(rb->verts.items(), a->verts.items());
        EXPECT_EQ(rb->prims.items(), a->prims.items());
        EXPECT_EQ(rb->transform, b->transform);
        EXPECT_EQ(ra->verts.sharesWith(rb->verts), sharing);
    }
}

// The closed outline defined for three vertices reaches index 2, while the second path has just
// vertices 0 and 1. Reusing it would point past the end, so that path is dropped and the message
// names the ID.
TEST_F(ShapeElements, SharedPrimitivesMustFitTheirPath)
{
    readFirst(QStringLiteral(
            "<Shape Type=\"Path\" PrimID=\"0\"><VertList>V0 0V1 0V1 1</VertList>"
            "<PrimList>LineClosed</PrimList></Shape>"
            "<Shape Type=\"Path\" PrimID=\"0\"><VertList>V0 0V5 5</VertList></Shape>"));
    EXPECT_EQ(doc.shapeCount(), 1);
    EXPECT_TRUE(messages().contains(QLatin1String("PrimID 0")));
}

// A rectangle has no start vertex of its own; the values are kept on the path that toPath() gives.
// Later calls have to return an outline that still carries them, since the writer has to put them
// back into the element.
TEST_F(ShapeElements, StartVertexAndDirectionGoToTheOutline)
{
    Shape *s = readFirst(QStringLiteral(
            "<Shape Type=\"Rect\" W=\"4\" H=\"2\" Cr=\"0\" StartV=\"2\" Direction=\"-1\"/>"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->toPath(), nullptr);
    EXPECT_EQ(s->toPath()->startV, 2);
    EXPECT_EQ(s->toPath()->direction, -1);
    const QString xml = writeOne(doc, s, 1);
    EXPECT_TRUE(xml.contains(QLatin1String("StartV=\"2\" Direction=\"-1\" W=\"4\""))) << xml.toStdString();
}

// The type and size attributes are still used, so the ellipse exists, but its XForm is ignored and
// the transform stays the identity.
TEST_F(ShapeElements, AnUnknownFormatVersionInterpretsNoChild)
{
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\">"
                                        "<XForm>2 0 0 2 0 0</XForm></Shape>"),
                         7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transform, Transform2());
}

TEST_F(ShapeElements, LinkedShapesAreNumberedInWalkOrder)
{
    auto *user = new RectShape(2, 2);
    auto *plain = new EllipseShape(1, 1);
    auto *group = new GroupShape;
    auto *nested = new GroupShape;
    auto *used = new EllipseShape(3, 3);
    // The link is made by hand and has three parts that belong together: a flag on each end and
    // the usedBy pointer.
    user->setUser(Shape::hasPartner, true);
    used->setUser(Shape::linkedPartner, true);
    used->usedBy = user;
    // This group has the flag but no usedBy, and must not receive a number.
    nested->setUser(Shape::linkedPartner, true);
    nested->addChild(used, false);
    group->addChild(nested, false);
    doc.addShape(user, false);
    doc.addShape(plain, false);
    doc.addShape(group, false);

    ShapeElementWriter writer(doc, 1);
    writer.prepareIds();
    // The default of -1 is needed because 0 is a valid ID; without it a missing entry would look
    // like the first shape. The used ellipse gets 1 although it sits two groups deep, as the walk
    // goes into groups.
    EXPECT_EQ(doc.shapeIds.value(user, -1), 0);
    EXPECT_EQ(doc.shapeIds.value(used, -1), 1);
    EXPECT_FALSE(doc.shapeIds.contains(plain));
    EXPECT_FALSE(doc.shapeIds.contains(nested));

    // Numbering starts again from 0 for this save, although prepareIds() has already filled the
    // map above.
    const QByteArray bytes = shapesToBytes(doc, {user, plain, group});
    EXPECT_TRUE(bytes.contains("Type=\"Rect\" ShapeID=\"0\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("ShapeID=\"1\" UsedByID=\"0\""));
    // IDs are valid for one save, so the map has to be empty afterwards.
    EXPECT_TRUE(doc.shapeIds.isEmpty());
}

TEST_F(ShapeElements, ProjectHeaderAndSiblingRoots)
{
    QBuffer header;
    // QBuffer ignores setData() while it is open, so the data has to be set first.
    header.setData("<ZentrelProject DeviceName=\"Big laser\"><Shape/></ZentrelProject>");
    header.open(QIODevice::ReadOnly);
    // Both strings start with junk, so the checks below show that loadProject() really assigned
    // them. The header names no version, and 0.8.06 is what it then reports.
    QString version = QStringLiteral("x");
    QString device = QStringLiteral("y");
    ProjectFile::loadProject(doc, &header, version, device);
    EXPECT_EQ(version, QStringLiteral("0.8.06"));
    EXPECT_EQ(device, QStringLiteral("Big laser"));
    // The header is read for its attributes here; the shape inside it is not added to the
    // document.
    EXPECT_EQ(doc.firstShape(), nullptr);

    for (const char *root : {"QuarmontShapes", "QuarmontProject", "ZentrelProject"}) {
        ProjectDocument d;
        const QByteArray file = QByteArray("<") + root + "><Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/></"
                                + root + ">";
        EXPECT_TRUE(readShapesFromBytes(d, file)) << root;
        EXPECT_EQ(d.shapeCount(), 1) << root;
    }
    ProjectDocument shapesOnly;
    // Acceptance works one way: the shapes reader takes project roots, as shown above, but the
    // project reader refuses a shapes file.
    EXPECT_FALSE(readFromBytes(shapesOnly, shapesFile(QString())));
}
