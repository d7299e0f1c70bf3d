/*
 * Builds G-code protocols by type name and checks their defaults, how a DeviceProfile changes
 * them, what they can do and how they talk to a controller. The settings tests follow one path:
 * createAs, SetDeviceProfile, LoadDeviceSettings, then a look at the public fields. The
 * ReplyAccounting fixture feeds controller replies through a pseudo-terminal into a stream thread
 * that is not started, so the byte bookkeeping can be checked step by step. A separate test starts
 * the thread for real and lets it end with its protocol. The currentDevice global is shared with
 * the rest of the program, so the test that changes it puts it back.
 */
#include "Connection_Serial_Async.h"
#include "CreateProtocol.h"
#include "DeviceProfile.h"
#include "ProtocolDescriptor.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GRBL.h"
#include "Protocol_GRBL_M3.h"
#include "Protocol_Marlin.h"
#include "Protocol_SnapMaker.h"
#include "Protocol_Smoothie.h"
#include "connection/PtyPair.h"
#include "RecordedMessages.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <memory>

namespace {

// One row of expected defaults for a freshly built protocol, before a profile is set. threadClass
// is compared as text with the Qt class name, so renaming a thread class means changing the table
// too.
struct FlavourCase
{
    const char *type;
    float sScale;
    int targetBufferSize;
    int powerMode;
    int baudRate;
    int powerDecimals;
    bool homeOnConnect;
    const char *threadClass;
};

} // namespace

TEST(GCodeFamily, FlavoursAreBuiltWithTheirOwnValues)
{
    // Type names are the keys given to the factory and must match exactly, including the bracketed
    // GRBL-M3 text. Marlin, LinuxCNC and SnapMaker share one thread class, and the GRBL variants
    // and CanCam share another.
    const FlavourCase cases[] = {
        {"CanCam", 1.0f, 127, 0, 115200, 1, true, "Protocol_GCode_Thread_Grbl"},
        {"GRBL", 1000.0f, 127, 1, 115200, 1, true, "Protocol_GCode_Thread_Grbl"},
        {"GRBL-LPC", 1000.0f, 512, 1, 115200, 1, true, "Protocol_GCode_Thread_Grbl"},
        {"GRBL-M3 (1.1e or earlier)", 255.0f, 127, 0, 115200, 1, true, "Protocol_GCode_Thread_Grbl"},
        {"Gerbil-STM", 1000.0f, 250, 1, 115200, 1, true, "Protocol_GCode_Thread_Grbl"},
        {"Marlin", 255.0f, 127, 1, 250000, 1, false, "Protocol_GCode_Thread_Marlin"},
        {"LinuxCNC", 1.0f, 127, 1, 250000, 1, false, "Protocol_GCode_Thread_Marlin"},
        {"SnapMaker", 255.0f, 127, 1, 250000, 1, false, "Protocol_GCode_Thread_Marlin"},
        {"Smoothieware", 1.0f, 248, 1, 115200, 3, true, "Protocol_GCode_Thread_Smoothie"},
    };
    for (const FlavourCase &c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Protocol_GCode_Base> p = createAs<Protocol_GCode_Base>(c.type);
        // A null result ends the whole test here, because the following lines dereference p; the
        // rows after it are then not checked.
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->sScale, c.sScale);
        EXPECT_EQ(p->targetBufferSize, c.targetBufferSize);
        EXPECT_EQ(p->powerMode, c.powerMode);
        EXPECT_EQ(p->baudRate, c.baudRate);
        EXPECT_EQ(p->powerDecimals, c.powerDecimals);
        EXPECT_EQ(p->homeOnConnect, c.homeOnConnect);
        EXPECT_EQ(p->coordinateDecimals, 3);
        EXPECT_EQ(p->axisLetters, QByteArray("XYZAB"));
        EXPECT_EQ(p->xLetter, 'X');
        EXPECT_FLOAT_EQ(p->signFactor, 1.0f);
        EXPECT_TRUE(p->enableUserFinish);
        EXPECT_TRUE(p->transferDone);
        EXPECT_EQ(p->streamThread, nullptr);
        // CreateThread is called through Protocol_GCode, so the cast has to succeed first. It also
        // proves that each type in the table derives from that class.
        auto *classic = qobject_cast<Protocol_GCode *>(p.get());
        ASSERT_NE(classic, nullptr);
        // Declared after p, so the thread object is destroyed before the protocol it points to.
        std::unique_ptr<Protocol_GCode_Thread> t(classic->CreateThread());
        // The meta-object gives the class of the object actually created, not the base class of
        // the pointer.
        EXPECT_STREQ(t->metaObject()->className(), c.threadClass);
        EXPECT_FALSE(t->isRunning());
        EXPECT_EQ(t->protocol, p.get());
        // A new thread knows its protocol but has no connection yet; the connection shows up after
        // Start, as the transport test below checks.
        EXPECT_EQ(t->connection, nullptr);
    }
    auto snap = createAs<Protocol_GCode_Base>("SnapMaker");
    // The built-in default is true, while loading a profile that lacks MarlinUseM3 turns it to
    // false, as FlavourSpecificLoads shows.
    EXPECT_TRUE(static_cast<Protocol_SnapMaker *>(snap.get())->marlinUseM3);
}

