/*
 * Checks that projects survive saving and loading, that damaged or foreign input leaves document
 * and layers as they were, and that failed writes are reported. Most tests build a document, save
 * it to bytes, put the global layers back to defaults and read the bytes into a second document.
 * That reset matters because both documents share the same layer lists: without it the settings
 * would still be in place whether or not the reader restored them. Small QIODevice classes stand
 * in for pipes and full disks. The fixture owns the layers, which therefore outlive the documents
 * local to a test.
 */
#include "ProjectFileFixtures.h"

#include "EllipseShape.h"
#include "FileSizeCap.h"
#include "GroupShape.h"
#include "PolygonShape.h"
#include "Prefs.h"
#include "RectShape.h"
#include "ShapeIterator.h"
#include "VariableTextSettings.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>


namespace {

// Walks both shapes field by field.
void expectSameShape(Shape *a, Shape *b)
{
    // ASSERT leaves only this function, not the calling test. It keeps the code below from
    // dereferencing null or casting two shapes of different kinds to one class.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->type(), b->type());
    EXPECT_EQ(a->cutSetting, b->cutSetting);
    EXPECT_EQ(a->cutOrder, b->cutOrder);
    EXPECT_EQ(a->powerScale, b->powerScale);
    EXPECT_EQ(a->testUser(Shape::locked), b->testUser(Shape::locked));
    EXPECT_EQ(a->testUser(Shape::manualTabs), b->testUser(Shape::manualTabs));
    EXPECT_EQ(a->transform, b->transform);
    EXPECT_EQ(a->tabs[0], b->tabs[0]);
    switch (a->type()) {
    case Shape::Kind_Path: {
        auto *pa = static_cast<PathShape *>(a);
        auto *pb = static_cast<PathShape *>(b);
        EXPECT_EQ(pa->verts.items(), pb->verts.items());
        EXPECT_EQ(pa->prims.items(), pb->prims.items());
        break;
    }
    case Shape::Kind_Rect: {
        auto *ra = static_cast<RectShape *>(a);
        auto *rb = static_cast<RectShape *>(b);
        EXPECT_EQ(ra->halfWidth, rb->halfWidth);
        EXPECT_EQ(ra->halfHeight, rb->halfHeight);
        EXPECT_EQ(ra->cornerRadius, rb->cornerRadius);
        break;
    }
    case Shape::Kind_Ellipse: {
        auto *ea = static_cast<EllipseShape *>(a);
        auto *eb = static_cast<EllipseShape *>(b);
        EXPECT_EQ(ea->radiusX, eb->radiusX);
        EXPECT_EQ(ea->radiusY, eb->radiusY);
        break;
    }
    case Shape::Kind_Polygon: {
        auto *qa = static_cast<PolygonShape *>(a);
        auto *qb = static_cast<PolygonShape *>(b);
        EXPECT_EQ(qa->radiusX, qb->radiusX);
        EXPECT_EQ(qa->radiusY, qb->radiusY);
        EXPECT_EQ(qa->sides, qb->sides);
        break;
    }
    case Shape::Kind_Group: {
        auto *ga = static_cast<GroupShape *>(a);
        auto *gb = static_cast<GroupShape *>(b);
        // The loop below stops on the first group's children alone, so equal counts are needed to
        // keep the second pointer from running out early.
        ASSERT_EQ(ga->childCount(), gb->childCount());
        for (Shape *ca = ga->firstChild(), *cb = gb->firstChild(); ca;
             ca = ca->nextShape(), cb = cb->nextShape())
            expectSameShape(ca, cb);
        break;
    }
    // Other kinds are compared by the common fields above only.
    default:
        break;
    }
    // Both shapes have the same type by now, so asking the first one is enough.
    if (a->isBasicVector()) {
        EXPECT_EQ(a->toPath()->startV, b->toPath()->startV);
        EXPECT_EQ(a->toPath()->direction, b->toPath()->direction);
    }
}

// Sub-layers are compared directly by count only; differences inside them show up here as far as
// diff reports them. The streamed name tells which layer failed.
void expectSameSetting(const CutSetting &a, const CutSetting &b)
{
    EXPECT_TRUE(a.diff(b).isEmpty()) << a.name.toStdString();
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.frame, b.frame) << a.name.toStdString();
    EXPECT_EQ(a.hide, b.hide);
    EXPECT_EQ(a.doOutput, b.doOutput);
    EXPECT_EQ(a.priority, b.priority);
    EXPECT_EQ(a.globalRepeat, b.globalRepeat);
    EXPECT_EQ(a.subLayers.size(), b.subLayers.size());
}

class ProjectFiles : public testing::Test
{
protected:
    // The variable text settings are global and reading a project changes them, so they go back to
    // defaults for the next test.
    ~ProjectFiles() override { GlobalVariableText = VariableTextSettings(); }

