/*
 * Opens the focus test dialog against a recording output host and checks the pattern it builds,
 * the values it stores and how the form fits the controller. The pattern comes as pairs: shape 2i
 * is the line of step i and shape 2i + 1 its label, an order the tests and the labels() helper
 * rely on. The fixture adds a protocol with changeable answers and a profile with the Z axis
 * enabled, without which the dialog closes itself. Units, protocol answers and stored values are
 * set before the dialog opens, because the form is fitted and filled on its first show.
 */
#include "FocusTest.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "DialogDriving.h"
#include "PatternTestRig.h"
#include "Protocol_Dummy.h"
#include "TextShape.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

using DialogDriving::w;
using DialogDriving::ok;

namespace {

// Lets a test choose the kind of controller through two fields, which have to be set before the
// dialog opens.
class FocusProtocol : public Protocol_Dummy
{
public:
    bool IsGCodeBased() override { return gcode; }
    QString DeviceTypeName() override { return typeName; }
    // As the two Kivlaser heads answer.
    bool FocusesBelowBedZero() override
    {
        return typeName == QLatin1String("Kivlaser 2 / Core") || typeName == QLatin1String("Kivlaser Pro");
    }
    // Appears in the caption of the save button, which a test below expects to read "Save RD".
    QString JobFileType() override { return QStringLiteral("RD"); }

    // When true the minimum power row is hidden and high power mode does not limit the steps.
    bool gcode = false;
    QString typeName = QStringLiteral("Test Machine");
};

class FocusTestDialog : public PatternDialogTest
{
protected:
    void SetUp() override
    {
        PatternDialogTest::SetUp();
        // Added after the base set-up. Without it every open() would raise the question about the
        // Z axis and the dialog would close.
        device.SetBool("EnableZ", true);
    }
    // Host, preferences, device and protocol are all in place before show(), as the first show
    // reads them. Passing false leaves the device or protocol out.
    std::unique_ptr<FocusTest> open(bool withDevice = true, bool withProtocol = true)
    {
        auto d = std::make_unique<FocusTest>();
        d->setHost(&host);
        d->setPrefs(&prefs);
        if (withDevice)
            d->setDevice(&device);
        if (withProtocol)
            d->setProtocol(&protocol);
        d->show();
        return d;
    }
    // Takes start and end in the unit being shown, without converting. The fields hold them to
    // their ranges, so a start below 0 needs a protocol that focuses below bed zero.
    static void set(QDialog &d, float start, float end, int steps)
    {
        w<QDoubleSpinBox>(d, "sbStart")->setValue(start);
        w<QDoubleSpinBox>(d, "sbEnd")->setValue(end);
        w<QSpinBox>(d, "sbSteps")->setValue(steps);
    }
    // Reads every second shape from index 1, where the labels stand; the cast is valid only while
    // lines and labels alternate.
    static QStringList labels(const FocusTest &d)
    {
        QStringList out;
        for (int k = 1; k < d.shapes().size(); k += 2)
            out << static_cast<TextShape *>(d.shapes().at(k))->text;
        return out;
    }
    // Without the single-line font the labels fall back to the dialog's font, a little taller.
    static float labelBase() { return QFile::exists(QStringLiteral(":/res/fonts/SingleLine.SHX")) ? 2.5f : 3.0f; }