// Loads the same protocol object three times, because the rules differ for a key that disappears:
// some fields fall back to zero or false and others keep their last value.
TEST(GCodeFamily, ClassicSettingsLoad)
{
    DeviceProfile profile;
    profile.SetFloat("UserOriginX", 12);
    profile.SetBool("SkipWhiteFlag", true);
    profile.SetFloat("SkipWhiteSpeed", 0);
    // The two clustering keys disagree on purpose. GRBL ends up with clustering on, so it follows
    // GCodeClustering and not SmoothieClustering.
    profile.SetBool("SmoothieClustering", false);
    profile.SetBool("GCodeClustering", true);
    // 2.7 loads as mode 1, so the number is neither truncated to 2 nor rounded to 3.
    profile.SetFloat("TransferMode", 2.7f);
    profile.SetFloat("S_Scale", 800);
    profile.HomeOnStartup = false;
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    grbl->SetDeviceProfile(&profile);
    grbl->LoadDeviceSettings();
    EXPECT_FLOAT_EQ(grbl->userOriginX, 12);
    EXPECT_TRUE(grbl->skipWhite);
    EXPECT_TRUE(grbl->skipWhiteNoSpeed);
    EXPECT_TRUE(grbl->clustering);
    EXPECT_EQ(grbl->transferMode, 1);
    EXPECT_FLOAT_EQ(grbl->sScale, 800);
    EXPECT_FALSE(grbl->homeOnConnect);

    // Blank skipping stays on in both cases, and the speed decides how: 0 sets skipWhiteNoSpeed,
    // while 5 clears it again on reload.
    profile.SetFloat("SkipWhiteSpeed", 5);
    grbl->LoadDeviceSettings();
    EXPECT_TRUE(grbl->skipWhite);
    EXPECT_FALSE(grbl->skipWhiteNoSpeed);

    // Only a JSON bool counts; a missing number resets to 0.
    profile.SetInt("SkipWhiteFlag", 1);
    profile.RemoveSetting("SkipWhiteSpeed");
    profile.RemoveSetting("TransferMode");
    grbl->LoadDeviceSettings();
    EXPECT_FALSE(grbl->skipWhite);
    // The previous load left 5 here, so 0 proves that the missing key was written over and not
    // just left alone.
    EXPECT_FLOAT_EQ(grbl->skipWhiteSpeed, 0);
    EXPECT_EQ(grbl->transferMode, 0);
    // A missing key read by a typed getter keeps the value.
    EXPECT_FLOAT_EQ(grbl->userOriginX, 12);
}