    // A design with every shape kind there is, on several layers.
    void buildDesign(ProjectDocument &d)
    {
        PathShape *curve = newPath({{0, 0}, {10, 0}, {10, 10}, {-3.25f, 7.5f}}, true);
        QVector<PathVertex> &v = curve->verts.edit();
        v[1] = PathVertex(Point2(10, 0), Point2(12.5f, -1), Point2(1, 0), 1);
        v[2].cp2 = Point2(9, 4.125f);
        // Primitive 1 runs from vertex 1 to vertex 2, the two that were given extra data above.
        // The other three stay straight lines, so the path mixes both kinds.
        curve->prims.edit()[1].kind = PathPrim::Cubic;
        curve->cutSetting = vectorLayers[2];
        curve->cutOrder = -4;
        // Fractions such as 0.75, 0.625 and 100.125 are exact in binary, so a float can come back
        // from its decimal text unchanged and the exact comparisons hold.
        curve->powerScale = 0.75f;
        curve->setTabs({{5, 0}, {10, 5}}, true);
        curve->setTransform(Transform2(0.5f, 0.25f, -0.25f, 0.5f, 100.125f, -3));
        d.addShape(curve, true);

        auto *rect = new RectShape(40, 20, 3);
        rect->cutSetting = vectorLayers[3];
        rect->setUser(Shape::locked, true);
        rect->toPath()->startV = 2;
        rect->toPath()->direction = 1;
        d.addShape(rect, true);

        // The negative corner radius checks that the sign is kept, not just the size.
        auto *inverted = new RectShape(12.5f, 30, -4.25f);
        inverted->cutSetting = vectorLayers[3];
        inverted->cutOrder = 2;
        inverted->powerScale = 0.625f;
        d.addShape(inverted, true);

        auto *ellipse = new EllipseShape(7, 3.5f);
        ellipse->cutSetting = vectorLayers[30];
        d.addShape(ellipse, true);

        // A group inside a group, with children on layers 3, 12 and 0, makes both the writer and
        // expectSameShape go down more than one level.
        auto *group = new GroupShape;
        auto *inner = new GroupShape;
        auto *poly = new PolygonShape(5, 6, 7);
        poly->cutSetting = vectorLayers[3];
        inner->cutSetting = vectorLayers[3];
        inner->addChild(poly, false);
        PathShape *open = newPath({{1, 1}, {2, 3}, {4, 1}}, false);
        open->cutSetting = vectorLayers[12];
        inner->addChild(open, false);
        group->addChild(inner, false);
        auto *small = new EllipseShape(1, 1);
        small->cutSetting = vectorLayers[0];
        group->addChild(small, false);
        group->cutSetting = vectorLayers[0];
        group->setTransform(Transform2(1, 0, 0, 1, 5, 5));
        d.addShape(group, true);

        // These edits go to the shared layers, not to the document. A test that wants to compare
        // them later has to take a snapshot before calling resetLayers.
        CutSetting &l2 = *vectorLayers[2];
        l2.subLayers[0].speed = 37.5f;
        l2.subLayers[0].type = 1;
        l2.priority = 3;
        l2.globalRepeat = 2;
        l2.subLayers.append(SubLayer());
        l2.subLayers[1].speed = 12;
        CutSetting &l3 = *vectorLayers[3];
        l3.frame = false;
        l3.hide = true;
        l3.doOutput = false;
        vectorLayers[30]->frame = false;
        vectorLayers[30]->priority = 7;

        d.materialHeight = 3.5f;
        // Angle bracket, ampersand, quotes and line break each need escaping in an XML attribute.
        // An unescaped line break would come back as a space.
        d.notes = QStringLiteral("Cut <slowly> & \"carefully\"\nsecond line");
        d.showNotesOnLoad = 1;
        d.options.byLayer = 2;
        d.options.overlapDist = 0.125f;
        d.options.reduceTravel = false;
        d.feeder.enable = true;
        d.feeder.distanceType = FeederSettings::Distance_Manual;
        d.feeder.manualDistance = 250.5f;
        d.feeder.repeatCount = 4;
    }

    // Every layer back to its defaults, as another project would have left them.
    static void resetLayers()
    {
        // The name and the first sub-layer's type are carried across setDefaults, since they tell
        // the kinds of layer apart: type 4 marks an image layer and type 5 a tool layer. Taking
        // first() afterwards relies on setDefaults leaving at least one sub-layer.
        for (QVector<CutSetting *> *list : {&vectorLayers, &imageLayers}) {
            for (CutSetting *s : *list) {
                const QString name = s->name;
                const int type = s->subLayers.first().type;
                s->setDefaults();
                s->name = name;
                s->subLayers.first().type = type;
            }
        }
    }

    // Copies the settings by value, so later resets and loads do not alter the result. Index i is
    // still layer i, and image layers are not included.
    static QVector<CutSetting> snapshot()
    {
        QVector<CutSetting> out;
        for (const CutSetting *s : vectorLayers)
            out.append(*s);
        return out;
    }

    // Built before the test body runs and destroyed after its locals, so shapes in local documents
    // never point at deleted layers.
    TestLayers layers;
};

// The parameter is the format version to save in.
class ProjectRoundTrip : public ProjectFiles, public testing::WithParamInterface<int>
{
};

TEST_P(ProjectRoundTrip, SurvivesFieldByFieldAndSavesTheSameBytes)
{
    const int version = GetParam();
    ProjectDocument first;
    buildDesign(first);
    const QByteArray saved = saveToBytes(first, version);
    const QVector<CutSetting> before = snapshot();
    // Puts the shared layers back to defaults, so that the values found after reading can only
    // have come from the file.
    resetLayers();

    ProjectDocument second;
    ASSERT_TRUE(readFromBytes(second, saved));
    // A load can succeed and still leave messages, so the list is checked apart from the result.
    EXPECT_TRUE(second.loadMessages.isEmpty()) << second.loadMessages.join('|').toStdString();
    EXPECT_EQ(second.formatVersion, version);
    EXPECT_EQ(second.deviceName, QStringLiteral("Test laser"));
    EXPECT_EQ(second.appVersion, QLatin1String(AppVersion));
    EXPECT_EQ(second.materialHeight, 3.5f);
    EXPECT_EQ(second.notes, first.notes);
    EXPECT_EQ(second.showNotesOnLoad, 1);
    EXPECT_TRUE(second.options == first.options);
    EXPECT_TRUE(second.feeder == first.feeder);
    EXPECT_TRUE(second.axisDirectionsKnown);
    ASSERT_EQ(second.shapeCount(), first.shapeCount());
    // Walks the top level only; expectSameShape goes down into groups. The loop tests just the
    // first pointer, hence the count asserted before it.
    for (Shape *a = first.firstShape(), *b = second.firstShape(); a;
         a = a->nextShape(), b = b->nextShape())
        expectSameShape(a, b);
    // These are the layers whose settings buildDesign changes. Layers 0 and 12 are used by shapes
    // too but keep their defaults.
    for (int i : {2, 3, 30})
        expectSameSetting(before[i], *vectorLayers[i]);

    // Saving again catches what the field checks miss: a value lost or altered in reading changes
    // the bytes if it is written at all.
    EXPECT_EQ(saveToBytes(second, version), saved);
}

