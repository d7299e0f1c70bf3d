/*
 * Runs the commands that open settings and test dialogs, and checks what they do before, during
 * and after a dialog. The fixture's make() connects the commands to callbacks that write into the
 * fixture's fields, and FakeDialogs supplies dialogs that note their inputs and close themselves.
 * A test therefore sets the device, the dialog result or an onOpen hook first, runs a command, and
 * then reads the fields. The rules that need no dialog are static functions and are tested with
 * tables of values.
 */
#include "LaunchCommands.h"

#include "DialogLauncher.h"
#include "DialogScript.h"
#include "FakeJobProtocol.h"
#include "CutSetting.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "WorkArea.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A device whose Z and material-height answers are set by the test and which counts reloads.
class SettingsProtocol : public FakeJobProtocol
{
public:
    bool SupportsZ() override { return z; }
    bool SupportsMaterialHeight() override { return materialHeight; }
    void LoadDeviceSettings() override { ++reloads; }
    // Both start as true, so a test that sets only EnableZ in the profile already gets the
    // material-height controls.
    bool z = true;
    bool materialHeight = true;
    int reloads = 0;
};

// Dialogs that answer at once, recording what they were given.
struct FakeDialogs
{
    // The registered functions capture this object's address, so it must stay where it was built.
    // A dialog name missing from the list is unknown to the launcher, and one test uses that case.
    FakeDialogs()
    {
        for (const char *name : {"DeviceSettingsDialog", "DeviceSettingsDialog_Galvo", "IntervalTest", "BundleExportDialog", "MaterialTest_Galvo"})
            launcher.add(QLatin1String(name), [this, name](const DialogLauncher::Inputs &in) {
                opened << QLatin1String(name);
                inputs = in;
                // Runs while the command is still opening the dialog, which lets a test see the
                // state at exactly that moment.
                if (onOpen)
                    onOpen();
                auto *d = new QDialog(in.parent);
                // The timer fires once the dialog's event loop runs. Calling done() here directly
                // would come before the dialog is executed, and it would then wait for a user. The
                // result is read when the timer fires.
                QTimer::singleShot(0, d, [d, this] { d->done(result); });
                return d;
            });
    }
    DialogLauncher launcher;
    QStringList opened;
    DialogLauncher::Inputs inputs;
    int result = QDialog::Accepted;
    std::function<void()> onOpen;
};

struct LaunchFixture : ::testing::Test
{
    // Each call builds new commands on the same fixture. State kept inside the commands, such as
    // the galvo test settings, is therefore not shared between two calls.
    LaunchCommands make()
    {
        LaunchCommands::Context c;
        c.dialogs = &dialogs.launcher;
        c.prefs = &prefs;
        // The device is looked up at each call, so a test can switch withDevice or change the
        // profile at any time.
        c.protocol = [this] { return withDevice ? &device : nullptr; };
        c.device = [this] { return withDevice ? &device.device : nullptr; };
        c.sendEvent = [this](int e) { events << e; };
        c.pauseAutoSave = [this](bool pause) { autoSave << (pause ? QStringLiteral("stop") : QStringLiteral("restart")); };
        c.showMaterialHeight = [this](bool shown) { materialHeightShown = shown ? 1 : 0; };
        c.setFrequencyRange = [this](int low, int high) { frequency = {low, high}; };
        c.applyFireSettings = [this] { ++fireRefreshes; };
        c.applyPanelMode = [this] { ++panelFits; };
        return LaunchCommands(std::move(c));
    }

    DialogScript script;
    FakeDialogs dialogs;
    Prefs prefs;
    SettingsProtocol device;
    bool withDevice = true;
    QList<int> events;
    QStringList autoSave;
    // -1 means that the callback never ran, which keeps that case apart from hidden (0) and shown
    // (1). The frequency pair uses -1 in the same way.
    int materialHeightShown = -1;
    QPair<int, int> frequency{-1, -1};
    int fireRefreshes = 0;
    int panelFits = 0;
};

} // namespace

