// The lens correction wizard on the Mvk road, through the real window and decoded on the simulated
// board: the wizard marks and frames its pattern in a reset field of 100 units that spans the
// whole lens, so the device's own speeds and lengths (mm and mm/s on the lens) must reach the
// board scaled into that field, and the frame must sit where the pattern does. Positions are
// decoded in mm on the lens (65535 device units across it, 32768 at its centre); a move's steps
// are its duration in us. Expected values are worked out by hand in the comments.
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "JobParameters.h"
#include "GalvoCorrectionWizard.h"
#include "MainWindow.h"
#include "MvkBoardSandbox.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "Protocol_MvkFiber.h"
#include "SimGalvoBoard.h"
#include "Startup.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// Named: the unity build may put this file beside the other Mvk window tests.
namespace mvk_wizard {

using mvk_sandbox::lengthMm;
using mvk_sandbox::Move;
using mvk_sandbox::movesOf;

// A fiber device on the lens, with device values that all differ from the built-in ones.
QByteArray prefsFor(int lensMm, int maxSpeed)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo", "Width": %1, "Height": %1,
     "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false, "Laser_Type": 1,
      "Default_JumpSpeed": 2500, "Default_MinJumpDelay": 210, "Default_MaxJumpDelay": 333,
      "Default_MaxJumpDistance": 10, "MaxSpeed": %2, "FrameSpeed": 2000}}]})")
        .arg(lensMm)
        .arg(maxSpeed)
        .toUtf8();
}

// Any small project: the wizard marks its own pattern.
const QByteArray Dot = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                       "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                       "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"2\" H=\"2\" Cr=\"0\">"
                       "<XForm>1 0 0 1 20 20</XForm></Shape></ZentrelProject>\n";

QString statusLine(MainWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
    return label ? label->text() : QString();
}

void failOnQuestions(DialogScript &script)
{
    failOnUnexpectedQuestions(script);
}

// Opens the wizard on a started program, states the field size (0: the one it proposes), goes to
// its marking page, sets the speed and runs act(wizard, window) there; the board's list is
// recorded from just before act.
void onWizardPage(mvk_sandbox::MvkRig &rig, int statedField, int speed,
                  const std::function<void(GalvoCorrectionWizard *, MainWindow &)> &act)
{
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        failOnQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
            onNextModal<GalvoCorrectionWizard>([&](GalvoCorrectionWizard *w) {
                if (statedField > 0)
                    w->findChild<QSpinBox *>(QStringLiteral("sbFieldSize"))->setValue(statedField);
                w->next();
                w->findChild<QSpinBox *>(QStringLiteral("sbSpeed"))->setValue(speed);
                rig.board.clearRecords();
                act(w, window);
                w->reject();
            });
            window.findChild<QAction *>(QStringLiteral("action9_Point_Correction"))->trigger();
        }();
        for (const DialogScript::Question &q : script.questions())
            ADD_FAILURE() << q.kind.toStdString() << ": " << q.title.toStdString() << " / " << q.text.toStdString();
        QCoreApplication::quit();
    });
}

struct SpeedCase
{
    const char *name;
    int lensMm;      // the profile's
    int statedMm;    // the field size typed into the wizard, 0 to keep the profile's
    int boardProtocol;
    int maxSpeed;    // the device's MaxSpeed, mm/s
    int askedSpeed;  // the wizard's speed box, mm/s
    double markMmS;  // expected on the lens: the asked speed, held to MaxSpeed
};

class WizardSpeeds : public ::testing::TestWithParam<SpeedCase>
{
};


