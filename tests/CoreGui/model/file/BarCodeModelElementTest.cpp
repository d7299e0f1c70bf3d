// Bar-code and model elements in project and shapes files: attributes in their order, older
// forms, the logo, the compact vertex and face lists, and round trips.
#include "ProjectFileFixtures.h"

#include "BarCodeShape.h"
#include "ModelElement.h"
#include "ModelShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Points GlobalPrefs and CurrentDocument at members for the length of a test. Members are built
// before the constructor body runs, so prefs and doc exist when the pointers are set, and the
// destructor body clears them before the members go. Tests that load a whole project into a second
// document switch CurrentDocument themselves.
class BarCodeModelElements : public testing::Test
{
protected:
    BarCodeModelElements()
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
    }
    ~BarCodeModelElements() override
    {
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    // The one shape a shapes file of the body gives.
    template<typename S>
    S *readOne(const QString &body, int kind)
    {
        // A fresh document for each read, so the messages start at none and firstShape() is the
        // shape just read. It stays in the fixture because callers go on to look at the shape and
        // the messages; the next read replaces it, so finish with one shape before reading
        // another.
        reading = std::make_unique<ProjectDocument>();
        if (!readShapesFromBytes(*reading, shapesFile(body), true))
            return nullptr;
        Shape *s = reading->firstShape();
        // The kind is compared before the cast, so an element that came back as another type gives
        // null and fails the caller's ASSERT_TRUE instead of being used as an S.
        return s && s->type() == kind ? static_cast<S *>(s) : nullptr;
    }
    BarCodeShape *readBarCode(const QString &attributes)
    {
        return readOne<BarCodeShape>(QStringLiteral("<Shape Type=\"BarCode\" CutIndex=\"1\" W=\"20\" H=\"20\" %1>"
                                                    "<XForm>1 0 0 1 0 0</XForm></Shape>")
                                             .arg(attributes),
                                     Shape::Kind_BarCode);
    }
    ModelShape *readModel(const QString &children, const QString &attributes = QString())
    {
        return readOne<ModelShape>(QStringLiteral("<Shape Type=\"Model\" CutIndex=\"1\" %1><XForm>1 0 0 1 0 0</XForm>"
                                                  "%2</Shape>")
                                           .arg(attributes, children),
                                   Shape::Kind_Model);
    }
    // The caller hands the new model to a document. wireframe false and previewPpmm 8 differ from
    // the defaults of true and 4, so skipped attributes would show. The fractions are sums of
    // powers of two, so comparison after a round trip can be exact.
    static ModelShape *twoFaceModel()
    {
        auto *m = new ModelShape;
        m->vertices = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 1.5f), Point3(0, 10, 0)};
        ModelFace triangle;
        triangle.indices = {0, 1, 2};
        triangle.normal = Point3(0, 0, 1);
        ModelFace quad;
        quad.indices = {0, 1, 2, 3};
        quad.normal = Point3(0.25f, -0.5f, 0.75f);
        m->faces = {triangle, quad};
        m->wireframe = false;
        m->previewPpmm = 8;
        m->cutSetting = vectorLayers[1];
        m->meshChanged();
        return m;
    }

    Prefs prefs;
    TestLayers layers;
    ProjectDocument doc;
    std::unique_ptr<ProjectDocument> reading;
};

} // namespace