TEST_F(LaunchFixture, DeviceSettingsWithoutADeviceOnlyWarns)
{
    withDevice = false;
    make().deviceSettings();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("No device selected"));
    EXPECT_EQ(script.questions().first().text, QStringLiteral("You cannot change device settings without a device selected"));
    EXPECT_TRUE(dialogs.opened.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

// Three accepted runs and one cancelled run share the same device, so the reload count carries
// over from one to the next.
TEST_F(LaunchFixture, AcceptedDeviceSettingsReachTheWindow)
{
    device.device.Width = 600;
    device.device.Height = 400;
    device.device.MirrorX = true;
    device.device.SetBool("EnableZ", true);
    make().deviceSettings();
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("DeviceSettingsDialog")});
    EXPECT_EQ(dialogs.inputs.device, &device.device);
    EXPECT_EQ(dialogs.inputs.protocol, &device);
    EXPECT_EQ(WorkArea::instance().bedWidth, 600);
    EXPECT_EQ(WorkArea::instance().bedHeight, 400);
    EXPECT_TRUE(prefs.mirrorX);
    EXPECT_FALSE(prefs.mirrorY);
    // The order counts: the device change is announced before the repaint.
    EXPECT_EQ(events, (QList<int>{LE_DeviceChanged, LE_Repaint}));
    EXPECT_EQ(materialHeightShown, 1);
    EXPECT_EQ(device.reloads, 1);
    EXPECT_EQ(fireRefreshes, 1);

    // A galvo head: its own dialog, the frequency range from the profile (default 20 to 80).
    events.clear();
    dialogs.opened.clear();
    device.galvo = true;
    device.device.SetInt("Laser_MaxFreq", 60);
    make().deviceSettings();
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("DeviceSettingsDialog_Galvo")});
    EXPECT_EQ(frequency, qMakePair(20, 60));
    EXPECT_EQ(panelFits, 1);

    // The keys are kHz floats: 0.5 kHz is not a lower bound of 0.
    device.device.SetFloat("Laser_MinFreq", 0.5f);
    device.device.SetFloat("Laser_MaxFreq", 79.6f);
    make().deviceSettings();
    // The lower bound is rounded up and the upper one down, so 0.5 gives 1 and 79.6 gives 79.
    EXPECT_EQ(frequency, qMakePair(1, 79));

    // Cancelled: nothing changes.
    events.clear();
    dialogs.result = QDialog::Rejected;
    make().deviceSettings();
    EXPECT_TRUE(events.isEmpty());
    // The three accepted runs reloaded the settings once each, and the cancelled one adds nothing.
    EXPECT_EQ(device.reloads, 3);
}

TEST(LaunchCommands, MaterialHeightControlsOnlyForAbsoluteZ)
{
    // The first three conditions must all hold. The relative-only flag then hides the controls
    // only together with a relative protocol, which is why rows three and four differ.
    const struct {
        bool uses, enableZ, supportsZ, relativeProtocol, relativeOnly, shown;
    } rows[] = {
        {true, true, true, false, false, true},
        {true, true, true, true, false, true},
        {true, true, true, true, true, false},  // Z restricted to relative moves
        {true, true, true, false, true, true},  // the flag means nothing to an absolute-Z device
        {true, false, true, false, false, false},
        {true, true, false, false, false, false},
        {false, true, true, false, false, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(LaunchCommands::materialHeightShown(r.uses, r.enableZ, r.supportsZ, r.relativeProtocol, r.relativeOnly),
                  r.shown)
            << r.uses << r.enableZ << r.supportsZ << r.relativeProtocol << r.relativeOnly;
}

TEST(LaunchCommands, GalvoFrequencyRangeStaysInsideTheSource)
{
    // Both bounds are whole numbers of at least 1, and the upper one never falls below the lower.
    // For 30.5 to 30.7 the lower becomes 31 and the upper would be 30, so it is raised to 31. A
    // lower bound that is not a number gives 1.
    const struct {
        float minKHz, maxKHz;
        int low, high;
    } rows[] = {
        {20.0f, 80.0f, 20, 80}, {0.5f, 80.0f, 1, 80}, {0.01f, 1.5f, 1, 1}, {19.2f, 60.9f, 20, 60},
        {30.5f, 30.7f, 31, 31}, {-5.0f, 0.0f, 1, 1}, {std::nanf(""), 50.0f, 1, 50},
    };
    for (const auto &r : rows) {
        int low = -1, high = -1;
        LaunchCommands::galvoFrequencyRange(r.minKHz, r.maxKHz, low, high);
        EXPECT_EQ(low, r.low) << r.minKHz;
        EXPECT_EQ(high, r.high) << r.maxKHz;
    }
}

TEST(LaunchCommands, ShownLengthKeepsItsSizeAcrossUnits)
{
    // 12.7 mm shown in mm (factor 1) is 0.5 in inches (factor 1/25.4), and back.
    EXPECT_NEAR(LaunchCommands::convertShownLength(12.7, 1.0, 1.0 / 25.4), 0.5, 1e-9);
    EXPECT_NEAR(LaunchCommands::convertShownLength(0.5, 1.0 / 25.4, 1.0), 12.7, 1e-9);
    // With an old factor of 0 there is nothing to convert from, and the value comes back
    // unchanged.
    EXPECT_EQ(LaunchCommands::convertShownLength(3.0, 0.0, 1.0), 3.0);
}

TEST_F(LaunchFixture, IntervalTestPausesTheAutoSaveWhileOpen)
{
    QStringList whileOpen;
    // The copy is taken while the dialog opens. It holds only "stop", which proves that the pause
    // comes first and the restart waits until the dialog has closed.
    dialogs.onOpen = [&] { whileOpen = autoSave; };
    make().intervalTest();
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("IntervalTest")});
    EXPECT_EQ(whileOpen, QStringList{QStringLiteral("stop")});
    EXPECT_EQ(autoSave, (QStringList{QStringLiteral("stop"), QStringLiteral("restart")}));
}

