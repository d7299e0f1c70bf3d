#include "CreateProtocol.h"
#include "DeviceProfile.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode.h"
#include "Protocol_GCode_Thread_Marlin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct BuilderCase
{
    const char *type;
    const char *builder;
    std::function<QByteArray(Protocol_GCode &)> build;
    QByteArray expected;
};

const char *const grblType = "GRBL";
const char *const m3 = "GRBL-M3 (1.1e or earlier)";

} // namespace

TEST(GCodeDialects, CommandTextsOfEachDialect)
{
    auto home = [](Protocol_GCode &p) { return p.HomeCommand(); };
    auto abort = [](Protocol_GCode &p) { return p.AbortCommand(); };
    auto on = [](Protocol_GCode &p) { return p.ToolCommand(true, true); };
    auto onStatic = [](Protocol_GCode &p) { return p.ToolCommand(true, false); };
    auto off = [](Protocol_GCode &p) { return p.ToolCommand(false, true); };
    auto mode = [](Protocol_GCode &p) { return p.PowerModeCommand(); };
    auto airOn = [](Protocol_GCode &p) { return p.AirAssistCommand(true, nullptr); };
    auto airOff = [](Protocol_GCode &p) { return p.AirAssistCommand(false, nullptr); };
    auto pause = [](Protocol_GCode &p) { return p.PauseCommand(); };
    auto resume = [](Protocol_GCode &p) { return p.ResumeCommand(); };
    auto where = [](Protocol_GCode &p) { return p.PositionQueryCommand(); };
    auto fire = [](Protocol_GCode &p) { return p.FireCommand(50.0f); };
    auto fireOff = [](Protocol_GCode &p) { return p.FireOffCommand(); };
    auto focus = [](Protocol_GCode &p) { return p.FocusCommand(); };
    const BuilderCase cases[] = {
        {grblType, "home", home, "$H\n"},
        {grblType, "abort", abort, QByteArray(1, '\x18')},
        {grblType, "tool on", on, "M4\n"},
        {grblType, "tool on, not dynamic", onStatic, "M3\n"},
        {grblType, "tool off", off, "M5\n"},
        {grblType, "power mode", mode, "M4"},
        {grblType, "air on", airOn, "M8\n"},
        {grblType, "air off", airOff, "M9\n"},
        {grblType, "pause", pause, "!"},
        {grblType, "resume", resume, "~"},
        {grblType, "position", where, "?\n"},
        {grblType, "fire", fire, "M3\nG1 F100 S500\n"},
        {grblType, "fire off", fireOff, "S0\nG0\nM5\n"},
        {grblType, "focus", focus, ""},
        {m3, "tool on", on, "M3\n"},
        {m3, "pause", pause, ""},
        {m3, "resume", resume, ""},
        {m3, "fire", fire, "M3\nG1 F100 S127.5\n"},
        {"Marlin", "home", home, "G28\n"},
        {"Marlin", "abort", abort, ""},
        {"Marlin", "tool on", on, ""},
        {"Marlin", "tool off", off, "M106 S0\n"},
        {"Marlin", "position", where, "M114\n"},
        {"Marlin", "fire", fire, "M106 S127.5\n"},
        {"Marlin", "fire off", fireOff, "M106 S0\n"},
        {"SnapMaker", "tool off", off, "M05\n"},
        {"SnapMaker", "air on", airOn, "M106 P0 S255\n"},
        {"SnapMaker", "air off", airOff, "M107\n"},
        {"SnapMaker", "fire", fire, "M03 P50 S127.5\n"},
        {"LinuxCNC", "home", home, "G28\n"},
        {"LinuxCNC", "tool on", on, ""},
        {"LinuxCNC", "tool off", off, "M67 E0 Q0\n"},
        {"LinuxCNC", "fire", fire, "M67 E0 Q0.5\n"},
        {"Smoothieware", "home", home, "$X\nG28.2 XY\n"},
        {"Smoothieware", "abort", abort, QByteArray(1, '\x18')},
        {"Smoothieware", "tool on", on, "M3\n"},
        {"Smoothieware", "air on", airOn, "M106\n"},
        {"Smoothieware", "air off", airOff, "M107\n"},
        {"Smoothieware", "position", where, "G21\n?\n"},
        {"Smoothieware", "fire", fire, "fire 50\n"},
        {"Smoothieware", "fire off", fireOff, "fire 0\n"},
        {"Smoothieware", "pause", pause, ""},
        {"CanCam", "home", home, ""},
        {"CanCam", "tool on", on, "M03\n"},
        {"CanCam", "tool off", off, "M05\n"},
        {"CanCam", "air on", airOn, ""},
        {"CanCam", "fire", fire, ""},
    };
    for (const BuilderCase &c : cases) {
        std::unique_ptr<Protocol_GCode> p = createAs<Protocol_GCode>(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(c.build(*p), c.expected) << c.type << ": " << c.builder;
    }
}

TEST(GCodeDialects, ConstantPowerLayersUseM3OnGrbl)
{
    auto p = createAs<Protocol_GCode>(grblType);
    p->constantPower = true;
    EXPECT_EQ(p->ToolCommand(true, true), QByteArray("M3\n"));
    EXPECT_EQ(p->PowerModeCommand(), QByteArray("M3"));
}

TEST(GCodeDialects, AirAssistM7OnlyForAJsonTrue)
{
    DeviceProfile profile;
    auto p = createAs<Protocol_GCode>(grblType);
    p->SetDeviceProfile(&profile);
    EXPECT_EQ(p->AirAssistCommand(true, nullptr), QByteArray("M8\n"));
    profile.SetString("AirAssistM7", QStringLiteral("true"));
    EXPECT_EQ(p->AirAssistCommand(true, nullptr), QByteArray("M8\n"));
    profile.SetBool("AirAssistM7", true);
    EXPECT_EQ(p->AirAssistCommand(true, nullptr), QByteArray("M7\n"));
}

TEST(GCodeDialects, MarlinToolIndexAndM3Choice)
{
    DeviceProfile profile;
    profile.SetInt("MarlinToolIndex", 1);
    auto p = createAs<Protocol_GCode>("Marlin");
    p->SetDeviceProfile(&profile);
    p->LoadDeviceSettings();
    EXPECT_EQ(p->ToolCommand(false, true), QByteArray("M106 S0 P1\n"));
    EXPECT_EQ(p->FireCommand(100.0f), QByteArray("M106 P1 S255\n"));
    profile.SetBool("MarlinUseM3", true);
    p->LoadDeviceSettings();
    EXPECT_EQ(p->ToolCommand(false, true), QByteArray("M05 P1\n"));
    EXPECT_EQ(p->FireCommand(100.0f), QByteArray("M03 P1 S255\n"));
}

TEST(GCodeDialects, JobEndsByOriginMode)
{
    DeviceProfile profile;
    profile.SetFloat("UserFinishX", 5);
    profile.SetFloat("UserFinishY", 7);
    auto marlin = createAs<Protocol_GCode>("Marlin");
    marlin->SetDeviceProfile(&profile);
    marlin->LoadDeviceSettings();
    marlin->enableUserFinish = false;
    EXPECT_EQ(marlin->JobEndCommand(2), QByteArray("M106 S0\nG90\n"));

    auto grbl = createAs<Protocol_GCode>(grblType);
    grbl->SetDeviceProfile(&profile);
    grbl->LoadDeviceSettings();
    EXPECT_EQ(grbl->JobEndCommand(1),
              QByteArray("G1 S0\nM5\nG90\n; return to user-defined finish pos\nG0 X5Y7\n"));
    grbl->currentX = 10;
    grbl->currentY = -2.5;
    EXPECT_EQ(grbl->JobEndCommand(0), QByteArray("G1 S0\nM5\n; return to starting pos\nG0 X-10Y2.5\n"));
    EXPECT_EQ(grbl->JobEndCommand(3), QByteArray("G1 S0\nM5\n"));
}

struct FlagCase
{
    const char *type;
    bool canFire;
    bool constantPowerOption;
    bool cutThrough;
    bool jogCommand;
    bool programEnd;
    bool dwellMs;
    bool grbl;
    bool comms;
};

TEST(GCodeDialects, CapabilityFlags)
{
    const FlagCase cases[] = {
        {"GRBL", true, true, true, true, true, false, true, true},
        {"GRBL-LPC", true, false, true, true, true, false, true, true},
        {m3, true, false, true, false, true, false, true, true},
        {"Gerbil-STM", true, false, true, true, true, true, true, true},
        {"Marlin", true, false, false, false, false, true, false, true},
        {"SnapMaker", true, false, false, false, false, true, false, true},
        {"LinuxCNC", true, false, false, false, false, false, false, false},
        {"Smoothieware", true, false, true, false, true, false, false, true},
        {"CanCam", false, false, false, false, true, true, false, true},
    };
    for (const FlagCase &c : cases) {
        auto p = createAs<Protocol_GCode>(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->CanFire(), c.canFire) << c.type;
        EXPECT_EQ(p->SupportsConstantPowerOption(), c.constantPowerOption) << c.type;
        EXPECT_EQ(p->SupportsCutThrough(), c.cutThrough) << c.type;
        EXPECT_EQ(p->SupportsJogCommand(), c.jogCommand) << c.type;
        EXPECT_EQ(p->EmitsProgramEnd(), c.programEnd) << c.type;
        EXPECT_EQ(p->DwellInMilliseconds(), c.dwellMs) << c.type;
        EXPECT_EQ(p->IsGrbl(), c.grbl) << c.type;
        EXPECT_EQ(p->AllowsComms(), c.comms) << c.type;
        EXPECT_TRUE(p->SupportsStartEndDelays()) << c.type;
        EXPECT_TRUE(p->HasConsole()) << c.type;
        EXPECT_FALSE(p->FocusZ(2.0f)) << c.type; // not connected, and no focus command anyway
    }
}

TEST(GCodeDialects, SmoothiePulseIsATimedLift)
{
    auto p = createAs<Protocol_GCode>("Smoothieware");
    QByteArray out;
    p->WritePulse(50.0f, 100.0f, out);
    EXPECT_EQ(out, QByteArray("G91\nG1 Z0.01 F12 S0.5\nG1 Z-0.01 F12 S0.5\nG1 S0\nG0\nG90\n"));
    auto g = createAs<Protocol_GCode>(grblType);
    out.clear();
    g->WritePulse(50.0f, 100.0f, out);
    EXPECT_EQ(out, QByteArray("M3\nG1 F100 S500\nG4 P0.1\nG1 S0\nG0\nM4\n"));
}

TEST(GCodeDialects, StopWhileIdleWithoutAbortTextSendsNothing)
{
    auto marlin = createAs<Protocol_GCode>("Marlin");
    marlin->streamThread = new Protocol_GCode_Thread_Marlin(marlin.get());
    marlin->streamThread->connected = true;
    EXPECT_TRUE(marlin->Stop());
    EXPECT_FALSE(marlin->sendRequested);
}