    FocusProtocol protocol;
};

TEST_F(FocusTestDialog, TwentyStepsCutTwentyOneLinesCentredOnTheBed)
{
    auto d = open();
    set(*d, 0.0f, 10.0f, 20);
    d->generatePattern();
    // 20 steps give 21 heights, both ends included, and each has a line and a label: 42 shapes.
    // Line and label share a cut setting, hence 21 of those. Both counts are asserted because the
    // loop below indexes by them.
    ASSERT_EQ(d->shapes().size(), 42);
    ASSERT_EQ(d->cutSettings().size(), 21);
    // Bed centre (200, 150); lines 3 mm apart from 200 - 30 to 200 + 30.
    for (int i = 0; i <= 20; ++i) {
        SCOPED_TRACE(i);
        Shape *s = d->shapes().at(2 * i);
        ASSERT_EQ(s->type(), Shape::Kind_Path);
        auto *line = static_cast<PathShape *>(s);
        ASSERT_EQ(line->verts.size(), 2);
        ASSERT_EQ(line->prims.size(), 1);
        const float x = 170.0f + 3.0f * float(i);
        EXPECT_NEAR(line->verts.at(0).pos.x, x, 1e-4);
        // The lines are 20 mm long around the bed centre at y = 150.
        EXPECT_NEAR(line->verts.at(0).pos.y, 140.0f, 1e-4);
        EXPECT_NEAR(line->verts.at(1).pos.x, x, 1e-4);
        EXPECT_NEAR(line->verts.at(1).pos.y, 160.0f, 1e-4);
        CutSetting *cut = d->cutSettings().at(i);
        EXPECT_EQ(line->cutSetting, cut);
        EXPECT_EQ(d->shapes().at(2 * i + 1)->cutSetting, cut) << "the label burns with its line";
        // The offset is the height with its sign turned: 10 mm over 20 steps is 0.5 mm a step, so
        // the last line has -10.
        EXPECT_NEAR(cut->subLayers[0].zOffset, -0.5f * float(i), 1e-4) << "Z from 0 to 10 inclusive";
        EXPECT_EQ(cut->subLayers[0].type, 0);
        ASSERT_NE(cut->layer, nullptr);
        EXPECT_EQ(cut->layer->index, i);
        // Counted once, although two shapes use this cut setting.
        EXPECT_EQ(cut->layer->refCount, 1);
        EXPECT_EQ(cut->priority, i);
    }
}

TEST_F(FocusTestDialog, LabelsShortenWhereTheWholePartRepeats)
{
    struct Case
    {
        const char *name;
        int units;
        float start, end;
        int steps;
        QStringList expected;
    };
    // A label is written in full when its whole part differs from that of the label before it,
    // otherwise from the point on. Descending from 2.0, the step to 1.5 changes the whole part and
    // is full, 1.0 repeats it and becomes ".0", and 0.5 is full again. Inches show two decimals.
    const Case cases[] = {
        {"half millimetres", 0, 0.0f, 2.0f, 4, {"0.0", ".5", "1.0", ".5", "2.0"}},
        {"descending", 0, 2.0f, 0.0f, 4, {"2.0", "1.5", ".0", "0.5", ".0"}},
        {"one height", 0, 3.0f, 3.0f, 3, {"3.0", ".0", ".0", ".0"}},
        // A tenth that rounds up to the next whole value shows the whole value.
        {"rounding up", 0, 1.0f, 1.96f, 2, {"1.0", ".5", "2.0"}},
        {"inches", 2, 0.1f, 0.5f, 4, {"0.10", ".20", ".30", ".40", ".50"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayUnits(c.units);
        auto d = open();
        set(*d, c.start, c.end, c.steps);
        d->generatePattern();
        EXPECT_EQ(labels(*d), c.expected);
    }
}

TEST_F(FocusTestDialog, HeightsBelowZeroKeepTheirSignOnlyInTheFullLabel)
{
    // Set before open(), since the lower limit of the start field is fixed on the first show; with
    // the default protocol it is 0 and -2 could not be entered.
    protocol.gcode = true;
    protocol.typeName = QStringLiteral("Kivlaser Pro");
    auto d = open();
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbStart")->minimum(), -15.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbEnd")->maximum(), 50.0);
    set(*d, -2.0f, -1.0f, 5);
    d->generatePattern();
    // Steps of 0.2 from -2.0: the whole part goes from -2 to -1 at the second label, and the rest
    // repeat -1, so they lose both the sign and the digit.
    EXPECT_EQ(labels(*d), QStringList({"-2.0", "-1.8", ".6", ".4", ".2", ".0"}));
    // The height -2 turns into an offset of +2.
    EXPECT_NEAR(d->cutSettings().first()->subLayers[0].zOffset, 2.0f, 1e-5);
}

TEST_F(FocusTestDialog, LabelsStandBesideTheLineStartForEveryMirror)
{
    struct Case
    {
        bool mirrorX, mirrorY;
        float dx, y;
        int hAlign;
    };
    // The lines run from y = 140 to 160. Without a vertical mirror the label stands 0.5 mm below
    // the lower end and 0.75 mm to the right of the line; with one it stands 0.5 mm above the
    // upper end and 0.75 mm to the left. The alignment changes from 0 to 2 when exactly one mirror
    // is on, and both together cancel out.
    const Case cases[] = {
        {false, false, 0.75f, 139.5f, 0},
        {true, false, 0.75f, 139.5f, 2},
        {false, true, -0.75f, 160.5f, 2},
        {true, true, -0.75f, 160.5f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror x " << c.mirrorX << " y " << c.mirrorY);
        prefs.mirrorX = c.mirrorX;
        prefs.mirrorY = c.mirrorY;
        auto d = open();
        set(*d, 0.0f, 4.0f, 4);
        d->generatePattern();
        auto *label = static_cast<TextShape *>(d->shapes().at(3)); // step 1, line at x = 197
        ASSERT_EQ(label->type(), Shape::Kind_Text);
        EXPECT_NEAR(label->transform.dx, 197.0f + c.dx, 1e-4);
        EXPECT_NEAR(label->transform.dy, c.y, 1e-4);
        // A quarter turn: linear part (cos, -sin, sin, cos).
        EXPECT_NEAR(label->transform.m11, 0.0f, 1e-6);
        EXPECT_NEAR(label->transform.m12, -1.0f, 1e-6);
        EXPECT_NEAR(label->transform.m21, 1.0f, 1e-6);
        EXPECT_EQ(label->hAlign, c.hAlign);
        EXPECT_EQ(label->vAlign, 1);
        EXPECT_FALSE(label->weld);
        EXPECT_FALSE(label->bold);
        EXPECT_FALSE(label->italic);
        // 0.7 is the factor for millimetre display; the inch cases below expect 1.0.
        EXPECT_NEAR(label->height, labelBase() * 0.7f, 1e-5);
    }
}

TEST_F(FocusTestDialog, BoundsCoverEveryLineAndLabel)
{
    auto d = open();
    set(*d, 0.0f, 2.0f, 2);
    const Rect2 bounds = d->generatePattern();
    // Begins with the first shape's own box, so the expected rectangle holds nothing but shape
    // boxes.
    Rect2 expected = d->shapes().first()->boundingBox();
    for (Shape *s : d->shapes())
        expected.include(s->boundingBox());
    EXPECT_FLOAT_EQ(bounds.x, expected.x);
    EXPECT_FLOAT_EQ(bounds.y, expected.y);
    EXPECT_FLOAT_EQ(bounds.width, expected.width);
    EXPECT_FLOAT_EQ(bounds.height, expected.height);
    // Lines stand at 197, 200 and 203. Only one-sided limits are checked, because the labels may
    // reach further out.
    EXPECT_LE(bounds.x, 197.0f);
    EXPECT_GE(bounds.x + bounds.width, 203.0f);
    EXPECT_LE(bounds.y, 140.0f) << "the labels stand below the lines";
}

// Fields typed in display units reach the profile and the pattern's cut settings in mm and mm/s.
TEST_F(FocusTestDialog, TypedValuesReachTheCutSettingsInMachineUnits)
{
    struct Case
    {
        const char *name;
        int units;
        double start, end, speed;
        float startMm, endMm, speedMmS;
        float labelHeight;
    };
    // By hand: 1200 mm/min / 60 = 20 mm/s, 60 in/min x 25.4 / 60 = 25.4 mm/s, and 0.1 in = 2.54
    // mm. Unit 4 mixes inches for lengths with mm/s for speed, so the two must be converted apart.
    const Case cases[] = {
        {"mm and mm/s", 0, 1.0, 5.0, 40.0, 1.0f, 5.0f, 40.0f, 0.7f},
        {"mm and mm/min", 1, 1.0, 5.0, 1200.0, 1.0f, 5.0f, 20.0f, 0.7f},
        {"inches and in/min", 3, 0.1, 0.5, 60.0, 2.54f, 12.7f, 25.4f, 1.0f},
        {"inches and mm/s", 4, 0.2, 0.4, 30.0, 5.08f, 10.16f, 30.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayUnits(c.units);
        // A new profile in each case keeps earlier stored values out. It needs the Z axis enabled
        // again, as SetUp() did that for the fixture's device only.
        DeviceProfile profile;
        profile.SetBool("EnableZ", true);
        auto d = std::make_unique<FocusTest>();
        d->setDevice(&profile);
        d->setProtocol(&protocol);
        d->setHost(&host);
        d->setPrefs(&prefs);
        d->show();
        w<QDoubleSpinBox>(*d, "sbStart")->setValue(c.start);
        w<QDoubleSpinBox>(*d, "sbEnd")->setValue(c.end);
        w<QDoubleSpinBox>(*d, "sbSpeed")->setValue(c.speed);
        w<QDoubleSpinBox>(*d, "sbMinPower")->setValue(12.5);
        w<QDoubleSpinBox>(*d, "sbMaxPower")->setValue(35.0);
        w<QSpinBox>(*d, "sbSteps")->setValue(4);
        // Pressed before OK, so the cut settings below must come from the fields as typed and not
        // from values that OK has stored.
        w<QPushButton>(*d, "pbStart")->click();
        ASSERT_EQ(host.outputs.size(), 1);
        EXPECT_EQ(host.outputs.last().mode, 1);
        const CutSetting *first = d->cutSettings().first();
        const CutSetting *last = d->cutSettings().last();
        EXPECT_NEAR(first->subLayers[0].zOffset, -c.startMm, 1e-3);
        EXPECT_NEAR(last->subLayers[0].zOffset, -c.endMm, 1e-3);
        EXPECT_NEAR(first->subLayers[0].speed, c.speedMmS, 1e-3);
        EXPECT_FLOAT_EQ(first->subLayers[0].minPower, 12.5f);
        EXPECT_FLOAT_EQ(first->subLayers[0].maxPower, 35.0f);
        EXPECT_NEAR(static_cast<TextShape *>(d->shapes().at(1))->height, labelBase() * c.labelHeight, 1e-5);

        ok(*d);
        float value = 0.0f;
        int steps = 0;
        // The profile keeps the height as entered, in millimetres; only the cut setting's offset
        // has the opposite sign.
        ASSERT_TRUE(profile.GetFloat("FocusTest_StartZ", value));
        EXPECT_NEAR(value, c.startMm, 1e-3);
        ASSERT_TRUE(profile.GetFloat("FocusTest_EndZ", value));
        EXPECT_NEAR(value, c.endMm, 1e-3);
        ASSERT_TRUE(profile.GetFloat("FocusTest_Speed", value));
        EXPECT_NEAR(value, c.speedMmS, 1e-3);
        ASSERT_TRUE(profile.GetFloat("FocusTest_MinPower", value));
        EXPECT_FLOAT_EQ(value, 12.5f);
        ASSERT_TRUE(profile.GetFloat("FocusTest_MaxPower", value));
        EXPECT_FLOAT_EQ(value, 35.0f);
        ASSERT_TRUE(profile.GetInt("FocusTest_Steps", steps));
        EXPECT_EQ(steps, 4);
        // The host outlives the dialog of each case, so its record is emptied for the next count
        // of one.
        host.outputs.clear();
    }
}

// The speed field offers 1 to 500 mm/s: a 0 typed or stored reaches the pattern as 1 mm/s.
TEST_F(FocusTestDialog, TheSpeedFieldHoldsAMovingSpeed)
{
    struct Case
    {
        const char *name;
        int units;
        double minimum, maximum; // in the shown unit
        float stored; // FocusTest_Speed, mm/s
        bool typing;
        double typed;
        float cutMmS;
    };
    // The same range in mm/min is 1 x 60 = 60 to 500 x 60 = 30000. The row with a stored 0 types
    // nothing, so the limit has to take effect while the profile is loaded.
    const Case cases[] = {
        {"mm/s, zero typed", 0, 1.0, 500.0, 50.0f, true, 0.0, 1.0f},
        {"mm/s, negative typed", 0, 1.0, 500.0, 50.0f, true, -20.0, 1.0f},
        {"mm/min, zero stored", 1, 60.0, 30000.0, 0.0f, false, 0.0, 1.0f},
        {"mm/s, above the fastest", 0, 1.0, 500.0, 50.0f, true, 900.0, 500.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayUnits(c.units);
        DeviceProfile profile;
        profile.SetBool("EnableZ", true);
        profile.SetFloat("FocusTest_Speed", c.stored);
        auto d = std::make_unique<FocusTest>();
        d->setDevice(&profile);
        d->setProtocol(&protocol);
        d->setHost(&host);
        d->setPrefs(&prefs);
        d->show();
        auto *speed = w<QDoubleSpinBox>(*d, "sbSpeed");
        EXPECT_NEAR(speed->minimum(), c.minimum, 1e-6);
        EXPECT_NEAR(speed->maximum(), c.maximum, 1e-6);
        // Skipped for the stored value, since typing would replace what was loaded and hide the
        // result.
        if (c.typing)
            speed->setValue(c.typed);
        w<QPushButton>(*d, "pbStart")->click();
        ASSERT_EQ(host.outputs.size(), 1);
        EXPECT_NEAR(d->cutSettings().first()->subLayers[0].speed, c.cutMmS, 1e-4);
        host.outputs.clear();
    }
}

TEST_F(FocusTestDialog, ReopeningShowsTheStoredValuesInTheCurrentUnits)
{
    {
        // This dialog is gone before the second one opens, so the values have to come back through
        // the profile.
        auto d = open();
        set(*d, 2.0f, 8.0f, 12);
        w<QDoubleSpinBox>(*d, "sbSpeed")->setValue(25.0);
        w<QCheckBox>(*d, "cbHighPowerLaser")->setChecked(true);
        ok(*d);
    }
    SetDisplayUnits(1); // mm/min
    auto d = open();
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbStart")->value(), 2.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbEnd")->value(), 8.0);
    // 25 mm/s was stored, and shows as 25 x 60 = 1500 mm/min.
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbSpeed")->value(), 1500.0);
    EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->value(), 12);
    EXPECT_TRUE(w<QCheckBox>(*d, "cbHighPowerLaser")->isChecked());
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbSpeed")->suffix(), QStringLiteral("mm/m"));
}

TEST_F(FocusTestDialog, DefaultsFillMissingAndMistypedKeys)
{
    // A text where a number belongs counts as missing, so the steps fall back to 20. The power
    // stored with the right type is still read as 42, which shows that one bad key does not reset
    // the others.
    device.SetString("FocusTest_Steps", QStringLiteral("many"));
    device.SetFloat("FocusTest_MaxPower", 42.0f);
    auto d = open();
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbStart")->value(), 0.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbEnd")->value(), 10.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbSpeed")->value(), 50.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbMinPower")->value(), 10.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbMaxPower")->value(), 42.0);
    EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->value(), 20);
    EXPECT_FALSE(w<QCheckBox>(*d, "cbHighPowerLaser")->isChecked());
}

