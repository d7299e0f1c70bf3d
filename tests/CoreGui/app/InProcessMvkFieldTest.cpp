// The first Mvk job of a fresh program, decoded on the simulated board: a 20 mm square at the
// lens centre must land at +-10 mm on the lens the profile describes, and the list must carry the
// device settings of the profile (jump speed, laser and scanner delays, Q-switch delay) and the
// layer's mark speed and pulse frequency, on both board protocols and two lens sizes, before any
// Device Settings dialog has been opened. Expected values are worked out by hand in the comments.
#include "ClickShown.h"
#include "DialogScript.h"
#include "GalvoCorrectionWizard.h"
#include "MainWindow.h"
#include "MvkBoardSandbox.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "SimGalvoBoard.h"
#include "Startup.h"
#include "NewDeviceWizard.h"
#include "TolvexConfigImport.h"
#include "UsbBackend.h"
#include "VariableTextSettings.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Lens
{
    const char *name;
    int boardProtocol; // 0: 12-byte commands, 1: commands carrying their own length
    int fieldMm;
};

using mvk_sandbox::be16;
using mvk_sandbox::lengthMm;
using mvk_sandbox::Move;
using mvk_sandbox::movesOf;

// The laser delay commands (0x0208): Q-switch delay and laser-on delay.
std::vector<std::pair<int, int>> laserDelaysOf(const std::vector<SimGalvoBoard::Command> &list, int protocol)
{
    std::vector<std::pair<int, int>> out;
    for (const SimGalvoBoard::Command &c : list)
        if (c.code == 0x0208)
            out.emplace_back(be16(c.bytes, protocol == 0 ? 2 : 4), be16(c.bytes, protocol == 0 ? 4 : 6));
    return out;
}

// The pulse period counts in 1/48 MHz the board took for the laser: protocol 0 in its fiber
// power command (0x0210, bytes 5-6), protocol 1 in its pulse-rate command (0x0213, bytes 4-5).
std::vector<int> periodCountsOf(const std::vector<SimGalvoBoard::Command> &list, int protocol)
{
    std::vector<int> out;
    for (const SimGalvoBoard::Command &c : list) {
        if (protocol == 0 && c.code == 0x0210)
            out.push_back(be16(c.bytes, 5));
        if (protocol == 1 && c.code == 0x0213)
            out.push_back(be16(c.bytes, 4));
    }
    return out;
}

// A MOPA fiber device whose settings all differ from the built-in values.
QByteArray prefsFor(int fieldMm)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo", "Width": %1, "Height": %1,
     "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false,
      "Laser_Type": 1, "Laser_FiberType": 3, "Laser_OpenMODelay": 5000,
      "Default_JumpSpeed": 2500, "Default_LaserOn_TC": 150, "Default_LaserOff_TC": 170,
      "Default_Polygon_TC": 60, "Default_End_TC": 40, "Default_MinJumpDelay": 210,
      "Default_MaxJumpDelay": 333, "Default_MaxJumpDistance": 10}}]})")
        .arg(fieldMm)
        .toUtf8();
}

// A 20 x 20 mm square centred on the field, layer C00 at 500 mm/s, 50 %, 20 kHz.
QByteArray squareAtCentre(int fieldMm)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                          "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
                          "<speed Value=\"500\"/><maxPower Value=\"50\"/><frequency Value=\"20000\"/></CutSetting>"
                          "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\">"
                          "<XForm>1 0 0 1 %1 %1</XForm></Shape></ZentrelProject>\n")
        .arg(fieldMm / 2.0)
        .toUtf8();
}

QString statusLine(MainWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
    return label ? label->text() : QString();
}

// A job that ran must not be answered by a question or a "Transfer failed" box.
void failOnQuestions(DialogScript &script)
{
    failOnUnexpectedQuestions(script);
}

// Notices (boxes with only OK) need no answer, so they are looked for once the road is done.
void expectNothingShown(const DialogScript &script)
{
    for (const DialogScript::Question &q : script.questions())
        ADD_FAILURE() << q.kind.toStdString() << ": " << q.title.toStdString() << " / " << q.text.toStdString();
}

