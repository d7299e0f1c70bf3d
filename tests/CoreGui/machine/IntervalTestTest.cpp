/*
 * Drives the interval test dialog through its named widgets and checks what comes out: the shapes
 * and cut settings it builds, the jobs and frames it hands to a recording host, and the values it
 * keeps in the device profile. Shapes come in pairs, a square at index 2i and its label at 2i + 1,
 * and the checks lean on that order throughout. Display units are global to the dialogs and must
 * be set before one is opened. The host, preferences and device belong to the fixture, so tests
 * that open several dialogs have to clear the recorded outputs between them.
 */
#include "IntervalTest.h"

#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DialogDriving.h"
#include "PatternTestRig.h"
#include "RectShape.h"
#include "Resources.h"
#include "TextShape.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

using DialogDriving::w;
using DialogDriving::ok;

namespace {

// Adds opening the dialog to the shared pattern rig, whose host, preferences and device are handed
// over by address and so must outlive every dialog opened here.
class IntervalTestDialog : public PatternDialogTest
{
protected:
    // Wires up the dialog before showing it. A test that wants stored values writes them to the
    // device first and then calls this; passing false leaves the dialog without any profile, so it
    // has to fall back on its defaults.
    std::unique_ptr<IntervalTest> open(bool withDevice = true)
    {
        auto d = std::make_unique<IntervalTest>();
        d->setHost(&host);
        d->setPrefs(&prefs);
        if (withDevice)
            d->setDevice(&device);
        d->show();
        return d;
    }
};

// Bed centre (200, 150); five columns 2 s apart starting at cx - 4 s, rows 2 s apart from cy - R s.
TEST_F(IntervalTestDialog, SquaresFillFiveColumnsRowByRow)
{
    struct Case
    {
        int steps;
        int rows;
    };
    // The default square size in mm, which is also the gap between squares, so neighbouring
    // centres lie 2 * 15 = 30 mm apart.
    const float s = 15.0f;
    // The row counts are the steps divided by five, rounded up: 5 and 10 fill their last row
    // exactly, 7 leaves two squares in a second row, and 25 gives a full five by five grid.
    for (const Case c : {Case{5, 1}, Case{7, 2}, Case{10, 2}, Case{25, 5}}) {
        SCOPED_TRACE(c.steps);
        auto d = open();
        w<QSpinBox>(*d, "sbSteps")->setValue(c.steps);
        d->generatePattern();
        // Every step gives a square and a label, but only one cut setting, which the two share.
        ASSERT_EQ(d->shapes().size(), 2 * c.steps);
        ASSERT_EQ(d->cutSettings().size(), c.steps);
        // The first row's centre moves up as rows are added: one row starts at 150 - 15 = 135, two
        // at 120, five at 75.
        const float y0 = 150.0f - float(c.rows) * s;
        for (int i = 0; i < c.steps; ++i) {
            SCOPED_TRACE(i);
            Shape *square = d->shapes().at(2 * i);
            ASSERT_EQ(square->type(), Shape::Kind_Rect);
            // The first column is 200 - 4 * 15 = 140. With seven steps, i = 6 falls in column 1 of
            // row 1, so its centre is x = 170 and y = 120 + 30 = 150.
            const float x = 140.0f + 30.0f * float(i % 5);
            const float y = y0 + 30.0f * float(i / 5);
            EXPECT_NEAR(square->transform.dx, x, 1e-4);
            EXPECT_NEAR(square->transform.dy, y, 1e-4);
            // Half sizes are stored, so a 15 mm square holds 7.5. The bounding box below checks
            // the same size again after the transform is applied, which would show a stray scale
            // factor.
            EXPECT_FLOAT_EQ(static_cast<RectShape *>(square)->halfWidth, 7.5f);
            EXPECT_FLOAT_EQ(static_cast<RectShape *>(square)->halfHeight, 7.5f);
            const Rect2 box = square->boundingBox();
            EXPECT_NEAR(box.width, 15.0f, 1e-4);
            EXPECT_NEAR(box.x, x - 7.5f, 1e-4);
            // The label stands turned in the gap to the left, centred on it.
            auto *label = static_cast<TextShape *>(d->shapes().at(2 * i + 1));
            ASSERT_EQ(label->type(), Shape::Kind_Text);
            EXPECT_NEAR(label->transform.dx, x - 15.0f, 1e-4);
            EXPECT_NEAR(label->transform.dy, y, 1e-4);
            // Both off-diagonal terms are checked because their signs fix the direction of the
            // quarter turn; a label turned the other way would have them swapped.
            EXPECT_NEAR(label->transform.m12, -1.0f, 1e-6);
            EXPECT_NEAR(label->transform.m21, 1.0f, 1e-6);
            // The text height is 0.6 of the square size: 0.6 * 15 = 9.
            EXPECT_FLOAT_EQ(label->height, 9.0f);
            EXPECT_EQ(label->hAlign, 1);
            EXPECT_EQ(label->vAlign, 1);
            EXPECT_FALSE(label->weld);
            // In fill mode the label is burned with the very interval it names, so it must point
            // to the same cut setting as its square.
            EXPECT_EQ(label->cutSetting, square->cutSetting);
        }
    }
}

// Checks that ten steps include both end values, so there are nine equal increments of 0.08 / 9 =
// 0.00889 mm, and that each label shows its own interval in the display unit. In inches the ends
// read 0.07 / 25.4 = 0.0028 and 0.15 / 25.4 = 0.0059.
TEST_F(IntervalTestDialog, IntervalsRunEvenlyFromFirstToLastAndLabelThemselves)
{
    struct Case
    {
        const char *name;
        int units;
        const char *first;
        const char *second;
        const char *last;
        // Half the last shown decimal: inch boxes hold 0.0001 in and 0.01 in/s.
        float intervalTolerance;
        // The values pass through rounded spin boxes, so half a last digit may be lost: 0.00005 in
        // is 0.00127 mm, and 0.005 in/s is 0.127 mm/s.
        float speedTolerance;
    };
    // Ten steps from 0.07 to 0.15 mm: 0.07, 0.07889, ..., 0.15.
    const Case cases[] = {
        {"millimetres", 0, "0.07", "0.08", "0.15", 1e-5f, 1e-3f},
        {"mm/min", 1, "0.07", "0.08", "0.15", 1e-5f, 1e-3f},
        {"inches", 2, "0.0028", "0.0031", "0.0059", 0.00127f, 0.127f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The units must be in place before the dialog opens, since it fills its boxes from the
        // defaults in mm when it is shown.
        SetDisplayUnits(c.units);
        auto d = open();
        d->generatePattern();
        ASSERT_EQ(d->cutSettings().size(), 10);
        for (int i = 0; i < 10; ++i) {
            const SubLayer &pass = d->cutSettings().at(i)->subLayers[0];
            EXPECT_NEAR(pass.interval, 0.07f + float(i) * 0.08f / 9.0f, c.intervalTolerance) << i;
            EXPECT_EQ(pass.type, 1);
            EXPECT_EQ(pass.scanOpt, 2);
            EXPECT_NEAR(pass.speed, 70.0f, c.speedTolerance);
            // Minimum and maximum power are equal, so the interval is the only value that differs
            // from square to square.
            EXPECT_FLOAT_EQ(pass.minPower, 20.0f);
            EXPECT_FLOAT_EQ(pass.maxPower, 20.0f);
            // Each step gets a layer of its own, and the priority follows the step number, so both
            // count from 0 to 9.
            EXPECT_EQ(d->cutSettings().at(i)->layer->index, i);
            EXPECT_EQ(d->cutSettings().at(i)->priority, i);
        }
        EXPECT_EQ(static_cast<TextShape *>(d->shapes().at(1))->text, QString::fromLatin1(c.first));
        EXPECT_EQ(static_cast<TextShape *>(d->shapes().at(3))->text, QString::fromLatin1(c.second));
        // Index 19 is the label of the tenth step: 2 * 9 + 1.
        EXPECT_EQ(static_cast<TextShape *>(d->shapes().at(19))->text, QString::fromLatin1(c.last));
    }
}

// Covers the mode in which each square is a bitmap. A step then needs two cut settings, a fill for
// the label at 2i and an image setting for the square at 2i + 1, while the shapes keep their usual
// square and label order.
TEST_F(IntervalTestDialog, DitheredSquaresAreImagesScannedAtTheIntervalsResolution)
{
    // Five steps from 0.1 to 0.5 mm give four increments of exactly 0.1, so the expected interval
    // is easy to follow in the loop. They are stored before the dialog opens, which reads them
    // from the profile.
    device.SetFloat("IntervalTest_MinInterval", 0.1f);
    device.SetFloat("IntervalTest_MaxInterval", 0.5f);
    device.SetInt("IntervalTest_Steps", 5);
    // The gradient picture comes from the built-in resources, so these have to be registered
    // before the pattern is generated.
    ASSERT_TRUE(RegisterResources());
    auto d = open();
    w<QRadioButton>(*d, "rbDither")->setChecked(true);
    d->generatePattern();
    ASSERT_EQ(d->shapes().size(), 10);
    ASSERT_EQ(d->cutSettings().size(), 10);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const float interval = 0.1f + 0.1f * float(i);
        CutSetting *fill = d->cutSettings().at(2 * i);
        CutSetting *image = d->cutSettings().at(2 * i + 1);
        EXPECT_EQ(fill->priority, 2 * i);
        EXPECT_EQ(image->priority, 2 * i + 1);
        EXPECT_EQ(image->subLayers[0].type, 4);
        EXPECT_EQ(image->ditherMode, 1);
        EXPECT_NEAR(image->subLayers[0].interval, interval, 1e-6);
        // The resolution is the number of scan lines per inch: 25.4 / 0.1 = 254 for the first
        // square and 25.4 / 0.5 = 50.8 for the last.
        EXPECT_NEAR(image->dpi, 25.4f / interval, 1e-2);
        // The image setting sits on the layer of its step, not of its position in the list:
        // setting 3 belongs to step 1 and so to layer 1.
        EXPECT_EQ(image->layer->index, i);
        Shape *square = d->shapes().at(2 * i);
        ASSERT_EQ(square->type(), Shape::Kind_Bitmap);
        EXPECT_EQ(square->cutSetting, image);
        EXPECT_FLOAT_EQ(static_cast<BitmapShape *>(square)->halfWidth, 7.5f);
        const QImage *gradient = static_cast<BitmapShape *>(square)->sourceImage;
        ASSERT_NE(gradient, nullptr) << "the gradient picture is built in";
        // Compares the two ends of the top row: the picture must run from dark on the left to
        // light on the right, or the test pattern would be mirrored.
        EXPECT_LT(qGray(gradient->pixel(0, 0)), qGray(gradient->pixel(gradient->width() - 1, 0)));
        EXPECT_EQ(d->shapes().at(2 * i + 1)->cutSetting, fill) << "the label is scanned, not dithered";
    }
    EXPECT_NEAR(d->cutSettings().at(1)->dpi, 254.0f, 1e-2);
    // The bitmap has its own pixel size, so this makes sure that it is still placed as a 15 mm
    // square.
    const Rect2 box = d->shapes().first()->boundingBox();
    EXPECT_NEAR(box.width, 15.0f, 1e-3);
    EXPECT_NEAR(box.height, 15.0f, 1e-3);
}

// Follows typed values along both ways out of the dialog, into the generated cut settings and into
// the profile. Both must hold mm and mm/s whatever the display shows: 3000 mm/min is 50 mm/s, and
// 100 in/min is 100 * 25.4 / 60 = 42.3333 mm/s.
TEST_F(IntervalTestDialog, TypedValuesReachTheProfileAndCutSettingsInMachineUnits)
{
    struct Case
    {
        const char *name;
        int units;
        // These are typed in display units; the floats below are the same quantities in mm and
        // mm/s.
        double speed, minInterval, maxInterval, size;
        float speedMmS, minMm, maxMm, sizeMm;
    };
    const Case cases[] = {
        {"mm and mm/s", 0, 100.0, 0.05, 0.25, 10.0, 100.0f, 0.05f, 0.25f, 10.0f},
        {"mm and mm/min", 1, 3000.0, 0.05, 0.25, 10.0, 50.0f, 0.05f, 0.25f, 10.0f},
        {"inches and in/min", 3, 100.0, 0.004, 0.008, 0.5, 42.3333f, 0.1016f, 0.2032f, 12.7f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayUnits(c.units);
        // Each case gets an empty profile, so a value left by the case before cannot make it pass.
        // This is also why the dialog is wired by hand here: open() would hand over the fixture's
        // device.
        DeviceProfile profile;
        auto d = std::make_unique<IntervalTest>();
        d->setDevice(&profile);
        d->setHost(&host);
        d->setPrefs(&prefs);
        d->show();
        w<QDoubleSpinBox>(*d, "sbSpeed")->setValue(c.speed);
        w<QDoubleSpinBox>(*d, "sbPower")->setValue(33.5);
        w<QSpinBox>(*d, "sbSteps")->setValue(5);
        w<QDoubleSpinBox>(*d, "sbMinInterval")->setValue(c.minInterval);
        w<QDoubleSpinBox>(*d, "sbMaxInterval")->setValue(c.maxInterval);
        w<QDoubleSpinBox>(*d, "sbSize")->setValue(c.size);
        // Start builds the pattern itself, so the cut settings can be inspected afterwards without
        // a call to generatePattern().
        w<QPushButton>(*d, "pbStart")->click();
        ASSERT_EQ(host.outputs.size(), 1);
        const SubLayer &first = d->cutSettings().first()->subLayers[0];
        const SubLayer &last = d->cutSettings().last()->subLayers[0];
        EXPECT_NEAR(first.speed, c.speedMmS, 1e-3);
        EXPECT_FLOAT_EQ(first.maxPower, 33.5f);
        EXPECT_NEAR(first.interval, c.minMm, 1e-5);
        EXPECT_NEAR(last.interval, c.maxMm, 1e-5);
        EXPECT_NEAR(static_cast<RectShape *>(d->shapes().first())->halfWidth, c.sizeMm / 2.0f, 1e-4);
        EXPECT_NEAR(static_cast<TextShape *>(d->shapes().at(1))->height, 0.6f * c.sizeMm, 1e-4);

        // The profile is checked only after the dialog has been accepted, as that is when the
        // values must have been stored.
        ok(*d);
        float value = 0.0f;
        int steps = 0;
        ASSERT_TRUE(profile.GetFloat("IntervalTest_Speed", value));
        EXPECT_NEAR(value, c.speedMmS, 1e-3);
        ASSERT_TRUE(profile.GetFloat("IntervalTest_MinInterval", value));
        EXPECT_NEAR(value, c.minMm, 1e-5);
        ASSERT_TRUE(profile.GetFloat("IntervalTest_MaxInterval", value));
        EXPECT_NEAR(value, c.maxMm, 1e-5);
        ASSERT_TRUE(profile.GetFloat("IntervalTest_Size", value));
        EXPECT_NEAR(value, c.sizeMm, 1e-4);
        ASSERT_TRUE(profile.GetFloat("IntervalTest_Power", value));
        EXPECT_FLOAT_EQ(value, 33.5f);
        ASSERT_TRUE(profile.GetInt("IntervalTest_Steps", steps));
        EXPECT_EQ(steps, 5);
        // The host is shared by all cases; without this the next case would find two outputs where
        // it expects one.
        host.outputs.clear();
    }
}

TEST_F(IntervalTestDialog, ReopeningShowsStoredValuesInTheCurrentUnits)
{
    device.SetFloat("IntervalTest_Speed", 50.0f);
    device.SetFloat("IntervalTest_Size", 12.7f);
    device.SetFloat("IntervalTest_MinInterval", 0.254f);
    SetDisplayUnits(3); // inches, in/min
    auto d = open();
    // 50 mm/s is 50 * 60 / 25.4 = 118.11 in/min; the wide tolerance leaves room for the rounding
    // of the box.
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbSpeed")->value(), 50.0 * 60.0 / 25.4, 0.5);
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbSize")->value(), 0.5, 1e-6);
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbMinInterval")->value(), 0.01, 1e-6);
    EXPECT_EQ(w<QLabel>(*d, "lblSpeedUnit")->text(), QStringLiteral("in/min"));
    EXPECT_EQ(w<QLabel>(*d, "lblSizeUnit")->text(), QStringLiteral("in"));
    EXPECT_EQ(w<QLabel>(*d, "lblSpacingUnitMin")->text(), QStringLiteral("in"));
}

// With no profile the dialog must show its defaults, still produce a job, and survive being
// accepted with nowhere to store the values.
TEST_F(IntervalTestDialog, WithoutProfileTheDefaultsShowAndStillGoOut)
{
    auto d = open(false);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbSpeed")->value(), 70.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbPower")->value(), 20.0);
    EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->value(), 10);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbMinInterval")->value(), 0.07);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbMaxInterval")->value(), 0.15);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbSize")->value(), 15.0);
    EXPECT_TRUE(w<QRadioButton>(*d, "rbFill")->isChecked());
    w<QPushButton>(*d, "pbPreview")->click();
    ASSERT_EQ(host.outputs.size(), 1);
    // The default ten steps, each with a square and a label.
    EXPECT_EQ(host.outputs.first().shapeCount, 20);
    ok(*d);
    // The fixture's device was never handed to this dialog, so nothing may have reached it.
    EXPECT_FALSE(device.HasSetting("IntervalTest_Speed"));
}