TEST_F(FocusTestDialog, CancelStoresNothing)
{
    auto d = open();
    set(*d, 3.0f, 4.0f, 5);
    w<QDialogButtonBox>(*d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    // Looks for the dialog's own keys, as the profile is not empty: SetUp() has stored EnableZ in
    // it.
    EXPECT_FALSE(device.HasSetting("FocusTest_StartZ"));
    EXPECT_FALSE(device.HasSetting("FocusTest_Steps"));
}

TEST_F(FocusTestDialog, WithoutZAxisOrProfileTheDialogSaysSoAndCloses)
{
    struct Case
    {
        const char *name;
        bool withDevice;
    };
    for (const Case c : {Case{"Z disabled", true}, Case{"no device", false}}) {
        SCOPED_TRACE(c.name);
        // A new script in each round, so that exactly one question can be expected both times. It
        // takes over the fixture's handler for unexpected ones.
        DialogScript local;
        local.onUnexpected = script.onUnexpected;
        device.SetBool("EnableZ", false);
        auto d = open(c.withDevice);
        ASSERT_EQ(local.questions().size(), 1);
        EXPECT_EQ(local.questions().first().title, QStringLiteral("Z axis is not enabled"));
        EXPECT_EQ(local.questions().first().text,
                  QStringLiteral("For the focus test to work, Z axis must be enabled in Edit > Device Settings."));
        EXPECT_TRUE(d->isVisible()) << "closes once control is back in the event loop";
        // The close is queued and not carried out inside show(), so the dialog stays visible until
        // pending events are processed.
        QCoreApplication::processEvents();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_FALSE(device.HasSetting("FocusTest_StartZ"));
    }
}

TEST_F(FocusTestDialog, PreviewWithoutProfileWarnsAndOutputsNothing)
{
    // Not opened through open(): showing it without a device would raise the Z axis question first
    // and close the dialog. The button also works on a dialog that was never shown.
    auto d = std::make_unique<FocusTest>();
    d->setHost(&host);
    d->setPrefs(&prefs);
    w<QPushButton>(*d, "pbPreview")->click();
    ASSERT_EQ(titles(), QStringList({"No device selected"}));
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("In order to perform this operation, you need to set up and select a device."));
    EXPECT_TRUE(host.outputs.isEmpty());
    // The check for a device comes before the pattern is built, so no shapes are left behind
    // either.
    EXPECT_TRUE(d->shapes().isEmpty());
}