// The versions differ in how paths are written: 0 uses one V element per vertex, 1 packs the
// vertices and primitives into VertList and PrimList texts.
INSTANTIATE_TEST_SUITE_P(FormatVersions, ProjectRoundTrip, testing::Values(0, 1));

TEST_F(ProjectFiles, WritesTheLayersInUseOrAllOfThemForAnEmptyDesign)
{
    ProjectDocument empty;
    const QString all = QString::fromUtf8(saveToBytes(empty, 1));
    // The space after the name keeps this count from including the CutSetting_Img elements, which
    // begin with the same letters.
    EXPECT_EQ(all.count(QLatin1String("<CutSetting ")), 32);
    EXPECT_EQ(all.count(QLatin1String("<CutSetting_Img ")), 30);

    ProjectDocument one;
    auto *e = new EllipseShape(2, 2);
    // With one shape on layer 3, just that layer's vector setting is written, and no image setting
    // at all.
    e->cutSetting = vectorLayers[3];
    one.addShape(e, true);
    const QString used = QString::fromUtf8(saveToBytes(one, 1));
    EXPECT_EQ(used.count(QLatin1String("<CutSetting ")), 1);
    EXPECT_TRUE(used.contains(QLatin1String("<index Value=\"3\"/>")));
    EXPECT_EQ(used.count(QLatin1String("<CutSetting_Img ")), 0);
}

TEST_F(ProjectFiles, ADesignOfOnlyUnwrittenShapesSavesLikeAnEmptyOne)
{
    // The outer group holds nothing but an empty group, and the path has no vertices, so neither
    // is written. Layers 3 and 4 must then not count as used: the file has to list every layer, as
    // it does for a document without shapes.
    ProjectDocument hollow;
    auto *group = new GroupShape;
    group->cutSetting = vectorLayers[3];
    group->addChild(new GroupShape, false);
    hollow.addShape(group, true);
    auto *empty = new PathShape;
    empty->cutSetting = vectorLayers[4];
    hollow.addShape(empty, true);

    ProjectDocument none;
    const QByteArray saved = saveToBytes(hollow, 1);
    EXPECT_EQ(saved, saveToBytes(none, 1));
    ProjectDocument back;
    ASSERT_TRUE(readFromBytes(back, saved));
    EXPECT_EQ(back.firstShape(), nullptr);
    EXPECT_EQ(saveToBytes(back, 1), saved);
}

TEST_F(ProjectFiles, AnEmptyProjectCarriesEveryLayerBack)
{
    // Nothing is drawn on these layers. Their settings are saved only because an empty design
    // writes the full lists.
    imageLayers[6]->dpi = 600;
    imageLayers[6]->ditherMode = 2;
    imageLayers[6]->negative = true;
    vectorLayers[20]->subLayers[0].speed = 321;
    vectorLayers[20]->hide = true;
    const CutSetting image = *imageLayers[6];
    const CutSetting vector = *vectorLayers[20];
    ProjectDocument empty;
    const QByteArray bytes = saveToBytes(empty, 1);
    resetLayers();

    ProjectDocument back;
    ASSERT_TRUE(readFromBytes(back, bytes));
    expectSameSetting(image, *imageLayers[6]);
    // Compared with plain numbers as well, so the result does not rest on diff alone.
    EXPECT_EQ(imageLayers[6]->dpi, 600.0f);
    EXPECT_TRUE(imageLayers[6]->negative);
    expectSameSetting(vector, *vectorLayers[20]);
    EXPECT_EQ(saveToBytes(back, 1), bytes);
}

TEST_F(ProjectFiles, FeederOptionsAppearOnlyWhenChanged)
{
    ProjectDocument doc;
    EXPECT_FALSE(saveToBytes(doc, 1).contains("AutoFeedPrefs"));
    // One value away from its default is enough for the whole block to be written: the count below
    // expects all eight options, not just the changed one.
    doc.feeder.repeatCount = 2;
    const QString text = QString::fromUtf8(saveToBytes(doc, 1));
    const int start = text.indexOf(QLatin1String("<AutoFeedPrefs>"));
    const int end = text.indexOf(QLatin1String("</AutoFeedPrefs>"));
    // A start of -1 would make mid cut out a meaningless piece, so the test stops here if the
    // element is absent.
    ASSERT_GE(start, 0);
    EXPECT_EQ(text.mid(start, end - start).count(QLatin1String("Value=")), 8);
}