TEST_F(BarCodeModelElements, BarCodeAttributesInTheirOrder)
{
    // expected is one unbroken run of the element's text, so it checks order and absence together.
    // In the QR code row BarCodeType is followed at once by Option_1; a ShowText between them
    // would make contains() fail.
    struct Case { const char *name; int symbology; int mode; const char *expected; };
    const Case cases[] = {
        {"QR code: option 1 only", 58, 0,
         R"(W="20" H="20" Content="a&amp;b" BarCodeType="58" Option_1="-1" ProcessControlChars="0")"},
        {"Code 128: show text, no options", 20, 0,
         R"(W="20" H="20" Content="a&amp;b" BarCodeType="20" ShowText="1" ProcessControlChars="0")"},
        {"EAN with variable content", 13, 3,
         R"(W="20" H="20" Content="a&amp;b" VariableTextEval="3" VariableOffset="4" BarCodeType="13" ShowText="1" Option_2="0" ProcessControlChars="0")"},
        {"type not in the table", 9999, 0,
         R"(W="20" H="20" Content="a&amp;b" BarCodeType="9999" ProcessControlChars="0")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *b = new BarCodeShape;
        b->halfWidth = b->halfHeight = 10;
        b->content = "a&b";
        b->symbology = c.symbology;
        b->contentMode = c.mode;
        // Set in every case, yet VariableOffset is expected just in the row with mode 3: with mode
        // 0 both variable attributes are left out.
        b->variableOffset = 4;
        b->cutSetting = vectorLayers[1];
        ProjectDocument d;
        d.addShape(b, true);
        const QString text = QString::fromUtf8(shapesToBytes(d, {b}));
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
    }
}

TEST_F(BarCodeModelElements, OlderBarCodeForms)
{
    struct Case { const char *name; const char *attributes; int symbology, option1, mode; };
    // The old ErrorCorrection is one lower than option1, so 2 becomes 3, and it is applied to
    // symbology 58 but not to 20, where option1 stays -1. The old Variable of 1 turns into
    // contentMode 2. Where old and new attributes stand together, the new value is taken as it is.
    const Case cases[] = {
        {"no type is a QR code", "Content=\"x\"", 58, -1, 0},
        {"old error correction on a QR code", "ErrorCorrection=\"2\"", 58, 3, 0},
        {"old error correction elsewhere", "BarCodeType=\"20\" ErrorCorrection=\"2\"", 20, -1, 0},
        {"Option_1 wins over it", "ErrorCorrection=\"2\" Option_1=\"1\"", 58, 1, 0},
        {"old Variable", "Variable=\"1\"", 58, -1, 2},
        {"VariableTextEval wins over Variable", "Variable=\"1\" VariableTextEval=\"3\"", 58, -1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarCodeShape *b = readBarCode(QString::fromLatin1(c.attributes));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->symbology, c.symbology);
        EXPECT_EQ(b->option1, c.option1);
        EXPECT_EQ(b->contentMode, c.mode);
        EXPECT_FLOAT_EQ(b->halfWidth, 10);
    }
    // The older type name.
    EXPECT_TRUE(readOne<BarCodeShape>(QStringLiteral("<Shape Type=\"QrCode\" W=\"4\" H=\"4\" Content=\"q\"/>"),
                                      Shape::Kind_BarCode));
}

TEST_F(BarCodeModelElements, LogoKeptWhenAPath)
{
    const QString logo = QStringLiteral("<LogoPath Type=\"%1\" CutIndex=\"2\"%2><XForm>1 0 0 1 0 0</XForm>"
                                        "<VertList>V0 0V5 0V5 5</VertList><PrimList>L0 1L1 2L2 0</PrimList></LogoPath>");
    BarCodeShape *b = readOne<BarCodeShape>(
            QStringLiteral("<Shape Type=\"BarCode\" W=\"4\" H=\"4\" Content=\"q\">%1</Shape>").arg(logo.arg("Path", "")),
            Shape::Kind_BarCode);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->logo);
    EXPECT_EQ(b->logo->type(), Shape::Kind_Path);
    // Its own cut setting, not the layer's.
    ASSERT_TRUE(b->logo->cutSetting);
    // Compares addresses: the logo must not point at the layer's setting object, though the next
    // check finds it on the palette layer with the same index, 2.
    EXPECT_NE(b->logo->cutSetting, vectorLayers[2]);
    EXPECT_EQ(b->logo->cutLayer(), paletteLayers[2]);

    b = readOne<BarCodeShape>(QStringLiteral("<Shape Type=\"BarCode\" W=\"4\" H=\"4\" Content=\"q\">"
                                             "<LogoPath Type=\"Rect\" W=\"2\" H=\"2\"/></Shape>"),
                              Shape::Kind_BarCode);
    ASSERT_TRUE(b);
    // A logo that is not a path is dropped, while the bar code around it still loads.
    EXPECT_EQ(b->logo, nullptr);
}