// Every speed and length the device sets is mm on the lens whatever field the wizard marks in:
// jumps at the device's 2500 mm/s and marks at the asked speed, measured on the lens, and no mark
// faster than the device's MaxSpeed. In the 100-unit field a device value sent unscaled runs
// lens / 100 times too fast or too slow (a 70 mm lens jumps at 1750 mm/s, a 150 mm lens at 3750;
// 5000 mm/s on a 70 mm lens is 7143 units, cut to 7000 by an unscaled limit, 4900 mm/s; 4000 mm/s
// on a 150 mm lens is 2667 units, under an unscaled limit of 3000, so 4000 mm/s on a 3000 mm/s
// lens). A lens stated in the wizard other than the profile's is the lens the marks are made on:
// the device's speeds scaled by the profile's 110 mm would jump at 3409 mm/s on a 150 mm one.
TEST_P(WizardSpeeds, JumpsAndMarksRunAtTheDevicesSpeedsOnTheLens)
{
    const SpeedCase c = GetParam();
    mvk_sandbox::MvkRig rig(Dot);
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFor(c.lensMm, c.maxSpeed)));
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = c.boardProtocol; });
    std::vector<SimGalvoBoard::Command> list;
    bool completed = false;
    onWizardPage(rig, c.statedMm, c.askedSpeed, [&](GalvoCorrectionWizard *w, MainWindow &window) {
        w->findChild<QPushButton *>(QStringLiteral("pbStart"))->click();
        completed = waitFor([&] { return statusLine(window).startsWith(QLatin1String("Job completed in ")); });
        list = rig.board.listCommands();
    });
    ASSERT_TRUE(completed);
    // The lens is the one the user states: the wizard's pattern is drawn in its mm.
    const std::vector<Move> moves = movesOf(list, c.boardProtocol, c.statedMm > 0 ? c.statedMm : c.lensMm);
    ASSERT_GT(moves.size(), 10u);

    // Jumps of 10 mm and more last over 4000 us at 2500 mm/s, so the us the step count is rounded
    // to stay under 0.1 %.
    int longJumps = 0;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const double mm = lengthMm(moves[i - 1], m);
        if (m.mark || mm < 10.0)
            continue;
        ++longJumps;
        EXPECT_NEAR(mm / (m.steps / 1e6), 2500.0, 2.5) << "jump " << i << " of " << mm << " mm";
    }
    EXPECT_GT(longJumps, 0);

    // The jump delay grows from 210 us by 123 us per 10 mm of jump up to the 10 mm limit, then
    // stays 333 us; the limit is 10 mm on the lens too.
    int jumps = 0;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const double mm = lengthMm(moves[i - 1], m);
        if (m.mark || mm < 0.05 || std::fabs(mm - 10.0) < 0.05)
            continue;
        ++jumps;
        const double expected = mm > 10.0 ? 333.0 : std::floor(123.0 * mm / 10.0 + 210.0);
        EXPECT_NEAR(m.delay, expected, 1.0) << "jump " << i << " of " << mm << " mm";
    }
    EXPECT_GT(jumps, 0);

    // Marks of the pattern: each straight piece over 0.5 mm, summed so that the rounded us of the
    // short pieces average out (under 0.1 %). The speed keeps its fraction in the reset field:
    // 300 mm/s on a 110 mm lens is 272.73 units/s, which kept whole (272) marked at 299.2 mm/s.
    double markMm = 0, markUs = 0;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const double mm = lengthMm(moves[i - 1], m);
        if (!m.mark || mm < 0.5)
            continue;
        markMm += mm;
        markUs += m.steps;
    }
    ASSERT_GT(markUs, 0.0);
    EXPECT_NEAR(markMm / (markUs / 1e6), c.markMmS, c.markMmS * 0.001);
}

INSTANTIATE_TEST_SUITE_P(Lenses, WizardSpeeds,
                         ::testing::Values(SpeedCase{"Lens70AtTheDevicesMaxSpeed", 70, 0, 0, 7000, 5000, 5000.0},
                                           SpeedCase{"Lens110Protocol1", 110, 0, 1, 7000, 300, 300.0},
                                           SpeedCase{"Lens150HeldToMaxSpeed", 150, 0, 0, 3000, 4000, 3000.0},
                                           // A profile of 110 mm on a lens the user states as 150.
                                           SpeedCase{"Lens110StatedAs150", 110, 150, 0, 7000, 300, 300.0}),
                         [](const ::testing::TestParamInfo<SpeedCase> &info) { return std::string(info.param.name); });

