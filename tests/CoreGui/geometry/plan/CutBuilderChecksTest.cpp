/*
 * Checks the questions the cut builder asks about a finished plan, without running a build. The
 * tests put shapes straight into the builder's output, or settings into its planSettings, prepare
 * the answers in the fake questions and call checkOpenFills or checkLayers. A true result lets the
 * job go on, and the fake keeps the texts that were asked. The last test reads the same output
 * through bounds and clipOutputToSpan.
 */
#include "CutBuilder.h"
#include "GroupShape.h"
#include "PlanFixtures.h"
#include "PlanTestDoubles.h"

#include <gtest/gtest.h>

namespace {

// A builder whose output holds the given shapes, each made from its own input.
struct CheckedBuilder
{
    CheckedBuilder()
    {
        builder.questions = &questions;
        builder.device = &device;
    }
    // Puts shape into the output as the flattening would: owned by the builder.
    Shape *addOutput(Shape *shape, CutSetting *setting, Shape *source = nullptr)
    {
        shape->cutSetting = setting;
        builder.output.append(shape);
        // The link from a plan shape back to its input is optional. The Show Me answer needs it to
        // select the input instead of the plan's copy.
        if (source)
            builder.sourceOf.insert(shape, source);
        return shape;
    }
    // The fakes are declared before the builder, which holds their addresses: members are
    // destroyed in reverse order, so the fakes outlive it. For the same reason this struct must
    // not be copied, as the copy's builder would still point at the first one's fakes.
    FakeQuestions questions;
    FakeDevice device;
    CutBuilder builder;
};

} // namespace

TEST(CutBuilderChecks, OpenShapesOnFillLayers)
{
    PlanLayer fill(1);
    fill.setting.subLayers[0].type = 1;
    PlanLayer line(2);
    OwnedShapes inputs;
    Shape *openInput = inputs.add(makePolyline({{0, 0}, {5, 0}}));

    struct Row
    {
        CutPlanQuestions::OpenShapesAnswer answer;
        bool result;
        // ShowMe and Cancel both make the check return false, so showRequested is what tells them
        // apart.
        bool show;
    } rows[] = {{CutPlanQuestions::Continue, true, false},
                {CutPlanQuestions::ShowMe, false, true},
                {CutPlanQuestions::Cancel, false, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.answer));
        CheckedBuilder b;
        b.questions.openAnswer = row.answer;
        // Only this entry counts as an open fill: the next one is closed and the one after it is
        // open but on a line layer. Of the five entries the null slot and the shape without a
        // setting are removed, which leaves three.
        b.addOutput(makePolyline({{0, 0}, {5, 0}}), &fill.setting, openInput);
        b.addOutput(makeSquare(0, 0, 5), &fill.setting);
        b.addOutput(makePolyline({{0, 0}, {5, 5}}), &line.setting);
        b.builder.output.append(nullptr);
        b.addOutput(makeSquare(1, 1, 1), nullptr);
        EXPECT_EQ(b.builder.checkOpenFills(), row.result);
        ASSERT_EQ(b.questions.asked.size(), 1);
        EXPECT_TRUE(b.questions.asked.at(0).startsWith(QStringLiteral("Open shapes skipped|1 shape(s)")));
        // Null slots and shapes without a setting are gone; the open path stays.
        EXPECT_EQ(b.builder.output.size(), 3);
        EXPECT_EQ(b.builder.showRequested, row.show);
        if (row.show) {
            EXPECT_TRUE(b.questions.grouped.isEmpty());
            ASSERT_EQ(b.questions.selected.size(), 1);
            // The selection names the input found through sourceOf, not the path in the output. It
            // is not in a group, so nothing is reported as grouped.
            EXPECT_EQ(b.questions.selected.at(0), openInput);
        }
    }
}