class FirstMvkJob : public ::testing::TestWithParam<Lens>
{
};

} // namespace

TEST_P(FirstMvkJob, MarksOnTheProfilesLensWithTheProfilesTimings)
{
    const Lens lens = GetParam();
    mvk_sandbox::MvkRig rig(squareAtCentre(lens.fieldMm));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFor(lens.fieldMm)));
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = lens.boardProtocol; });
    std::vector<SimGalvoBoard::Command> list;
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        failOnQuestions(script);
        ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
        ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
        rig.board.clearRecords();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return statusLine(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusLine(window).toStdString();
        list = rig.board.listCommands();
        expectNothingShown(script);
        QCoreApplication::quit();
    });
    ASSERT_FALSE(list.empty());

    const std::vector<Move> moves = movesOf(list, lens.boardProtocol, lens.fieldMm);
    std::vector<Move> marks;
    std::copy_if(moves.begin(), moves.end(), std::back_inserter(marks), [](const Move &m) { return m.mark; });
    // Four sides of 20 mm, each cut by the library into ten marks of 2 mm.
    ASSERT_EQ(marks.size(), 40u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Move &m : marks) {
        minX = std::min(minX, m.xMm);
        maxX = std::max(maxX, m.xMm);
        minY = std::min(minY, m.yMm);
        maxY = std::max(maxY, m.yMm);
    }
    // One device unit is under 0.003 mm on a 150 mm lens.
    EXPECT_NEAR(minX, -10.0, 0.005);
    EXPECT_NEAR(maxX, 10.0, 0.005);
    EXPECT_NEAR(minY, -10.0, 0.005);
    EXPECT_NEAR(maxY, 10.0, 0.005);

    // The jump onto the square: from the centre (the list's first jump) to a corner, 14.142 mm at
    // 2500 mm/s: 14.1421 / 2500 * 1e6 = 5656.85, the nearest 5657 us, and the maximum jump delay
    // 333 us since 14.1 mm is beyond the 10 mm jump distance limit.
    auto corner = std::find_if(moves.begin(), moves.end(), [](const Move &m) {
        return !m.mark && std::fabs(std::fabs(m.xMm) - 10.0) < 0.01 && std::fabs(std::fabs(m.yMm) - 10.0) < 0.01;
    });
    ASSERT_NE(corner, moves.end());
    EXPECT_EQ(corner->steps, 5657);
    EXPECT_EQ(corner->delay, 333);

    // Every 2 mm mark at the layer's 500 mm/s lasts 4000 us. The end delay of a straight piece is
    // 0, of each of the three corners inside the polyline the polygon delay 60
    // (floor((1 - cos(pi/2)) * 60 + 0.5)), and of the last mark the laser-off delay 170.
    std::vector<int> corners;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i].steps, 4000);
        if (i + 1 == marks.size())
            EXPECT_EQ(marks[i].delay, 170);
        else if (marks[i].delay != 0)
            corners.push_back(marks[i].delay);
    }
    EXPECT_EQ(corners, (std::vector<int>{60, 60, 60}));

    // Laser delays: the Q-switch delay 5000 of the MOPA source, then the laser-on delay 150.
    const auto delays = laserDelaysOf(list, lens.boardProtocol);
    ASSERT_FALSE(delays.empty());
    EXPECT_EQ(delays.back(), std::make_pair(5000, 150));

    // 20 kHz: a 50 us period, 1000 / 50 = 20 kHz on the card, 48000 / 20 = 2400 counts.
    const std::vector<int> periods = periodCountsOf(list, lens.boardProtocol);
    ASSERT_FALSE(periods.empty());
    EXPECT_EQ(periods.back(), 2400);
}

INSTANTIATE_TEST_SUITE_P(Lenses, FirstMvkJob,
                         ::testing::Values(Lens{"Protocol0Lens110", 0, 110}, Lens{"Protocol0Lens150", 0, 150},
                                           Lens{"Protocol1Lens110", 1, 110}, Lens{"Protocol1Lens150", 1, 150}),
                         [](const ::testing::TestParamInfo<Lens> &info) { return std::string(info.param.name); });

