#include "CutBuilder.h"
#include "CutLayer.h"
#include "PlanFixtures.h"
#include "PlanFlags.h"
#include "PlanTestDoubles.h"
#include "ProgramPointers.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

PathShape *makeCircle(Point2 c, float r, int n = 32)
{
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / float(n);
        v.append(PathVertex(Point2(c.x + r * std::cos(a), c.y + r * std::sin(a))));
    }
    QVector<PathPrim> &p = path->prims.edit();
    for (int i = 0; i < n; ++i)
        p.append({PathPrim::Line, i, (i + 1) % n});
    path->invalidate();
    return path;
}

// One line of the golden description of a plan shape: its layer, kind and size.
QString describe(Shape *s)
{
    auto *p = static_cast<PathShape *>(s);
    const Rect2 b = s->boundingBox();
    return QStringLiteral("layer %1 prio %2 %3 prims %4 box %5,%6 %7x%8")
        .arg(s->cutSetting->layer->index)
        .arg(s->cutSetting->priority)
        .arg((p->planFlags & PlanFlag_Filled) ? QStringLiteral("fill") : QStringLiteral("line"))
        .arg(p->prims.size())
        .arg(double(b.x), 0, 'f', 1)
        .arg(double(b.y), 0, 'f', 1)
        .arg(double(b.width), 0, 'f', 1)
        .arg(double(b.height), 0, 'f', 1);
}

struct Design
{
    Design()
    {
        fill.setting.subLayers[0].type = 1;
        fill.setting.subLayers[0].interval = 1.0f;
        fill.setting.subLayers[0].angle = 0.0f;
        fill.setting.subLayers[0].scanOpt = 0;
        text.setting.subLayers[0].kerf = 0.0f;
        square = shapes.add(makeSquare(0, 0, 20));
        square->cutSetting = &cut.setting;
        circle = shapes.add(makeCircle({50, 50}, 10));
        circle->cutSetting = &fill.setting;
        hole = shapes.add(makeCircle({50, 50}, 4));
        hole->cutSetting = &fill.setting;
        // A letter L.
        letter = shapes.add(makePolyline(
            {{100, 0}, {106, 0}, {106, 2}, {102, 2}, {102, 10}, {100, 10}}, true));
        letter->cutSetting = &text.setting;
    }
    PlanLayer cut{0, 10};
    PlanLayer fill{1, 20};
    PlanLayer text{2, 30};
    OwnedShapes shapes;
    PathShape *square, *circle, *hole, *letter;
};

} // namespace

TEST(CutBuilderBuild, ThreeLayersGiveTheGoldenPlan)
{
    Design d;
    FakeDevice device;
    FakeQuestions questions;
    CutBuilder b;
    b.questions = &questions;
    b.setOption(CutBuilder::PlanOptimize, true);
    b.build(d.shapes.list, Point2(0, 0), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    EXPECT_TRUE(questions.asked.isEmpty());
    QStringList got;
    for (Shape *s : b.output)
        got << describe(s);
    // The fill: 20 scan lines 1 mm apart through the ring, the 8 that cross the hole in two
    // spans.
    const QStringList golden{
        QStringLiteral("layer 0 prio 0 line prims 4 box 0.0,0.0 20.0x20.0"),
        QStringLiteral("layer 1 prio 1 fill prims 28 box 40.0,40.5 19.9x19.0"),
        QStringLiteral("layer 2 prio 2 line prims 6 box 100.0,0.0 6.0x10.0"),
    };
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), golden.join(QLatin1Char('\n')).toStdString());
    ASSERT_EQ(b.planSettings.size(), 3);
    for (CutSetting *s : b.planSettings)
        EXPECT_EQ(s->subLayers.size(), 1);
    // The input is only read.
    EXPECT_EQ(d.circle->prims.size(), 32);
    EXPECT_EQ(d.circle->cutSetting, &d.fill.setting);
}

