// The Kivlaser protocols' own values and command texts, without a machine.
#include "Connection_Serial_Async.h"
#include "CreateProtocol.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "MachineDynamics.h"
#include "Protocol_GCode.h"
#include "Protocol_GCode_Thread_Kivlaser3.h"
#include "Protocol_GRBL_Tivane.h"
#include "Protocol_Kivlaser3.h"
#include "UsbIdList.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both names are handed to createAs as the protocol type, so they have to match the registered
// type texts character for character, including the spaces around the slash.
const char *const k2 = "Kivlaser 2 / Core";
const char *const pro = "Kivlaser Pro";

// Display units in inches for one test.
struct InchUnits
{
    // saved is filled by the initialiser before the body overwrites the global index, and the
    // destructor puts it back. The index is shared by the whole test process, so a test that left
    // it at 2 would add G20 lines to the texts later tests compare.
    InchUnits() : saved(DisplayUnitsIndex) { DisplayUnitsIndex = 2; }
    ~InchUnits() { DisplayUnitsIndex = saved; }
    int saved;
};

} // namespace

// Builds each protocol by type name and compares its public values and its stream thread with one
// table row. No profile is set, so these are the values straight from construction.
TEST(KivlaserProtocols, EachModelIsBuiltWithItsOwnValues)
{
    const struct
    {
        const char *type;
        float sScale;
        int powerDecimals;
        int buffer;
        bool dropZeros;
        bool wake;
        // A finishY of 0 marks a row whose finish position is not compared, as for the two
        // Kivlaser 1 types; it does not claim that their finish position is 0.
        float finishX, finishY;
        const char *thread;
    } cases[] = {
        {"Kivlaser 1 A3", 1000.0f, 1, 127, false, true, 0.0f, 0.0f, "Protocol_GCode_Thread_Grbl"},
        {"Kivlaser 1 A4", 1000.0f, 1, 127, false, true, 0.0f, 0.0f, "Protocol_GCode_Thread_Grbl"},
        {k2, 1.0f, 3, 248, true, false, 0.0f, 300.0f, "Protocol_GCode_Thread_Smoothie"},
        {pro, 100.0f, 1, 248, true, false, 0.0f, 320.0f, "Protocol_GCode_Thread_Kivlaser3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        auto p = createAs<Protocol_GCode>(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->sScale, c.sScale);
        EXPECT_EQ(p->powerDecimals, c.powerDecimals);
        EXPECT_EQ(p->targetBufferSize, c.buffer);
        EXPECT_EQ(p->dropLeadingZeros, c.dropZeros);
        EXPECT_EQ(p->wakeWithNewline, c.wake);
        if (c.finishY > 0.0f) {
            EXPECT_FLOAT_EQ(p->userFinishX, c.finishX);
            EXPECT_FLOAT_EQ(p->userFinishY, c.finishY);
        }
        // The test owns the thread object that CreateThread returns. It is declared after p, so it
        // is destroyed first, while the protocol it was made from still exists.
        std::unique_ptr<Protocol_GCode_Thread> t(p->CreateThread());
        // metaObject() is virtual, so this reads the class of the object really created, although
        // the pointer is to the base type.
        EXPECT_STREQ(t->metaObject()->className(), c.thread);
        // The dropZeros column doubles as the expected answer here, because both traits hold for
        // the same two rows. A model with one trait but not the other would need a column of its
        // own.
        EXPECT_TRUE(t->FireLinesUnacknowledged() == (c.dropZeros)) << "fire lines of the 2 and Pro";
    }
}

TEST(KivlaserProtocols, CommandTexts)
{
    using Build = std::function<QByteArray(Protocol_GCode &)>;
    // Each lambda wraps one command call so that the table can pair it with a model and an
    // expected text. The rows run on a freshly built protocol without a profile, so no row depends
    // on an earlier one.
    const Build home = [](Protocol_GCode &p) { return p.HomeCommand(); };
    const Build abort = [](Protocol_GCode &p) { return p.AbortCommand(); };
    const Build on = [](Protocol_GCode &p) { return p.ToolCommand(true, true); };
    const Build off = [](Protocol_GCode &p) { return p.ToolCommand(false, true); };
    // A null setting stands for no layer: switching on then gives a plain M08 with no S value.
    const Build airOff = [](Protocol_GCode &p) { return p.AirAssistCommand(false, nullptr); };
    const Build airOn = [](Protocol_GCode &p) { return p.AirAssistCommand(true, nullptr); };
    const Build pause = [](Protocol_GCode &p) { return p.PauseCommand(); };
    const Build resume = [](Protocol_GCode &p) { return p.ResumeCommand(); };
    const Build fire = [](Protocol_GCode &p) { return p.FireCommand(50.0f); };
    // Half a percent comes out as ".5", not "0.5", which matches the dropLeadingZeros value
    // expected of the Pro in the first test.
    const Build fireHalf = [](Protocol_GCode &p) { return p.FireCommand(0.5f); };
    const Build fireOff = [](Protocol_GCode &p) { return p.FireOffCommand(); };
    const Build where = [](Protocol_GCode &p) { return p.PositionQueryCommand(); };
    const struct
    {
        const char *type;
        const char *what;
        Build build;
        // The abort texts carry no line feed: 0x18 is a single realtime byte, and the Pro's M25 is
        // compared without one too. The other non-empty texts end their lines with a line feed.
        QByteArray expected;
    } cases[] = {
        {k2, "home", home,
         "G21 G90 ; mm, absolute\nG1 Z60 F1250 S0 ; Z to top\nG28.3Z50 ; set Z pos\nG28.2XY ; Home XY\n"
         "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n"},
        {pro, "home", home,
         "G21 G90 ; mm, absolute\nG28.2Z  ; Home Z\nG28.2XY ; Home XY\n"
         "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n"},
        {"Kivlaser 1 A3", "home", home, "$H\n"},
        {k2, "abort", abort, QByteArray(1, '\x18')},
        {pro, "abort", abort, "M25"},
        {"Kivlaser 1 A4", "abort", abort, QByteArray(1, '\x18')},
        {k2, "tool on", on, "M3\n"},
        {pro, "tool off", off, "M5\n"},
        {k2, "air off", airOff, "M09\n"},
        {pro, "air on without a layer", airOn, "M08\n"},
        {k2, "pause without IsKivlaser3", pause, ""},
        {k2, "resume without IsKivlaser3", resume, ""},
        {pro, "pause", pause, "M600\n"},
        {pro, "resume", resume, "M601\n"},
        {k2, "fire", fire, "fire 50\n"},
        {pro, "fire at half a percent", fireHalf, "fire .5\n"},
        {k2, "fire off", fireOff, "fire 0\n"},
        {pro, "position", where, "G21\n?\n"},
    };
    for (const auto &c : cases) {
        auto p = createAs<Protocol_GCode>(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(c.build(*p), c.expected) << c.type << ": " << c.what;
    }
    for (const char *type : {k2, pro}) {
        auto p = createAs<Protocol_GCode>(type);
        EXPECT_TRUE(p->DwellInMilliseconds()) << type;
    }
}

TEST(KivlaserProtocols, InchUnitsAddG20BeforeTheBeeps)
{
    // The object must live until the loop ends, since HomeCommand looks at the display units when
    // it is called. The homing text starts with G21, so with inches shown a G20 has to follow the
    // last move to switch the machine back.
    InchUnits inches;
    for (const char *type : {k2, pro}) {
        auto p = createAs<Protocol_GCode>(type);
        // endsWith leaves out the Z part, which differs between the two models, and still fixes
        // the place of G20: after the XY homing and before the first M911.
        EXPECT_TRUE(p->HomeCommand().endsWith("G28.2XY ; Home XY\nG20\nM911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n"))
            << type;
    }
}

TEST(KivlaserProtocols, PauseTextsFollowIsKivlaser3)
{
    auto p = createAs<Protocol_GCode>(k2);
    // The profile starts without the key, then holds false, then true; missing and false both give
    // an empty command. The changes come after SetDeviceProfile and still take effect, so the
    // protocol reads the profile through the pointer at each call, and the profile has to outlive
    // those calls.
    DeviceProfile profile;
    p->SetDeviceProfile(&profile);
    EXPECT_EQ(p->PauseCommand(), QByteArray());
    profile.SetBool("IsKivlaser3", false);
    EXPECT_EQ(p->ResumeCommand(), QByteArray());
    profile.SetBool("IsKivlaser3", true);
    EXPECT_EQ(p->PauseCommand(), QByteArray("!"));
    EXPECT_EQ(p->ResumeCommand(), QByteArray("~"));
}

TEST(KivlaserProtocols, AirCommandTakesTheLayersBlowerPower)
{
    const struct
    {
        const char *type;
        // Without the override the percentage is ignored and a plain M08 goes out, even at 40.
        // With it, 250 is limited to 100 percent and becomes S255 on the Core, while -5 becomes S0
        // on the Pro, which is not the same as leaving S out.
        bool override;
        float percent;
        QByteArray expected;
    } cases[] = {
        // 40 % of 255 is 102 on the Core; the Pro takes percent.
        {k2, true, 40.0f, "M08 S102\n"},
        {pro, true, 40.0f, "M08 S40\n"},
        {k2, false, 40.0f, "M08\n"},
        {pro, false, 40.0f, "M08\n"},
        {k2, true, 100.0f, "M08 S255\n"},
        // A power out of its range does not reach the blower.
        {k2, true, 250.0f, "M08 S255\n"},
        {pro, true, -5.0f, "M08 S0\n"},
    };
    for (const auto &c : cases) {
        auto p = createAs<Protocol_GCode>(c.type);
        CutSetting setting;
        // The values go into sublayer 0, which is where AirAssistCommand takes them from.
        setting.subLayers[0].blowerSpeedOverride = c.override;
        setting.subLayers[0].blowerSpeedPercent = c.percent;
        EXPECT_EQ(p->AirAssistCommand(true, &setting), c.expected) << c.type << ' ' << c.percent;
        // Switching off gives the same M09 whatever the override and the percentage say.
        EXPECT_EQ(p->AirAssistCommand(false, &setting), QByteArray("M09\n")) << c.type;
    }
}

// The argument is the job's start mode. Modes 0, 1 and 2 add the G21 and G0 Z50 lines, mode 3 does
// not, and the laser-off lines G1 S0, M5 and M2 come first in all of these cases.
TEST(KivlaserProtocols, JobEndGoesUpToTheFinishPositionAndBeeps)
{
    const QByteArray beeps = "; beeeep-beep-beep\nM911 G4P0.5\nM912 G4P0.1\nM911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n";
    auto core = createAs<Protocol_GCode>(k2);
    EXPECT_EQ(core->JobEndCommand(2),
              "G1 S0\nM5\nM2\nG21\nG0 Z50\n; return to user-defined finish pos\nG0 X0 Y300\n" + beeps);
    // Other start modes skip the move.
    EXPECT_EQ(core->JobEndCommand(3), "G1 S0\nM5\nM2\n" + beeps);
    // Turning the user finish off drops just the XY move and its comment line; the lift to Z50
    // stays.
    core->enableUserFinish = false;
    EXPECT_EQ(core->JobEndCommand(0), "G1 S0\nM5\nM2\nG21\nG0 Z50\n" + beeps);

    auto p = createAs<Protocol_GCode>(pro);
    // Only X is changed, so Y320 in the text still comes from the Pro's own default. The Pro's
    // text also ends without the beeps that the Core appends.
    p->userFinishX = 12.5f;
    EXPECT_EQ(p->JobEndCommand(1), "G1 S0\nM5\nM2\nG21\nG0 Z50\n; return to user-defined finish pos\nG0 X12.5 Y320\n");
    // Declared this late so that the check above still runs in the earlier units. The finish
    // coordinates stay X12.5 Y320 in both checks because G21 precedes them; inches add just the
    // closing G20.
    InchUnits inches;
    EXPECT_EQ(p->JobEndCommand(1),
              "G1 S0\nM5\nM2\nG21\nG0 Z50\n; return to user-defined finish pos\nG0 X12.5 Y320\nG20\n");
}

TEST(KivlaserProtocols, ProfileAndDynamicsAreFixed)
{
    for (const char *type : {k2, pro}) {
        SCOPED_TRACE(type);
        auto p = createAs<Protocol_GCode>(type);
        DeviceProfile profile;
        // The three flags are set to the opposite of what is expected, so the checks pass only if
        // SetDeviceProfile writes its own values into the profile.
        profile.SetBool("EnableZ", false);
        profile.SetBool("RelativeZOnly", true);
        profile.SetBool("NegativeZ", true);
        p->SetDeviceProfile(&profile);
        bool value = false;
        // GetBool reports through its return value whether it delivered a value, and && makes sure
        // that value is read after the call has filled it.
        EXPECT_TRUE(profile.GetBool("EnableZ", value) && value);
        EXPECT_TRUE(profile.GetBool("RelativeZOnly", value) && !value);
        EXPECT_TRUE(profile.GetBool("NegativeZ", value) && !value);

        MachineDynamics d;
        // A deliberately wrong Z speed: the check against a default-built MachineDynamics shows
        // that the read resets members it has no model value for, rather than leaving what the
        // caller had.
        d.maxSpeedZ = 1.0f;
        ASSERT_TRUE(p->CanReadMachineDynamics());
        ASSERT_TRUE(p->ReadMachineDynamics(d));
        // The literals are rounded quotients, 166.66667 being 10000 / 60 and 58.333332 being 3500
        // / 60, hence the comparison with float tolerance.
        EXPECT_FLOAT_EQ(d.maxSpeedX, 166.66667f);
        EXPECT_FLOAT_EQ(d.maxSpeedY, 166.66667f);
        EXPECT_FLOAT_EQ(d.rapidSpeed, 58.333332f);
        EXPECT_FLOAT_EQ(d.maxAccelX, 1200.0f);
        EXPECT_FLOAT_EQ(d.scanAccelY, 1200.0f);
        EXPECT_FLOAT_EQ(d.maxSpeedZ, MachineDynamics().maxSpeedZ);

        quint16 port = 0;
        EXPECT_TRUE(p->GetTCPPort(port));
        EXPECT_EQ(port, 23);
    }
    // The Pro's power scale stays percent whatever the profile says.
    auto p = createAs<Protocol_GCode>(pro);
    DeviceProfile profile;
    // LoadDeviceSettings is the step that could take S_Scale over from the profile, so it has to
    // run after the profile is set for this check to mean something.
    profile.SetFloat("S_Scale", 1000.0f);
    p->SetDeviceProfile(&profile);
    p->LoadDeviceSettings();
    EXPECT_FLOAT_EQ(p->sScale, 100.0f);
}

TEST(KivlaserProtocols, SerialSetUp)
{
    // The 2 and Pro always take their own line settings and ids, and keep a named port.
    for (const char *type : {k2, pro}) {
        auto p = createAs<Protocol_GCode>(type);
        Connection_Serial_Async serial;
        // The name is set before SetConnection, because the protocol may treat a connection with a
        // chosen port differently, as the Kivlaser 1 part below shows.
        serial.SetPortName(QStringLiteral("/dev/null-kivlaser"));
        p->SetConnection(&serial);
        EXPECT_TRUE(serial.UseHardwareFlow) << type;
        EXPECT_TRUE(serial.EnableDTR) << type;
        EXPECT_TRUE(serial.IsTextBased) << type;
        EXPECT_EQ(serial.BaudRate, 250000) << type;
        EXPECT_EQ(serial.AllowedIds, ParseUsbIdList(QStringLiteral("33241:8137,24597:7504")))
            << type;
        EXPECT_EQ(serial.PortName, QStringLiteral("/dev/null-kivlaser")) << type;
        serial.Close();
    }
    // The Kivlaser 1 searches by its ids only without a chosen port, and never takes the
    // profile's baud rate.
    auto p = createAs<Protocol_GCode>("Kivlaser 1 A3");
    DeviceProfile profile;
    // A rate unlike the expected 115200, so that taking it over from the profile would show in the
    // first block below.
    profile.SetInt("BaudRate", 9600);
    p->SetDeviceProfile(&profile);
    {
        Connection_Serial_Async serial;
        p->SetConnection(&serial);
        EXPECT_EQ(serial.AllowedIds, ParseUsbIdList(QStringLiteral("9025:67")));
        EXPECT_TRUE(serial.IsTextBased);
        EXPECT_EQ(serial.BaudRate, 115200);
        serial.Close();
    }
    {
        Connection_Serial_Async serial;
        // The same protocol and profile as in the block above; the chosen port name alone makes
        // the id list stay empty.
        serial.SetPortName(QStringLiteral("/dev/null-kivlaser"));
        p->SetConnection(&serial);
        EXPECT_TRUE(serial.AllowedIds.isEmpty());
        EXPECT_EQ(serial.PortName, QStringLiteral("/dev/null-kivlaser"));
        serial.Close();
    }
}

TEST(KivlaserProtocols, ProStatusReports)
{
    Protocol_Kivlaser3 p;
    // The thread is never started here. ParseReply is called directly and writes the position into
    // p and the other fields into t, so each report below builds on the values left by the one
    // before.
    Protocol_GCode_Thread_Kivlaser3 t(&p);
    t.ParseReply("<Idle|MPOS:1.000,2.000,3.000|LTMP:31.5|MSTA:Idle>");
    EXPECT_FLOAT_EQ(p.position[0], 1.0f);
    EXPECT_FLOAT_EQ(p.position[1], 2.0f);
    EXPECT_FLOAT_EQ(p.position[2], 3.0f);
    EXPECT_FLOAT_EQ(t.laserTemperature, 31.5f);
    EXPECT_EQ(t.MachineStateText(), QByteArray("Idle"));

    // Values that do not parse keep theirs; a position of one value ends the report.
    t.ParseReply("<Run|wpos:x,5,6|LTMP:hot|MTYP:K3|SSDF:12|MLID:1>");
    EXPECT_FLOAT_EQ(p.position[0], 1.0f);
    EXPECT_FLOAT_EQ(p.position[1], 5.0f);
    EXPECT_FLOAT_EQ(p.position[2], 6.0f);
    EXPECT_FLOAT_EQ(t.laserTemperature, 31.5f);
    EXPECT_EQ(t.MachineType(), QByteArray("K3"));
    EXPECT_EQ(t.ssdfValue, 12);
    // "MPos:9" has one value where three are needed, so reading stops there: the MSTA and SSDF
    // fields after it are not reached, and the state text stays "Idle" and ssdfValue stays 12.
    t.ParseReply("<Run|MPos:9|MSTA:Run|SSDF:13>");
    EXPECT_EQ(t.MachineStateText(), QByteArray("Idle"));
    EXPECT_EQ(t.ssdfValue, 12);
    EXPECT_FLOAT_EQ(p.position[0], 1.0f);
    // Field names other than the position are exact.
    t.ParseReply("<Idle|ltmp:40|SSDF:x>");
    EXPECT_FLOAT_EQ(t.laserTemperature, 31.5f);
    EXPECT_EQ(t.ssdfValue, 12);
}

TEST(KivlaserProtocols, JobNamesThatCouldReachAnotherCommandAreRefused)
{
    // The three verdicts are separate. A slash inside is fine for a device path and for typing but
    // not for a job name; a semicolon or a byte above 0x7F is fine for a job or path but not for
    // typing. Control bytes, "..", a backslash, a leading or trailing slash and an empty name fail
    // all three.
    const struct
    {
        // A QByteArray rather than a C string, since one name holds a zero byte:
        // QByteArray("a\0b", 3) keeps all three bytes, where a plain literal would end after the
        // "a".
        QByteArray name;
        bool job;
        bool path;
        bool typed;
    } cases[] = {
        {"sign", true, true, true},
        {"my job-2.v1", true, true, true},
        {"system/focusdata.txt", false, true, false},
        {"a\nM3 S1000", false, false, false},
        {"a\rb", false, false, false},
        {QByteArray("a\0b", 3), false, false, false},
        {"a\x7f", false, false, false},
        {"../config", false, false, false},
        {"system/../config", false, false, false},
        {"a..b", false, false, false},
        {"a\\b", false, false, false},
        {"/sd/x", false, false, false},
        {"x/", false, false, false},
        {"", false, false, false},
        {"na;me", true, true, false},
        {"n\xe4me", true, true, false},
    };
    for (const auto &c : cases) {
        // Fresh for each row, so the text checked after a refused job name cannot be left over
        // from the row before.
        QString why;
        // Names are printed as hex because several hold control bytes that would garble the
        // failure message.
        EXPECT_EQ(Protocol_KivlaserStorage::CheckJobName(c.name, why), c.job) << c.name.toHex().constData();
        if (!c.job)
            EXPECT_FALSE(why.isEmpty()) << c.name.toHex().constData();
        EXPECT_EQ(Protocol_KivlaserStorage::CheckDevicePath(c.name, why), c.path) << c.name.toHex().constData();
        EXPECT_EQ(Protocol_KivlaserStorage::IsTypedNameAllowed(c.name), c.typed) << c.name.toHex().constData();
    }
}

// A remembered name wins over the project's; an empty one or "<Untitled>" does not count. Next
// comes the project file's name without folder and extension, then "job1". The 40-digit project
// name is cut to its first 32 characters.
TEST(KivlaserProtocols, ProposedJobNames)
{
    const struct
    {
        QByteArray remembered;
        QString project;
        QByteArray expected;
    } cases[] = {
        {"", QStringLiteral("/home/u/designs/sign.zt"), "sign"},
        {"", QString(), "job1"},
        {"<Untitled>", QString(), "job1"},
        {"kept", QStringLiteral("/home/u/sign.zt"), "kept"},
        {"", QStringLiteral("/p/0123456789012345678901234567890123456789.zt"), "01234567890123456789012345678901"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Protocol_Kivlaser3::ProposedJobName(c.remembered, c.project), c.expected) << c.project.toStdString();
}

TEST(KivlaserLensData, TheFileCarriesTheCameraSizeOnlyWithItsResolution)
{
    QJsonObject settings;
    settings.insert(QStringLiteral("cameraSizeX"), 1280);
    settings.insert(QStringLiteral("cameraSizeY"), 720);
    settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{1, 0, 0, 0, 1, 0, 2, 3, 1});
    settings.insert(QStringLiteral("mapScale"), 1.25);
    settings.insert(QStringLiteral("unrelated"), 7);
    // Written while neither resolution is set, so both camera sizes are left out though the
    // settings have them. Members outside the known set are dropped, and a missing
    // distortionMatrix is not written as an empty one.
    QJsonObject file = QJsonDocument::fromJson(Protocol_KivlaserStorage::LensDataFile(settings)).object();
    EXPECT_FALSE(file.contains(QStringLiteral("cameraSizeX")));
    EXPECT_FALSE(file.contains(QStringLiteral("cameraSizeY")));
    EXPECT_FALSE(file.contains(QStringLiteral("unrelated")));
    EXPECT_FALSE(file.contains(QStringLiteral("distortionMatrix")));
    EXPECT_EQ(file.value(QStringLiteral("mapScale")).toDouble(), 1.25);
    // With camResX alone, cameraSizeX now appears while cameraSizeY still does not. The resolution
    // itself decides this but is not written to the file.
    settings.insert(QStringLiteral("camResX"), 640);
    file = QJsonDocument::fromJson(Protocol_KivlaserStorage::LensDataFile(settings)).object();
    EXPECT_EQ(file.value(QStringLiteral("cameraSizeX")).toInt(), 1280);
    EXPECT_FALSE(file.contains(QStringLiteral("cameraSizeY")));
    EXPECT_FALSE(file.contains(QStringLiteral("camResX")));
}

TEST(KivlaserLensData, RestoreTakesOnlyWhatWasWritten)
{
    const QByteArray good = R"({"isHeadCamera": true, "camResX": 640, "cameraMatrix": [1,0,0,0,1,0,2,3,1],
        "distortionMatrix": [0.1,0.2,0.3,0.4], "mapScale": 1.5, "cameraSizeX": 99})";
    QJsonObject settings;
    ASSERT_TRUE(Protocol_KivlaserStorage::RestoreLensData(good, settings));
    EXPECT_TRUE(settings.value(QStringLiteral("isHeadCamera")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("camResX")).toInt(), 640);
    EXPECT_EQ(settings.value(QStringLiteral("mapScale")).toDouble(), 1.5);
    EXPECT_EQ(settings.value(QStringLiteral("distortionMatrix")).toArray().size(), 4);
    // The text does hold cameraSizeX 99, yet it is not taken over into the settings.
    EXPECT_FALSE(settings.contains(QStringLiteral("cameraSizeX")));

    const struct
    {
        const char *what;
        QByteArray text;
        // A false result does not promise untouched settings. When distortionMatrix is missing,
        // the flag and cameraMatrix have already been stored and remain; when a member has the
        // wrong type, nothing is stored, not even a valid isHeadCamera standing before it.
        QStringList taken; // members in the profile afterwards
    } refused[] = {
        {"no distortion: what came before stays", R"({"isHeadCamera": false, "cameraMatrix": [1,2]})",
         {QStringLiteral("cameraMatrix"), QStringLiteral("isHeadCamera")}}, // keys() is sorted
        {"matrix of the wrong type", R"({"isHeadCamera": false, "cameraMatrix": "1,2", "distortionMatrix": []})", {}},
        {"bool of the wrong type", R"({"isHeadCamera": 1, "cameraMatrix": [], "distortionMatrix": []})", {}},
        {"text in a matrix", R"({"cameraMatrix": [1, "x"], "distortionMatrix": []})", {}},
        {"not an object", "[1, 2]", {}},
        {"not JSON", "File not found: /sd/lensdata.txt", {}},
        {"empty", "", {}},
    };
    for (const auto &c : refused) {
        QJsonObject s;
        EXPECT_FALSE(Protocol_KivlaserStorage::RestoreLensData(c.text, s)) << c.what;
        EXPECT_EQ(s.keys(), c.taken) << c.what;
    }
    // The file is bounded before it is parsed.
    QByteArray big = R"({"cameraMatrix": [1,0,0,0,1,0,2,3,1], "distortionMatrix": [0], "pad": ")";
    // The padding alone is as long as the limit, so the whole text is over it. It is otherwise
    // valid JSON with both matrices, which leaves the size as the reason for refusing it.
    big += QByteArray(Protocol_KivlaserStorage::kMaxDataFileBytes, 'x') + "\"}";
    QJsonObject s;
    EXPECT_FALSE(Protocol_KivlaserStorage::RestoreLensData(big, s));
    EXPECT_TRUE(s.isEmpty());
}

