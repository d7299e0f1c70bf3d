// The galvo rotary set-up: what it reads, what OK keeps and writes, the speed pair and Test.
#include "RotarySetupDialog_Galvo.h"

#include "AxisRecordingProtocol.h"
#include "DeviceProfile.h"
#include "NamedChild.h"
#include "DisplayUnits.h"
#include "ExternalAxisTest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The dialog is declared last, so it is destroyed before the device and profile it points at. It
// is built before it gets them, so tests can still change the device's settings until they call
// show().
struct RotaryRig
{
    AxisRecordingProtocol protocol;
    DeviceProfile profile;
    RotarySetupDialog_Galvo dialog;

    RotaryRig()
    {
        dialog.protocol = &protocol;
        dialog.profile = &profile;
        // With no pause between the two test moves, both are recorded by the time click() returns.
        dialog.testPauseMs = 0;
    }
    // Clicks OK as a user would. Whether it worked shows in the device's settings and in the
    // dialog being closed or still open.
    void ok()
    {
        namedChild<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    }
};

} // namespace

// The field just edited wins and the other one follows only when the pair would cross. From 100
// and 3000, a minimum of 5000 lifts the maximum to 5000, a maximum of 50 pulls the minimum down to
// 50, and a minimum of 1000 changes nothing else.
TEST(RotarySetupGalvo, SpeedPairFollowsOnLeavingTheField)
{
    struct Case
    {
        const char *edited;
        double value;
        double min, max;
    } cases[] = {
        {"sbMinSpeed", 5000, 5000, 5000},
        {"sbMaxSpeed", 50, 50, 50},
        {"sbMinSpeed", 1000, 1000, 3000},
    };
    for (const Case &c : cases) {
        RotaryRig rig;
        rig.protocol.rotary.minSpeed = 100;
        rig.protocol.rotary.maxSpeed = 3000;
        rig.dialog.show();
        auto *box = namedChild<QDoubleSpinBox>(&rig.dialog, c.edited);
        box->setValue(c.value);
        // setValue() does not emit editingFinished, so leaving the field is played by hand.
        emit box->editingFinished();
        EXPECT_EQ(namedChild<QDoubleSpinBox>(&rig.dialog, "sbMinSpeed")->value(), c.min) << c.edited << c.value;
        EXPECT_EQ(namedChild<QDoubleSpinBox>(&rig.dialog, "sbMaxSpeed")->value(), c.max) << c.edited << c.value;
    }
}

TEST(RotarySetupGalvo, OkKeepsHiddenFieldsAndWritesShownOnes)
{
    RotaryRig rig;
    // These four values have no box in the test's reach and must survive OK; settings built from
    // the boxes alone would lose them.
    rig.protocol.rotary.splitByShape = true;
    rig.protocol.rotary.runWholeSlice = true;
    rig.protocol.rotary.maxShapeSizeMm = 33.0f;
    rig.protocol.rotary.outputCenter = 42.0f;
    rig.protocol.rotaryOn = true;
    rig.dialog.show();
    namedChild<QDoubleSpinBox>(&rig.dialog, "sbSplitSize")->setValue(2.5);
    namedChild<QDoubleSpinBox>(&rig.dialog, "sbOverlap")->setValue(0.3);
    namedChild<QRadioButton>(&rig.dialog, "rb_AxisY")->click();
    namedChild<QCheckBox>(&rig.dialog, "cbReverseDirection")->setChecked(true);
    namedChild<QDoubleSpinBox>(&rig.dialog, "sbStepsPerRotation")->setValue(6400);
    rig.ok();
    EXPECT_EQ(rig.dialog.result(), QDialog::Accepted);
    // Stops here if nothing was written, since the checks on the kept fields would otherwise pass
    // on the values the test put in itself.
    ASSERT_TRUE(rig.protocol.rotaryWritten);
    const RotarySettings &s = rig.protocol.rotary;
    EXPECT_TRUE(s.splitByShape);
    EXPECT_TRUE(s.runWholeSlice);
    EXPECT_FLOAT_EQ(s.maxShapeSizeMm, 33.0f);
    EXPECT_FLOAT_EQ(s.outputCenter, 42.0f);
    EXPECT_FLOAT_EQ(s.splitSizeMm, 2.5f);
    EXPECT_FLOAT_EQ(s.splitOverlapMm, 0.3f);
    // The Y button stands for axis 1.
    EXPECT_EQ(s.axis, 1);
    EXPECT_TRUE(s.reverse);
    EXPECT_FLOAT_EQ(s.stepsPerRotation, 6400.0f);
    EXPECT_TRUE(rig.protocol.rotaryOn);
}