TEST_F(ProjectFiles, OptimisationOptionsFollowThePreferenceSwitches)
{
    Prefs prefs;
    // GlobalPrefs points at a local object, so it must be cleared before that object goes out of
    // scope.
    GlobalPrefs = &prefs;
    ProjectDocument doc;
    auto firstOption = [&doc] {
        const QString text = QString::fromUtf8(saveToBytes(doc, 1));
        // The 9 is the length of the UIPrefs tag. What follows is trimmed and cut at the first
        // space, which leaves the opening of the first option, such as "<Optimize_ByLayer".
        const int at = text.indexOf(QLatin1String("<UIPrefs>")) + 9;
        return text.mid(at).trimmed().section(QLatin1Char(' '), 0, 0);
    };
    EXPECT_EQ(firstOption(), QStringLiteral("<Optimize_ByLayer"));
    // The options these switches add come ahead of the others, so the first element changes from
    // Optimize_ByLayer to Optimize_CutSelected.
    prefs.saveSelectionPrefsToProject = true;
    prefs.saveJobOriginPrefsToProject = true;
    EXPECT_EQ(firstOption(), QStringLiteral("<Optimize_CutSelected"));
    EXPECT_TRUE(saveToBytes(doc, 1).contains("<AlignV Value="));
    GlobalPrefs = nullptr;
}

TEST_F(ProjectFiles, JobOriginValuesThatDoNotParseBecomeZero)
{
    Prefs prefs;
    GlobalPrefs = &prefs;
    ProjectDocument doc;
    // Starting from 2 shows that the unreadable text really sets 0 and does not merely leave the
    // old value. ByGroup, which follows the bad values, must still be read as 4.
    doc.options.setAlignH(2);
    ASSERT_TRUE(readFromBytes(doc, "<ZentrelProject><UIPrefs><AlignH Value=\"left\"/>"
                                   "<Optimize_ByLayer Value=\"x\"/><Optimize_ByGroup Value=\"4\"/>"
                                   "</UIPrefs></ZentrelProject>"));
    EXPECT_EQ(doc.options.alignH(), 0);
    EXPECT_EQ(prefs.alignH(), 0);
    EXPECT_EQ(doc.options.byLayer, 0);
    EXPECT_EQ(doc.options.byGroup, 4);
    GlobalPrefs = nullptr;
}

TEST_F(ProjectFiles, AnUnknownFeederDistanceEndsTheFeederOptionsOnly)
{
    // The unknown distance word stops the block, so the repeat count of 9 behind it is not taken
    // and stays at 1. The reader must still step over the rest of the block, or the notes after it
    // would be lost.
    ProjectDocument doc;
    ASSERT_TRUE(readFromBytes(doc, "<ZentrelProject><AutoFeedPrefs>"
                                   "<Feeder_DistanceType Value=\"SIDEWAYS\"/>"
                                   "<Feeder_RepeatCount Value=\"9\"/></AutoFeedPrefs>"
                                   "<Notes ShowOnLoad=\"1\" Notes=\"still read\"/></ZentrelProject>"));
    EXPECT_EQ(doc.feeder.distanceType, FeederSettings::Distance_Manual);
    EXPECT_EQ(doc.feeder.repeatCount, 1);
    EXPECT_EQ(doc.notes, QStringLiteral("still read"));
}

TEST_F(ProjectFiles, NotesAreReadWholeAndTheRootGoesOn)
{
    // The ellipse sits inside Notes and must be skipped with it, while the rectangle after the
    // closing tag is a child of the root and is read. One shape of kind Rect shows both.
    ProjectDocument doc;
    ASSERT_TRUE(readFromBytes(doc, "<ZentrelProject><Notes ShowOnLoad=\"1\" Notes=\"n\">"
                                   "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/></Notes>"
                                   "<Shape Type=\"Rect\" W=\"1\" H=\"1\" Cr=\"0\"/></ZentrelProject>"));
    EXPECT_EQ(doc.notes, QStringLiteral("n"));
    ASSERT_EQ(doc.shapeCount(), 1);
    EXPECT_EQ(doc.firstShape()->type(), Shape::Kind_Rect);
}

TEST_F(ProjectFiles, RootAttributes)
{
    // One mirror attribute is enough for the directions to count as known; the absent one is
    // false. Without an AppVersion the project counts as 0.8.06.
    ProjectDocument lower;
    ASSERT_TRUE(readFromBytes(lower, "<ZentrelProject MirrorX=\"true\" MaterialHeight=\"x\"/>"));
    EXPECT_TRUE(lower.axisDirectionsKnown);
    EXPECT_TRUE(lower.mirrorX);
    EXPECT_FALSE(lower.mirrorY);
    EXPECT_EQ(lower.appVersion, QStringLiteral("0.8.06"));

    ProjectDocument none;
    ASSERT_TRUE(readFromBytes(none, "<ZentrelProject AppVersion=\"1.2.03\" FormatVersion=\"1\"/>"));
    EXPECT_FALSE(none.axisDirectionsKnown);
    EXPECT_EQ(none.appVersion, QStringLiteral("1.2.03"));
    EXPECT_EQ(none.formatVersion, 1);
}

