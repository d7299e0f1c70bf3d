// The FabKit and Tivane dialects: their command texts, their answers, and the bytes a machine
// on a pseudo-terminal receives for homing, focus, abort, raw commands and a job's air assist.
#include "CreateProtocol.h"
#include "CutBuilder.h"
#include "HandMadePlan.h"
#include "MachineLink.h"
#include "Protocol_FabKit.h"
#include "Protocol_GRBL_Tivane.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the text table: the dialect to create, the Tivane state to set first, and the builder
// whose result must match byte for byte.
struct CommandCase
{
    const char *type;
    const char *hardwareVersion; // Tivane only
    float focusOffsetMm;         // Tivane only
    const char *command;
    std::function<QByteArray(Protocol_GCode &)> build;
    QByteArray expected;
};

} // namespace

TEST(VendorCommands, CommandTextsOfEachDialect)
{
    // The builders take the base class, so the text that comes back is the one chosen by the type
    // createAs made, not by the type named in the call.
    auto home = [](Protocol_GCode &p) { return p.HomeCommand(); };
    auto abort = [](Protocol_GCode &p) { return p.AbortCommand(); };
    auto on = [](Protocol_GCode &p) { return p.ToolCommand(true, true); };
    auto off = [](Protocol_GCode &p) { return p.ToolCommand(false, true); };
    auto airOn = [](Protocol_GCode &p) { return p.AirAssistCommand(true, nullptr); };
    auto airOff = [](Protocol_GCode &p) { return p.AirAssistCommand(false, nullptr); };
    auto focus = [](Protocol_GCode &p) { return p.FocusCommand(); };
    // The probe runs twice: down at F300 for up to 85 mm, 1 mm up, then slowly at F20. G92 names
    // the touch point Z-10, so G0Z0 lifts the head 10 mm. The sideways step is undone in relative
    // mode, and the closing G90 leaves the machine absolute.
    const QByteArray firstProbe = "G21G91G0X48\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z-10.0\nG0Z0\n"
                                  "G91G0X-48\nG90\n";
    // The height is the negated offset with two decimals. An offset of 4.5 makes the touch point
    // Z-4.50, so G0Z0 ends 4.5 mm above it; -1.25 makes it Z1.25, and G0Z0 goes 1.25 mm below.
    auto laterProbe = [](const char *height) {
        return "G21G91G0X40.5\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z" + QByteArray(height)
            + "\nG0Z0\nG91G0X-40.5\nG90\n";
    };
    // Version 1.01 gets the later sequence, so a version that merely begins with "1.0" does not
    // count as the first hardware.
    const CommandCase cases[] = {
        {"FabKit", "", 0, "home", home, "$X\nG28.2 XY\n"},
        {"FabKit", "", 0, "abort", abort, QByteArray(1, '\x18')},
        {"FabKit", "", 0, "tool on", on, "M3\n"},
        {"FabKit", "", 0, "tool off", off, "M5\n"},
        {"FabKit", "", 0, "air on", airOn, "M106\n"},
        {"FabKit", "", 0, "air off", airOff, "M107\n"},
        {"FabKit", "", 0, "focus", focus, "G28.2Z\nG92 Z0\n"},
        // GRBL's own texts stay.
        {"Tivane", "", 6, "home", home, "$H\n"},
        {"Tivane", "", 6, "abort", abort, QByteArray(1, '\x18')},
        {"Tivane", "", 6, "air on", airOn, "M8\n"},
        // The first hardware probes 48 mm aside and sets a fixed height whatever the offset.
        {"Tivane", "", 6, "focus, version not read", focus, firstProbe},
        {"Tivane", "1.0", 4.5f, "focus, version 1.0", focus, firstProbe},
        {"Tivane", "2.0", 6, "focus, version 2.0", focus, laterProbe("-6.00")},
        {"Tivane", "2.0", 4.5f, "focus, version 2.0, offset 4.5", focus, laterProbe("-4.50")},
        {"Tivane", "1.01", -1.25f, "focus, version 1.01, offset -1.25", focus, laterProbe("1.25")},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(std::string(c.type) + ": " + c.command);
        std::unique_ptr<Protocol_GCode> p = createAs<Protocol_GCode>(c.type);
        ASSERT_NE(p, nullptr);
        // The cast gives null for the FabKit, whose rows therefore leave the version and offset
        // columns unused. The state has to be set before build runs, since FocusCommand picks its
        // text from it.
        if (auto *tivane = qobject_cast<Protocol_GRBL_Tivane *>(p.get())) {
            tivane->deviceInfo.hardwareVersion = c.hardwareVersion;
            tivane->zFocusOffset = c.focusOffsetMm;
        }
        EXPECT_EQ(c.build(*p), c.expected);
    }
}

