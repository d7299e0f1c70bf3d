/*
 * Checks how OutputModes maps design coordinates to output coordinates and keeps rotary, cylinder
 * correction and print-and-cut alignment from being on together. The first tests call its static
 * functions with fixed points. The others use a fixture that builds an OutputModes on a fake
 * protocol, real Qt actions and widgets, and callbacks that record into fixture members. Those
 * tests set up this shared state, call the object, then read back the transform, the switches and
 * the recorded events.
 */
#include "OutputModes.h"

#include "FakeJobProtocol.h"
#include "LaserEvent.h"
#include "LaserStatus.h"
#include "PrintCutTarget.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A device with a rotary and a cylinder correction that records how they were switched.
class ModesProtocol : public FakeJobProtocol
{
public:
    bool SupportsCylinderCorrection() override { return true; }
    bool IsCylinderCorrectionOn(bool &on) override
    {
        // The state goes out through the reference; the return value is true whether the
        // correction is on or off.
        on = cylinder;
        return true;
    }
    bool SetCylinderCorrectionOn(int on) override
    {
        cylinder = on != 0;
        return true;
    }
    bool SetRotaryEnabled(bool enabled) override
    {
        rotary = enabled;
        return true;
    }
    bool cylinder = false;
};

// Compares each mapped coordinate to within 0.001, which leaves room for rounding in the rotation;
// the label tells which point failed.
void expectPoint(const Transform2 &t, Point2 in, Point2 out, const char *what)
{
    const Point2 p = t.map(in);
    EXPECT_NEAR(p.x, out.x, 1e-3) << what;
    EXPECT_NEAR(p.y, out.y, 1e-3) << what;
}

struct OutputModesState : ::testing::Test
{
    void SetUp() override
    {
        // An action that is not checkable never reports isChecked() as true, so the tests could
        // not switch an alignment on without this.
        scaled.setCheckable(true);
        unscaled.setCheckable(true);
        OutputModes::Context c;
        // Looked up at each call, so a test can drop the protocol midway through withDevice; the
        // device settings below stay available either way.
        c.protocol = [this] { return withDevice ? &device : nullptr; };
        c.device = [this] { return &device.device; };
        c.bedHeight = [] { return 300.0f; };
        c.sendEvent = [this](int e) { events << e; };
        c.startFromAbsolute = [this] { ++absoluteStarts; };
        c.showRotaryState = [this](bool on) { rotaryBox = on; };
        // The tests fill this array after SetUp, so the object has to see later changes to it and
        // not a snapshot.
        c.targets = targets;
        c.alignScaled = &scaled;
        c.alignUnscaled = &unscaled;
        c.cylinderBox = &cylinderBox;
        c.modesLabel = &label;
        c.status = &status;
        modes = std::make_unique<OutputModes>(std::move(c));
    }

    // The same geometry as the alignment test: a quarter turn that doubles the length, from 10 to
    // 20.
    void setTargets(bool valid)
    {
        targets[0] = {Point2(10, 10), Point2(30, 40), 5, valid};
        targets[1] = {Point2(20, 10), Point2(30, 60), 5, valid};
    }

    ModesProtocol device;
    bool withDevice = true;
    PrintCutTarget targets[2];
    QAction scaled;
    QAction unscaled;
    QCheckBox cylinderBox;
    QLabel label;
    LaserStatus status;
    QList<int> events;
    int absoluteStarts = 0;
    bool rotaryBox = false;
    // Declared last so that it is destroyed first, while the actions, widgets and status it points
    // to still exist.
    std::unique_ptr<OutputModes> modes;
};

} // namespace

// Hand arithmetic: d1 (10,10) → l1 (30,40); d1→d2 points along +x, l1→l2 along +y (a quarter
// turn), twice as long.
TEST(OutputModes, AlignmentPutsTheTargetsOnTheMeasuredPoints)
{
    const Point2 d1(10, 10), d2(20, 10), l1(30, 40), l2(30, 60);
    // The side point lies 5 along +y from d1, which the quarter turn sends along -x: scaled by 2
    // it lands at (30 - 10, 40), unscaled at (30 - 5, 40). The offset is added after turning and
    // scaling, so it is not doubled itself.
    const struct {
        bool scale;
        Point2 offset;
        Point2 d2Out;
        Point2 sideOut; // of (10, 15)
    } rows[] = {
        {true, Point2(0, 0), Point2(30, 60), Point2(20, 40)},
        {false, Point2(0, 0), Point2(30, 50), Point2(25, 40)},
        {true, Point2(1, -2), Point2(31, 58), Point2(21, 38)},
    };
    for (const auto &row : rows) {
        const Transform2 t = OutputModes::alignment(d1, d2, l1, l2, row.scale, row.offset);
        expectPoint(t, d1, Point2(l1.x + row.offset.x, l1.y + row.offset.y), "d1");
        expectPoint(t, d2, row.d2Out, "d2");
        expectPoint(t, Point2(10, 15), row.sideOut, "a point beside d1");
    }
    // Coincident design targets cannot give a scale: the size stays.
    const Transform2 t = OutputModes::alignment(d1, d1, l1, l2, true, Point2(0, 0));
    // The determinant is the square of a uniform scale, so 1 means the size is kept; the absolute
    // value leaves orientation out of the check.
    EXPECT_NEAR(std::fabs(t.determinant()), 1.0, 1e-5);
}