TEST(CutBuilderBuild, EmptyInputIsAnEmptyPlan)
{
    FakeDevice device;
    CutBuilder b;
    b.build({}, Point2(0, 0), &device, Transform2());
    EXPECT_FALSE(b.cancelled);
    EXPECT_TRUE(b.output.isEmpty());
}

TEST(CutBuilderBuild, CancelledOpenFillStopsTheBuild)
{
    PlanLayer fill(1);
    fill.setting.subLayers[0].type = 1;
    OwnedShapes shapes;
    shapes.add(makePolyline({{0, 0}, {10, 0}}))->cutSetting = &fill.setting;
    FakeDevice device;
    FakeQuestions questions;
    questions.openAnswer = CutPlanQuestions::Cancel;
    CutBuilder b;
    b.questions = &questions;
    b.build(shapes.list, Point2(), &device, Transform2());
    EXPECT_TRUE(b.cancelled);
}

TEST(CutBuilderBuild, PassesAndFastPause)
{
    PlanLayer layer(0);
    layer.setting.subLayers.resize(2);
    layer.setting.subLayers[0].speed = 100.0f;
    layer.setting.subLayers[1].speed = 50.0f;
    OwnedShapes shapes;
    shapes.add(makePolyline({{0, 0}, {30, 0}}))->cutSetting = &layer.setting;
    FakeDevice device;
    CutBuilder b;
    b.fastPauseFactor = 0.1f;
    b.build(shapes.list, Point2(), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    ASSERT_EQ(b.output.size(), 2);
    // Pass 0 before pass 1; each cut into pieces of speed x 0.1.
    EXPECT_EQ(b.output.at(0)->cutSetting->subLayerIndex, 0);
    EXPECT_EQ(static_cast<PathShape *>(b.output.at(0))->prims.size(), 3);
    EXPECT_EQ(static_cast<PathShape *>(b.output.at(1))->prims.size(), 6);
}

TEST(CutBuilderBuild, CylinderClipsAndWarps)
{
    PlanLayer layer(0);
    OwnedShapes shapes;
    shapes.add(makePolyline({{0, 150}, {300, 150}}))->cutSetting = &layer.setting;
    FakeDevice device;
    device.galvo = true;
    device.cylinder = true;
    device.profile.Width = 300.0f;
    device.profile.Height = 300.0f;
    CutBuilder b;
    b.build(shapes.list, Point2(), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    ASSERT_EQ(b.output.size(), 1);
    const Rect2 box = b.output.at(0)->boundingBox();
    // Clipped to the reachable span around x = 150, then warped: narrower than the design.
    EXPECT_GT(box.x, 100.0f);
    EXPECT_LT(box.right(), 200.0f);
    EXPECT_GT(static_cast<PathShape *>(b.output.at(0))->prims.size(), 10);
}

// A path the cylinder warp refuses (more than its 1,000,000 points) would go out uncorrected:
// the user is asked before the job, Yes plans it uncorrected, No cancels. A fill of 100 x 12 mm
// at 0.001 mm rows is 12,000 rows of 100 mm; on a 1000 mm cylinder the steps near its top line
// are about 1 mm, so its one scan path needs some 1.2 million points.
TEST(CutBuilderBuild, APathTheCylinderWarpRefusesIsAskedAboutBeforeTheJob)
{
    const QString question = QStringLiteral(
            "Cylinder Correction|A path would need more than 1000000 points on the cylinder; it is left "
            "unwarped.\nThat path would be cut without the cylinder correction.\n\nDo you wish to continue?");
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        PlanLayer fill(0);
        SubLayer &main = fill.setting.subLayers[0];
        main.type = 1;
        main.interval = 0.001f;
        main.scanOpt = 0;
        main.overscan = false;
        OwnedShapes shapes;
        shapes.add(makePolyline({{100, 144}, {200, 144}, {200, 156}, {100, 156}}, true))->cutSetting = &fill.setting;
        // A square the warp takes is corrected as before.
        PlanLayer line(1);
        shapes.add(makeSquare(140, 130, 4))->cutSetting = &line.setting;
        FakeDevice device;
        device.galvo = true;
        device.cylinder = true;
        device.cylinderDiameter = 1000.0f;
        device.profile.Width = 300.0f;
        device.profile.Height = 300.0f;
        FakeQuestions questions;
        questions.continueAnswer = answer;
        CutBuilder b;
        b.questions = &questions;
        b.build(shapes.list, Point2(), &device, Transform2());
        ASSERT_EQ(questions.asked.size(), 1);
        EXPECT_EQ(questions.asked.first().toStdString(), question.toStdString());
        EXPECT_EQ(b.cancelled, !answer);
        if (answer) {
            // The rows keep their flat ends at x 100 and 200.
            const Rect2 box = b.bounds();
            EXPECT_NEAR(box.x, 100.0f, 1e-3f);
            EXPECT_NEAR(box.right(), 200.0f, 1e-3f);
        }
    }
}

TEST(CutBuilderBuild, FloodFillAndLaterPasses)
{
    PlanLayer fill(1, 0);
    fill.setting.subLayers[0].type = 1;
    fill.setting.subLayers[0].floodFill = true;
    fill.setting.subLayers[0].interval = 1.0f;
    fill.setting.subLayers.append(SubLayer());     // then a line pass round the outlines
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
    shapes.add(makeSquare(3, 3, 4))->cutSetting = &fill.setting;
    shapes.add(makeSquare(30, 0, 10))->cutSetting = &fill.setting;
    FakeDevice device;
    CutBuilder b;
    b.setOption(CutBuilder::PlanOptimize, true);
    b.build(shapes.list, Point2(), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    int fills = 0;
    int lines = 0;
    bool lineBeforeFill = false;
    for (Shape *s : b.output) {
        ASSERT_EQ(s->type(), Shape::Kind_Path);
        if (static_cast<PathShape *>(s)->planFlags & PlanFlag_Filled)
            ++fills;
        else {
            ++lines;
            lineBeforeFill = lineBeforeFill || fills == 0;
        }
    }
    // The hole is merged into its outline and both areas are one scan; the line pass of
    // every outline waits for the fill.
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(lines, 3);
    EXPECT_FALSE(lineBeforeFill);
}

TEST(CutBuilderBuild, ClearDeletesThePlanSoTheBuilderCanBuildAgain)
{
    Design d;
    FakeDevice device;
    FakeQuestions questions;
    CutBuilder b;
    b.questions = &questions;
    b.build(d.shapes.list, Point2(0, 0), &device, Transform2());
    ASSERT_FALSE(b.output.isEmpty());
    const int firstCount = b.output.size();
    // A caller may take a shape out; clear skips the emptied slot.
    std::unique_ptr<Shape> taken(b.output[0]);
    b.output[0] = nullptr;
    b.clear();
    EXPECT_TRUE(b.output.isEmpty());
    EXPECT_TRUE(b.planSettings.isEmpty());
    EXPECT_TRUE(b.cutGroups.isEmpty());

    b.build(d.shapes.list, Point2(0, 0), &device, Transform2());
    EXPECT_EQ(b.output.size(), firstCount);
}

namespace {

// Records the labels a build shows on its progress dialog.
struct LabelRecorder : ProgressReporter
{
    void setValue(int) override {}
    void setMaximum(int) override {}
    bool wasCanceled() const override { return false; }
    void setLabelText(const QString &text) override
    {
        if (labels.isEmpty() || labels.last() != text)
            labels << text;
    }
    static std::unique_ptr<ProgressReporter> make(const Options &)
    {
        return std::make_unique<Forward>();
    }
    // The build owns its dialog; this one hands what it is told to the recorder.
    struct Forward : ProgressReporter
    {
        void setValue(int) override {}
        void setMaximum(int) override {}
        bool wasCanceled() const override { return false; }
        void setLabelText(const QString &text) override { recorder->setLabelText(text); }
    };
    static inline LabelRecorder *recorder = nullptr;
    QStringList labels;
};

} // namespace

TEST(CutBuilderBuild, StagesNameThemselvesOnTheProgressDialog)
{
    Design d;
    d.fill.setting.subLayers[0].type = 2;  // an offset fill, named as such
    FakeDevice device;
    device.cylinder = true;
    LabelRecorder recorder;
    LabelRecorder::recorder = &recorder;
    ProgressReporter::setFactory(&LabelRecorder::make);
    CutBuilder b;
    FakeQuestions questions;
    b.questions = &questions;
    b.build(d.shapes.list, Point2(0, 0), &device, Transform2());
    ProgressReporter::setFactory(nullptr);
    LabelRecorder::recorder = nullptr;
    const QStringList expected{
        QStringLiteral("Computing Inner/Outer shapes..."),
        QStringLiteral("Rasterizing vectors / images..."),
        QStringLiteral("Generating offset fills..."),
        QStringLiteral("Optimizing cut plan..."),
        QStringLiteral("Calculating cylinder correction warp..."),
    };
    EXPECT_EQ(recorder.labels.join('|').toStdString(), expected.join('|').toStdString());
}

TEST(CutBuilderBuild, FillFailuresReachTheInstalledQuestionsWhenTheCallerNamesNone)
{
    PlanLayer fill(1);
    fill.setting.subLayers[0].type = 1;
    fill.setting.subLayers[0].interval = 0.0f;
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
    FakeDevice device;
    FakeQuestions installed;
    CutPlanQuestions::Install(&installed);
    CutBuilder b;
    b.build(shapes.list, Point2(), &device, Transform2());
    CutPlanQuestions::Install(nullptr);
    ASSERT_EQ(installed.asked.size(), 1);
    EXPECT_TRUE(installed.asked.first().startsWith(QStringLiteral("Rasterizing error|")));
}

TEST(CutBuilderBuild, AShapesPowerScaleOnALayerWithoutAPowerRangeIsQuestioned)
{
    PlanLayer flat(1);
    flat.setting.subLayers[0].minPower = 50.0f;
    flat.setting.subLayers[0].maxPower = 50.0f;
    OwnedShapes shapes;
    Shape *square = shapes.add(makeSquare(0, 0, 10));
    square->cutSetting = &flat.setting;
    square->powerScale = 0.5f;
    FakeDevice device;
    device.minPower = true;
    FakeQuestions questions;
    CutBuilder b;
    b.questions = &questions;
    b.build(shapes.list, Point2(), &device, Transform2());
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked.first().contains(
        QStringLiteral("have power scale applied,\nbut Min Power is set equal to Max Power")));
}

// Two criteria given one rank (a project or preferences file can hold that) both apply: the
// layer order was lost when only the first of them was taken, and the score order then cut the
// near square of the later layer first.
TEST(CutBuilderBuild, EqualOrderingRanksKeepEveryCriterion)
{
    struct Row
    {
        const char *name;
        int byGroup, byLayer, byPriority;
    } rows[] = {
        {"layer alone", -1, 0, -1},
        {"group and layer at one rank", 0, 0, -1},
        {"layer and priority at one rank", -1, 0, 0},
        {"all three at one rank", 0, 0, 0},
        {"group and layer at the second rank", 1, 1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDocument doc;
        doc.options.byGroup = row.byGroup;
        doc.options.byLayer = row.byLayer;
        doc.options.byPriority = row.byPriority;
        CurrentDocument = &doc;
        PlanLayer later(0, 1), first(1, 0);
        OwnedShapes shapes;
        shapes.add(makeSquare(0, 0, 10))->cutSetting = &later.setting;
        shapes.add(makeSquare(200, 0, 10))->cutSetting = &first.setting;
        FakeDevice device;
        CutBuilder b;
        b.setOption(CutBuilder::PlanOptimize, true);
        b.build(shapes.list, Point2(0, 0), &device, Transform2());
        CurrentDocument = nullptr;
        ASSERT_EQ(b.output.size(), 2);
        EXPECT_EQ(b.output.at(0)->cutSetting->priority, 0);
        EXPECT_EQ(b.output.at(1)->cutSetting->priority, 1);
    }
}