namespace {

// Two layers of slow values, each on a 1 mm square: C00 at 0.5 mm/s and 100 Hz with its jumps at
// 10 mm/s waiting 5000 µs, C01 at 10.7 mm/s and 20 kHz waiting 200000 µs. A jump distance
// limit of 0 puts every jump beyond it, so each waits its layer's longest delay.
const QByteArray SlowLayers =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/><speed Value=\"0.5\"/>"
    "<maxPower Value=\"50\"/><frequency Value=\"100\"/><OverrideGalvoTimings Value=\"1\"/>"
    "<JumpSpeed Value=\"10\"/><MinJumpDelay Value=\"5000\"/><MaxJumpDelay Value=\"5000\"/>"
    "<JumpDistLimit Value=\"0\"/></CutSetting>"
    "<CutSetting type=\"Cut\"><index Value=\"1\"/><name Value=\"C01\"/><speed Value=\"10.7\"/>"
    "<maxPower Value=\"50\"/><frequency Value=\"20000\"/><OverrideGalvoTimings Value=\"1\"/>"
    "<JumpSpeed Value=\"4000\"/><MinJumpDelay Value=\"10000\"/><MaxJumpDelay Value=\"200000\"/>"
    "<JumpDistLimit Value=\"0\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"1\" H=\"1\" Cr=\"0\"><XForm>1 0 0 1 62 55</XForm></Shape>"
    "<Shape Type=\"Rect\" CutIndex=\"1\" W=\"1\" H=\"1\" Cr=\"0\"><XForm>1 0 0 1 48 55</XForm></Shape>"
    "</ZentrelProject>\n";

class SlowMvkJob : public ::testing::TestWithParam<Lens>
{
};

} // namespace

// Started from the window, each layer's values reach the board as the layer asks them. Marks:
// 4 mm at 0.5 mm/s is 8 s (kept whole, 0 fell back to 0.1 mm/s: 40 s), at 10.7 mm/s 373832 µs
// (at 10: 400000), each piece within half a µs. Jumps onto C00 at 10 mm/s in parts, not one
// command held at 65535 µs. The jump onto C01 waits 200000 µs, not C00's delay (nor the job's
// last layer's for both). 100 Hz at 50 % goes out on protocol 0 as the held period 65535 with
// half of it on, on protocol 1 as 480000 ticks.
TEST_P(SlowMvkJob, EachLayerReachesTheBoardWithItsOwnValues)
{
    const Lens lens = GetParam();
    mvk_sandbox::MvkRig rig(SlowLayers);
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFor(lens.fieldMm)));
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = lens.boardProtocol; });
    std::vector<SimGalvoBoard::Command> list;
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        failOnQuestions(script);
        ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
        ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
        rig.board.clearRecords();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return statusLine(window).startsWith(QLatin1String("Job completed in ")); }))
            << statusLine(window).toStdString();
        list = rig.board.listCommands();
        expectNothingShown(script);
        QCoreApplication::quit();
    });
    ASSERT_FALSE(list.empty());
    const int protocol = lens.boardProtocol;
    const std::vector<Move> moves = movesOf(list, protocol, lens.fieldMm);

    // The marks of each square, in layer order, and the jumps before each.
    std::vector<double> markUs(2, 0.0);
    std::vector<int> pieces(2, 0);
    std::vector<std::vector<Move>> jumpsBefore(2);
    int square = -1;
    bool marking = false;
    std::vector<Move> jumps;
    for (const Move &m : moves) {
        if (!m.mark) {
            if (marking)
                jumps.clear();
            marking = false;
            jumps.push_back(m);
            continue;
        }
        if (!marking && ++square < 2)
            jumpsBefore[std::size_t(square)] = jumps;
        marking = true;
        ASSERT_LT(square, 2);
        markUs[std::size_t(square)] += m.steps;
        ++pieces[std::size_t(square)];
    }
    ASSERT_EQ(square, 1);
    EXPECT_NEAR(markUs[0], 8.0e6, 0.5 * pieces[0]);
    EXPECT_NEAR(markUs[1], 4.0 / 10.7 * 1e6, 0.5 * pieces[1]);

    // Onto C00 from the field's centre: every part at 10 mm/s (a device unit is 0.0017 mm of a
    // part over 0.6 mm), none held at the 65535 µs of one command.
    int parts = 0;
    for (std::size_t i = 1; i < jumpsBefore[0].size(); ++i) {
        const double mm = lengthMm(jumpsBefore[0][i - 1], jumpsBefore[0][i]);
        if (mm < 0.05)
            continue;
        ++parts;
        EXPECT_NEAR(mm / (jumpsBefore[0][i].steps / 1e6), 10.0, 0.05) << i;
    }
    EXPECT_GT(parts, 1);
    EXPECT_EQ(mvk_sandbox::jumpWaitsBeforeMarks(list, protocol), (std::vector<std::uint32_t>{5000, 200000}));

    if (protocol == 0) {
        // The fiber power commands of C00: its pulses are the last before the first mark.
        const SimGalvoBoard::Command *pulse = nullptr;
        for (const SimGalvoBoard::Command &c : list) {
            if (c.code == 0x0243)
                break;
            if (c.code == 0x0210)
                pulse = &c;
        }
        ASSERT_NE(pulse, nullptr);
        EXPECT_EQ(be16(pulse->bytes, 5), 65535);
        EXPECT_NEAR(be16(pulse->bytes, 7), 32767.5, 1.0);
    } else {
        bool held = false;
        for (const SimGalvoBoard::Command &c : list)
            held = held || (c.code == 0x0213 && (be16(c.bytes, 6) << 8 | c.bytes.at(8)) == 480000);
        EXPECT_TRUE(held) << "100 Hz as 480000 ticks of 48 MHz";
    }
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, SlowMvkJob,
                         ::testing::Values(Lens{"Protocol0", 0, 110}, Lens{"Protocol1", 1, 110}),
                         [](const ::testing::TestParamInfo<Lens> &info) { return std::string(info.param.name); });