TEST(CutBuilderChecks, ShowMeUngroupsMembersAndSkipsPlanCopies)
{
    PlanLayer fill(1);
    fill.setting.subLayers[0].type = 1;
    GroupShape group;
    auto *member = makePolyline({{0, 0}, {5, 0}});
    group.addChild(member, false);
    std::unique_ptr<PathShape> arrayInstance(makePolyline({{0, 0}, {1, 0}}));

    CheckedBuilder b;
    b.questions.openAnswer = CutPlanQuestions::ShowMe;
    b.addOutput(makePolyline({{0, 0}, {5, 0}}), &fill.setting, member);
    Shape *instance = arrayInstance.release();
    // Being listed in extras marks the instance as a shape made for the plan. It still counts in
    // the question, which speaks of 2 shapes, but it is not offered for selection. The unique_ptr
    // has let go of it because the builder takes it over.
    b.builder.extras.append(instance);
    b.addOutput(makePolyline({{0, 0}, {1, 0}}), &fill.setting, instance);
    EXPECT_FALSE(b.builder.checkOpenFills());
    EXPECT_TRUE(b.questions.asked.at(0).contains(QStringLiteral("2 shape(s)")));
    // The member sits inside a group, so it is reported as grouped as well as selected.
    ASSERT_EQ(b.questions.grouped.size(), 1);
    EXPECT_EQ(b.questions.grouped.at(0), member);
    ASSERT_EQ(b.questions.selected.size(), 1);
    EXPECT_EQ(b.questions.selected.at(0), member);
    EXPECT_TRUE(b.builder.showRequested);
}

TEST(CutBuilderChecks, NoOpenFillsAsksNothing)
{
    PlanLayer fill(1);
    fill.setting.subLayers[0].type = 1;
    CheckedBuilder b;
    b.addOutput(makeSquare(0, 0, 5), &fill.setting);
    EXPECT_TRUE(b.builder.checkOpenFills());
    EXPECT_TRUE(b.questions.asked.isEmpty());
}

TEST(CutBuilderChecks, LeadLengthWarning)
{
    // The two lengths bracket the limit: 0.005 is treated as zero length and 0.01 is already
    // accepted.
    struct Row
    {
        float length;
        bool warned;
    } rows[] = {{0.005f, true}, {0.01f, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.length);
        PlanLayer line(3);
        line.setting.subLayers[0].leadIn = true;
        line.setting.subLayers[0].leadLength = row.length;
        CheckedBuilder b;
        // The lead check reads planSettings, so the output can stay empty. The setting is a heap
        // copy because the builder takes it over, and the null entry after it must be skipped.
        b.builder.planSettings.append(new CutSetting(line.setting));
        b.builder.planSettings.append(nullptr);
        // With No as the answer the return value shows whether a question came up: false if it
        // did, true if not.
        b.questions.continueAnswer = false;
        EXPECT_EQ(b.builder.checkLayers(nullptr), !row.warned);
        EXPECT_EQ(b.questions.asked.size(), row.warned ? 1 : 0);
        if (row.warned) {
            EXPECT_EQ(b.questions.asked.at(0),
                      QStringLiteral("Troubleshooting|Layer 3 (L3) has Lead In/Out enabled, but "
                                     "with zero length\n\nDo you wish to continue?"));
        }
    }
}

TEST(CutBuilderChecks, PowerWarnings)
{
    PlanLayer flat(1);
    flat.setting.subLayers[0].minPower = 50.0f;
    flat.setting.subLayers[0].maxPower = 50.0f;
    PlanLayer zero(2);
    zero.setting.subLayers[0].minPower = 0.0f;
    zero.setting.subLayers[0].maxPower = 40.0f;
    // Stands for a second pass of the same layer. The index counts from 0 and the message from 1,
    // so index 1 is listed as "sub-layer 2", while the first pass is listed without a suffix.
    std::unique_ptr<CutSetting> secondPass(zero.setting.splitSubLayer(0));
    secondPass->subLayerIndex = 1;
    PlanLayer off(4);
    // Minimum power is 0 here too, but laser 1 is disabled, so layer 4 must not appear in the
    // message.
    off.setting.subLayers[0].enableLaser1 = false;
    off.setting.subLayers[0].minPower = 0.0f;

    CheckedBuilder b;
    b.device.minPower = true;
    PathShape *scaled = makeSquare(0, 0, 5);
    // On a line's vertex cp1.x acts as a power scale. With minimum and maximum both at 50 there is
    // no range for 0.5 to work in, which is what the warning is about.
    scaled->verts.edit()[0].cp1.x = 0.5f;
    b.addOutput(scaled, &flat.setting);
    b.addOutput(makeSquare(0, 0, 5), &zero.setting);
    b.addOutput(makeSquare(0, 0, 5), secondPass.get());
    b.addOutput(makeSquare(0, 0, 5), &off.setting);
    EXPECT_TRUE(b.builder.checkLayers(nullptr));
    // Both kinds of finding are gathered into one question, so the user answers once for all the
    // layers.
    ASSERT_EQ(b.questions.asked.size(), 1);
    EXPECT_EQ(b.questions.asked.at(0),
              QStringLiteral("Troubleshooting|Shapes on the following layers have power scale "
                             "applied,\nbut Min Power is set equal to Max Power:\n  1 : L1\n"
                             "The following layer(s) have Power Min set to 0,\nwhich could "
                             "cause the laser tube not to fire:\n  2 : L2\n  2 : L2  (sub-layer 2)"
                             "\n\nDo you wish to continue?"));

    // Without minimum power on the device the path checks are skipped.
    CheckedBuilder quiet;
    quiet.addOutput(makeSquare(0, 0, 5), &zero.setting);
    EXPECT_TRUE(quiet.builder.checkLayers(nullptr));
    EXPECT_TRUE(quiet.questions.asked.isEmpty());
}