TEST_F(LaunchFixture, SimpleDialogsGetTheirInputsAndAMissingOneDoesNothing)
{
    const LaunchCommands commands = make();
    EXPECT_EQ(commands.runSimple("BundleExportDialog", true), QDialog::Accepted);
    EXPECT_TRUE(dialogs.inputs.flag);
    // -1 differs from both QDialog::Rejected (0) and QDialog::Accepted (1), so a missing dialog
    // cannot be taken for a cancelled one.
    EXPECT_EQ(commands.runSimple("NoSuchDialog"), -1);
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("BundleExportDialog")});
}

TEST_F(LaunchFixture, GalvoMaterialTestRunsOnCopiesOfTheFirstThreeSlots)
{
    // vectorLayers is shared by the program. The settings put into it below belong to the local
    // palette, so the old list goes back before they are freed.
    const QVector<CutSetting *> saved = vectorLayers;
    std::vector<std::unique_ptr<CutSetting>> palette;
    vectorLayers.clear();
    // Four slots with speeds 10, 20, 30 and 40. The fourth must not turn up among the test
    // settings.
    for (int k = 0; k < 4; ++k) {
        palette.push_back(std::make_unique<CutSetting>());
        palette.back()->subLayers.first().speed = 10.0f * float(k + 1);
        palette.back()->subLayers.first().type = 2; // fill
        palette.back()->LinkPath = QStringLiteral("Wood/3mm");
        vectorLayers.append(palette.back().get());
    }
    QVector<QPair<float, int>> atRun;
    QStringList linksAtRun;
    LaunchCommands commands = make();
    // Reads the settings as the dialog would find them. The lists are cleared first, because the
    // hook runs again on the second test run.
    dialogs.onOpen = [&] {
        atRun.clear();
        linksAtRun.clear();
        for (const CutSetting *s : commands.galvoTestSettings()) {
            atRun.append({s->subLayers.first().speed, s->subLayers.first().type});
            linksAtRun << s->LinkPath;
        }
    };
    commands.galvoMaterialTest();
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("MaterialTest_Galvo")});
    EXPECT_EQ(atRun, (QVector<QPair<float, int>>{{10.0f, 2}, {20.0f, 2}, {30.0f, 0}})) << "the third cuts as lines";
    EXPECT_EQ(linksAtRun, (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(palette[2]->subLayers.first().type, 2) << "the palette's own setting is untouched";

    // Kept for the run: a changed test setting stays, its link goes again before the next run.
    CutSetting *first = commands.galvoTestSettings().first();
    first->subLayers.first().speed = 55.0f;
    first->LinkPath = QStringLiteral("Acrylic");
    commands.galvoMaterialTest();
    EXPECT_EQ(atRun.first(), qMakePair(55.0f, 2));
    EXPECT_EQ(linksAtRun.first(), QString());
    // Kept by the commands, not the program: other commands copy the palette afresh.
    EXPECT_FLOAT_EQ(make().galvoTestSettings().first()->subLayers.first().speed, 10.0f);
    vectorLayers = saved;
}