namespace {

struct WizardLens
{
    const char *name;
    int fieldMm;
    int boxMm; // the box the wizard proposes: 10 * round(field * 0.85 / 10 + 0.5)
};

class WizardOnTheBoard : public ::testing::TestWithParam<WizardLens>
{
};

} // namespace

// The correction wizard's pattern marks at the lens's own scale: the proposed box measures its
// size in mm on the lens, and its sides are marked at the speed asked for. A board field that
// differs from the pattern's would mark the box at 100 / field of its size and every measurement
// typed from it would turn into a wrong scale.
TEST_P(WizardOnTheBoard, MarksTheBoxAtItsSizeInMm)
{
    const WizardLens lens = GetParam();
    mvk_sandbox::MvkRig rig(squareAtCentre(lens.fieldMm));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFor(lens.fieldMm)));
    std::vector<SimGalvoBoard::Command> list;
    int proposed = -1;
    bool completed = false;
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        failOnQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
            onNextModal<GalvoCorrectionWizard>([&](GalvoCorrectionWizard *w) {
                proposed = w->findChild<QSpinBox *>(QStringLiteral("sbBoxSize"))->value();
                w->next();
                rig.board.clearRecords();
                w->findChild<QPushButton *>(QStringLiteral("pbStart"))->click();
                completed = waitFor([&] { return statusLine(window).startsWith(QLatin1String("Job completed in 0:0")); });
                list = rig.board.listCommands();
                w->reject();
            });
            window.findChild<QAction *>(QStringLiteral("action9_Point_Correction"))->trigger();
        }();
        expectNothingShown(script);
        QCoreApplication::quit();
    });
    EXPECT_EQ(proposed, lens.boxMm);
    ASSERT_TRUE(completed);
    const std::vector<Move> moves = movesOf(list, 0, lens.fieldMm);
    // The box's sides are lines across the field: horizontal marks away from the centre line
    // y = 0 lie on the top and bottom sides, vertical ones away from x = 0 on the left and right
    // sides; the glyph lies inside.
    double top = -1e9, bottom = 1e9, right = -1e9, left = 1e9;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const Move &from = moves[i - 1];
        if (!m.mark)
            continue;
        if (std::fabs(m.yMm - from.yMm) < 0.005 && std::fabs(m.xMm - from.xMm) > 0.5 && std::fabs(m.yMm) > 1.0) {
            top = std::max(top, m.yMm);
            bottom = std::min(bottom, m.yMm);
        }
        if (std::fabs(m.xMm - from.xMm) < 0.005 && std::fabs(m.yMm - from.yMm) > 0.5 && std::fabs(m.xMm) > 1.0) {
            right = std::max(right, m.xMm);
            left = std::min(left, m.xMm);
        }
    }
    const double half = lens.boxMm / 2.0;
    EXPECT_NEAR(top, half, 0.01);
    EXPECT_NEAR(bottom, -half, 0.01);
    EXPECT_NEAR(right, half, 0.01);
    EXPECT_NEAR(left, -half, 0.01);

    // Speed on the lens of each mark of the box's top side: its length in mm over its
    // duration, the wizard's default 300 mm/s (the step count is rounded to whole us).
    int checked = 0;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const Move &from = moves[i - 1];
        if (!m.mark || std::fabs(m.yMm - half) > 0.01 || std::fabs(from.yMm - half) > 0.01)
            continue;
        const double mm = std::fabs(m.xMm - from.xMm);
        if (mm < 0.5)
            continue;
        EXPECT_NEAR(mm / (m.steps / 1e6), 300.0, 1.0) << i;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Lenses, WizardOnTheBoard,
                         ::testing::Values(WizardLens{"Lens70", 70, 60}, WizardLens{"Lens110", 110, 100},
                                           WizardLens{"Lens150", 150, 130}),
                         [](const ::testing::TestParamInfo<WizardLens> &info) { return std::string(info.param.name); });