// The same profile gives different results by class: Marlin takes S_Scale 1000 but does not take
// HomeOnStartup, and Smoothieware keeps its own scale of 1.
TEST(GCodeFamily, FlavourSpecificLoads)
{
    DeviceProfile profile;
    profile.HomeOnStartup = true;
    profile.SetFloat("S_Scale", 1000);
    profile.SetBool("MarlinUseM3", true);
    profile.SetInt("MarlinToolIndex", 2);

    auto marlin = createAs<Protocol_GCode_Base>("Marlin");
    marlin->SetDeviceProfile(&profile);
    marlin->LoadDeviceSettings();
    auto *m = static_cast<Protocol_Marlin *>(marlin.get());
    EXPECT_FALSE(m->homeOnConnect);
    EXPECT_TRUE(m->marlinUseM3);
    EXPECT_EQ(m->marlinToolIndex, 2);
    EXPECT_FLOAT_EQ(m->sScale, 1000);

    // An empty profile, so the false read below comes from the missing key and not from a stored
    // value.
    DeviceProfile plain;
    auto snap = createAs<Protocol_GCode_Base>("SnapMaker");
    snap->SetDeviceProfile(&plain);
    snap->LoadDeviceSettings();
    EXPECT_FALSE(static_cast<Protocol_SnapMaker *>(snap.get())->marlinUseM3);

    auto smoothie = createAs<Protocol_GCode_Base>("Smoothieware");
    smoothie->SetDeviceProfile(&profile);
    smoothie->LoadDeviceSettings();
    EXPECT_FLOAT_EQ(smoothie->sScale, 1.0f);
}

// Axis swapping and the negative workspace need two things besides the keys: currentDevice must be
// set, and that device must be marked as G-code. The protocol's own profile is the same in all
// three loads.
TEST(GCodeFamily, AxisOptionsFollowTheSelectedGCodeDevice)
{
    DeviceProfile profile;
    profile.SetBool("SwapXYOutput", true);
    profile.SetBool("NegativeWorkspace", true);
    // The global is restored on the last line, since it would otherwise point at the local profile
    // after the test ends. The checks in between are EXPECT and not ASSERT, so a failed one still
    // reaches the restore.
    DeviceProfile *saved = currentDevice;
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    grbl->SetDeviceProfile(&profile);

    currentDevice = nullptr;
    grbl->LoadDeviceSettings();
    EXPECT_EQ(grbl->xLetter, 'X');
    EXPECT_FLOAT_EQ(grbl->signFactor, 1.0f);

    currentDevice = &profile;
    profile.isGCode = false;
    grbl->LoadDeviceSettings();
    EXPECT_EQ(grbl->xLetter, 'X');

    // With both conditions met, the swap exchanges the two axis letters and NegativeWorkspace
    // turns the sign factor to -1.
    profile.isGCode = true;
    grbl->LoadDeviceSettings();
    EXPECT_EQ(grbl->xLetter, 'Y');
    EXPECT_EQ(grbl->yLetter, 'X');
    EXPECT_FLOAT_EQ(grbl->signFactor, -1.0f);
    currentDevice = saved;
}

