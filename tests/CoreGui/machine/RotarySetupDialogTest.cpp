/*
 * Runs the rotary dialog against a protocol whose settings, axis range and failures a test can
 * choose before opening it. The dialog reads the rotary from the protocol and the chuck or roller
 * data from the device profile, and on OK writes the settings back and reports mirroring through a
 * callback. The recorded writes, frames and mirror calls show what reached the device and in which
 * order. Lengths are stored in millimetres whatever units the form displays.
 */
#include "RotarySetupDialog.h"

#include "DeviceProfile.h"
#include "DialogDriving.h"
#include "DisplayUnits.h"
#include "JobParameters.h"
#include "Protocol_Dummy.h"
#include "Rect2.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using DialogDriving::w;

namespace {

// A rotary kept in the device (G-code) or in the controller, with every write and frame kept.
class RotaryProtocol : public Protocol_Dummy
{
public:
    bool RotaryNeedsConnection() override { return onController; }
    // Axes count from 1; the tests below tie 2 to Z, 3 to A/U and 4 to B/V. With the default limit
    // of 3 the B/V choice is therefore refused.
    bool SupportsRotaryAxis(int axis) override { return axis >= 1 && axis <= maxAxis; }
    bool GetRotarySettings(bool &e, int &a, float &s, float &d) override
    {
        // A failed read leaves the caller's variables untouched, so the dialog cannot take values
        // from it.
        if (!readOk)
            return false;
        e = enabled;
        a = axis;
        s = steps;
        d = diameter;
        return true;
    }
    bool SetRotarySettings(bool e, int a, float s, float d) override
    {
        // A write is recorded even when it is about to be refused, so the list counts attempts,
        // not successes.
        writes.append({e, a, s, d});
        return writeOk;
    }
    bool ShowFrame(const Rect2 &r, const JobParameters &job, float speed, float power, bool keepOn, bool wait) override
    {
        frames.append(r);
        frameJobs.append(job);
        // These checks sit in the protocol, so they apply to each frame a test causes: fixed
        // speed, zero power, and neither of the last two flags set.
        EXPECT_EQ(speed, 30.0f);
        EXPECT_EQ(power, 0.0f);
        EXPECT_FALSE(keepOn || wait);
        return true;
    }
    struct Write
    {
        bool enabled;
        int axis;
        float steps, diameter;
    };
    bool onController = false;
    int maxAxis = 3;
    bool readOk = true;
    bool writeOk = true;
    bool enabled = false;
    int axis = 1;
    float steps = 100.0f;
    float diameter = 50.0f;
    QVector<Write> writes;
    QVector<Rect2> frames;
    QVector<JobParameters> frameJobs;
};

struct Rotary
{
    Rotary() { SetDisplayUnits(0); }
    ~Rotary() { SetDisplayUnits(0); }
    std::unique_ptr<RotarySetupDialog> open()
    {
        auto d = std::make_unique<RotarySetupDialog>();
        d->protocol = &protocol;
        d->profile = &profile;
        // Each call is kept, so a test can tell a call with false from no call at all.
        d->setRotaryOutputMirror = [this](bool on) { mirrorCalls.append(on); };
        d->show();
        // Events are processed once after show(), so that work waiting for the event loop is
        // finished before a test looks at the form.
        QCoreApplication::processEvents();
        return d;
    }
    RotaryProtocol protocol;
    DeviceProfile profile;
    QVector<bool> mirrorCalls;
};

} // namespace

TEST(RotarySetupDialog, TheCircumferenceFollowsTheDiameterAndBack)
{
    Rotary f;
    f.protocol.diameter = 100.0f;
    auto d = f.open();
    // 100 * 3.1415927
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbCircumference")->text(), QStringLiteral("314.159 mm"));
    // The two fields drive each other. Typing a circumference has to update the diameter without
    // the answering change disturbing what was typed.
    w<QDoubleSpinBox>(*d, "sbCircumference")->setValue(157.08);
    EXPECT_NEAR(d->diameterValue(), 50.0f, 0.001f); // 157.08 / pi
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbDiameter")->text(), QStringLiteral("50.000 mm"));
    EXPECT_TRUE(w<QLabel>(*d, "lblDiameter_2")->isHidden()) << "a chuck has no object diameter";
    // Each kind shows its picture.
    const QImage chuck = w<QLabel>(*d, "lblRotaryImage")->pixmap(Qt::ReturnByValue).toImage();
    // A null image would mean that no picture was set; without this check two missing pictures
    // could not be told from a drawing problem in the comparison below.
    EXPECT_FALSE(chuck.isNull());
    w<QRadioButton>(*d, "rbRollerRotary")->click();
    const QImage roller = w<QLabel>(*d, "lblRotaryImage")->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_FALSE(roller.isNull());
    EXPECT_NE(chuck, roller);
}