// A galvo device has no air assist, so the layer list hides its Air column from start-up on, and
// Device Settings > OK leaves the list as it was instead of taking a column away.
TEST(MvkLayerList, TheAirColumnStaysAsItWasAfterDeviceSettingsOk)
{
    mvk_sandbox::MvkRig rig(squareAtCentre(110));
    bool atStart = false, afterOk = false, opened = false;
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
            auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("tvCutSettings"));
            ASSERT_NE(tree, nullptr);
            atStart = tree->isColumnHidden(6);
            onNextModal<QDialog>([&](QDialog *d) {
                opened = d->objectName() == QLatin1String("DeviceSettingsDialog_Galvo");
                d->accept();
            });
            window.findChild<QAction *>(QStringLiteral("actionDevice_Settings"))->trigger();
            QTest::qWait(200);
            afterOk = tree->isColumnHidden(6);
        }();
        QCoreApplication::quit();
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(atStart);
    EXPECT_TRUE(afterOk);
}

// A serial-number text marked twice: each galvo job that ran advances the number, so the second
// part gets the next number, and no "Transfer failed" box follows a job that marked.
TEST(MvkSerialNumbers, EachJobMarksTheNextNumber)
{
    const QByteArray project = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                               "<VariableText><Start Value=\"5\"/><End Value=\"999\"/><Current Value=\"5\"/>"
                               "<Increment Value=\"1\"/><AutoAdvance Value=\"1\"/></VariableText>"
                               "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
                               "<speed Value=\"500\"/></CutSetting>"
                               "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"DejaVu Sans\" Str=\"d\" H=\"10\" Eval=\"3\">"
                               "<XForm>1 0 0 1 55 55</XForm></Shape></ZentrelProject>\n";
    mvk_sandbox::MvkRig rig(project);
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFor(110)));
    std::vector<SimGalvoBoard::Command> lists[2];
    int counters[3] = {-1, -1, -1};
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        failOnQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
            mvk_sandbox::ReportCounter reports(CurrentProtocol);
            counters[0] = GlobalVariableText.current;
            for (int job = 0; job < 2; ++job) {
                rig.board.clearRecords();
                const int before = reports.completed;
                clickShown(window, "pbStart");
                ASSERT_TRUE(waitFor([&] { return reports.completed == before + 1 && !CurrentProtocol->IsBusy(); }))
                    << job;
                QCoreApplication::processEvents();
                lists[job] = rig.board.listCommands();
                counters[job + 1] = GlobalVariableText.current;
            }
        }();
        expectNothingShown(script);
        QCoreApplication::quit();
    });
    EXPECT_EQ(counters[0], 5);
    EXPECT_EQ(counters[1], 6);
    EXPECT_EQ(counters[2], 7);
    // "5" and then "6": the second job marks other strokes than the first.
    ASSERT_FALSE(lists[0].empty());
    ASSERT_FALSE(lists[1].empty());
    const std::vector<Move> first = movesOf(lists[0], 0, 110), second = movesOf(lists[1], 0, 110);
    bool same = first.size() == second.size();
    for (std::size_t i = 0; same && i < first.size(); ++i)
        same = first[i].xMm == second[i].xMm && first[i].yMm == second[i].yMm;
    EXPECT_FALSE(same) << "the same number marked twice";
}