// Callers ask these questions instead of testing for a class, so a variant must override the
// answer wherever it differs from plain GRBL. GRBL-M3, for example, loses continuous jogging, and
// GRBL-LPC loses the constant power option but finds its port itself.
TEST(GCodeFamily, CapabilitiesDifferByClass)
{
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    auto m3 = createAs<Protocol_GCode_Base>("GRBL-M3 (1.1e or earlier)");
    auto lpc = createAs<Protocol_GCode_Base>("GRBL-LPC");
    auto smoothie = createAs<Protocol_GCode_Base>("Smoothieware");
    auto linuxcnc = createAs<Protocol_GCode_Base>("LinuxCNC");
    auto cancam = createAs<Protocol_GCode_Base>("CanCam");
    EXPECT_TRUE(grbl->CanJogContinuousXY());
    EXPECT_FALSE(m3->CanJogContinuousXY());
    EXPECT_TRUE(grbl->SupportsConstantPowerOption());
    EXPECT_FALSE(lpc->SupportsConstantPowerOption());
    EXPECT_TRUE(lpc->FindsPortItself());
    EXPECT_FALSE(grbl->FindsPortItself());
    EXPECT_FALSE(smoothie->UsesDTR());
    EXPECT_FALSE(smoothie->PausesNatively());
    EXPECT_FALSE(linuxcnc->AllowsComms());
    EXPECT_FALSE(linuxcnc->SupportsGoToOrigin());
    EXPECT_FALSE(cancam->CanFire());
    EXPECT_TRUE(grbl->CanFire());
    // The error number decides, not the error prefix: 15 is quiet and 2 is not.
    EXPECT_TRUE(grbl->IsQuietError("error:15 travel exceeded"));
    EXPECT_FALSE(grbl->IsQuietError("error:2"));
    EXPECT_TRUE(grbl->ConsoleAvailable());
    EXPECT_TRUE(grbl->SupportsZ());
    EXPECT_FALSE(grbl->SupportsAutoFocus());
    EXPECT_TRUE(smoothie->SupportsAutoFocus());
    EXPECT_EQ(grbl->JobFileType(), QStringLiteral("GCode"));
    EXPECT_EQ(grbl->JobFileFilters().size(), 6);
}

TEST(GCodeFamily, GrblCalibrationAxesAreThoseTheControllerReported)
{
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    // Keys 100 and 101 are Grbl's steps per mm for X and Y. Key 3 is no axis and is dropped, and Z
    // is absent from the result because the controller sent no key 102.
    const QMap<QString, quint16> two = grbl->AxisMap({{100, 80.0}, {101, 80.0}, {3, 1}});
    EXPECT_EQ(two, (QMap<QString, quint16>{{"X", 100}, {"Y", 101}}));
    EXPECT_TRUE(grbl->AxisMap({}).isEmpty());
    auto marlin = createAs<Protocol_GCode_Base>("Marlin");
    // Marlin gives no axes even for a key that GRBL accepts.
    EXPECT_TRUE(marlin->AxisMap({{100, 80.0}}).isEmpty());
}

TEST(GCodeFamily, OverridesNeedTheThreadAndAKnownStep)
{
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    EXPECT_FALSE(grbl->AdjustFeedOverride(1));
    // The thread is created but not started, so the queued bytes stay in place until TakeRealtime
    // collects them.
    grbl->streamThread = static_cast<Protocol_GCode *>(grbl.get())->CreateThread();
    // Step 0 resets to 100 percent, 1 and -1 change by one percent, 2 and -2 by ten. Feed and
    // power are called in turn, so the expected bytes alternate: 0x90 then 0x99 for step 0, 0x93
    // then 0x9C for step 1.
    const int steps[] = {0, 1, 2, -1, -2};
    for (int step : steps) {
        EXPECT_TRUE(grbl->AdjustFeedOverride(step));
        EXPECT_TRUE(grbl->AdjustPowerOverride(step));
    }
    // Refused steps must queue nothing; the comparison below allows exactly the ten bytes from the
    // loop.
    EXPECT_FALSE(grbl->AdjustFeedOverride(3));
    EXPECT_FALSE(grbl->AdjustPowerOverride(-3));
    EXPECT_EQ(grbl->streamThread->TakeRealtime(),
              QByteArray("\x90\x99\x93\x9c\x91\x9a\x94\x9d\x92\x9b"));
    auto marlin = createAs<Protocol_GCode_Base>("Marlin");
    EXPECT_FALSE(marlin->AdjustFeedOverride(0));
}