TEST_F(ProjectFiles, OlderProjectsGetTheirLayersTabsSwitchedOn)
{
    // Layer 4 has a shape with a tab, layer 5 a shape whose Tabs element is empty. For a project
    // before 0.9.17 only the first gets its tabs switched on.
    const QByteArray file = "<ZentrelProject AppVersion=\"0.9.16\">"
                            "<Shape Type=\"Ellipse\" CutIndex=\"4\" Rx=\"1\" Ry=\"1\"><Tabs>1,0 </Tabs></Shape>"
                            "<Shape Type=\"Ellipse\" CutIndex=\"5\" Rx=\"1\" Ry=\"1\"><Tabs></Tabs></Shape>"
                            "</ZentrelProject>";
    ProjectDocument doc;
    ASSERT_TRUE(readFromBytes(doc, file));
    EXPECT_TRUE(vectorLayers[4]->anyTabsEnabled());
    EXPECT_FALSE(vectorLayers[5]->anyTabsEnabled());

    // The first load left tabs on for layer 4. Without the reset the check on the newer version
    // would see that old state.
    resetLayers();
    ProjectDocument newer;
    ASSERT_TRUE(readFromBytes(newer, QByteArray(file).replace("0.9.16", "0.9.17")));
    EXPECT_FALSE(vectorLayers[4]->anyTabsEnabled());
}

TEST_F(ProjectFiles, ToolLayerWithFrameOffKeepsIt)
{
    // No shape uses this layer. It reaches the file because the document is empty, which makes the
    // save write every layer.
    vectorLayers[31]->frame = false;
    vectorLayers[31]->hide = true;
    ProjectDocument doc;
    const QByteArray bytes = saveToBytes(doc, 1);
    resetLayers();
    ProjectDocument back;
    ASSERT_TRUE(readFromBytes(back, bytes));
    EXPECT_FALSE(vectorLayers[31]->frame);
    EXPECT_TRUE(vectorLayers[31]->hide);
    EXPECT_EQ(vectorLayers[31]->subLayers.first().type, 5);
}

TEST_F(ProjectFiles, AMissingDataFileIsReported)
{
    // A name inside a fresh temporary directory cannot belong to an existing file. The load still
    // succeeds: the failure becomes a message, and the start value before it is kept.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("names.csv"));
    const QByteArray file = QStringLiteral("<ZentrelProject><VariableText><Start Value=\"5\"/>"
                                           "<Filename Value=\"%1\"/></VariableText></ZentrelProject>")
                                    .arg(missing)
                                    .toUtf8();
    ProjectDocument doc;
    ASSERT_TRUE(readFromBytes(doc, file));
    EXPECT_EQ(doc.loadMessages, QStringList{QStringLiteral("Could not load CSV file %1").arg(missing)});
    EXPECT_EQ(GlobalVariableText.start, 5);
}

struct RefusedCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Turned into bytes as a C string, so the content ends at its first null byte.
    const char *content;
    ProjectFile::ReadStatus status;
};

class RefusedFiles : public ProjectFiles, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedFiles, GiveAReasonAndChangeNothing)
{
    const RefusedCase &c = GetParam();
    // The truncated case holds a complete setting for layer 0 with speed 99. Setting 11 first
    // means a value that slipped through from the refused file would show.
    vectorLayers[0]->subLayers[0].speed = 11;
    ProjectDocument doc;
    QBuffer buffer;
    buffer.setData(QByteArray(c.content));
    buffer.open(QIODevice::ReadOnly);
    // Starts as Read_Ok, which no case expects, so a status the reader never filled in fails the
    // check.
    ProjectFile::ReadStatus status = ProjectFile::Read_Ok;
    EXPECT_FALSE(ProjectFile::readProject(doc, &buffer, &status));
    EXPECT_EQ(status, c.status);
    ASSERT_EQ(doc.loadMessages.size(), 1);
    EXPECT_FALSE(doc.loadMessages.first().isEmpty());
    EXPECT_EQ(doc.firstShape(), nullptr);
    EXPECT_EQ(vectorLayers[0]->subLayers[0].speed, 11.0f);

    ProjectDocument shapes;
    // The first read has moved the buffer on. Without the rewind the second reader would not see
    // the same input.
    buffer.seek(0);
    EXPECT_FALSE(ProjectFile::ReadShapes(shapes, &buffer, false));
    EXPECT_EQ(shapes.firstShape(), nullptr);
}

// Input without any element counts as empty, even with an XML declaration. Once something else is
// there but does not parse, it is Read_NotXml, including a root tag that is cut off. The svg case
// is well-formed XML, so only its root name gets it refused.
INSTANTIATE_TEST_SUITE_P(
        Inputs, RefusedFiles,
        testing::Values(
                RefusedCase{"empty", "", ProjectFile::Read_Empty},
                RefusedCase{"blank", "  \n\t", ProjectFile::Read_Empty},
                RefusedCase{"declarationOnly", "<?xml version=\"1.0\"?>", ProjectFile::Read_Empty},
                RefusedCase{"binary", "\x89PNG\r\n\x1a\n\x01\x02", ProjectFile::Read_NotXml},
                RefusedCase{"text", "this is not a project", ProjectFile::Read_NotXml},
                RefusedCase{"cutInTheRoot", "<?xml version=\"1.0\"?><ZentrelProj", ProjectFile::Read_NotXml},
                RefusedCase{"truncated",
                            "<?xml version=\"1.0\"?><ZentrelProject><CutSetting type=\"Cut\">"
                            "<index Value=\"0\"/><speed Value=\"99\"/></CutSetting>"
                            "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/><Shape Type=\"Ell",
                            ProjectFile::Read_NotXml},
                RefusedCase{"anotherProgram", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
                            ProjectFile::Read_WrongRoot}),
        [](const testing::TestParamInfo<RefusedCase> &info) { return info.param.name; });

TEST_F(ProjectFiles, BytesAfterTheRootAreIgnored)
{
    // The length is passed because the literal contains null bytes, where a plain C string would
    // end: 51 characters of XML, a line break, two nulls and four letters make 58.
    ProjectDocument doc;
    ASSERT_TRUE(readFromBytes(doc, QByteArray("<ZentrelProject><Notes Notes=\"n\"/></ZentrelProject>\n\0\0junk", 58)));
    EXPECT_EQ(doc.notes, QStringLiteral("n"));
}

