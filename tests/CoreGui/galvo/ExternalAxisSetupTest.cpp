// The external motor set-up: defaults, the motor and type switches, Test's moves and what OK and
// Cancel write.
#include "ExternalAxisSetup_Galvo.h"

#include "AxisRecordingProtocol.h"
#include "DeviceProfile.h"
#include "NamedChild.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Members are destroyed in reverse order, so the dialog goes first, while the protocol and profile
// it points to still exist.
struct AxisRig
{
    AxisRecordingProtocol protocol;
    DeviceProfile profile;
    ExternalAxisSetup_Galvo dialog;

    AxisRig()
    {
        // The pointers are set after construction, so the dialog has to read its stored motors
        // when it is shown, not in its constructor.
        dialog.protocol = &protocol;
        dialog.profile = &profile;
        // With no pause between the two moves, a click on Test returns without waiting a real
        // delay.
        dialog.testPauseMs = 0;
    }
    // Whatever the dialog has to pick up, such as stored records or the starting motor, must be
    // set before this call.
    void show() { dialog.show(); }
};

} // namespace

TEST(ExternalAxisSetup, NoKeysShowsTheDefaults)
{
    AxisRig rig;
    rig.show();
    QWidget &d = rig.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("External Axis Setup"));
    EXPECT_TRUE(namedChild<QRadioButton>(&d, "rbMotor1")->isChecked());
    EXPECT_TRUE(namedChild<QRadioButton>(&d, "rbRotating")->isChecked());
    EXPECT_EQ(namedChild<QLabel>(&d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per rotation"));
    EXPECT_EQ(namedChild<QDoubleSpinBox>(&d, "sbStepsPerUnit")->value(), 5000.0);
    EXPECT_EQ(namedChild<QSpinBox>(&d, "sbMinSpeed")->value(), 500);
    EXPECT_EQ(namedChild<QSpinBox>(&d, "sbMaxSpeed")->value(), 3000);
    EXPECT_EQ(namedChild<QSpinBox>(&d, "sbAccelTime")->value(), 100);
    EXPECT_TRUE(namedChild<QCheckBox>(&d, "cbReturnToStart")->isChecked());
    EXPECT_EQ(namedChild<QSpinBox>(&d, "sbReturnSpeed")->value(), 3000);
    // The enabled states match the defaults of the two check boxes: return is ticked, so its speed
    // can be edited; homing is not, so its speed and timeout cannot.
    EXPECT_TRUE(namedChild<QSpinBox>(&d, "sbReturnSpeed")->isEnabled());
    EXPECT_FALSE(namedChild<QCheckBox>(&d, "cbHomeAxis")->isChecked());
    EXPECT_EQ(namedChild<QSpinBox>(&d, "sbHomeSpeed")->value(), 500);
    EXPECT_EQ(namedChild<QSpinBox>(&d, "sbHomeTimeout")->value(), 10);
    EXPECT_FALSE(namedChild<QSpinBox>(&d, "sbHomeSpeed")->isEnabled());
    EXPECT_FALSE(namedChild<QSpinBox>(&d, "sbHomeTimeout")->isEnabled());

    // click() emits clicked as well as toggled, so the label must follow whichever of the two
    // signals the dialog uses.
    namedChild<QRadioButton>(&d, "rbLinear")->click();
    EXPECT_EQ(namedChild<QLabel>(&d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per mm"));
    namedChild<QRadioButton>(&d, "rbRotating")->click();
    EXPECT_EQ(namedChild<QLabel>(&d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per rotation"));
}

TEST(ExternalAxisSetup, TestMovesByCase)
{
    // Limit: steps ÷ max speed × 1000 + 2 × accel, truncated, + 250.
    struct Case
    {
        const char *name;
        bool linear;
        bool reverse;
        bool motor2;
        // Signed steps of the first move. At the default 5000 steps per unit, 5000 is one rotation
        // and 250000 is 50 mm.
        int out;
        // The limit depends on the length of the move and not on its direction: -5000 steps give
        // the same 2116 ms as 5000.
        int limit;
    } cases[] = {
        {"rotating", false, false, false, 5000, 2116},     // 1666.7 + 200 → 1866 + 250
        {"linear", true, false, false, 250000, 83783},     // 83333.3 + 200 → 83533 + 250
        {"reversed", false, true, false, -5000, 2116},
        {"motor 2", false, false, true, 5000, 2116},
    };
    for (const Case &c : cases) {
        // A fresh rig for each case keeps moves, edits and the selected motor from reaching the
        // next one.
        AxisRig rig;
        rig.show();
        QWidget &d = rig.dialog;
        if (c.motor2) {
            // The motor is switched before the speed is edited, because switching reloads the
            // fields from that motor's record and would drop the 700.
            namedChild<QRadioButton>(&d, "rbMotor2")->click();
            namedChild<QSpinBox>(&d, "sbMinSpeed")->setValue(700);
        }
        if (c.linear)
            namedChild<QRadioButton>(&d, "rbLinear")->click();
        namedChild<QCheckBox>(&d, "cbReverseAxis")->setChecked(c.reverse);
        // The click returns after both moves have been sent, so the recorded list can be read
        // straight away.
        namedChild<QPushButton>(&d, "pbTest")->click();

        ASSERT_EQ(rig.protocol.moves.size(), 2) << c.name;
        const auto &go = rig.protocol.moves[0];
        const auto &back = rig.protocol.moves[1];
        // The motor that is selected moves.
        EXPECT_EQ(go.axis, c.motor2 ? 1 : 0) << c.name;
        EXPECT_EQ(back.axis, go.axis) << c.name;
        EXPECT_EQ(go.target, c.out) << c.name;
        // Both moves are relative, so the second must be the exact negative of the first to bring
        // the motor back to where it started.
        EXPECT_EQ(back.target, -c.out) << c.name;
        EXPECT_TRUE(go.relative && back.relative) << c.name;
        EXPECT_EQ(go.minSpeed, c.motor2 ? 700 : 500) << c.name;
        EXPECT_EQ(go.maxSpeed, 3000) << c.name;
        EXPECT_EQ(go.accelTime, 100) << c.name;
        const int motor = c.motor2 ? 1 : 0;
        // Test has stored the edited fields in the motor's record, so the move rebuilt here from
        // that record is the one just sent. The minimum speed does not enter the limit: motor 2 at
        // 700 still gets 2116.
        EXPECT_EQ(externalAxisWaitLimitMs(ExternalAxisSetup_Galvo::testMove(rig.dialog.motorRecord(motor), motor)),
                  c.limit)
            << c.name;
        // Test writes no key.
        EXPECT_TRUE(rig.protocol.written.isEmpty()) << c.name;
    }
}

TEST(ExternalAxisSetup, TestWaitsForTheMotorWithoutBlockingTheWindow)
{
    // A motor that never reports the end: the wait ends at the limit, and timers run meanwhile.
    AxisRig rig;
    rig.protocol.neverReady = true;
    rig.dialog.testPauseMs = 1000;
    rig.show();
    namedChild<QSpinBox>(&rig.dialog, "sbAccelTime")->setValue(1);
    // 3 steps at 3000 per second take 1 ms, twice the acceleration time adds 2 and the fixed
    // margin 250, so one wait lasts 253 ms.
    namedChild<QDoubleSpinBox>(&rig.dialog, "sbStepsPerUnit")->setValue(3);  // limit 1 + 2 + 250 ms
    int ticks = 0;
    QTimer tick;
    // The timer can fire during the click only if the wait runs an event loop. The captured locals
    // are declared before the timer that uses them, so they outlive it.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // Escape while the motor is out does not close the dialog.
        rig.dialog.reject();
    });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    namedChild<QPushButton>(&rig.dialog, "pbTest")->click();
    // The lower bound is one timed-out wait of 253 ms plus the pause of 1000 ms; waiting for the
    // return move may add to it.
    EXPECT_GE(clock.elapsed(), 1253);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(rig.dialog.isVisible());
    // A wait that times out does not end the test: the return move is still sent, so the axis is
    // not left out.
    ASSERT_EQ(rig.protocol.moves.size(), 2);
    EXPECT_FALSE(rig.dialog.isTesting());
}

TEST(ExternalAxisSetup, RefusedMoveEndsTheTest)
{
    AxisRig rig;
    rig.protocol.acceptsMoves = false;
    rig.show();
    namedChild<QPushButton>(&rig.dialog, "pbTest")->click();
    // The refused outward move is the single attempt. A return move after it would shift an axis
    // that never left its start.
    EXPECT_EQ(rig.protocol.count("MoveExternalAxis"), 1);
    EXPECT_TRUE(rig.dialog.findChild<QPushButton *>("pbTest")->isEnabled());

    // No profile: nothing moves.
    AxisRig bare;
    // The profile is cleared before show(), so opening the dialog and clicking Test both run
    // without one.
    bare.dialog.profile = nullptr;
    bare.show();
    namedChild<QPushButton>(&bare.dialog, "pbTest")->click();
    EXPECT_TRUE(bare.protocol.calls.isEmpty());
}

TEST(ExternalAxisSetup, MotorSwitchKeepsEachMotorsRecord)
{
    AxisRig rig;
    ExternalAxisSettings m2 = ExternalAxisSetup_Galvo::defaultMotor();
    // Axis 3 differs from the motor's index 1, so writing the index in place of the stored axis
    // number would show up below.
    m2.axis = 3;
    m2.maxSpeed = 1200;
    m2.isRotary = false;
    rig.protocol.stored[1] = m2;
    rig.show();
    QWidget &d = rig.dialog;
    auto *maxSpeed = namedChild<QSpinBox>(&d, "sbMaxSpeed");

    // An edit not applied by Test is dropped on switching.
    maxSpeed->setValue(2500);
    namedChild<QRadioButton>(&d, "rbMotor2")->click();
    EXPECT_EQ(maxSpeed->value(), 1200);
    EXPECT_EQ(namedChild<QLabel>(&d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per mm"));
    namedChild<QRadioButton>(&d, "rbMotor1")->click();
    EXPECT_EQ(maxSpeed->value(), 3000);

    // Test applies it.
    maxSpeed->setValue(2500);
    // Test copies the fields into motor 1's record inside the dialog, so 2500 survives the two
    // switches that follow.
    namedChild<QPushButton>(&d, "pbTest")->click();
    namedChild<QRadioButton>(&d, "rbMotor2")->click();
    namedChild<QRadioButton>(&d, "rbMotor1")->click();
    EXPECT_EQ(maxSpeed->value(), 2500);

    // OK writes both motors, the stored axis numbers kept.
    namedChild<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // Records are written in motor order, so index 0 is motor 1 with the tested 2500 and index 1
    // is motor 2 as it was loaded.
    ASSERT_EQ(rig.protocol.written.size(), 2);
    EXPECT_EQ(rig.protocol.written[0].maxSpeed, 2500);
    EXPECT_EQ(rig.protocol.written[0].axis, 0);
    EXPECT_EQ(rig.protocol.written[1].axis, 3);
    EXPECT_EQ(rig.protocol.written[1].maxSpeed, 1200);
    // The selection is zero-based and reports the motor that was showing when OK was pressed.
    EXPECT_EQ(rig.dialog.motor, 0);
}

TEST(ExternalAxisSetup, CancelAfterTestWritesNothing)
{
    AxisRig rig;
    rig.dialog.motor = 1;
    rig.show();
    EXPECT_TRUE(namedChild<QRadioButton>(&rig.dialog, "rbMotor2")->isChecked());
    namedChild<QPushButton>(&rig.dialog, "pbTest")->click();
    EXPECT_EQ(rig.protocol.moves.size(), 2);
    // The outward and return steps cancel out, so the fake's position is back at 0.
    EXPECT_EQ(rig.protocol.position, 0);
    namedChild<QDialogButtonBox>(&rig.dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    // Test changed the record held by the dialog; Cancel closes without passing it to the
    // protocol.
    EXPECT_TRUE(rig.protocol.written.isEmpty());
    EXPECT_FALSE(rig.dialog.isVisible());
}