// The controller answers over a real pseudo-terminal.
class ReplyAccounting : public ::testing::Test
{
protected:
    // Prepares an open port and an idle stream thread. The thread is not started, so the tests
    // call ReadStreamReplies themselves and no other thread touches the counters.
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        serial.SetPortName(pty.path);
        ASSERT_TRUE(serial.Open(20000)); // at once unless the machine is loaded
        grbl.msgCallback = &sink;
        thread = std::make_unique<Protocol_GCode_Thread_Grbl>(&grbl);
        thread->connection = &serial;
    }

    // Sends the replies and reads until they are accounted for. One read may return only part of
    // the text, so the counters and the partial line are kept between calls.
    void collectAfter(const QByteArray &replies)
    {
        pty.send(replies);
        const int lines = replies.count('\n');
        int seen = 0;
        waitUntil([&] {
            thread->ReadStreamReplies(line, inFlight, bytesInFlight, replyCount, okCount);
            // A halt adds one to the count, so a reply that stops the job can also end the wait.
            // Blank and message lines add nothing; with those the time limit may be what ends it.
            seen = replyCount + int(thread->haltedByError);
            return seen >= lines || inFlight.isEmpty();
        }, 1000);
        // The pause and the extra read give late lines a chance to be counted, so a wrong extra
        // reply would show in the checks.
        QThread::msleep(20);
        thread->ReadStreamReplies(line, inFlight, bytesInFlight, replyCount, okCount);
    }

    PtyPair pty;
    Connection_Serial_Async serial;
    Protocol_GRBL grbl;
    RecordedMessages sink;
    // Declared after the protocol and the connection it points to, so it is destroyed before them.
    std::unique_ptr<Protocol_GCode_Thread_Grbl> thread;
    QByteArray line;
    // The byte lengths of two commands sent but not yet answered, oldest first. bytesInFlight must
    // equal their sum, 20 + 30 = 50, at the start of every test.
    QList<int> inFlight{20, 30};
    int bytesInFlight = 50;
    int replyCount = 0;
    int okCount = 0;
};

TEST_F(ReplyAccounting, OkFreesTheOldestCommand)
{
    collectAfter("ok\r\n");
    // The first entry is freed, not the last: 50 - 20 = 30.
    EXPECT_EQ(bytesInFlight, 30);
    EXPECT_EQ(inFlight, QList<int>{30});
    EXPECT_EQ(okCount, 1);
    EXPECT_EQ(replyCount, 1);
    EXPECT_TRUE(grbl.transferOk);
    EXPECT_FALSE(thread->haltedByError);
}

TEST_F(ReplyAccounting, ErrorFreesTooAndHaltsWithTheLineHint)
{
    collectAfter("ok\nerror:20\n");
    EXPECT_EQ(bytesInFlight, 0);
    EXPECT_TRUE(inFlight.isEmpty());
    EXPECT_EQ(okCount, 1);
    EXPECT_EQ(replyCount, 2);
    EXPECT_TRUE(thread->haltedByError);
    EXPECT_TRUE(sink.has(1, QStringLiteral("On or near line 1:")));
}

TEST_F(ReplyAccounting, AlarmHaltsAndNoiseIsIgnored)
{
    // The line with just spaces counts as blank too. The alarm frees the 20 byte entry, which
    // leaves 30.
    collectAfter("\n[MSG:hello]\n  \nALARM:1\n");
    // The alarm answers the oldest line; the message and blank lines answer nothing.
    EXPECT_EQ(bytesInFlight, 30);
    EXPECT_EQ(inFlight.size(), 1);
    EXPECT_TRUE(thread->haltedByError);
    EXPECT_EQ(okCount, 0);
}