// The expected answers of one dialect. Rows fill the fields by position and many neighbours are
// bool, so a field added in the middle shifts the later values, often without a compile error.
struct ValueCase
{
    const char *type;
    float sScale;
    int powerDecimals;
    int targetBufferSize;
    bool grbl;
    bool baudRateChoice;
    // Compared with FindsPortItself().
    bool findsPortByUsbId;
    bool clustering;
    bool constantPowerOption;
    bool cutThrough;
    // Compared with PausesNatively(); fireButton below goes with CanFire().
    bool instantPause;
    bool fireButton;
    bool zFocusOffset;
    float defaultZFocusOffset;
    bool grblJog;
    bool dwellMs;
    const char *threadClass;
};

TEST(VendorCommands, ConstructionAndAnswers)
{
    const ValueCase cases[] = {
        {"FabKit", 1.0f, 3, 248, false, false, true, false, false, false, false, false, false, 0.0f,
         false, true, "Protocol_GCode_Thread_Smoothie"},
        {"Tivane", 1000.0f, 1, 250, true, false, false, false, false, true, true, true, true, 6.0f,
         false, false, "Protocol_GCode_Thread_Grbl"},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Protocol_GCode> p = createAs<Protocol_GCode>(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->DeviceTypeName(), QLatin1String(c.type));
        EXPECT_FLOAT_EQ(p->sScale, c.sScale);
        EXPECT_EQ(p->powerDecimals, c.powerDecimals);
        EXPECT_EQ(p->targetBufferSize, c.targetBufferSize);
        // Both dialects share this answer, as they do SupportsAutoFocus, so neither has a column
        // in the table.
        EXPECT_FALSE(p->dropLeadingZeros);
        EXPECT_EQ(p->IsGrbl(), c.grbl);
        EXPECT_EQ(p->HasBaudRateChoice(), c.baudRateChoice);
        EXPECT_EQ(p->FindsPortItself(), c.findsPortByUsbId);
        EXPECT_EQ(p->SupportsClustering(), c.clustering);
        EXPECT_TRUE(p->SupportsAutoFocus());
        EXPECT_EQ(p->SupportsConstantPowerOption(), c.constantPowerOption);
        EXPECT_EQ(p->SupportsCutThrough(), c.cutThrough);
        EXPECT_EQ(p->PausesNatively(), c.instantPause);
        EXPECT_EQ(p->CanFire(), c.fireButton);
        EXPECT_EQ(p->HasZFocusOffset(), c.zFocusOffset);
        EXPECT_FLOAT_EQ(p->DefaultZFocusOffset(), c.defaultZFocusOffset);
        EXPECT_EQ(p->SupportsGrblJog(), c.grblJog);
        EXPECT_EQ(p->DwellInMilliseconds(), c.dwellMs);
        // The caller owns the thread object. It is never started here; only the class named by its
        // meta-object matters.
        std::unique_ptr<Protocol_GCode_Thread> t(p->CreateThread());
        EXPECT_STREQ(t->metaObject()->className(), c.threadClass);
        // Not connected: the focus is refused and nothing is asked of the machine.
        EXPECT_FALSE(p->FocusZ(0.0f));
    }
    // Asked outside the table, on the concrete class. The FabKit's rate is checked where its port
    // opens.
    Protocol_GRBL_Tivane tivane;
    EXPECT_EQ(tivane.GetBaudRate(), 0);
}

// The offset is read from the profile once, kept when the profile has none (or no number),
// and read again after the device settings marked it stale.
TEST(VendorCommands, TivaneFocusOffsetComesFromTheProfile)
{
    DeviceProfile profile;
    Protocol_GRBL_Tivane p;
    p.SetDeviceProfile(&profile);
    // A new protocol holds 6.0 and is already marked stale, so the first load does look into the
    // profile.
    EXPECT_FLOAT_EQ(p.zFocusOffset, 6.0f);
    EXPECT_TRUE(p.zFocusOffsetStale);
    // The profile has no ZFocusOffset yet. The load still clears the stale mark, which is why the
    // 4.5 set next goes unnoticed until a refresh.
    p.LoadZFocusOffset();
    EXPECT_FLOAT_EQ(p.zFocusOffset, 6.0f);
    EXPECT_FALSE(p.zFocusOffsetStale);

    profile.SetFloat("ZFocusOffset", 4.5f);
    p.LoadZFocusOffset(); // not stale: not read
    EXPECT_FLOAT_EQ(p.zFocusOffset, 6.0f);
    // The refresh only sets the mark; the value changes at the next load.
    p.RefreshFocusOffset();
    EXPECT_TRUE(p.zFocusOffsetStale);
    p.LoadZFocusOffset();
    EXPECT_FLOAT_EQ(p.zFocusOffset, 4.5f);

    // The offset in force before this is 4.5 and afterwards 6.0: a NaN in the profile brings the
    // default back.
    profile.SetFloat("ZFocusOffset", std::nanf(""));
    p.RefreshFocusOffset();
    p.LoadZFocusOffset();
    EXPECT_FLOAT_EQ(p.zFocusOffset, 6.0f);
}