// A picture in Dot Mode becomes single points, which only a galvo head fires: elsewhere they are
// moves and the job would burn nothing, so the user is asked before it goes out.
TEST(CutBuilderChecks, DotModeImagesWarnWhereNoDotIsFired)
{
    const QString warning = QStringLiteral(
            "Troubleshooting|The following layer(s) use the image mode Dot Mode, which this "
            "laser cannot fire:\nnothing on them will burn.\n  5 : L5\n\nDo you wish to continue?");
    struct Row
    {
        const char *name;
        bool galvo;
        int type;        // of the main sub-layer
        int ditherMode;
        bool answer;
        bool asked;
    } rows[] = {
        {"Dot Mode image on a G-code laser, No", false, 4, 11, false, true},
        {"Dot Mode image on a G-code laser, Yes", false, 4, 11, true, true},
        {"Dot Mode image on a galvo", true, 4, 11, false, false},
        {"Grayscale image on a G-code laser", false, 4, 9, false, false},
        {"a line layer keeps its own dot mode", false, 0, 11, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PlanLayer image(5);
        // The warning needs type 4 and ditherMode 11 together on a device that is not a galvo. The
        // last three rows each change one of these and must stay silent.
        image.setting.subLayers[0].type = row.type;
        image.setting.ditherMode = row.ditherMode;
        CheckedBuilder b;
        b.device.galvo = row.galvo;
        b.questions.continueAnswer = row.answer;
        // Two scanned outputs of the layer are named once.
        b.addOutput(makeSquare(0, 0, 5), &image.setting);
        b.addOutput(makeSquare(10, 0, 5), &image.setting);
        // The result is false only when the question is asked and answered No. The Grayscale row
        // also has No prepared, but nothing is asked, so it passes.
        EXPECT_EQ(b.builder.checkLayers(nullptr), !row.asked || row.answer);
        ASSERT_EQ(b.questions.asked.size(), row.asked ? 1 : 0);
        if (row.asked)
            EXPECT_EQ(b.questions.asked.at(0), warning);
    }
    // Without a device the planner cannot know; it does not ask.
    PlanLayer image(5);
    image.setting.subLayers[0].type = 4;
    image.setting.ditherMode = 11;
    CheckedBuilder none;
    // The constructor has set the fake device, so it has to be taken away again.
    none.builder.device = nullptr;
    none.addOutput(makeSquare(0, 0, 5), &image.setting);
    EXPECT_TRUE(none.builder.checkLayers(nullptr));
    EXPECT_TRUE(none.questions.asked.isEmpty());
}

TEST(CutBuilderChecks, BoundsAndClipOverOutput)
{
    PlanLayer line(0);
    CheckedBuilder b;
    // With no output the bounds are a default Rect2, so callers need no separate check for an
    // empty plan.
    EXPECT_EQ(b.builder.bounds(), Rect2());
    b.addOutput(makeSquare(0, 0, 5), &line.setting);
    b.addOutput(makeSquare(10, 10, 5), &line.setting);
    const Rect2 r = b.builder.bounds();
    // The squares cover 0..5 and 10..15 on both axes, so their union starts at 0 and is 15 wide
    // and high.
    EXPECT_EQ(r, Rect2(0, 0, 15, 15));
    QVector<Shape *> clipped;
    b.builder.clipOutputToSpan(0.0f, 6.0f, true, clipped);
    // The first square lies wholly in the band 0 to 6 and the second starts at 10, so one shape
    // comes out.
    EXPECT_EQ(clipped.size(), 1);
    EXPECT_EQ(b.builder.output.size(), 2);
    // The clipped shapes are the caller's, and this plain list does not delete them. The builder's
    // output keeps its own two.
    qDeleteAll(clipped);
}
