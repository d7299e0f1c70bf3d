// The galvo device settings dialog driven by object names: what a profile shows, what OK writes
// back and the input pin strip.
#include "DeviceSettingsDialog_Galvo.h"

#include "GalvoDialogRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the dialog through its widgets, on a profile held in memory and a fake protocol. Data
// goes from profile.Settings into the widgets on the first show, and from the widgets back into
// the profile on accept(), so a test fills the profile before open() and reads it after accept().
// The profile, the protocol and the dialog script belong to the fixture and keep their state
// between several dialogs of one test. File choosers are answered by the script, which needs its
// answer before the button is clicked.
class GalvoSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayUnits(0);
        ASSERT_TRUE(dir.isValid());
        profile.Name = QStringLiteral("JCZFiber");
        profile.DisplayName = QStringLiteral("Fiber 1");
        profile.Width = 110;
        profile.Height = 110;
        // The protocol's type has to agree with the profile's name, so tests that switch to
        // another device change both.
        protocol.type = profile.Name;
        // A question that no test scripted is recorded as a failure; the test itself carries on.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
    }
    // A fresh dialog on the profile, shown so that it loads.
    std::unique_ptr<DeviceSettingsDialog_Galvo> open()
    {
        // Profile and protocol are set before show(), because the first show is when values load
        // and later shows do not load again. The dialog keeps plain pointers to members of the
        // fixture, so it must not outlive the test.
        auto d = std::make_unique<DeviceSettingsDialog_Galvo>();
        d->profile = &profile;
        d->protocol = &protocol;
        d->show();
        return d;
    }
    void setJson(const char *json)
    {
        // Replaces all the settings instead of merging. Text that does not parse gives an empty
        // object, so a typing error in a test's JSON would look like a profile with defaults.
        profile.Settings = QJsonDocument::fromJson(QByteArray(json)).object();
    }
    double value(QWidget *d, const char *name) { return child<QDoubleSpinBox>(d, name)->value(); }
    bool enabled(QWidget *d, const char *name) { return child<QWidget>(d, name)->isEnabled(); }

    QTemporaryDir dir;
    DeviceProfile profile;
    FakeGalvoProtocol protocol;
    DialogScript script;
};

// The combo boxes that choose a pin. Entry 0 is "None" and entry n + 1 is pin n.
const char *const portCombos[] = {"cbReadyPort", "cbBusyPort", "cbRedLightPort", "cbStartFramePort",
                                  "cbStartMarkPort", "cbStopMarkPort", "cbDoorProtectPort", "cbDoneMarkPort"};

} // namespace