TEST(GCodeFamily, StartNeedsATransportAndTheThreadStopsWithTheProtocol)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    Connection_Serial_Async serial;
    DeviceProfile profile;
    profile.SetInt("BaudRate", 57600);
    profile.SetBool("EnableDTR", true);
    {
        // The inner scope ends the protocol, and with it the running thread, while the serial
        // port, the profile and the terminal are still alive.
        auto grbl = createAs<Protocol_GCode_Base>("GRBL");
        grbl->SetDeviceProfile(&profile);
        // Without a connection, Start fails and must not leave a thread object behind.
        EXPECT_FALSE(grbl->Start());
        EXPECT_EQ(grbl->streamThread, nullptr);
        serial.SetPortName(pty.path);
        // Attaching copies the profile's line settings into the connection, so the profile has to
        // be set first.
        grbl->SetConnection(&serial);
        EXPECT_EQ(serial.BaudRate, 57600);
        EXPECT_TRUE(serial.EnableDTR);
        EXPECT_TRUE(serial.IsTextBased);
        ASSERT_TRUE(grbl->Start());
        ASSERT_NE(grbl->streamThread, nullptr);
        EXPECT_TRUE(grbl->streamThread->isRunning());
        EXPECT_TRUE(grbl->Start()); // a second start keeps the one thread
        Protocol_GCode_Thread *t = grbl->streamThread;
        // The running thread may take a moment to pick up the connection, so the test polls for
        // it.
        EXPECT_TRUE(waitUntil([&] { return t->connection == &serial; }));
        EXPECT_EQ(t->targetBufferSize, 127);
        // A silent controller is woken again and again.
        EXPECT_EQ(pty.receive(6, 3000), QByteArray("G0\nG0\n"));
        EXPECT_TRUE(grbl->IsConnected());
        EXPECT_FALSE(grbl->IsBusy());
    }
    serial.Close();
}

TEST(GCodeFamily, TextTransportsTakeTheProfileLineSettings)
{
    struct Case
    {
        const char *type;
        bool takesDTR;
    };
    // CanCam is the exception: it takes the baud rate but leaves DTR alone.
    const Case cases[] = {{"GRBL", true}, {"Marlin", true}, {"CanCam", false}, {"xTool", true}};
    DeviceProfile profile;
    profile.SetInt("BaudRate", 57600);
    profile.SetBool("EnableDTR", true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto p = createAs<Protocol_GCode_Base>(c.type);
        ASSERT_NE(p, nullptr);
        p->SetDeviceProfile(&profile);
        p->SetConnection(nullptr);
        EXPECT_EQ(p->connection, nullptr);
        Connection_Serial_Async serial;
        // Cleared first, so a true value afterwards must have come from the profile.
        serial.EnableDTR = false;
        serial.SetPortName(QStringLiteral("/dev/pts/98765"));
        p->SetConnection(&serial);
        EXPECT_EQ(p->connection, &serial);
        EXPECT_EQ(serial.BaudRate, 57600);
        EXPECT_EQ(serial.EnableDTR, c.takesDTR);
        EXPECT_TRUE(serial.IsTextBased);
        // The protocol outlives the serial object within one turn of the loop, so it must let go
        // of the pointer first.
        p->SetConnection(nullptr);
        serial.Close();
    }
}

// Attaching a profile to these machines writes three Z settings into it. Each starts with the
// opposite value here, so a missing write would be noticed.
TEST(GCodeFamily, KivlaserMachinesFixTheirZAxisAndSetUpTheirTransport)
{
    for (const char *type : {"Kivlaser 2 / Core", "Kivlaser Pro"}) {
        SCOPED_TRACE(type);
        DeviceProfile profile;
        profile.SetBool("EnableZ", false);
        profile.SetBool("RelativeZOnly", true);
        profile.SetBool("NegativeZ", true);
        auto p = createAs<Protocol_GCode_Base>(type);
        ASSERT_NE(p, nullptr);
        p->SetDeviceProfile(nullptr); // no profile yet: nothing to store
        p->SetDeviceProfile(&profile);
        bool value = false;
        // GetBool returns whether the key was found and hands the value back through its argument,
        // so both have to be checked.
        EXPECT_TRUE(profile.GetBool("EnableZ", value) && value);
        EXPECT_TRUE(profile.GetBool("RelativeZOnly", value) && !value);
        EXPECT_TRUE(profile.GetBool("NegativeZ", value) && !value);

        p->SetConnection(nullptr);
        EXPECT_EQ(p->connection, nullptr);
        Connection_Serial_Async serial;
        serial.SetPortName(QStringLiteral("/dev/pts/98765"));
        p->SetConnection(&serial);
        EXPECT_EQ(p->connection, &serial);
        EXPECT_TRUE(serial.IsTextBased);
        // The profile holds no baud rate, so this is the protocol's own value.
        EXPECT_EQ(serial.BaudRate, 250000);
        p->SetConnection(nullptr);
        serial.Close();
    }
}