TEST(RotarySetupGalvo, SplitBoxesStayInMillimetres)
{
    // The display unit is global, so it is put back at the end; the inner block ends the dialog
    // while inches are still set.
    const int saved = DisplayUnitsIndex;
    SetDisplayUnits(2);  // inches
    {
        RotaryRig rig;
        rig.protocol.rotary.splitSizeMm = 5.0f;
        rig.dialog.show();
        EXPECT_EQ(namedChild<QDoubleSpinBox>(&rig.dialog, "sbSplitSize")->value(), 5.0);
        // The diameter is converted, 50 / 25.4 = 1.9685 inches, while the split size in the same
        // dialog still shows 5.
        EXPECT_NEAR(namedChild<QDoubleSpinBox>(&rig.dialog, "sbDiameter")->value(), 50.0 / 25.4, 0.001);
        rig.ok();
        EXPECT_FLOAT_EQ(rig.protocol.rotary.splitSizeMm, 5.0f);
        // The diameter went to inches, through the box's rounding and back, so it gets a
        // tolerance; the split size was never converted and is compared as an equal float.
        EXPECT_NEAR(rig.protocol.rotary.diameterMm, 50.0f, 0.01f);
    }
    SetDisplayUnits(saved);
}

TEST(RotarySetupGalvo, FromTheRunnerEnableIsHiddenAndKept)
{
    // Both values are tried, because a dialog that wrote a fixed on or off would still pass one of
    // them.
    for (bool on : {false, true}) {
        RotaryRig rig;
        rig.protocol.rotaryOn = on;
        rig.dialog.openedFromRunner = true;
        rig.dialog.show();
        EXPECT_FALSE(namedChild<QCheckBox>(&rig.dialog, "cbEnableRotary")->isVisible());
        rig.ok();
        EXPECT_EQ(rig.protocol.rotaryOn, on);
    }
}

TEST(RotarySetupGalvo, FailedWriteOrNoProtocolKeepsTheDialogOpen)
{
    RotaryRig rig;
    // When the device turns the write down, the dialog stays open and the entered values are not
    // lost.
    rig.protocol.acceptsRotaryWrite = false;
    rig.dialog.show();
    rig.ok();
    EXPECT_TRUE(rig.dialog.isVisible());

    // Neither protocol nor profile is set here. OK has nowhere to write and must not close the
    // dialog, but Cancel still has to.
    RotarySetupDialog_Galvo bare;
    bare.show();
    namedChild<QDialogButtonBox>(&bare, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(bare.isVisible());
    namedChild<QDialogButtonBox>(&bare, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(bare.isVisible());
}

TEST(RotarySetupGalvo, TestTurnsMotorZeroOneRotationAndBack)
{
    for (bool reversed : {false, true}) {
        RotaryRig rig;
        rig.protocol.rotary.reverse = reversed;
        // The axis setting says which bed direction the rotation follows, not which motor turns;
        // the moves below must still go to motor 0.
        rig.protocol.rotary.axis = 1;
        rig.dialog.show();
        namedChild<QPushButton>(&rig.dialog, "pbTest")->click();
        ASSERT_EQ(rig.protocol.moves.size(), 2);
        EXPECT_EQ(rig.protocol.moves[0].axis, 0);
        // One rotation is 5000 steps. Reversing swaps the signs of both moves, and in either case
        // they add up to zero, so the workpiece ends where it began.
        EXPECT_EQ(rig.protocol.moves[0].target, reversed ? -5000 : 5000);
        EXPECT_EQ(rig.protocol.moves[1].target, reversed ? 5000 : -5000);
        EXPECT_EQ(rig.protocol.moves[0].maxSpeed, 3000);
        // Test only moves the axis; settings are saved by OK alone.
        EXPECT_FALSE(rig.protocol.rotaryWritten);
    }
    // 5000 steps at 3000/s with 100 ms ramps: 1666 + 200 → 1866, + 250.
    ExternalAxisTestMove move;
    move.distance = 5000.0f;
    move.maxSpeed = 3000;
    move.accelTime = 100;
    EXPECT_EQ(externalAxisWaitLimitMs(move), 2116);
}