TEST_F(FocusTestDialog, EachButtonHandsThePatternOnInItsModeWithOptimisingOff)
{
    struct Case
    {
        const char *button;
        int mode;
    };
    const Case cases[] = {{"pbPreview", 4}, {"pbStart", 1}, {"pbSave", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        auto d = open();
        set(*d, 0.0f, 2.0f, 4);
        // Leaves just the output of this button to be counted.
        host.outputs.clear();
        w<QPushButton>(*d, c.button)->click();
        ASSERT_EQ(host.outputs.size(), 1);
        const RecordingOutputHost::Output &o = host.outputs.first();
        EXPECT_EQ(o.mode, c.mode);
        // 4 steps make 5 lines and 5 labels.
        EXPECT_EQ(o.shapeCount, 10);
        // These switches are off only while the pattern is handed over. The host notes them at
        // that moment, and the checks below find the preferences and the host's own flags back at
        // their earlier values.
        EXPECT_FALSE(o.optimize);
        EXPECT_FALSE(o.showPosition);
        EXPECT_FALSE(o.simple);
        EXPECT_FALSE(o.cutSelected) << "the pattern goes out whole, whatever is selected";
        EXPECT_FALSE(o.optimizeChecked);
        // Everything is as it was afterwards.
        EXPECT_TRUE(prefs.optimizeOptimizeCuts);
        EXPECT_TRUE(prefs.showLaserPosition);
        EXPECT_FALSE(prefs.simpleMode);
        EXPECT_TRUE(host.cutSelected);
        EXPECT_TRUE(host.optimizeChecked);
        EXPECT_TRUE(d->isVisible()) << "no button closes the dialog";
    }
}

TEST_F(FocusTestDialog, FrameOutlinesThePatternBoundsWithTheMovePanelValues)
{
    auto d = open();
    set(*d, 0.0f, 2.0f, 4);
    w<QPushButton>(*d, "pbFrame")->click();
    ASSERT_EQ(host.frames.size(), 1);
    const RecordingOutputHost::Frame &f = host.frames.first();
    // Generated again after framing. The fields have not changed, so the same bounds must come out
    // as those the host was given.
    const Rect2 bounds = d->generatePattern();
    EXPECT_FLOAT_EQ(f.jobBounds.x, bounds.x);
    EXPECT_FLOAT_EQ(f.jobBounds.width, bounds.width);
    EXPECT_FLOAT_EQ(f.frameRect.y, bounds.y);
    EXPECT_FLOAT_EQ(f.frameRect.height, bounds.height);
    EXPECT_EQ(f.speed, 0.0f);
    EXPECT_EQ(f.power, 0.0f);
    EXPECT_FALSE(f.fire);
    // Framing goes its own way to the host and does not count as an output.
    EXPECT_TRUE(host.outputs.isEmpty());
}

TEST_F(FocusTestDialog, HighPowerModeDashesTheLabelsOnLayersOfTheirOwn)
{
    auto d = open();
    set(*d, 0.0f, 3.0f, 3);
    w<QCheckBox>(*d, "cbHighPowerLaser")->setChecked(true);
    d->generatePattern();
    // 3 steps give 4 lines and 4 labels, and here each has a cut setting of its own: 8 in place of
    // 4.
    ASSERT_EQ(d->cutSettings().size(), 8);
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const CutSetting *line = d->shapes().at(2 * i)->cutSetting;
        const CutSetting *label = d->shapes().at(2 * i + 1)->cutSetting;
        ASSERT_NE(line, label);
        EXPECT_FALSE(line->subLayers[0].perforate);
        EXPECT_EQ(line->layer->index, i);
        EXPECT_TRUE(label->subLayers[0].perforate);
        EXPECT_FLOAT_EQ(label->subLayers[0].perfLen, 0.1f);
        EXPECT_FLOAT_EQ(label->subLayers[0].perfSkip, 0.1f);
        // Height and speed still match the line, so a label differs in its dashes but burns at the
        // same focus.
        EXPECT_FLOAT_EQ(label->subLayers[0].zOffset, line->subLayers[0].zOffset);
        EXPECT_FLOAT_EQ(label->subLayers[0].speed, line->subLayers[0].speed);
        ASSERT_NE(label->layer, line->layer);
        // Label layers follow after all the line layers: lines take 0 to 3, labels 4 to 7.
        // Priorities run the same way, which puts every label after the last line.
        EXPECT_EQ(label->layer->index, 4 + i);
        EXPECT_EQ(label->priority, 4 + i);
    }
}