TEST_F(BarCodeModelElements, BarCodeSaveLoadSaveIsIdentical)
{
    auto *b = new BarCodeShape;
    b->halfWidth = 12.5f;
    b->halfHeight = 3.25f;
    // The angle brackets need escaping in XML and the ü takes two bytes in UTF-8, so this text
    // checks both on the way out and back.
    b->content = "Zentrel <GS> ü";
    b->symbology = 20;
    b->showText = false;
    b->processControlChars = true;
    b->contentMode = 2;
    b->variableOffset = -3;
    b->cutSetting = vectorLayers[4];
    b->translate(Point2(40, 30));
    auto *logo = newPath({{0, 0}, {3, 0}, {3, 3}}, true);
    logo->cutSetting = new CutSetting(*vectorLayers[5]);
    b->setLogo(logo);
    doc.addShape(b, true);
    const QByteArray first = saveToBytes(doc, 1);
    ProjectDocument second;
    // Reading happens with the target document current. second is a local, so the pointer goes
    // back to doc at the end, before second is destroyed.
    CurrentDocument = &second;
    ASSERT_TRUE(readFromBytes(second, first));
    EXPECT_TRUE(second.loadMessages.isEmpty()) << second.loadMessages.join('|').toStdString();
    ASSERT_TRUE(second.firstShape());
    auto *back = static_cast<BarCodeShape *>(second.firstShape());
    ASSERT_EQ(back->type(), Shape::Kind_BarCode);
    EXPECT_EQ(back->content, b->content);
    EXPECT_EQ(back->variableOffset, -3);
    ASSERT_TRUE(back->logo);
    // Equal bytes also cover what the checks above do not name, such as the sizes, the place and
    // the logo's outline, as far as they are written.
    EXPECT_EQ(saveToBytes(second, 1), first);
    CurrentDocument = &doc;
}

TEST_F(BarCodeModelElements, ModelChildrenAndRoundTrip)
{
    ModelShape *m = twoFaceModel();
    Transform3 t;
    t.dx = 5;
    // With the rest left at the identity, these two show the order of the text: XForm3d starts
    // with the nine matrix numbers, m11 first, and ends with the three shifts, dx first.
    t.m11 = 2;
    m->setTransform3d(t);
    doc.addShape(m, true);
    const QByteArray first = saveToBytes(doc, 1);
    const QString text = QString::fromUtf8(first);
    EXPECT_TRUE(text.contains(QLatin1String(R"(AsWireframe="0" Ppmm="8")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<XForm3d>2 0 0 0 1 0 0 0 1 5 0 0</XForm3d>")));
    EXPECT_TRUE(text.contains(QLatin1String("<Vert3List>V0 0 0V10 0 0V10 10 1.5V0 10 0</Vert3List>")));
    EXPECT_TRUE(text.contains(QLatin1String("<FaceList>T0 1 2N0 0 1P0 1 2 3N0.25 -0.5 0.75</FaceList>")));

    ProjectDocument second;
    CurrentDocument = &second;
    ASSERT_TRUE(readFromBytes(second, first));
    EXPECT_TRUE(second.loadMessages.isEmpty()) << second.loadMessages.join('|').toStdString();
    auto *back = static_cast<ModelShape *>(second.firstShape());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->type(), Shape::Kind_Model);
    // A box outline stays one.
    EXPECT_FALSE(back->wireframe);
    EXPECT_FLOAT_EQ(back->previewPpmm, 8);
    EXPECT_EQ(back->vertices, m->vertices);
    ASSERT_EQ(back->faces.size(), 2);
    EXPECT_EQ(back->faces[0].indices, QVector<int>({0, 1, 2}));
    EXPECT_EQ(back->faces[1].indices, QVector<int>({0, 1, 2, 3}));
    EXPECT_EQ(back->faces[1].normal, Point3(0.25f, -0.5f, 0.75f));
    EXPECT_FLOAT_EQ(back->transform3d().m11, 2);
    EXPECT_FLOAT_EQ(back->transform3d().dx, 5);
    EXPECT_EQ(saveToBytes(second, 1), first);
    CurrentDocument = &doc;
}