TEST_F(GalvoSettings, EmptySettingsShowTheDefaults)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Device settings for Fiber 1"));
    EXPECT_TRUE(child<QCheckBox>(d.get(), "cbGalvo1IsX")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d.get(), "cbGalvo2IsX")->isChecked());
    EXPECT_EQ(child<QComboBox>(d.get(), "cbLaserType")->currentText(), QStringLiteral("Fiber"));
    QComboBox *fiber = child<QComboBox>(d.get(), "cbFiberType");
    ASSERT_EQ(fiber->count(), 4);
    EXPECT_EQ(fiber->itemText(3), QStringLiteral("IPG_YLPM"));
    // The source is identified by the item's data, not by its text or position.
    EXPECT_EQ(fiber->currentData().toInt(), 0);
    for (const char *name : portCombos)
        EXPECT_EQ(child<QComboBox>(d.get(), name)->currentText(), QStringLiteral("None")) << name;
    EXPECT_EQ(child<QSpinBox>(d.get(), "sbFrameSpeed")->value(), 4000);
    EXPECT_EQ(child<QSpinBox>(d.get(), "sbMinJumpDelay")->value(), 200);
    EXPECT_EQ(child<QSpinBox>(d.get(), "sbMaxJumpDelay")->value(), 400);
    // Shown in units 1000 times larger than the stored ones: 8.0 here corresponds to 8000 under
    // the key, as 2.5 is written as 2500 in the accept test.
    EXPECT_DOUBLE_EQ(value(d.get(), "sbOpenMODelay"), 8.0);
    // Scales show as percentages of the stored factor, so 100 stands for a factor of 1.
    EXPECT_DOUBLE_EQ(value(d.get(), "sbG1_Scale"), 100.0);
    // The field size comes from the profile's Width and Height members, not from its settings.
    EXPECT_DOUBLE_EQ(value(d.get(), "sbPageWidth"), 110.0);
    EXPECT_DOUBLE_EQ(value(d.get(), "sbPageHeight"), 110.0);
    EXPECT_DOUBLE_EQ(value(d.get(), "sbAccelX"), 1500000.0);
    EXPECT_DOUBLE_EQ(value(d.get(), "sbMaxSpeedY"), 7000.0);
    EXPECT_DOUBLE_EQ(value(d.get(), "sbGlobalSpeedScale"), 100.0);
    // Both times belong to a pin, and without a chosen pin there is nothing for them to act on.
    EXPECT_FALSE(enabled(d.get(), "sbRedLightDelay"));
    EXPECT_FALSE(enabled(d.get(), "sbDoneMarkDuration"));
    // Fiber: the frequency fields stay on whatever the PWM switch says; RAYCUS has no Q-pulse.
    EXPECT_TRUE(enabled(d.get(), "sbMinFreq"));
    EXPECT_FALSE(enabled(d.get(), "cbEnableQPulseWidth"));
    EXPECT_FALSE(enabled(d.get(), "cbEnableTickle"));
    EXPECT_TRUE(enabled(d.get(), "sbPageWidth"));
    // isHidden() is true only for a widget that is hidden itself. A test of isVisible() would also
    // be false for controls on a tab that is not in front.
    EXPECT_TRUE(child<QWidget>(d.get(), "cbChooseLaser2Port")->isHidden());
    EXPECT_TRUE(profile.Settings.isEmpty()) << "loading writes no key";
}