TEST(OutputModes, RotaryMirrorFlipsTheBed)
{
    // Only y changes: 300 - 10 = 290.
    expectPoint(OutputModes::rotaryMirror(true, 300), Point2(5, 10), Point2(5, 290), "mirrored");
    EXPECT_TRUE(OutputModes::rotaryMirror(false, 300).isIdentity());
}

TEST(OutputModes, EnabledModesText)
{
    EXPECT_EQ(OutputModes::enabledModesText(false, false, false), QString());
    EXPECT_EQ(OutputModes::enabledModesText(true, true, true),
              QStringLiteral("Enabled Mode(s): Rotary, Cylinder Correction, Print and Cut"));
    EXPECT_EQ(OutputModes::enabledModesText(false, true, false), QStringLiteral("Enabled Mode(s): Cylinder Correction"));
}

TEST_F(OutputModesState, EachModeSwitchesTheOthersOff)
{
    device.cylinder = true;
    scaled.setChecked(true);
    status.setPrintAndCut(true, true);
    modes->turnOffOtherOutputModes(OutputModes::Mode_Rotary);
    EXPECT_FALSE(device.cylinder);
    EXPECT_FALSE(scaled.isChecked());
    EXPECT_EQ(events, QList<int>{LE_Repaint});

    // Cleared so that the next check sees this call alone; no alignment is checked any more, so no
    // repaint is expected.
    events.clear();
    device.rotary = true;
    device.cylinder = true;
    modes->turnOffOtherOutputModes(OutputModes::Mode_PrintAndCut);
    EXPECT_FALSE(device.rotary);
    EXPECT_FALSE(device.cylinder);
    EXPECT_TRUE(events.isEmpty());

    device.rotary = true;
    unscaled.setChecked(true);
    setTargets(true);
    modes->turnOffOtherOutputModes(OutputModes::Mode_Cylinder);
    EXPECT_FALSE(device.rotary);
    EXPECT_FALSE(unscaled.isChecked());
    EXPECT_TRUE(modes->transform().isIdentity()) << "the alignment went with its actions";
    EXPECT_EQ(events, QList<int>{LE_Repaint});

    // Without a device nothing is touched.
    withDevice = false;
    device.rotary = true;
    modes->turnOffOtherOutputModes(OutputModes::Mode_PrintAndCut);
    EXPECT_TRUE(device.rotary);
}

TEST_F(OutputModesState, AlignmentNeedsTwoValidTargets)
{
    setTargets(false);
    // One valid target is not enough: the action is unchecked again and no absolute start is
    // requested.
    targets[0].valid = true;
    scaled.setChecked(true);
    modes->updatePrintAndCutTransform();
    EXPECT_TRUE(modes->transform().isIdentity());
    EXPECT_FALSE(scaled.isChecked());
    EXPECT_EQ(absoluteStarts, 0);

    setTargets(true);
    device.device.EnableProcessOffset = true;
    device.device.ProcessOffsetX = 1;
    device.device.ProcessOffsetY = -2;
    unscaled.setChecked(true);
    modes->updatePrintAndCutTransform();
    // Unscaled, the second target lands 10 beyond (30, 40) along +y, at (30, 50); the process
    // offset (1, -2) then gives (31, 48).
    expectPoint(modes->transform(), Point2(20, 10), Point2(31, 48), "no scaling keeps the size, plus the offset");
    EXPECT_FALSE(scaled.isChecked()) << "the unscaled choice stays the only one";
    EXPECT_EQ(absoluteStarts, 1);

    // Both targets are still valid here, so the identity comes from no alignment being checked.
    unscaled.setChecked(false);
    modes->updatePrintAndCutTransform();
    EXPECT_TRUE(modes->transform().isIdentity()) << "unchecked: the identity";
}

TEST_F(OutputModesState, DeviceRotaryStateAndIcons)
{
    device.device.SetBool("mirrorRotaryOutput", true);
    device.rotary = true;
    device.cylinder = true;
    scaled.setChecked(true);
    modes->applyDeviceRotaryState(true);
    EXPECT_TRUE(rotaryBox);
    EXPECT_FALSE(device.cylinder);
    EXPECT_FALSE(scaled.isChecked());
    expectPoint(modes->transform(), Point2(0, 10), Point2(0, 290), "the rotary output is mirrored");

    modes->updateOutputModeIcons();
    EXPECT_EQ(label.text(), QStringLiteral("Enabled Mode(s): Rotary"));
    EXPECT_EQ(label.styleSheet(), QStringLiteral("background-color : rgba(0, 255, 0, 32)"));

    // Rotary off: no mirror even though the device asks for one.
    device.rotary = false;
    // The argument is the same as in the first call; the different result comes from the rotary
    // state the device reports.
    modes->applyDeviceRotaryState(true);
    EXPECT_TRUE(modes->transform().isIdentity());
    EXPECT_FALSE(rotaryBox);
    modes->updateOutputModeIcons();
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_EQ(label.styleSheet(), QStringLiteral("background-color : rgba(0, 0, 0, 0)"));
    EXPECT_FALSE(cylinderBox.isChecked());
}