// A file is read in one pass; damage found near its end must undo what came before it.
TEST_F(ProjectFiles, DamageFoundHalfwayPutsBackWhatWasRead)
{
    QByteArray good;
    {
        // The source lives in a scope of its own, so its shapes are gone before the use count of
        // layer 2 is taken and before the damaged file is read.
        ProjectDocument source;
        source.setPathSharing(true);
        auto *group = new GroupShape;
        group->addChild(newPath({{0, 0}, {5, 0}, {5, 5}}, true), false);
        group->addChild(newPath({{0, 0}, {5, 0}, {5, 5}}, true), false);
        group->cutSetting = vectorLayers[1];
        source.addShape(group, true);
        auto *rect = new RectShape;
        rect->halfWidth = rect->halfHeight = 3;
        rect->cutSetting = vectorLayers[2];
        source.addShape(rect, true);
        source.notes = QStringLiteral("from the file");
        vectorLayers[2]->subLayers[0].speed = 77;
        GlobalVariableText.start = 40;
        good = saveToBytes(source, 1);
    }
    // If no shape were in the file, lastIndexOf would give -1 and the cut below would keep only
    // the first seven bytes.
    ASSERT_GT(good.indexOf("<Shape"), 0);

    // Speed 11 and start 7 differ from the 77 and 40 in the file, so a value left over from the
    // failed read can be told from one that was put back. The modified flag is cleared because
    // undoing must restore that too.
    vectorLayers[2]->subLayers[0].speed = 11;
    vectorLayers[2]->modified = false;
    GlobalVariableText.start = 7;
    const int usesBefore = vectorLayers[2]->refCount;
    // Cut inside the last shape: the layers and the first shape are read by then.
    const QByteArray damaged = good.left(good.lastIndexOf("<Shape") + 8);
    ProjectDocument doc;
    doc.setPathSharing(true);
    ProjectFile::ReadStatus status = ProjectFile::Read_Ok;
    QBuffer buffer;
    buffer.setData(damaged);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ProjectFile::readProject(doc, &buffer, &status));
    EXPECT_EQ(status, ProjectFile::Read_NotXml);
    ASSERT_EQ(doc.loadMessages.size(), 1);
    EXPECT_TRUE(doc.loadMessages.first().startsWith(QStringLiteral("The file is damaged")));
    EXPECT_EQ(doc.firstShape(), nullptr);
    EXPECT_TRUE(doc.notes.isEmpty());
    EXPECT_TRUE(doc.linkMap.isEmpty());
    EXPECT_EQ(vectorLayers[2]->subLayers[0].speed, 11.0f);
    EXPECT_FALSE(vectorLayers[2]->modified);
    // Shapes read before the damage may have taken a hold on this layer; dropping them must
    // release it.
    EXPECT_EQ(vectorLayers[2]->refCount, usesBefore);
    EXPECT_EQ(GlobalVariableText.start, 7);

    // The same document then takes the whole file.
    doc.loadMessages.clear();
    ASSERT_TRUE(readFromBytes(doc, good));
    // Shapes inside groups count as well: the group, its two paths and the rectangle make four.
    EXPECT_EQ(doc.shapeCount(), 4);
    EXPECT_EQ(vectorLayers[2]->subLayers[0].speed, 77.0f);
    EXPECT_EQ(GlobalVariableText.start, 40);
}

// A document that holds shapes already is checked before anything is read into it.
TEST_F(ProjectFiles, ADamagedFileLeavesTheShapesAlreadyThere)
{
    ProjectDocument doc;
    doc.addShape(newPath({{0, 0}, {1, 1}}, false), true);
    // The rectangle is complete and stands before the damage, yet it must not be added: the count
    // stays 1 and the first shape is still the path.
    EXPECT_FALSE(readFromBytes(doc, "<ZentrelProject><Shape Type=\"Rect\" W=\"2\" H=\"2\"/><Shape"));
    EXPECT_EQ(doc.shapeCount(), 1);
    EXPECT_EQ(doc.firstShape()->type(), Shape::Kind_Path);
}