TEST(TivaneLensData, CameraValuesIntoTheProfile)
{
    QVector<float> values;
    // Each value equals its position counted from 1, so the arrays checked below show directly
    // which input went where.
    for (int i = 0; i < 16; ++i)
        values.append(float(i + 1));
    QJsonObject settings;
    // Sixteen values are one short of the minimum of 17: the call fails and stores nothing.
    EXPECT_FALSE(Protocol_GRBL_Tivane::RestoreCameraValues(values, settings));
    EXPECT_TRUE(settings.isEmpty());

    values.append(1.25f); // 17: mapScale
    ASSERT_TRUE(Protocol_GRBL_Tivane::RestoreCameraValues(values, settings));
    // The first four values go to indices 0, 4, 6 and 7 of the nine; the zeros and the final 1 are
    // fixed. Values 5 to 8 become the distortion and 9 to 16 the inverse perspective.
    EXPECT_EQ(settings.value(QStringLiteral("cameraMatrix")).toArray(), (QJsonArray{1, 0, 0, 0, 2, 0, 3, 4, 1}));
    EXPECT_EQ(settings.value(QStringLiteral("distortionMatrix")).toArray(), (QJsonArray{5, 6, 7, 8}));
    EXPECT_EQ(settings.value(QStringLiteral("inversePerspective")).toArray(),
              (QJsonArray{9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(settings.value(QStringLiteral("mapScale")).toDouble(), 1.25);
    // No input value stands for this flag; a successful restore sets it by itself.
    EXPECT_TRUE(settings.value(QStringLiteral("cameraIsFisheye")).toBool());
    EXPECT_FALSE(settings.contains(QStringLiteral("cameraSizeX")));

    // Now 19 values: the two after mapScale are the optional camera size. The second call works on
    // the same settings object and adds them to it.
    values << 1280.0f << 720.0f;
    ASSERT_TRUE(Protocol_GRBL_Tivane::RestoreCameraValues(values, settings));
    EXPECT_EQ(settings.value(QStringLiteral("cameraSizeX")).toDouble(), 1280.0);
    EXPECT_EQ(settings.value(QStringLiteral("cameraSizeY")).toDouble(), 720.0);
}

TEST(TivaneLensData, TheWriteSendsSeventeenValues)
{
    QJsonObject settings;
    // A matrix that does not have nine entries is not used in part: all four values sent for it
    // are 0, even though this one has its 1 and 2 in place.
    settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{1, 0, 0, 0, 2, 0}); // not 9: zeros
    settings.insert(QStringLiteral("distortionMatrix"), QJsonArray{0.5, -0.25, 0, 1});
    settings.insert(QStringLiteral("mapScale"), 1.25);
    // Present in the settings but not sent: the command stays at 17 values, although
    // RestoreCameraValues would accept 19.
    settings.insert(QStringLiteral("cameraSizeX"), 1280);
    const QByteArray command = Protocol_GRBL_Tivane::CameraValueCommand(settings);
    ASSERT_TRUE(command.startsWith("SetCameraValue:"));
    ASSERT_TRUE(command.endsWith('\n'));
    // 15 is the length of "SetCameraValue:", and trimmed() takes off the line feed that would
    // otherwise stick to the last value. Indices 0 to 3 then come from the matrix, 4 to 7 from the
    // distortion, and 16 is mapScale.
    const QList<QByteArray> values = command.mid(15).trimmed().split(',');
    ASSERT_EQ(values.size(), 17);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values.at(i), QByteArray("0.0000000000")) << i;
    EXPECT_EQ(values.at(4), QByteArray("0.5000000000"));
    EXPECT_EQ(values.at(5), QByteArray("-0.2500000000"));
    EXPECT_EQ(values.at(7), QByteArray("1.0000000000"));
    EXPECT_EQ(values.at(16), QByteArray("1.2500000000"));

    // With nine entries, indices 0, 4, 6 and 7 are sent as the first four values, the reverse of
    // the placing done by RestoreCameraValues, so the two must be changed together.
    settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{1, 0, 0, 0, 2, 0, 3, 4, 1});
    settings.remove(QStringLiteral("mapScale"));
    const QList<QByteArray> next = Protocol_GRBL_Tivane::CameraValueCommand(settings).mid(15).trimmed().split(',');
    EXPECT_EQ(next.mid(0, 4), (QList<QByteArray>{"1.0000000000", "2.0000000000", "3.0000000000", "4.0000000000"}));
    EXPECT_EQ(next.at(16), QByteArray("1.0000000000")) << "mapScale 1 when missing";
}

TEST(KivlaserProtocols, OnlyTheKivlaser2TakesItsCameraAlignmentPictureItself)
{
    for (const char *type : {k2, pro, "Tivane", "GRBL"}) {
        SCOPED_TRACE(type);
        auto p = createAs<Protocol_GCode>(type);
        ASSERT_NE(p, nullptr);
        // Compared as text through QLatin1String, since == on two const char pointers would
        // compare addresses.
        EXPECT_EQ(p->CapturesCameraAlignmentItself(), QLatin1String(type) == QLatin1String(k2));
    }
}