// A Tolvex configuration that swaps the axes and reverses the first galvo, imported as a new
// device and marked on the board: the board gets the swap and the reversal the file describes,
// so the device points are those of the file's own program. The SDK applies them to a point
// (x, y) as u = x, v = -y (swap: the X invert flag acts on y), then the Y scale of 98 %
// (LEN_SCALEY) to v. A reversal exchanged with the scales would move the marks to -x.
TEST(MvkTolvexImport, ASwappedFileMarksAsInItsOwnProgram)
{
    mvk_sandbox::MvkRig rig("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                            "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
                            "<speed Value=\"500\"/></CutSetting>"
                            // Corners (15, -5) to (25, 5) mm from the centre of a 150 mm lens.
                            "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"10\" H=\"10\" Cr=\"0\">"
                            "<XForm>1 0 0 1 95 75</XForm></Shape></ZentrelProject>\n");
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("config/MvkCAD.cfg"),
                                  "[default]\nLASERTYPE=2\nLEN_WORKSIZE=150\nLEN_XYFLIP=1\nLEN_XINVERT=1\n"
                                  "LEN_YINVERT=0\nLEN_SCALEX=100\nLEN_SCALEY=98\nLEN_BUCKETX=1\nLEN_BUCKETY=1\n"
                                  "LEN_PRRLX=1\nLEN_PRRLY=1\nLEN_TRAPEX=1\nLEN_TRAPEY=1\n"));
    TolvexConfigImport import;
    import.load(rig.box.path(QStringLiteral("config/MvkCAD.cfg")));
    ASSERT_TRUE(import.isValid());
    import.resolveCorrectionFile();
    import.summaryHtml();
    NewDeviceRecord device;
    import.applyToDevice(device);
    QJsonObject settings = device.settings;
    settings.insert(QStringLiteral("RequireFrameBeforeStart"), false);
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "MvkFiber", "Type": "None", "DisplayName": "Imported", "Width": 150, "Height": 150,
         "HomeOnStartup": false, "Settings": %1}]})")
                                 .arg(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)))
                                 .toUtf8();
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefs));
    std::vector<SimGalvoBoard::Command> list;
    char **args = rig.argv();
    RunZentrel(rig.box.argc(), args, [&](MainWindow &window) {
        DialogScript script;
        failOnQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
            rig.board.clearRecords();
            clickShown(window, "pbStart");
            ASSERT_TRUE(waitFor([&] { return statusLine(window).startsWith(QLatin1String("Job completed in 0:0")); }));
            list = rig.board.listCommands();
        }();
        expectNothingShown(script);
        QCoreApplication::quit();
    });
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    int marks = 0;
    for (const Move &m : movesOf(list, 0, 150)) {
        if (!m.mark)
            continue;
        ++marks;
        minX = std::min(minX, m.xMm);
        maxX = std::max(maxX, m.xMm);
        minY = std::min(minY, m.yMm);
        maxY = std::max(maxY, m.yMm);
    }
    ASSERT_GT(marks, 0);
    EXPECT_NEAR(minX, 15.0, 0.005);
    EXPECT_NEAR(maxX, 25.0, 0.005);
    EXPECT_NEAR(minY, -4.9, 0.005);
    EXPECT_NEAR(maxY, 4.9, 0.005);
}