struct FrameCase
{
    const char *name;
    int lensMm;
    int boxMm; // the box the wizard proposes: 10 * round(lens * 0.85 / 10 + 0.5)
};

class WizardFrame : public ::testing::TestWithParam<FrameCase>
{
};

// The wizard's Frame traces its box where Start marks it: centred on the lens, the box's size in
// mm, at the device's frame speed on the lens. Centred on the profile's half width in the
// 100-unit field, the box moved by (lens - 100) / 2 units: off the lens on a 150 mm one.
TEST_P(WizardFrame, TracesTheBoxCentredAtItsSizeAndTheFrameSpeed)
{
    const FrameCase c = GetParam();
    mvk_sandbox::MvkRig rig(Dot);
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFor(c.lensMm, 7000)));
    std::vector<SimGalvoBoard::Command> list;
    int proposed = -1;
    onWizardPage(rig, 0, 300, [&](GalvoCorrectionWizard *w, MainWindow &) {
        proposed = w->findChild<QSpinBox *>(QStringLiteral("sbBoxSize"))->value();
        w->findChild<QPushButton *>(QStringLiteral("pbFrame"))->click();
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        list = rig.board.listCommands();
    });
    EXPECT_EQ(proposed, c.boxMm);
    const std::vector<Move> moves = movesOf(list, 0, c.lensMm);
    // The first round: a jump to a corner, then the marks up to the next round's jump.
    ASSERT_FALSE(moves.empty());
    ASSERT_FALSE(moves[0].mark);
    std::vector<Move> round{moves[0]};
    for (std::size_t i = 1; i < moves.size() && moves[i].mark; ++i)
        round.push_back(moves[i]);
    ASSERT_GT(round.size(), 4u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, mm = 0, us = 0;
    for (std::size_t i = 0; i < round.size(); ++i) {
        minX = std::min(minX, round[i].xMm);
        maxX = std::max(maxX, round[i].xMm);
        minY = std::min(minY, round[i].yMm);
        maxY = std::max(maxY, round[i].yMm);
        if (i > 0) {
            mm += lengthMm(round[i - 1], round[i]);
            us += round[i].steps;
        }
    }
    const double half = c.boxMm / 2.0;
    EXPECT_NEAR(minX, -half, 0.01);
    EXPECT_NEAR(maxX, half, 0.01);
    EXPECT_NEAR(minY, -half, 0.01);
    EXPECT_NEAR(maxY, half, 0.01);
    // The four corners: three sides marked, the fourth the next round's jump back to the first
    // corner. At 2000 mm/s: the rounded us of the pieces stay under 0.15 %.
    EXPECT_NEAR(mm, 3.0 * c.boxMm, 0.05);
    ASSERT_GT(us, 0.0);
    EXPECT_NEAR(mm / (us / 1e6), 2000.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Lenses, WizardFrame,
                         ::testing::Values(FrameCase{"Lens70", 70, 60}, FrameCase{"Lens150", 150, 130}),
                         [](const ::testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

struct App
{
    int argc = 1;
    char name[20] = "test_app_mvk_wizard";
    char *args[2] = {name, nullptr};
    QCoreApplication app{argc, args};
};

// The red-light preview in a field reset over a 150 mm lens: outlines come in the reset field's
// units, the device's red-dot offset and frame speed in mm on the lens. A line from (40, 50) to
// (60, 50) is -15 to 15 mm on the lens about its centre (1.5 mm a unit); with the offset (3, -6)
// mm it runs from (-12, -6) to (18, -6) mm, 30 mm at 2000 mm/s in 15000 us. Unscaled, the offset
// would be 4.5 mm and the speed 3000 mm/s.
TEST(MvkResetField, ThePreviewTakesTheDevicesOffsetAndSpeedInMmOnTheLens)
{
    App app;
    mvk_sandbox::MvkRig rig;
    DeviceProfile profile;
    profile.Width = profile.Height = 150.0f;
    profile.SetInt("Laser_Type", 1);
    profile.SetFloat("FrameSpeed", 2000.0f);
    profile.SetFloat("RedDotOffsetX", 3.0f);
    profile.SetFloat("RedDotOffsetY", -6.0f);
    Protocol_MvkFiber mvk;
    mvk.SetDeviceProfile(&profile);
    mvk.LoadDeviceSettings();
    ASSERT_TRUE(mvk.Start());
    mvk.ResetGalvoCorrection();
    mvk.BeginRedLightPreview();
    mvk.SetRedLightShapes({{{40, 50}, {60, 50}}}, 0, 0, true);
    rig.board.clearRecords();
    mvk.StartRedLightLoop();
    const auto moves = [&] { return movesOf(rig.board.listCommands(), 0, 150.0); };
    ASSERT_TRUE(waitUntil([&] {
        const auto m = moves();
        return std::any_of(m.begin(), m.end(), [](const Move &x) { return x.mark && x.xMm > 17.0; });
    }));
    mvk.StopRedLightLoop();
    const std::vector<Move> all = moves();
    // The first jump onto the line's start, then its marks up to the next round's jump.
    auto start = std::find_if(all.begin(), all.end(), [](const Move &m) {
        return !m.mark && std::fabs(m.xMm + 12.0) < 0.01;
    });
    ASSERT_NE(start, all.end());
    EXPECT_NEAR(start->yMm, -6.0, 0.01);
    double us = 0;
    const Move *last = &*start;
    for (auto it = start + 1; it != all.end() && it->mark; ++it) {
        us += it->steps;
        last = &*it;
    }
    EXPECT_NEAR(last->xMm, 18.0, 0.01);
    EXPECT_NEAR(last->yMm, -6.0, 0.01);
    // 1333.3 units/s with its fraction (kept whole, 1333) and rounded us: within 0.05 %.
    EXPECT_NEAR(us, 15000.0, 7.5);
}

// Once the wizard has gone, the device settings are loaded again and the field is the lens's
// own: the device values go out as they are. A frame of a 20 mm square at the centre of a 150 mm
// field, before any job, is traced at +-10 mm at the frame speed: the board takes the field for
// the frame itself (the library's own 120 mm would put it at +-12.5 mm, the reset field's scale
// at +-15 mm and 3000 mm/s).
TEST(MvkResetField, AFrameAfterTheResetIsTracedOnTheLensField)
{
    App app;
    mvk_sandbox::MvkRig rig;
    DeviceProfile profile;
    profile.Width = profile.Height = 150.0f;
    profile.SetInt("Laser_Type", 1);
    profile.SetFloat("FrameSpeed", 2000.0f);
    Protocol_MvkFiber mvk;
    mvk.SetDeviceProfile(&profile);
    mvk.LoadDeviceSettings();
    ASSERT_TRUE(mvk.Start());
    mvk.ResetGalvoCorrection();
    EXPECT_NEAR(mvk.fieldPerLensMm(), 100.0 / 150.0, 1e-9);
    mvk.LoadDeviceSettings();
    EXPECT_EQ(mvk.fieldPerLensMm(), 1.0);
    rig.board.clearRecords();
    ASSERT_TRUE(mvk.ShowTightFrame({{65, 65}, {85, 65}, {85, 85}, {65, 85}, {65, 65}}, JobParameters(), 0.0f, 0.0f,
                                   false, false));
    ASSERT_TRUE(waitUntil([&] { return !mvk.IsBusy(); }));
    const std::vector<Move> all = movesOf(rig.board.listCommands(), 0, 150.0);
    ASSERT_GT(all.size(), 4u);
    ASSERT_FALSE(all[0].mark);
    EXPECT_NEAR(all[0].xMm, -10.0, 0.01);
    EXPECT_NEAR(all[0].yMm, -10.0, 0.01);
    double us = 0;
    for (std::size_t i = 1; i < all.size() && all[i].mark; ++i)
        us += all[i].steps;
    // 80 mm at 2000 mm/s.
    EXPECT_NEAR(us, 40000.0, 40.0);
}

} // namespace mvk_wizard