// A device that hands its bytes out once, a little at a time, like a pipe.
class PipeDevice : public QIODevice
{
public:
    explicit PipeDevice(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // The base class adds the bytes it has already buffered; without them a reader could take
        // the device for finished too early.
        return m_bytes.size() - m_at + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Gives at most 1000 bytes per call however many are asked for, so a reader that expects a
        // full block from one call would come up short.
        const qint64 n = qMin<qint64>(qMin<qint64>(maxSize, 1000), m_bytes.size() - m_at);
        memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// The reader is fed from the device in blocks: a file far larger than a block, whether the
// device can seek or not, whether it stands at its start or not, and whether it is read once
// or checked first (a document with shapes), reads whole.
TEST_F(ProjectFiles, LargeFilesReadWholeFromAnyDevice)
{
    QByteArray file;
    {
        ProjectDocument source;
        // Starts with one vertex, so each pass can add vertex i and the line from i - 1 to i: 5000
        // vertices and 4999 lines in the end.
        PathShape *path = newPath({{0, 0}}, false);
        for (int i = 1; i < 5000; ++i) {
            path->verts.edit().append(PathVertex(Point2(i * 0.01f, (i % 7) * 0.5f)));
            path->prims.edit().append(PathPrim{PathPrim::Line, i - 1, i});
        }
        path->invalidate();
        source.addShape(path, true);
        auto *rect = new RectShape;
        rect->halfWidth = rect->halfHeight = 3;
        source.addShape(rect, true);
        source.notes = QStringLiteral("after the long path");
        // Format 0 writes an element per vertex, which makes the file large. The size check below
        // guards the point of the test, since a small file might fit into one block.
        file = saveToBytes(source, 0);
    }
    ASSERT_GT(file.size(), 200000);
    const QByteArray prefix("preamble that is not part of the file");

    for (const bool sequential : {false, true}) {
        for (const bool shapesFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "sequential " << sequential << ", shapes first "
                                            << shapesFirst);
            ProjectDocument doc;
            if (shapesFirst)
                doc.addShape(newPath({{0, 0}, {1, 1}}, false), true);
            std::unique_ptr<QIODevice> device;
            if (sequential) {
                device = std::make_unique<PipeDevice>(file);
            } else {
                auto *buffer = new QBuffer;
                buffer->setData(prefix + file);
                buffer->open(QIODevice::ReadOnly);
                // The device now stands behind the prefix. The reader has to begin at this
                // position, and return to it rather than to 0 if it goes over the file twice.
                buffer->seek(prefix.size());
                device.reset(buffer);
            }
            ASSERT_TRUE(ProjectFile::readProject(doc, device.get()));
            // The file brings two shapes, and the path added beforehand makes three.
            EXPECT_EQ(doc.shapeCount(), shapesFirst ? 3 : 2);
            EXPECT_EQ(doc.notes, QStringLiteral("after the long path"));
            int longPaths = 0;
            // Counts by vertex number, so the two-point path that was there first is not taken for
            // the one from the file.
            for (ShapeIterator it(doc.firstShape()); it.current(); it.next(false)) {
                const Shape *read = it.current();
                if (read->type() == Shape::Kind_Path
                    && static_cast<const PathShape *>(read)->verts.size() == 5000)
                    ++longPaths;
            }
            EXPECT_EQ(longPaths, 1);
        }
    }
}

// A text without characters is not written, so its path must not name it either: the link
// would be dropped on the next load and two saves would differ.
TEST_F(ProjectFiles, APathKeepsNoLinkToATextThatIsNotWritten)
{
    // Path and text name each other, through UsedByID and PathID, but the text has no characters.
    // Loading accepts the pair; saving has to drop both the text and the path's mention of it.
    const QByteArray file =
            "<ZentrelProject FormatVersion=\"1\">"
            "<Shape Type=\"Path\" ShapeID=\"0\" UsedByID=\"1\"><VertList>V0 0V40 0V40 30</VertList>"
            "<PrimList>LineOpen</PrimList></Shape>"
            "<Shape Type=\"Text\" ShapeID=\"1\" PathID=\"0\" Font=\"Nowhere S\"/></ZentrelProject>";
    for (int version : {0, 1}) {
        ProjectDocument doc;
        ASSERT_TRUE(readFromBytes(doc, file));
        const QByteArray first = saveToBytes(doc, version);
        EXPECT_FALSE(first.contains("UsedByID")) << version;
        ProjectDocument again;
        ASSERT_TRUE(readFromBytes(again, first));
        // Compared as std::string, which prints as readable text when the two differ.
        EXPECT_EQ(saveToBytes(again, version).toStdString(), first.toStdString()) << version;
    }
}

TEST_F(ProjectFiles, NestedEntitiesAreNotExpandedWithoutEnd)
{
    QByteArray file = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\">";
    // Each level refers ten times to the one before. With ten letters in a, b stands for 100
    // characters and j, defined at level 9, for ten thousand million. The reader must refuse this,
    // not build the text.
    for (int level = 1; level < 10; ++level) {
        file += QStringLiteral("<!ENTITY %1 \"").arg(QChar('a' + level)).toLatin1();
        for (int i = 0; i < 10; ++i)
            file += '&' + QByteArray(1, char('a' + level - 1)) + ';';
        file += "\">";
    }
    file += "]><ZentrelProject><Notes Notes=\"&j;\"/></ZentrelProject>";
    ProjectDocument doc;
    EXPECT_FALSE(readFromBytes(doc, file));
    EXPECT_TRUE(doc.notes.isEmpty());
}

TEST_F(ProjectFiles, ShapesFilesCarryShapesOnly)
{
    ProjectDocument source;
    buildDesign(source);
    const QByteArray project = saveToBytes(source, 1);
    resetLayers();

    ProjectDocument target;
    // A project is accepted as a source of shapes, but its notes, feeder options and layer
    // settings are passed over. Layer 2 therefore keeps the default speed, not the 37.5 in the
    // file.
    ASSERT_TRUE(readShapesFromBytes(target, project));
    EXPECT_EQ(target.shapeCount(), source.shapeCount());
    EXPECT_TRUE(target.notes.isEmpty());
    EXPECT_TRUE(target.feeder == FeederSettings());
    EXPECT_EQ(vectorLayers[2]->subLayers[0].speed, SubLayer().speed);
    // The curve is the one shape of the source on layer 2, so a count of 1 means that reading into
    // the target added no hold on it.
    EXPECT_EQ(vectorLayers[2]->refCount, 1) << "only the source holds the layer";
}

TEST_F(ProjectFiles, ShapesFilesUseTheDocumentsFormat)
{
    ProjectDocument doc;
    PathShape *path = newPath({{0, 0}, {1, 0}, {1, 1}}, true);
    path->cutSetting = vectorLayers[1];
    doc.addShape(path, true);
    const QString fresh = QString::fromUtf8(shapesToBytes(doc, {path}));
    EXPECT_TRUE(fresh.contains(QLatin1String("<ZentrelShapes FormatVersion=\"0\"")));
    EXPECT_TRUE(fresh.contains(QLatin1String("<V vx=")));

    // Called for its effect on the document, which keeps format 1 from here on. The shapes written
    // next follow it, where the fresh document above used 0.
    saveToBytes(doc, 1);
    const QByteArray saved = shapesToBytes(doc, {path});
    EXPECT_TRUE(saved.contains("<ZentrelShapes FormatVersion=\"1\""));
    EXPECT_TRUE(saved.contains("<PrimList>LineClosed</PrimList>"));

    // Sends the bytes through mime data under the type's literal name, so changing what
    // shapesMimeType returns would fail here.
    QMimeData clipboard;
    clipboard.setData(ProjectFile::shapesMimeType(), saved);
    EXPECT_EQ(ProjectFile::shapesMimeType(), QStringLiteral("Zentrel/shapeList"));
    ProjectDocument pasted;
    ASSERT_TRUE(readShapesFromBytes(pasted, clipboard.data(QStringLiteral("Zentrel/shapeList"))));
    expectSameShape(path, pasted.firstShape());
}

struct VersionCase
{
    const char *version;
    const char *threshold;
    bool atLeast;
};

class VersionThresholds : public testing::TestWithParam<VersionCase>
{
};

// Parts are compared as numbers: 1.10.0 is at least 1.9.99 because 10 exceeds 9, though as text it
// would sort lower. If either side does not have exactly three parts the answer is false, as with
// 1.5 against 1.0.0.
TEST_P(VersionThresholds, CompareThreePartsAsNumbers)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(ProjectFile::isVersionAtLeast(QLatin1String(c.version), QLatin1String(c.threshold)),
              c.atLeast)
            << c.version << " vs " << c.threshold;
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionThresholds,
                         testing::Values(VersionCase{"1.10.0", "1.9.99", true},
                                         VersionCase{"1.5.0", "1.5.00", true},
                                         VersionCase{"0.9.16", "0.9.17", false},
                                         VersionCase{"0.9.17", "0.9.17", true},
                                         VersionCase{"2.0.0", "1.99.99", true},
                                         VersionCase{"1.5", "1.0.0", false},
                                         VersionCase{"1.5.0.1", "1.0.0", false},
                                         VersionCase{"1.5.0", "1.0", false}));