TEST_F(IntervalTestDialog, CancelStoresNothing)
{
    auto d = open();
    w<QDoubleSpinBox>(*d, "sbSpeed")->setValue(300.0);
    w<QDialogButtonBox>(*d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(device.HasSetting("IntervalTest_Speed"));
}

// Each button must pass on the same pattern and differ only in the mode. The output is requested
// without optimisation, position or simple mode, yet the user's preferences must read unchanged
// afterwards.
TEST_F(IntervalTestDialog, EachButtonHandsThePatternOnInItsMode)
{
    struct Case
    {
        const char *button;
        int mode;
    };
    const Case cases[] = {{"pbPreview", 4}, {"pbStart", 1}, {"pbSave", 3}, {"pbSend", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        auto d = open();
        // Outputs of the previous button are still recorded in the shared host, and the check
        // below expects exactly one.
        host.outputs.clear();
        w<QPushButton>(*d, c.button)->click();
        ASSERT_EQ(host.outputs.size(), 1);
        const RecordingOutputHost::Output &o = host.outputs.first();
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.shapeCount, 20);
        EXPECT_FALSE(o.optimize);
        EXPECT_FALSE(o.showPosition);
        EXPECT_FALSE(o.simple);
        EXPECT_TRUE(prefs.optimizeOptimizeCuts);
        EXPECT_TRUE(prefs.showLaserPosition);
        EXPECT_EQ(host.cutSelectedCalls, 0) << "the window's check boxes stay as they are";
        EXPECT_TRUE(d->isVisible());
    }
}

TEST_F(IntervalTestDialog, FrameOutlinesTheGrid)
{
    auto d = open();
    w<QPushButton>(*d, "pbFrame")->click();
    ASSERT_EQ(host.frames.size(), 1);
    const RecordingOutputHost::Frame &f = host.frames.first();
    // Ten cells of 15 mm: squares from x = 132.5 to 267.5, labels reach into the gap at 110.
    EXPECT_LE(f.jobBounds.x, 125.0f);
    // The leftmost label is centred at 140 - 15 = 125, so the bounds must reach at least that far
    // left. How much further depends on the font, hence a range with a floor of 101 instead of an
    // exact value.
    EXPECT_GE(f.jobBounds.x, 110.0f - 9.0f);
    // The right edge is the fifth column's centre plus half a square: 260 + 7.5. No label lies
    // beyond it, so it can be checked exactly.
    EXPECT_NEAR(f.jobBounds.x + f.jobBounds.width, 267.5f, 1e-3);
    EXPECT_FLOAT_EQ(f.frameRect.x, f.jobBounds.x);
    EXPECT_FLOAT_EQ(f.frameRect.height, f.jobBounds.height);
    // Framing passes zero speed and power and leaves firing off, and it must not count as an
    // output of the job itself.
    EXPECT_EQ(f.speed, 0.0f);
    EXPECT_EQ(f.power, 0.0f);
    EXPECT_FALSE(f.fire);
    EXPECT_TRUE(host.outputs.isEmpty());
}

} // namespace