TEST(RotarySetupDialog, ARollerCalculatesFromTheObjectNotTheRoller)
{
    Rotary f;
    // The kind of rotary and the object's diameter come from the profile, while the protocol holds
    // one diameter, here that of the roller.
    f.profile.SetBool("rotaryIsChuck", false);
    f.profile.SetFloat("rotaryObjDiameter", 80.0f);
    f.protocol.diameter = 30.0f;
    auto d = f.open();
    EXPECT_EQ(w<QLabel>(*d, "lblDiameter")->text(), QStringLiteral("Roller Diameter"));
    EXPECT_FALSE(w<QDoubleSpinBox>(*d, "sbDiameter_2")->isHidden());
    w<QDoubleSpinBox>(*d, "sbDiameter")->setValue(35.0);
    // Changing the roller from 30 to 35 must not touch the circumference, which belongs to the
    // object: 80 * 3.1415927 = 251.327.
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbCircumference")->value(), 80.0 * 3.1415927, 0.001);
    EXPECT_NEAR(d->diameterValue(), 35.0f, 1e-4f);
    w<QDoubleSpinBox>(*d, "sbCircumference")->setValue(3.1415927 * 60.0);
    // In the other direction a new circumference changes the object, here from 80 to 60, because
    // the roller is a fixed part of the machine.
    EXPECT_NEAR(d->objectDiameterValue(), 60.0f, 0.001f);
    EXPECT_NEAR(d->diameterValue(), 35.0f, 1e-4f) << "the roller stays";
}

TEST(RotarySetupDialog, AxesTheProtocolRejectsAreOffAndDegreesFixTheSteps)
{
    for (int maxAxis : {3, 4}) {
        SCOPED_TRACE(maxAxis);
        Rotary f;
        f.protocol.maxAxis = maxAxis;
        f.protocol.axis = 3; // A: degrees on the base protocols
        // These 200 steps must not survive: an axis in degrees forces 360 per rotation and locks
        // the field.
        f.protocol.steps = 200.0f;
        auto d = f.open();
        EXPECT_EQ(w<QRadioButton>(*d, "rb_AxisBV")->isHidden(), maxAxis < 4);
        EXPECT_TRUE(w<QRadioButton>(*d, "rb_AxisAU")->isChecked());
        auto *steps = w<QDoubleSpinBox>(*d, "sbStepsPerRotation");
        EXPECT_FALSE(steps->isEnabled());
        EXPECT_EQ(steps->value(), 360.0);
        EXPECT_EQ(w<QLabel>(*d, "lblStepsPerRot")->text(), QStringLiteral("degrees per rotation"));
        EXPECT_EQ(d->stepsPerRotationValue(), 360.0f);
        w<QRadioButton>(*d, "rb_AxisY")->click();
        // Leaving the degree axis has to unlock the field and bring back the millimetre label, or
        // the steps could no longer be edited.
        EXPECT_TRUE(steps->isEnabled());
        EXPECT_EQ(w<QLabel>(*d, "lblStepsPerRot")->text(), QStringLiteral("mm per rotation"));
    }
}

TEST(RotarySetupDialog, InchUnitsShowTheStoredMillimetres)
{
    Rotary f;
    SetDisplayUnits(2);
    f.protocol.diameter = 50.8f;
    auto d = f.open();
    // 50.8 mm / 25.4 = 2.0 inches.
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbDiameter")->value(), 2.0, 1e-4);
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbDiameter")->maximum(), 1000.0 / 25.4, 1e-3);
    // The circumference limit of 3150 mm lies just above 1000 * 3.1415927 = 3141.6, so the largest
    // diameter still has a circumference that fits its field.
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbCircumference")->maximum(), 3150.0 / 25.4, 1e-3);
    EXPECT_NEAR(d->diameterValue(), 50.8f, 1e-3f);
}