namespace {

// The serial transport as the FabKit set it up when it was opened. A pseudo-terminal has no
// USB identity, so the port search by id is dropped for the named pseudo-terminal.
class UsbIdSerial : public CountingSerial
{
public:
    // The settings are copied before the ids are cleared and before the base class opens the port,
    // so the copies show what the protocol had prepared by then.
    void OpenPort() override
    {
        idsAtOpen = AllowedIds;
        flowAtOpen = UseHardwareFlow;
        dtrAtOpen = EnableDTR;
        textAtOpen = IsTextBased;
        baudAtOpen = BaudRate;
        ++opens;
        AllowedIds.clear();
        CountingSerial::OpenPort();
    }
    QVector<quint32> idsAtOpen;
    bool flowAtOpen = false;
    bool dtrAtOpen = false;
    bool textAtOpen = false;
    int baudAtOpen = 0;
    int opens = 0;
};

// Makes StopThread callable from the fixture, which has to end the stream thread before it closes
// the serial port.
class TestFabKit : public Protocol_FabKit
{
public:
    using Protocol_FabKit::StopThread;
};

class FabKitLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        // The buffer size equals the FabKit's targetBufferSize of 248.
        responder = std::make_unique<GrblResponder>(pty.master, 248);
        responder->banner = "Smoothie";
        responder->start();
        // Homing on connect would put its own lines among those the tests compare.
        profile.HomeOnStartup = false;
        profile.Width = 400.0f;
        profile.Height = 300.0f;
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        ASSERT_TRUE(protocol.Start());
        // Being connected is not enough: until the probe reaches stage 2 and the thread is Ready,
        // lines of the handshake can still be on their way. The reset afterwards drops what the
        // handshake sent.
        ASSERT_TRUE(waitUntil([&] {
            return protocol.IsConnected() && !protocol.IsBusy()
                && protocol.streamThread->connectProbeStage == 2
                && protocol.streamThread->state == Protocol_GCode_Thread::Ready;
        }));
        responder->resetJob();
    }
    void TearDown() override
    {
        // The thread goes first because it uses the serial port. Members are destroyed in reverse
        // order, so serial would otherwise be gone before protocol.
        protocol.StopThread();
        // TearDown also runs when SetUp stopped at an early assertion, and then there may be no
        // responder.
        if (responder)
            responder->stop();
        serial.Close();
    }
    QList<QByteArray> take()
    {
        // The byte count closes the gap between written and received: the protocol can be finished
        // while the responder still has lines to read. EXPECT is used because ASSERT cannot return
        // from a function with a result.
        EXPECT_TRUE(waitUntil([&] {
            return !protocol.sendRequested && protocol.transferDone && !protocol.IsBusy()
                && responder->bytesHandled() >= serial.written;
        }));
        const QList<QByteArray> seen = responder->jobLines();
        // Emptied so that the next call returns only lines sent after this one.
        responder->resetJob();
        return seen;
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    TestFabKit protocol;
    UsbIdSerial serial;
};

} // namespace

TEST_F(FabKitLink, ThePortIsSetUpBeforeItOpens)
{
    // 24597:7504 is product 0x6015 of vendor 0x1D50.
    EXPECT_EQ(serial.opens, 1);
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(serial.idsAtOpen.size(), 1);
    EXPECT_EQ(serial.idsAtOpen.first() & 0xFFFF, 24597u);
    EXPECT_EQ(serial.idsAtOpen.first() >> 16, 7504u);
    EXPECT_TRUE(serial.flowAtOpen);
    EXPECT_TRUE(serial.dtrAtOpen);
    EXPECT_TRUE(serial.textAtOpen);
    EXPECT_EQ(serial.baudAtOpen, 115200);
}