TEST_F(FocusTestDialog, HighPowerModeLimitsStepsOnlyForControllersWithFewLayers)
{
    struct Case
    {
        const char *name;
        bool withProtocol;
        bool gcode;
        bool highPower;
        int maximum;
    };
    // High power mode doubles the layers: 15 steps need 2 x 16 = 32, whereas 30 steps would need
    // 62. The lower limit applies only when a protocol is set and it is not based on G-code.
    const Case cases[] = {
        {"layer controller, high power", true, false, true, 15},
        {"layer controller, normal", true, false, false, 30},
        {"G-code, high power", true, true, true, 30},
        {"no protocol, high power", false, false, true, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        protocol.gcode = c.gcode;
        auto d = open(true, c.withProtocol);
        // Entered before the mode is switched, so the new maximum meets a value that is too high
        // and has to pull it down to 15.
        w<QSpinBox>(*d, "sbSteps")->setValue(25);
        w<QCheckBox>(*d, "cbHighPowerLaser")->setChecked(c.highPower);
        EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->maximum(), c.maximum);
        EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->value(), std::min(25, c.maximum)) << "a lower maximum clamps";
        // Switching the mode off must bring the full range back.
        w<QCheckBox>(*d, "cbHighPowerLaser")->setChecked(false);
        EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->maximum(), 30);
    }
}