TEST_F(GalvoSettings, StoredValuesShowClampedAndByTheirRules)
{
    struct Case
    {
        const char *name;
        const char *type;
        const char *json;
        bool withCorTable; // CorrectionFile names the fixture with tables
        std::function<void(QWidget *)> check;
    };
    const QString table = correctionFileWithTables();
    const Case cases[] = {
        {"out of range", "JCZFiber", R"({"Galvo_1_Bulge": 1.3, "Laser_OpenMODelay": 30000, "FrameSpeed": 4000.9})",
         false,
         [&](QWidget *d) {
             // 1.3 lies above the control's upper limit and shows as that limit. The delay of
             // 30000 converts to 30 and is cut to 20, and 4000.9 loses its fraction instead of
             // rounding to 4001.
             EXPECT_DOUBLE_EQ(value(d, "sbG1_Bulge"), 1.125);
             EXPECT_DOUBLE_EQ(value(d, "sbOpenMODelay"), 20.0);
             EXPECT_EQ(child<QSpinBox>(d, "sbFrameSpeed")->value(), 4000);
         }},
        {"source not offered", "JCZFiber", R"({"Laser_FiberType": 5})", false,
         [&](QWidget *d) { EXPECT_EQ(child<QComboBox>(d, "cbFiberType")->currentText(), QStringLiteral("RAYCUS")); }},
        {"JPT enables the Q-pulse", "JCZFiber", R"({"Laser_FiberType": 1})", false,
         [&](QWidget *d) { EXPECT_TRUE(enabled(d, "cbEnableQPulseWidth")); }},
        {"JCZ path without tables", "JCZFiber",
         R"({"CorrectionFile": "/nonexistent/lens.cor", "Galvo_1_Scale": 0.98, "Galvo_2_Bulge": 1.05})", false,
         [&](QWidget *d) {
             EXPECT_DOUBLE_EQ(value(d, "sbG1_Scale"), 98.0);
             EXPECT_NEAR(value(d, "sbG2_Bulge"), 1.05, 1e-6);
             // The path alone, without a file behind it, locks the field size and the shape
             // factors. The stored values remain in view and the scales can still be edited.
             EXPECT_FALSE(enabled(d, "sbPageWidth"));
             EXPECT_FALSE(enabled(d, "sbG2_Bulge"));
             EXPECT_FALSE(enabled(d, "lblG1_Trapezoid"));
             EXPECT_TRUE(enabled(d, "sbG1_Scale"));
         }},
        {"JCZ tables fix the field", "JCZFiber", R"({"Galvo_1_Scale": 0.98, "Galvo_2_Bulge": 1.05})", true,
         [&](QWidget *d) {
             // When the file has tables, the stored 0.98 and 1.05 are not shown; the controls take
             // their neutral values, 100 percent and 1. The next case shows the override bringing
             // the stored scale back.
             EXPECT_DOUBLE_EQ(value(d, "sbG1_Scale"), 100.0);
             EXPECT_DOUBLE_EQ(value(d, "sbG2_Bulge"), 1.0);
         }},
        {"JCZ tables with the override", "JCZFiber", R"({"Galvo_1_Scale": 0.98, "CorScaleOverride": true})", true,
         [&](QWidget *d) { EXPECT_DOUBLE_EQ(value(d, "sbG1_Scale"), 98.0); }},
        // The Mvk protocol never applies the file, so the device's own correction stays in view.
        {"Mvk keeps its correction", "MvkFiber",
         R"({"CorrectionFile": "/nonexistent/lens.cor", "Galvo_1_Scale": 0.98, "Galvo_1_Skew": 1.02})", false,
         [&](QWidget *d) {
             EXPECT_EQ(child<QLineEdit>(d, "leCorFilePath")->text(), QStringLiteral("/nonexistent/lens.cor"));
             EXPECT_DOUBLE_EQ(value(d, "sbG1_Scale"), 98.0);
             EXPECT_NEAR(value(d, "sbG1_Skew"), 1.02, 1e-6);
             EXPECT_TRUE(enabled(d, "sbG1_Scale"));
             EXPECT_TRUE(enabled(d, "sbG1_Skew"));
             // With the same kind of path a JCZ profile has this control locked.
             EXPECT_TRUE(enabled(d, "sbPageWidth"));
         }},
        {"signs and ports", "JCZFiber",
         R"({"Galvo_1_Sign": -1, "Galvo_2_Sign": 0, "RedLightPortBit": 0, "DoneMarkPortBit": 15,
             "BusyBitHigh": false, "Galvo_1_is_X": false})",
         false,
         [&](QWidget *d) {
             // Only a negative sign means reversed: -1 ticks the box, while 0 leaves it clear.
             EXPECT_TRUE(child<QCheckBox>(d, "cbG1_Reverse")->isChecked());
             EXPECT_FALSE(child<QCheckBox>(d, "cbG2_Reverse")->isChecked());
             EXPECT_EQ(child<QComboBox>(d, "cbRedLightPort")->currentText(), QStringLiteral("0"));
             EXPECT_EQ(child<QComboBox>(d, "cbDoneMarkPort")->currentText(), QStringLiteral("15"));
             // Pin 0 is a real pin and differs from "None", so it enables the delay just as pin 15
             // enables the duration.
             EXPECT_TRUE(enabled(d, "sbRedLightDelay"));
             EXPECT_TRUE(enabled(d, "sbDoneMarkDuration"));
             QPushButton *busy = child<QPushButton>(d, "pbBusyHiLo");
             // A checked button means active high, so a stored false shows as unchecked with the
             // text "Low".
             EXPECT_FALSE(busy->isChecked());
             EXPECT_EQ(busy->text(), QStringLiteral("Low"));
             EXPECT_FALSE(child<QCheckBox>(d, "cbGalvo1IsX")->isChecked());
             // One key describes both boxes: when galvo 1 is not X, galvo 2 is.
             EXPECT_TRUE(child<QCheckBox>(d, "cbGalvo2IsX")->isChecked());
         }},
        {"CO2 follows the PWM switch", "JCZFiber", R"({"Laser_Type": 0, "Laser_PWMEnabled": false})", false,
         [&](QWidget *d) {
             // For this laser type the frequency fields obey the PWM switch, whereas the fiber
             // default keeps them on.
             EXPECT_FALSE(enabled(d, "sbMinFreq"));
             EXPECT_TRUE(enabled(d, "cbEnableTickle"));
             EXPECT_FALSE(enabled(d, "cbFiberType"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        profile.Name = QLatin1String(c.type);
        protocol.type = profile.Name;
        setJson(c.json);
        // The table path is added after setJson(), which would otherwise wipe it along with the
        // other settings.
        if (c.withCorTable)
            profile.SetString("CorrectionFile", table);
        auto d = open();
        c.check(d.get());
    }
}

TEST_F(GalvoSettings, LoadsOnTheFirstShowOnly)
{
    auto d = open();
    child<QDoubleSpinBox>(d.get(), "sbOffsetX")->setValue(12.5);
    d->hide();
    // The profile changes while the dialog is hidden. The edit of 12.5 surviving the second show
    // proves that 3 was not read.
    profile.SetFloat("FieldOffsetX", 3.0f);
    d->show();
    EXPECT_DOUBLE_EQ(value(d.get(), "sbOffsetX"), 12.5);
}

TEST_F(GalvoSettings, WithoutProtocolNothingLoads)
{
    profile.SetInt("Default_MinJumpDelay", 1234);
    DeviceSettingsDialog_Galvo d;
    d.profile = &profile;
    d.show();
    // 100 is neither the stored 1234 nor the default of 200 that loading shows for empty settings,
    // so it can only be the value the control was built with.
    EXPECT_EQ(child<QSpinBox>(&d, "sbMinJumpDelay")->value(), 100);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Device Settings"));
}

TEST_F(GalvoSettings, EditsKeepDependentControlsConsistent)
{
    auto d = open();
    QCheckBox *g1 = child<QCheckBox>(d.get(), "cbGalvo1IsX");
    QCheckBox *g2 = child<QCheckBox>(d.get(), "cbGalvo2IsX");
    // The two boxes exclude each other in both directions; ticking either one clears the other.
    g2->setChecked(true);
    EXPECT_FALSE(g1->isChecked());
    g1->setChecked(true);
    EXPECT_FALSE(g2->isChecked());

    child<QDoubleSpinBox>(d.get(), "sbPageWidth")->setValue(250);
    // The field is square, so the height follows the width at once.
    EXPECT_DOUBLE_EQ(value(d.get(), "sbPageHeight"), 250.0);

    QSpinBox *minDelay = child<QSpinBox>(d.get(), "sbMinJumpDelay");
    QSpinBox *maxDelay = child<QSpinBox>(d.get(), "sbMaxJumpDelay");
    minDelay->setValue(900);
    // setValue() does not emit editingFinished(), which Qt sends when the user presses Enter or
    // leaves the field, so the test emits it by hand. Minimum and maximum are kept in order by
    // moving the other one: a minimum of 900 lifts the maximum from 400 to 900, then a maximum of
    // 300 pulls the minimum down to 300.
    emit minDelay->editingFinished();
    EXPECT_EQ(maxDelay->value(), 900);
    maxDelay->setValue(300);
    emit maxDelay->editingFinished();
    EXPECT_EQ(minDelay->value(), 300);

    // Entry 3 is pin 2. The blanking switch is available while a pin is chosen and goes off again
    // at entry 0.
    child<QComboBox>(d.get(), "cbRedLightPort")->setCurrentIndex(3);
    EXPECT_TRUE(enabled(d.get(), "cbRedLightBlanking"));
    child<QComboBox>(d.get(), "cbRedLightPort")->setCurrentIndex(0);
    EXPECT_FALSE(enabled(d.get(), "cbRedLightBlanking"));

    QPushButton *ready = child<QPushButton>(d.get(), "pbReadyHiLo");
    ready->click();
    EXPECT_EQ(ready->text(), QStringLiteral("Low"));
    ready->click();
    EXPECT_EQ(ready->text(), QStringLiteral("High"));
}

TEST_F(GalvoSettings, AcceptWritesTheKeysBack)
{
    struct Case
    {
        const char *name;
        // Runs on the open dialog before accept(); check then runs after it and looks at the
        // profile, not at the widgets.
        std::function<void(QWidget *)> edit;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"ports",
         [](QWidget *d) {
             // Entry numbers are one above the stored pins: entry 0 is written as -1, entry 1 as 0
             // and entry 16 as 15.
             child<QComboBox>(d, "cbReadyPort")->setCurrentIndex(0);
             child<QComboBox>(d, "cbBusyPort")->setCurrentIndex(1);
             child<QComboBox>(d, "cbDoorProtectPort")->setCurrentIndex(16);
             child<QPushButton>(d, "pbDoorProtectHiLo")->click();
         },
         [&] {
             // The starting values differ from the expected ones, so a getter that left its
             // argument alone would not pass for a stored value.
             int bit = 99;
             bool high = true;
             EXPECT_TRUE(profile.GetInt("ReadyPortBit", bit));
             EXPECT_EQ(bit, -1);
             profile.GetInt("BusyPortBit", bit);
             EXPECT_EQ(bit, 0);
             profile.GetInt("DoorProtectPortBit", bit);
             EXPECT_EQ(bit, 15);
             profile.GetBool("DoorProtectBitHigh", high);
             EXPECT_FALSE(high);
             EXPECT_FALSE(profile.HasSetting("ChooseLaser2PortBit")) << "no second laser on this protocol";
         }},
        {"Q-pulse only for a source that has it",
         [](QWidget *d) {
             // The box is disabled for the default source, but Qt disables only user input and
             // setChecked() still works. Source 2 has no Q-pulse, so false is written although the
             // box was ticked.
             child<QCheckBox>(d, "cbEnableQPulseWidth")->setChecked(true);
             child<QComboBox>(d, "cbFiberType")->setCurrentIndex(2);
         },
         [&] {
             bool q = true;
             int source = -1;
             profile.GetBool("Laser_QPulseWidthEnabled", q);
             profile.GetInt("Laser_FiberType", source);
             EXPECT_FALSE(q);
             EXPECT_EQ(source, 2);
         }},
        {"Q-pulse stored for JPT",
         [](QWidget *d) {
             child<QComboBox>(d, "cbFiberType")->setCurrentIndex(1);
             child<QCheckBox>(d, "cbEnableQPulseWidth")->setChecked(true);
         },
         [&] {
             bool q = false;
             profile.GetBool("Laser_QPulseWidthEnabled", q);
             EXPECT_TRUE(q);
         }},
        {"units of the converted fields",
         [](QWidget *d) {
             child<QDoubleSpinBox>(d, "sbG1_Scale")->setValue(99.5);
             child<QDoubleSpinBox>(d, "sbOpenMODelay")->setValue(2.5);
             child<QDoubleSpinBox>(d, "sbCutSpeedScale")->setValue(150);
             child<QCheckBox>(d, "cbG2_Reverse")->setChecked(true);
             // The old path set up below locks this field for the user, but a call from code still
             // changes it.
             child<QDoubleSpinBox>(d, "sbPageWidth")->setValue(300);
         },
         [&] {
             float scale = 0, delay = 0, factor = 0, sign = 0;
             profile.GetFloat("Galvo_1_Scale", scale);
             profile.GetFloat("Laser_OpenMODelay", delay);
             profile.GetFloat("Sim_SpeedFactor", factor);
             profile.GetFloat("Galvo_2_Sign", sign);
             // The percentages are divided by 100 on the way out, 99.5 to 0.995 and 150 to 1.5,
             // and the delay is multiplied by 1000, 2.5 to 2500.
             EXPECT_FLOAT_EQ(scale, 0.995f);
             EXPECT_FLOAT_EQ(delay, 2500.0f);
             EXPECT_FLOAT_EQ(factor, 1.5f);
             EXPECT_FLOAT_EQ(sign, -1.0f);
             EXPECT_FLOAT_EQ(profile.Width, 300.0f);
             EXPECT_FLOAT_EQ(profile.Height, 300.0f);
             // The scale is no longer 100, but the file named in the settings does not exist and
             // so supplies no tables to override.
             bool override = true;
             profile.GetBool("CorScaleOverride", override);
             EXPECT_FALSE(override) << "no correction file fixes the field";
         }},
        {"an empty path removes the key",
         [](QWidget *d) { child<QPushButton>(d, "pbClearCorFile")->click(); },
         [&] { EXPECT_FALSE(profile.HasSetting("CorrectionFile")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from this single key, which also gives the last case something to
        // remove. Width and Height are not part of the settings, so the 300 of the units case
        // stays for the passes after it.
        setJson(R"({"CorrectionFile": "/nonexistent/old.cor"})");
        auto d = open();
        c.edit(d.get());
        d->accept();
        c.check();
    }
}

// A height stored apart from the width (the device wizard once let one be typed) is not kept:
// the lens is square, and OK without an edit writes the width for both.
TEST_F(GalvoSettings, OkMakesAStoredNonSquareFieldTheWidthsSquare)
{
    profile.Width = 150;
    profile.Height = 100;
    auto d = open();
    // The stored 100 is already replaced when the dialog loads, before OK is pressed.
    EXPECT_DOUBLE_EQ(value(d.get(), "sbPageHeight"), 150.0);
    d->accept();
    EXPECT_FLOAT_EQ(profile.Width, 150.0f);
    EXPECT_FLOAT_EQ(profile.Height, 150.0f);
}

TEST_F(GalvoSettings, ScaleOverrideFollowsTheScalesWhileTablesFixTheField)
{
    for (double scale : {100.0, 99.0}) {
        SCOPED_TRACE(scale);
        // Clearing the settings keeps the keys written in the first pass from loading in the
        // second.
        profile.Settings = QJsonObject();
        profile.SetString("CorrectionFile", correctionFileWithTables());
        auto d = open();
        child<QDoubleSpinBox>(d.get(), "sbG2_Scale")->setValue(scale);
        d->accept();
        // Starts as the opposite of the expected answer, false for a scale of 99 and true for 100,
        // so only a value read from the profile can satisfy the check.
        bool override = scale == 100.0;
        profile.GetBool("CorScaleOverride", override);
        EXPECT_EQ(override, scale != 100.0);
    }
}

TEST_F(GalvoSettings, LoadingACorrectionFile)
{
    // The file holds the factors as bulge, skew and trapezoid, in that order, each for galvo 1 and
    // then galvo 2. All six differ, so a swapped pair would show below.
    const double factors[6] = {1.01, 1.02, 1.03, 1.04, 0.99, 0.98};
    const QString noTables = writeBytes(dir, "plain.cor", correctionFileWithoutTables(factors));
    const QString notCor = writeBytes(dir, "other.cor", QByteArray("not a correction file"));

    {
        SCOPED_TRACE("tables fix the field");
        // Values away from neutral, so that the reset caused by the tables can be seen.
        profile.SetFloat("Galvo_1_Bulge", 1.1f);
        profile.SetFloat("Galvo_2_Scale", 0.9f);
        auto d = open();
        // The answer is queued first because the click opens the file chooser and uses it straight
        // away.
        script.answerFiles({correctionFileWithTables()});
        child<QPushButton>(d.get(), "pbLoadCorFile")->click();
        EXPECT_EQ(child<QLineEdit>(d.get(), "leCorFilePath")->text(), correctionFileWithTables());
        EXPECT_DOUBLE_EQ(value(d.get(), "sbG2_Scale"), 100.0);
        EXPECT_DOUBLE_EQ(value(d.get(), "sbG1_Bulge"), 1.0);
        // The field size now comes from the file and replaces the profile's 110.
        EXPECT_NEAR(value(d.get(), "sbPageWidth"), 175.0, 1e-6);
        EXPECT_NEAR(value(d.get(), "sbPageHeight"), 175.0, 1e-6);
        EXPECT_FALSE(enabled(d.get(), "sbPageWidth"));
        EXPECT_FALSE(enabled(d.get(), "sbG1_Bulge"));
    }
    {
        SCOPED_TRACE("factors from a file without tables");
        // The dialog before this one was closed without accept(), so the profile has no path yet
        // and still holds the bulge of 1.1, which the file's 1.01 now replaces in view.
        auto d = open();
        script.answerFiles({noTables});
        child<QPushButton>(d.get(), "pbLoadCorFile")->click();
        EXPECT_NEAR(value(d.get(), "sbG1_Bulge"), 1.01, 1e-9);
        EXPECT_NEAR(value(d.get(), "sbG2_Bulge"), 1.02, 1e-9);
        EXPECT_NEAR(value(d.get(), "sbG1_Skew"), 1.03, 1e-9);
        EXPECT_NEAR(value(d.get(), "sbG2_Skew"), 1.04, 1e-9);
        EXPECT_NEAR(value(d.get(), "sbG1_Trapezoid"), 0.99, 1e-9);
        EXPECT_NEAR(value(d.get(), "sbG2_Trapezoid"), 0.98, 1e-9);
        // Factors alone do not fix the field size, so it can still be edited, while the factors
        // taken from the file are locked.
        EXPECT_TRUE(enabled(d.get(), "sbPageWidth"));
        EXPECT_FALSE(enabled(d.get(), "sbG1_Skew"));
    }
    {
        SCOPED_TRACE("an unreadable file or a cancel changes nothing");
        profile.SetString("CorrectionFile", QStringLiteral("/kept/lens.cor"));
        auto d = open();
        script.answerFiles({notCor});
        child<QPushButton>(d.get(), "pbLoadCorFile")->click();
        // An empty answer stands for cancelling the chooser.
        script.answerFiles({});
        child<QPushButton>(d.get(), "pbLoadCorFile")->click();
        EXPECT_EQ(child<QLineEdit>(d.get(), "leCorFilePath")->text(), QStringLiteral("/kept/lens.cor"));
    }
    {
        SCOPED_TRACE("Mvk keeps the path and its own factors");
        // Drops the path and the factors that the blocks above left in the profile.
        profile.Settings = QJsonObject();
        profile.Name = QStringLiteral("MvkFiber");
        protocol.type = profile.Name;
        profile.SetFloat("Galvo_1_Scale", 0.97f);
        auto d = open();
        script.answerFiles({correctionFileWithTables()});
        child<QPushButton>(d.get(), "pbLoadCorFile")->click();
        EXPECT_EQ(child<QLineEdit>(d.get(), "leCorFilePath")->text(), correctionFileWithTables());
        EXPECT_TRUE(enabled(d.get(), "sbG1_Scale"));
        d->accept();
        float scale = 0;
        profile.GetFloat("Galvo_1_Scale", scale);
        EXPECT_FLOAT_EQ(scale, 0.97f);
        // The same file with a scale other than 100 would set the override on a JCZ device. Here
        // the file is not applied, so there is nothing to override and 0.97 is written back
        // unchanged.
        bool override = true;
        profile.GetBool("CorScaleOverride", override);
        EXPECT_FALSE(override);
    }
}

TEST_F(GalvoSettings, InputStripFollowsTheMachine)
{
    protocol.connected = true;
    // 5 is binary 101, so inputs 0 and 2 are high and their cells are green.
    protocol.inputWord = 5;
    auto d = open();
    QLabel *strip = child<QLabel>(d.get(), "lblPortsDebug");
    // Reading and drawing happen while the event loop runs, so the test waits until an input has
    // been read and a picture is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return protocol.inputReads > 0 && !strip->pixmap(Qt::ReturnByValue).isNull(); }));
    // Takes the current picture on each call, so it can be polled for a redraw. Cells are 14
    // pixels apart: for bit 2 it samples x = 1 + 28 + 10 = 39 in row 1.
    auto colourOf = [&](int bit) {
        const QImage img = strip->pixmap(Qt::ReturnByValue).toImage();
        // Top-left of the cell, clear of the number.
        return QColor(img.pixel(1 + 14 * bit + 10, 1));
    };
    for (int bit = 0; bit < 16; ++bit) {
        const QColor expected = (bit == 0 || bit == 2) ? QColor(0, 192, 0) : QColor(192, 0, 0);
        EXPECT_EQ(colourOf(bit), expected) << bit;
    }
    // Only bit 15 is set now. Waiting for its cell to turn green ensures that the check of cell 0
    // looks at the new picture.
    protocol.inputWord = 0x8000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourOf(15) == QColor(0, 192, 0); }));
    EXPECT_EQ(colourOf(0), QColor(192, 0, 0));

    // Without a connection nothing is read and every cell is red.
    protocol.connected = false;
    // The input word still has bit 15 set, so a red cell can only come from the lost connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourOf(15) == QColor(192, 0, 0); }));
}

// The numbers 10 to 15 are two digits wide: each stays inside its own cell, so the strip still
// reads as sixteen separate inputs.
TEST_F(GalvoSettings, InputNumbersStayInsideTheirCells)
{
    protocol.connected = true;
    // With no input high, all cells have the same red background.
    protocol.inputWord = 0;
    auto d = open();
    QLabel *strip = child<QLabel>(d.get(), "lblPortsDebug");
    ASSERT_TRUE(QTest::qWaitFor([&] { return protocol.inputReads > 0 && !strip->pixmap(Qt::ReturnByValue).isNull(); }));
    const QImage img = strip->pixmap(Qt::ReturnByValue).toImage();
    // Sixteen cells at 14 pixels each.
    ASSERT_EQ(img.width(), 224);
    for (int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE(bit);
        const int left = 1 + 14 * bit;
        // The two columns between this cell and the next are left clear.
        for (int x = left + 12; x < left + 14 && x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                EXPECT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
        // Counts dark pixels as the digits. The red background of 192 has a qGray of 66, well
        // above the limit of 40, so it adds nothing.
        int ink = 0;
        for (int x = left; x < left + 12; ++x)
            for (int y = 0; y < 12; ++y)
                ink += qGray(img.pixel(x, y)) < 40;
        EXPECT_GT(ink, 0) << "the number is drawn";
    }
}

TEST_F(GalvoSettings, ReopensOnTheLastTab)
{
    {
        // This dialog is destroyed at the end of the block, so the tab number has to be kept
        // somewhere outside it.
        auto d = open();
        child<QTabWidget>(d.get(), "twTabs")->setCurrentIndex(2);
    }
    auto d = open();
    EXPECT_EQ(child<QTabWidget>(d.get(), "twTabs")->currentIndex(), 2);
    // The remembered tab outlives this test, so it is set back to the first one for the tests that
    // follow.
    child<QTabWidget>(d.get(), "twTabs")->setCurrentIndex(0);
}

TEST_F(GalvoSettings, CalibrationButtonsNeedTheCalibrationDialog)
{
    {
        auto d = open();
        EXPECT_FALSE(enabled(d.get(), "pbCalibrateG1"));
        EXPECT_FALSE(enabled(d.get(), "pbCalibrateG2"));
    }
    // Built by hand because open() shows the dialog at once, and the callback has to be in place
    // before that.
    auto d = std::make_unique<DeviceSettingsDialog_Galvo>();
    QString heading;
    double current = 0;
    // Stands in for the calibration dialog: it records the heading and the scale it was given, and
    // its return value becomes the new scale.
    d->calibrateScale = [&](QWidget *, const QString &h, double value) {
        heading = h;
        current = value;
        return 101.5;
    };
    // Makes galvo 1 drive Y, which the heading is expected to name.
    profile.SetBool("Galvo_1_is_X", false);
    d->profile = &profile;
    d->protocol = &protocol;
    d->show();
    QPushButton *g1 = child<QPushButton>(d.get(), "pbCalibrateG1");
    // A click on a disabled button does nothing, so without this check the failure would first
    // show up as an empty heading.
    ASSERT_TRUE(g1->isEnabled());
    g1->click();
    EXPECT_EQ(heading, QStringLiteral("Calibrate Galvo 1 (Y axis)"));
    EXPECT_DOUBLE_EQ(current, 100.0);
    EXPECT_DOUBLE_EQ(value(d.get(), "sbG1_Scale"), 101.5);
}

TEST_F(GalvoSettings, ANonGalvoProtocolGetsOnlyTheChecklistAndSimulation)
{
    // The galvo controls are still present, but accept() must not write their keys for such a
    // protocol; FrameSpeed and Galvo_1_Scale stand for them below.
    protocol.galvo = false;
    auto d = open();
    child<QCheckBox>(d.get(), "cbChecklist")->setChecked(true);
    d->accept();
    bool checklist = false;
    profile.GetBool("Checklist", checklist);
    EXPECT_TRUE(checklist);
    EXPECT_TRUE(profile.HasSetting("Sim_MaxSpeedX"));
    EXPECT_FALSE(profile.HasSetting("FrameSpeed"));
    EXPECT_FALSE(profile.HasSetting("Galvo_1_Scale"));
}