TEST_F(FabKitLink, CommandsReachTheMachineInTheDialect)
{
    EXPECT_TRUE(protocol.Home(0.0f));
    EXPECT_EQ(take(), lines({"$X", "G28.2 XY"}));
    EXPECT_TRUE(protocol.FocusZ(0.0f));
    EXPECT_EQ(take(), lines({"G28.2Z", "G92 Z0"}));
    // A raw command gets its line feed: without it the board would wait for the rest.
    EXPECT_TRUE(protocol.SendRawCommand("M114", true));
    EXPECT_EQ(take(), lines({"M114"}));
    EXPECT_TRUE(protocol.Stop());
    // The abort is the single byte 0x18 without a line feed, so it shows up among the real-time
    // bytes and not in take(). Waiting covers the time it needs to arrive.
    EXPECT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('\x18'); }));
}

TEST_F(FabKitLink, AJobWithAirAssistSwitchesTheValve)
{
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    cut->subLayers.first().runBlower = true;
    plan.path(cut, {{10, 10}, {60, 10}}, false);
    CutBuilder builder;
    builder.output = plan.shapes;
    JobParameters params;
    params.originMode = 2;
    QByteArray job;
    const bool built = protocol.GenerateCuts(&builder, params, job, false);
    // The shapes come from plan, so the builder lets go of them before the assertion below can
    // leave the function.
    builder.output.clear();
    ASSERT_TRUE(built);
    ASSERT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    const QList<QByteArray> seen = take();
    const int airOn = seen.indexOf("M106");
    // 10 mm/s is F600 per minute, and 50% at an sScale of 1 is S0.5. Y stays at 10 and is left
    // out.
    const int cutLine = seen.indexOf("G1 X60S0.5F600");
    // A missing cut line gives index -1, which fails the comparison with airOn, so it needs no
    // check of its own.
    ASSERT_GE(airOn, 0);
    EXPECT_LT(airOn, cutLine);
    EXPECT_GT(seen.lastIndexOf("M107"), cutLine);
    for (const QByteArray &line : seen)
        EXPECT_FALSE(line.startsWith("M8") || line.startsWith("M9")) << line.constData();
}

namespace {

class TestTivane : public Protocol_GRBL_Tivane
{
public:
    using Protocol_GRBL_Tivane::StopThread;
};

using TivaneFocusLink = MachineLink<TestTivane>;

} // namespace

// The focus button of a Tivane whose version is not known yet asks for the device data first,
// then probes with the sequence of that version and the profile's offset.
TEST_F(TivaneFocusLink, TheProbeFollowsTheVersionReadFirst)
{
    // The profile's 4.5 differs from the default 6.0, so the Z-4.50 below can only come from the
    // profile.
    connectWith({{"ZFocusOffset", 4.5}});
    responder->setReply("", "INFO:NM:Tivane T2,HV:2.0,SV:1.4\r\n");
    ASSERT_TRUE(protocol.FocusZ(0.0f));
    EXPECT_TRUE(responder->realtimeBytes().contains('\xB2'));
    EXPECT_EQ(protocol.deviceInfo.hardwareVersion, QByteArray("2.0"));
    QList<QByteArray> seen = take();
    seen.removeAll(QByteArray()); // the request's own line feed
    EXPECT_EQ(seen, lines({"G21G91G0X40.5", "G38.2Z-85F300", "G0Z1", "G38.2Z-2F20", "G90G92Z-4.50",
                           "G0Z0", "G91G0X-40.5", "G90"}));

    // Known now: no second request.
    responder->setReply("", "INFO:HV:9.9\r\n");
    // The reply now offers version 9.9. Had the protocol asked again, the version check at the end
    // would see it.
    ASSERT_TRUE(protocol.FocusZ(0.0f));
    seen = take();
    EXPECT_TRUE(seen.contains("G90G92Z-4.50"));
    EXPECT_EQ(protocol.deviceInfo.hardwareVersion, QByteArray("2.0"));
}

TEST_F(TivaneFocusLink, AMachineThatTellsNoVersionProbesAsTheFirstHardware)
{
    // No INFO reply is set up, so the version stays unknown. The focus still goes ahead, with the
    // fixed height of 10 mm instead of the offset.
    connectWith();
    ASSERT_TRUE(protocol.FocusZ(0.0f));
    QList<QByteArray> seen = take();
    seen.removeAll(QByteArray());
    EXPECT_EQ(seen, lines({"G21G91G0X48", "G38.2Z-85F300", "G0Z1", "G38.2Z-2F20", "G90G92Z-10.0",
                           "G0Z0", "G91G0X-48", "G90"}));
}