TEST_F(FocusTestDialog, StoredHighPowerModeLimitsTheStoredStepsOnFirstShow)
{
    device.SetBool("FocusTest_HPLaser", true);
    device.SetInt("FocusTest_Steps", 25);
    // Nobody clicks the box here. The stored mode is loaded on the first show and must limit the
    // steps then too, so the stored 25 shows as 15.
    auto d = open();
    EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->maximum(), 15);
    EXPECT_EQ(w<QSpinBox>(*d, "sbSteps")->value(), 15);
}

TEST_F(FocusTestDialog, FirstShowFitsTheFormToTheController)
{
    struct Case
    {
        const char *name;
        bool gcode;
        const char *typeName;
        bool simple;
        bool minPowerShown;
        double startMinimum;
        bool saveShown;
    };
    // Each row changes one thing against the first: G-code hides the minimum power, the Kivlaser
    // name also lowers the start to -15, and simple mode hides the save button.
    const Case cases[] = {
        {"layer controller", false, "Test Machine", false, true, 0.0, true},
        {"G-code", true, "GRBL", false, false, 0.0, true},
        {"Kivlaser 2", true, "Kivlaser 2 / Core", false, false, -15.0, true},
        {"simple mode", false, "Test Machine", true, true, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        protocol.gcode = c.gcode;
        protocol.typeName = QString::fromLatin1(c.typeName);
        prefs.simpleMode = c.simple;
        auto d = open();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Focus Test"));
        EXPECT_EQ(w<QPushButton>(*d, "pbSave")->text(), QStringLiteral("Save RD"));
        EXPECT_EQ(!w<QPushButton>(*d, "pbSave")->isHidden(), c.saveShown);
        EXPECT_EQ(!w<QDoubleSpinBox>(*d, "sbMinPower")->isHidden(), c.minPowerShown);
        // The caption has to go together with its field.
        EXPECT_EQ(!w<QLabel>(*d, "lblMinPower")->isHidden(), c.minPowerShown);
        EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbStart")->minimum(), c.startMinimum);
        EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbStart")->suffix(), QStringLiteral("mm"));
    }
}

TEST_F(FocusTestDialog, InchDisplayConvertsTheRangesAndSuffixes)
{
    // Set before open(), so the ranges, the defaults and the suffixes are all converted on the
    // first show.
    SetDisplayUnits(2);
    auto d = open();
    auto *start = w<QDoubleSpinBox>(*d, "sbStart");
    // 100 mm is about 3.937 in.
    EXPECT_NEAR(start->maximum(), 100.0 / 25.4, 1e-4);
    EXPECT_EQ(start->decimals(), 4);
    EXPECT_EQ(start->suffix(), QStringLiteral("in"));
    // The default end of 10 mm is about 0.3937 in. The field rounds to four decimals, which the
    // tolerance allows for.
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbEnd")->value(), 10.0 / 25.4, 1e-4);
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbSpeed")->suffix(), QStringLiteral("in/s"));
}

} // namespace