TEST_F(BarCodeModelElements, ModelListsAsOlderAndBadFilesHoldThem)
{
    // Without the attributes a model keeps the defaults.
    ModelShape *m = readModel(QStringLiteral("<Vert3List>V1 2 3V4 5 6</Vert3List>"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->wireframe);
    EXPECT_FLOAT_EQ(m->previewPpmm, 4);
    EXPECT_EQ(m->vertices, QVector<Point3>({Point3(1, 2, 3), Point3(4, 5, 6)}));

    // A face naming a vertex that is not there is dropped with a message.
    m = readModel(QStringLiteral("<Vert3List>V0 0 0V1 0 0V0 1 0</Vert3List>"
                                 "<FaceList>T0 1 2N0 0 1T0 1 7N0 0 1</FaceList>"));
    // Three vertices allow indices 0 to 2, so the face with 7 goes and the first one stays. The
    // message count is for this read alone, since readModel starts a new document.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->faces.size(), 1);
    EXPECT_EQ(reading->loadMessages.size(), 1);

    // A number too long for the file's lists: the list is left out, with a message.
    m = readModel(QStringLiteral("<Vert3List>V1 2 3V") + QString(40, QLatin1Char('1')) + QStringLiteral(" 0 0</Vert3List>"));
    // The first vertex, 1 2 3, was readable, yet it is not kept either: one number of 40 digits
    // gives up the whole list.
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->vertices.isEmpty());
    EXPECT_EQ(reading->loadMessages.size(), 1);

    // Without vertices the model has empty bounds at its place.
    m = readModel(QStringLiteral("<FaceList>T0 1 2N0 0 1</FaceList>"));
    ASSERT_TRUE(m);
    // With no vertices even index 0 is out of range, so the face cannot stay.
    EXPECT_TRUE(m->faces.isEmpty());
    m->translate(Point2(3, 4));
    const Rect2 box = m->boundingBox();
    EXPECT_EQ(box, Rect2(Point2(3, 4)));
}

TEST(ModelLists, FaceListScanning)
{
    struct Case { const char *text; int faces; QVector<int> lastIndices; Point3 lastNormal; };
    // readFaces gets no vertex count, so index 7 is accepted here and its range has to be checked
    // elsewhere. Letters between numbers separate them, so T0L1B2 gives 0, 1 and 2, and a face
    // joins the list once its normal has been read.
    const Case cases[] = {
        {"T0 1 2N0 0 1P3 4 5 6N1 0 0", 2, {3, 4, 5, 6}, Point3(1, 0, 0)},
        {"T0 1 2N 0 0 1", 1, {0, 1, 2}, Point3(0, 0, 1)},
        {"T0L1B2N1 2 3", 1, {0, 1, 2}, Point3(1, 2, 3)},
        {"T0 1 2N0 0 1T3 4 5", 1, {0, 1, 2}, Point3(0, 0, 1)}, // no normal: not added
        {"xyzT7N1 1 1", 1, {7}, Point3(1, 1, 1)},
    };
    for (const Case &c : cases) {
        QVector<ModelFace> faces;
        EXPECT_TRUE(ModelElement::readFaces(QString::fromLatin1(c.text), faces)) << c.text;
        ASSERT_EQ(faces.size(), c.faces) << c.text;
        EXPECT_EQ(faces.last().indices, c.lastIndices) << c.text;
        EXPECT_EQ(faces.last().normal, c.lastNormal) << c.text;
    }
    QVector<ModelFace> faces;
    // 32 digits are too many for one number; the scan then returns false instead of reading it as
    // 0.
    EXPECT_FALSE(ModelElement::readFaces(QStringLiteral("T") + QString(32, QLatin1Char('1')) + QStringLiteral("N0 0 1"),
                                         faces));
    QVector<Point3> verts;
    EXPECT_TRUE(ModelElement::readVertices(QString(QLatin1String("V1 2 3V4 5 6")), verts));
    EXPECT_EQ(verts.size(), 2);
}
