// The external motor set-up: defaults, the motor and type switches, Test's moves and what OK and
// Cancel write.
#include "ExternalAxisSetup_Galvo.h"

#include "AxisRecordingProtocol.h"
#include "DeviceProfile.h"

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

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

struct Rig
{
    AxisRecordingProtocol protocol;
    DeviceProfile profile;
    ExternalAxisSetup_Galvo dialog;

    Rig()
    {
        dialog.protocol = &protocol;
        dialog.profile = &profile;
        dialog.testPauseMs = 0;
    }
    void show() { dialog.show(); }
};

} // namespace

TEST(ExternalAxisSetup, NoKeysShowsTheDefaults)
{
    Rig rig;
    rig.show();
    QWidget &d = rig.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("External Axis Setup"));
    EXPECT_TRUE(child<QRadioButton>(d, "rbMotor1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "rbRotating")->isChecked());
    EXPECT_EQ(child<QLabel>(d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per rotation"));
    EXPECT_EQ(child<QDoubleSpinBox>(d, "sbStepsPerUnit")->value(), 5000.0);
    EXPECT_EQ(child<QSpinBox>(d, "sbMinSpeed")->value(), 500);
    EXPECT_EQ(child<QSpinBox>(d, "sbMaxSpeed")->value(), 3000);
    EXPECT_EQ(child<QSpinBox>(d, "sbAccelTime")->value(), 100);
    EXPECT_TRUE(child<QCheckBox>(d, "cbReturnToStart")->isChecked());
    EXPECT_EQ(child<QSpinBox>(d, "sbReturnSpeed")->value(), 3000);
    EXPECT_TRUE(child<QSpinBox>(d, "sbReturnSpeed")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "cbHomeAxis")->isChecked());
    EXPECT_EQ(child<QSpinBox>(d, "sbHomeSpeed")->value(), 500);
    EXPECT_EQ(child<QSpinBox>(d, "sbHomeTimeout")->value(), 10);
    EXPECT_FALSE(child<QSpinBox>(d, "sbHomeSpeed")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(d, "sbHomeTimeout")->isEnabled());

    child<QRadioButton>(d, "rbLinear")->click();
    EXPECT_EQ(child<QLabel>(d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per mm"));
    child<QRadioButton>(d, "rbRotating")->click();
    EXPECT_EQ(child<QLabel>(d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per rotation"));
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
        int out;
        int limit;
    } cases[] = {
        {"rotating", false, false, false, 5000, 2116},     // 1666.7 + 200 → 1866 + 250
        {"linear", true, false, false, 250000, 83783},     // 83333.3 + 200 → 83533 + 250
        {"reversed", false, true, false, -5000, 2116},
        {"motor 2", false, false, true, 5000, 2116},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.show();
        QWidget &d = rig.dialog;
        if (c.motor2) {
            child<QRadioButton>(d, "rbMotor2")->click();
            child<QSpinBox>(d, "sbMinSpeed")->setValue(700);
        }
        if (c.linear)
            child<QRadioButton>(d, "rbLinear")->click();
        child<QCheckBox>(d, "cbReverseAxis")->setChecked(c.reverse);
        child<QPushButton>(d, "pbTest")->click();

        ASSERT_EQ(rig.protocol.moves.size(), 2) << c.name;
        const auto &go = rig.protocol.moves[0];
        const auto &back = rig.protocol.moves[1];
        // The motor that is selected moves.
        EXPECT_EQ(go.axis, c.motor2 ? 1 : 0) << c.name;
        EXPECT_EQ(back.axis, go.axis) << c.name;
        EXPECT_EQ(go.target, c.out) << c.name;
        EXPECT_EQ(back.target, -c.out) << c.name;
        EXPECT_TRUE(go.relative && back.relative) << c.name;
        EXPECT_EQ(go.minSpeed, c.motor2 ? 700 : 500) << c.name;
        EXPECT_EQ(go.maxSpeed, 3000) << c.name;
        EXPECT_EQ(go.accelTime, 100) << c.name;
        EXPECT_EQ(ExternalAxisSetup_Galvo::testWaitLimitMs(rig.dialog.motorRecord(c.motor2 ? 1 : 0)), c.limit)
            << c.name;
        // Test writes no key.
        EXPECT_TRUE(rig.protocol.written.isEmpty()) << c.name;
    }
}

TEST(ExternalAxisSetup, TestWaitsForTheMotorWithoutBlockingTheWindow)
{
    // A motor that never reports the end: the wait ends at the limit, and timers run meanwhile.
    Rig rig;
    rig.protocol.neverReady = true;
    rig.dialog.testPauseMs = 1000;
    rig.show();
    child<QSpinBox>(rig.dialog, "sbAccelTime")->setValue(1);
    child<QDoubleSpinBox>(rig.dialog, "sbStepsPerUnit")->setValue(3);  // limit 1 + 2 + 250 ms
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // Escape while the motor is out does not close the dialog.
        rig.dialog.reject();
    });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    child<QPushButton>(rig.dialog, "pbTest")->click();
    EXPECT_GE(clock.elapsed(), 1253);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(rig.dialog.isVisible());
    ASSERT_EQ(rig.protocol.moves.size(), 2);
    EXPECT_FALSE(rig.dialog.isTesting());
}

TEST(ExternalAxisSetup, RefusedMoveEndsTheTest)
{
    Rig rig;
    rig.protocol.acceptsMoves = false;
    rig.show();
    child<QPushButton>(rig.dialog, "pbTest")->click();
    EXPECT_EQ(rig.protocol.count("MoveExternalAxis"), 1);
    EXPECT_TRUE(rig.dialog.findChild<QPushButton *>("pbTest")->isEnabled());

    // No profile: nothing moves.
    Rig bare;
    bare.dialog.profile = nullptr;
    bare.show();
    child<QPushButton>(bare.dialog, "pbTest")->click();
    EXPECT_TRUE(bare.protocol.calls.isEmpty());
}

TEST(ExternalAxisSetup, MotorSwitchKeepsEachMotorsRecord)
{
    Rig rig;
    ExternalAxisSettings m2 = ExternalAxisSetup_Galvo::defaultMotor();
    m2.axis = 3;
    m2.maxSpeed = 1200;
    m2.isRotary = false;
    rig.protocol.stored[1] = m2;
    rig.show();
    QWidget &d = rig.dialog;
    auto *maxSpeed = child<QSpinBox>(d, "sbMaxSpeed");

    // An edit not applied by Test is dropped on switching.
    maxSpeed->setValue(2500);
    child<QRadioButton>(d, "rbMotor2")->click();
    EXPECT_EQ(maxSpeed->value(), 1200);
    EXPECT_EQ(child<QLabel>(d, "lblStepsPerUnit")->text(), QStringLiteral("Steps per mm"));
    child<QRadioButton>(d, "rbMotor1")->click();
    EXPECT_EQ(maxSpeed->value(), 3000);

    // Test applies it.
    maxSpeed->setValue(2500);
    child<QPushButton>(d, "pbTest")->click();
    child<QRadioButton>(d, "rbMotor2")->click();
    child<QRadioButton>(d, "rbMotor1")->click();
    EXPECT_EQ(maxSpeed->value(), 2500);

    // OK writes both motors, the stored axis numbers kept.
    child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(rig.protocol.written.size(), 2);
    EXPECT_EQ(rig.protocol.written[0].maxSpeed, 2500);
    EXPECT_EQ(rig.protocol.written[0].axis, 0);
    EXPECT_EQ(rig.protocol.written[1].axis, 3);
    EXPECT_EQ(rig.protocol.written[1].maxSpeed, 1200);
    EXPECT_EQ(rig.dialog.motor, 0);
}

TEST(ExternalAxisSetup, CancelAfterTestWritesNothing)
{
    Rig rig;
    rig.dialog.motor = 1;
    rig.show();
    EXPECT_TRUE(child<QRadioButton>(rig.dialog, "rbMotor2")->isChecked());
    child<QPushButton>(rig.dialog, "pbTest")->click();
    EXPECT_EQ(rig.protocol.moves.size(), 2);
    EXPECT_EQ(rig.protocol.position, 0);
    child<QDialogButtonBox>(rig.dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(rig.protocol.written.isEmpty());
    EXPECT_FALSE(rig.dialog.isVisible());
}