TEST(RotarySetupDialog, TheStatusShowsOnlyForControllerSettings)
{
    const struct
    {
        const char *name;
        bool onController, readOk;
        bool statusShown;
        const char *status;
    } cases[] = {
            {"G-code", false, true, false, "Status"},
            {"controller", true, true, true, "Settings read from controller successfully"},
            {"controller without answer", true, false, true, "Error: Settings could not be read from controller"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rotary f;
        f.protocol.onController = c.onController;
        f.protocol.readOk = c.readOk;
        auto d = f.open();
        // With settings kept on the device side of G-code there is nothing to connect to, so the
        // label stays hidden with its initial text.
        EXPECT_EQ(!w<QLabel>(*d, "lblStatus")->isHidden(), c.statusShown);
        EXPECT_EQ(!w<QPushButton>(*d, "pbReadSettings")->isHidden(), c.statusShown);
        EXPECT_EQ(w<QLabel>(*d, "lblStatus")->text(), QLatin1String(c.status));
        // An unread controller is never written.
        DialogDriving::ok(*d);
        // After a failed read the form holds no values from the controller, and writing them would
        // overwrite its real settings. OK still closes the dialog as accepted.
        EXPECT_EQ(f.protocol.writes.size(), c.readOk ? 1 : 0);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST(RotarySetupDialog, OkWritesTheSettingsAndMirrorsOnlyARotaryThatIsOn)
{
    const struct
    {
        bool rotary, mirror, mirrored;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotary << c.mirror);
        Rotary f;
        auto d = f.open();
        w<QCheckBox>(*d, "cbEnableRotary")->setChecked(c.rotary);
        w<QCheckBox>(*d, "cbMirrorOutput")->setChecked(c.mirror);
        w<QRadioButton>(*d, "rb_AxisZ")->click();
        w<QDoubleSpinBox>(*d, "sbStepsPerRotation")->setValue(120.0);
        w<QDoubleSpinBox>(*d, "sbDiameter")->setValue(70.0);
        DialogDriving::ok(*d);
        ASSERT_EQ(f.protocol.writes.size(), 1);
        const RotaryProtocol::Write &wr = f.protocol.writes.first();
        EXPECT_EQ(wr.enabled, c.rotary);
        // The choice of Z is sent as axis number 2.
        EXPECT_EQ(wr.axis, 2);
        EXPECT_EQ(wr.steps, 120.0f);
        EXPECT_NEAR(wr.diameter, 70.0f, 1e-4f);
        // Exactly one call is expected, even with false, so that mirroring left on by an earlier
        // setup is switched off. The value is true when both boxes are ticked.
        EXPECT_EQ(f.mirrorCalls, QVector<bool>{c.mirrored});
        // The variable starts as the opposite of the expected value, so a read that leaves it
        // alone fails the check. The profile keeps the box as it was ticked: in the last case it
        // stores true although the rotary is off and nothing is mirrored.
        bool stored = !c.mirror;
        EXPECT_TRUE(f.profile.GetBool("mirrorRotaryOutput", stored));
        EXPECT_EQ(stored, c.mirror);
    }
}

TEST(RotarySetupDialog, ARefusedWriteKeepsTheDialogOpen)
{
    Rotary f;
    f.protocol.writeOk = false;
    auto d = f.open();
    DialogDriving::ok(*d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(w<QLabel>(*d, "lblStatus")->text(), QStringLiteral("Error: Settings could not be written to controller"));
    // Mirroring is applied after a successful write. Calling it here would leave the output
    // mirrored for settings the device never took.
    EXPECT_TRUE(f.mirrorCalls.isEmpty());
}

TEST(RotarySetupDialog, TestFramesOneTurnAndRestoresTheSettings)
{
    Rotary f;
    f.protocol.enabled = false;
    f.protocol.diameter = 40.0f;
    auto d = f.open();
    w<QPushButton>(*d, "pbTest")->click();
    ASSERT_EQ(f.protocol.frames.size(), 1);
    EXPECT_EQ(f.protocol.frames.first().width, 20.0f);
    // The frame's height is the circumference, 40 * 3.1415927 = 125.66 mm, which turns the object
    // exactly once.
    EXPECT_NEAR(f.protocol.frames.first().height, 40.0f * 3.1415927f, 1e-3f);
    const JobParameters &job = f.protocol.frameJobs.first();
    EXPECT_EQ(job.originMode, 0);
    EXPECT_EQ(job.anchorY, 2);
    EXPECT_TRUE(job.rotaryMode);
    // The test frame needs the rotary on, although it was read as off. The dialog therefore writes
    // once before the frame and once after it, and leaving out the second write would keep the
    // rotary enabled.
    ASSERT_EQ(f.protocol.writes.size(), 2);
    EXPECT_TRUE(f.protocol.writes.at(0).enabled) << "on for the test";
    EXPECT_FALSE(f.protocol.writes.at(1).enabled) << "back as it was read";

    // A write refused before the test moves nothing.
    f.protocol.writeOk = false;
    w<QPushButton>(*d, "pbTest")->click();
    // The count is still 1 from the first press: the refused write ends the test before a second
    // frame is sent.
    EXPECT_EQ(f.protocol.frames.size(), 1);
    EXPECT_EQ(w<QLabel>(*d, "lblStatus")->text(), QStringLiteral("Error: Settings could not be written to controller"));
}