// A device that takes a few bytes and then refuses, as a full disk does.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // A write larger than the room left is refused whole and uses up nothing; one that fits is
        // taken whole.
        if (len > m_room)
            return -1;
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

TEST_F(ProjectFiles, WriteFailuresAreReported)
{
    ProjectDocument doc;
    buildDesign(doc);
    // Room 0 fails on the first byte, while 100 and 2000 let some writing through first, so the
    // failure can come early or well into the file.
    for (qint64 room : {0, 100, 2000}) {
        FailingDevice device(room);
        EXPECT_FALSE(ProjectFile::saveProject(doc, &device, 1, QString())) << room;
    }
    // Here the device is open but not for writing, which must be reported in the same way as a
    // full one.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ProjectFile::saveProject(doc, &readOnly, 1, QString()));
}

TEST_F(ProjectFiles, SavingToAFileReplacesItOnlyWhenWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("design.ztrl2"));
    ProjectDocument doc;
    buildDesign(doc);
    QString error;
    ASSERT_TRUE(ProjectFile::saveProjectFile(doc, path, 1, QString(), &error)) << error.toStdString();
    ProjectDocument back;
    ASSERT_TRUE(ProjectFile::readProjectFile(back, path));
    EXPECT_EQ(back.shapeCount(), doc.shapeCount());

    // The target is an existing directory, which a file cannot replace, so the save must fail and
    // fill in the error text.
    EXPECT_FALSE(ProjectFile::saveProjectFile(doc, dir.path(), 1, QString(), &error));
    EXPECT_FALSE(error.isEmpty());

    ProjectDocument missing;
    EXPECT_FALSE(ProjectFile::readProjectFile(missing, dir.filePath(QStringLiteral("none.ztrl"))));
    EXPECT_EQ(missing.loadMessages.size(), 1);
}

TEST_F(ProjectFiles, ASaveThatRunsOutOfRoomLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("design.ztrl2"));
    ProjectDocument small;
    auto *e = new EllipseShape(2, 2);
    e->cutSetting = vectorLayers[3];
    small.addShape(e, true);
    ASSERT_TRUE(ProjectFile::saveProjectFile(small, path, 1, QString(), nullptr));
    // The old content is taken from disk, to be compared byte for byte after the failed save.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    ProjectDocument big;
    // The 2000 paths are spread over the 30 colour layers, which takes far more room than the 4096
    // bytes allowed beyond the old size.
    for (int i = 0; i < 2000; ++i) {
        PathShape *p = newPath({{0, 0}, {float(i), 0}, {float(i), 7.125f}}, true);
        p->cutSetting = vectorLayers[i % 30];
        big.addShape(p, true);
    }
    QString error;
    {
        // The limit allows the old size and 4096 bytes more, so the save can begin and then runs
        // out partway. It sits in its own block to cover only this save.
        FileSizeCap cap(rlim_t(before.size()) + 4096);
        ASSERT_TRUE(cap.isSet());
        EXPECT_FALSE(ProjectFile::saveProjectFile(big, path, 1, QString(), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // Opens the path anew, so it reads whatever stands under that name after the save.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
    // Hidden entries are listed too, so a leftover temporary file would show even if its name
    // begins with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("design.ztrl2")});
}

} // namespace