TEST(GCodeFamily, RotaryAndOriginSettingsLiveInTheProfile)
{
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    // Unusual starting values show whether a failed call leaves its outputs alone; axis must still
    // be 9 afterwards.
    bool enabled = true;
    int axis = 9;
    float steps = 1;
    float diameter = 2;
    EXPECT_FALSE(grbl->GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_EQ(axis, 9);
    EXPECT_FALSE(grbl->SetRotaryEnabled(true));
    EXPECT_FALSE(grbl->ClearUserOrigin());

    DeviceProfile profile;
    // Just the switch is stored, so axis 1, 360 steps and diameter 50 are the defaults for missing
    // keys.
    profile.SetBool("rotaryMode", true);
    grbl->SetDeviceProfile(&profile);
    ASSERT_TRUE(grbl->GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(axis, 1);
    EXPECT_FLOAT_EQ(steps, 360);
    EXPECT_FLOAT_EQ(diameter, 50);
    // Goes straight to the profile and is read back without LoadDeviceSettings, unlike the user
    // origin below, which is loaded first.
    EXPECT_TRUE(grbl->SetRotarySettings(false, 3, 200, 80));
    ASSERT_TRUE(grbl->GetRotaryEnabled(enabled));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(grbl->GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_EQ(axis, 3);
    EXPECT_FLOAT_EQ(diameter, 80);

    profile.SetFloat("UserOriginX", 40);
    grbl->LoadDeviceSettings();
    float x = 0, y = 0;
    ASSERT_TRUE(grbl->GetUserOrigin(x, y));
    EXPECT_FLOAT_EQ(x, 40);
    EXPECT_TRUE(grbl->ClearUserOrigin()); // no controller needed
    ASSERT_TRUE(grbl->GetUserOrigin(x, y));
    EXPECT_FLOAT_EQ(x, 0);
    // Clearing must reset both the loaded origin and the stored one, or the next load would bring
    // 40 back. Starting at -1 proves that the 0 was read.
    float stored = -1;
    EXPECT_TRUE(profile.GetFloat("UserOriginX", stored));
    EXPECT_FLOAT_EQ(stored, 0);
}

TEST(GCodeFamily, NetworkPortComesFromTheProfileWhenUsable)
{
    auto grbl = createAs<Protocol_GCode_Base>("GRBL");
    quint16 port = 0;
    EXPECT_TRUE(grbl->GetTCPPort(port)); // true even without a profile
    EXPECT_EQ(port, 23);
    DeviceProfile profile;
    grbl->SetDeviceProfile(&profile);
    // A usable number loses its fraction, so 2323.9 gives 2323. 70000 does not fit into 16 bits
    // and must give 23, not the wrapped value 4464; zero and negative numbers give 23 as well.
    const struct { double value; quint16 port; } cases[] = {
        {8080, 8080}, {2323.9, 2323}, {70000, 23}, {-5, 23}, {0, 23},
    };
    for (const auto &c : cases) {
        profile.Settings.insert(QStringLiteral("NetworkPort"), c.value);
        ASSERT_TRUE(grbl->GetTCPPort(port));
        EXPECT_EQ(port, c.port) << c.value;
    }
    // A string is not converted, even when it holds a valid number.
    profile.SetString("NetworkPort", QStringLiteral("8080"));
    ASSERT_TRUE(grbl->GetTCPPort(port));
    EXPECT_EQ(port, 23);
}
