/*
 * Checks what the Protocol base class answers and does when a subclass supplies little more than
 * the required methods. RecordingProtocol logs the calls it receives, so a test can see which
 * basic moves a composed method such as MoveToXYZ is built from and where it stops. FakePrompter
 * and MessageSink take the place of the user interface. The prompter and GlobalPrefs are
 * process-wide, so the tests that set them also put them back or clear them before they end.
 */
#include "DeviceProfile.h"
#include "MachineDynamics.h"
#include "Prefs.h"
#include "Protocol.h"
#include "ProtocolMsgCallback.h"
#include "ProtocolPrompter.h"
#include "Protocol_Dummy.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The least concrete protocol: records which moves it was asked for.
class RecordingProtocol : public Protocol
{
public:
    void SetConnection(Connection *c) override { connection = c; }
    bool Start() override { return true; }
    QString DeviceTypeName() override { return QStringLiteral("Test"); }
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        // Logged before the arguments are overwritten, so the entry shows the values the caller
        // passed in for z and u.
        calls << QStringLiteral("pos z=%1 u=%2").arg(z).arg(u);
        x = 1;
        y = 2;
        z = 3;
        u = 4;
        return true;
    }
    bool MoveX(float x, float, float, bool) override { return record("X", x, failX); }
    bool MoveY(float y, float, float, bool) override { return record("Y", y, failY); }
    // Folds the speed into the logged number so that one entry proves both arguments arrived: z 3
    // at speed 5000 is logged as 3 + 5 = "Z8".
    bool MoveZ(float z, float speed, float, bool) override { return record("Z", z + speed / 1000, false); }
    bool Home(float) override { return false; }
    QString JobFileType() override { return {}; }
    QStringList JobFileFilters() override { return {}; }
    int SendJob(const QByteArray &, int, bool) override { return TransferFailed; }
    bool GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool) override
    {
        calls << QStringLiteral("generate");
        return true;
    }

    // Logs the move before reporting its result, so a move that fails still appears in calls.
    bool record(const char *axis, float v, bool fail)
    {
        calls << QStringLiteral("%1%2").arg(QLatin1String(axis)).arg(v);
        return !fail;
    }

    QStringList calls;
    bool failX = false;
    bool failY = false;
};

// One answer serves both kinds of question, and by default it declines.
class FakePrompter : public ProtocolPrompter
{
public:
    bool ShowMessage(const QString &, const QString &, bool, bool) override { return answer; }
    bool AskTargetFilename(const QString &, const QString &, int, QByteArray &name, bool &overwrite,
                           bool) override
    {
        name = "SCRIBBLED"; // a dialog that writes before it is cancelled must not leak
        overwrite = !overwrite;
        return answer;
    }
    void PlaySound(const QString &url) override { sounds << url; }

    bool answer = false;
    QStringList sounds;
};

// Installs a prompter for the length of a test. The destructor leaves none installed and does not
// bring back an earlier one, so these scopes must not be nested. Declare the prompter before the
// scope, so that it is destroyed after it.
struct PrompterScope
{
    explicit PrompterScope(ProtocolPrompter *p) { ProtocolPrompter::Install(p); }
    ~PrompterScope() { ProtocolPrompter::Install(nullptr); }
};

// Joins kind and text into one string, so a single comparison covers both.
class MessageSink : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override { lines << QStringLiteral("%1:%2").arg(kind).arg(text); }
    QStringList lines;
};

// The record is the main window's; these protocols never look into it.
const JobParameters &anyParameters()
{
    alignas(16) static char storage[512] = {};
    return *reinterpret_cast<const JobParameters *>(storage);
}

} // namespace

// MoveTo and MoveToXYZ issue X, then Y, then Z, and give up at the first refusal. The log is
// cleared before each further case, because the same protocol serves them all.
TEST(ProtocolDefaults, MoveToStopsAtTheFirstFailure)
{
    RecordingProtocol p;
    EXPECT_TRUE(p.MoveTo(5, 6, 10, 0, true));
    EXPECT_EQ(p.calls, (QStringList{"X5", "Y6"}));

    p.calls.clear();
    p.failX = true;
    EXPECT_FALSE(p.MoveTo(5, 6, 10, 0, true));
    EXPECT_EQ(p.calls, QStringList{"X5"});

    p.calls.clear();
    // failX is still set from the case before, so neither Y nor Z may follow.
    EXPECT_FALSE(p.MoveToXYZ(1, 2, 3, 10, 5, 0, true));
    EXPECT_EQ(p.calls, QStringList{"X1"});

    p.calls.clear();
    p.failX = false;
    p.failY = true;
    EXPECT_FALSE(p.MoveToXYZ(1, 2, 3, 10, 5, 0, true));
    EXPECT_EQ(p.calls, (QStringList{"X1", "Y2"}));

    p.calls.clear();
    p.failY = false;
    EXPECT_TRUE(p.MoveToXYZ(1, 2, 3, 10, 5000, 0, true));
    EXPECT_EQ(p.calls, (QStringList{"X1", "Y2", "Z8"}));
}

// Defaults that rest on other methods are checked together with the call they make; the plain ones
// are checked by value. No connection is set anywhere in this test.
TEST(ProtocolDefaults, ComposedAnswersFollowTheirParts)
{
    RecordingProtocol p;
    float x = 0;
    float y = 0;
    EXPECT_TRUE(p.GetPositionXY(x, y));
    // GetPositionXY is built on GetPosition and passes its own zeroed z and u, which the caller
    // never sees.
    EXPECT_EQ(p.calls, QStringList{"pos z=0 u=0"});
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);

    EXPECT_TRUE(p.IsConnected());
    EXPECT_TRUE(p.IsOnline());
    EXPECT_TRUE(p.CanSend());
    EXPECT_TRUE(p.IsDeviceReady());
    EXPECT_FALSE(p.SupportsZ());
    EXPECT_FALSE(p.SupportsZJog());
    EXPECT_FALSE(p.SupportsAutoFocus());
    EXPECT_FALSE(p.ConsoleAvailable());
    EXPECT_FALSE(p.CanJogContinuous());
    EXPECT_TRUE(p.CanJog());
    EXPECT_TRUE(p.SupportsFloodFill());
    EXPECT_TRUE(p.PausesNatively());
    EXPECT_TRUE(p.IsNewFirmware());
    EXPECT_EQ(p.LaserCount(), 1);
    EXPECT_EQ(p.LaserMask(), 1);
    EXPECT_FLOAT_EQ(p.PowerScale(), 1.0f);
    EXPECT_FLOAT_EQ(p.JobProgress(), -1.0f);
    EXPECT_EQ(p.UploadFile("job", false, false), int(Protocol::TransferFailed));
    // The default has no axis map, even when the caller passes an entry.
    EXPECT_TRUE(p.AxisMap({{100, 80.0}}).isEmpty());
    const std::array<float, 12> positions = p.StatusPositions();
    for (float v : positions)
        EXPECT_EQ(v, 0.0f);

    // Indexed by axis number. Axes 1 to 3 can be rotary; 0 and 4 lie just outside that range on
    // either side.
    const bool rotary[] = {false, true, true, true, false};
    for (int axis = 0; axis <= 4; ++axis)
        EXPECT_EQ(p.SupportsRotaryAxis(axis), rotary[axis]) << axis;
    EXPECT_EQ(p.RotaryAxisUnits(3), 1);
    EXPECT_EQ(p.RotaryAxisUnits(1), 0);

    QByteArray out;
    // BuildJob hands over to GenerateCuts, as the last log entry shows. The null builder does no
    // harm because RecordingProtocol never reads it.
    EXPECT_TRUE(p.BuildJob(nullptr, anyParameters(), out, false));
    EXPECT_EQ(p.calls.last(), QStringLiteral("generate"));
}

// The cylinder settings live in the device profile, so without one the getters and setters return
// false. The starting values all differ from the defaults, so the later checks prove that each was
// written.
TEST(ProtocolDefaults, CylinderCorrectionNeedsAProfile)
{
    RecordingProtocol p;
    bool enabled = true;
    int axis = 7;
    float diameter = 1;
    float focus = 2;
    bool convex = false;
    EXPECT_FALSE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    // A failed read leaves the caller's variables as they were.
    EXPECT_EQ(axis, 7);
    EXPECT_FALSE(p.SetCylinderCorrectionOn(1));
    bool on = true;
    EXPECT_FALSE(p.IsCylinderCorrectionOn(on));

    DeviceProfile profile;
    p.SetDeviceProfile(&profile);
    // An empty profile is enough: missing keys give the defaults of off, axis 0, diameter 50,
    // focus 100 and convex.
    ASSERT_TRUE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 0);
    EXPECT_FLOAT_EQ(diameter, 50);
    EXPECT_FLOAT_EQ(focus, 100);
    EXPECT_TRUE(convex);

    EXPECT_TRUE(p.SetCylinderCorrection(true, 2, 80, 120, false));
    ASSERT_TRUE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(axis, 2);
    EXPECT_FLOAT_EQ(diameter, 80);
    EXPECT_FLOAT_EQ(focus, 120);
    EXPECT_FALSE(convex);
    // Switching off goes through a separate setter and is read back through a separate getter; on
    // was true before the call.
    EXPECT_TRUE(p.SetCylinderCorrectionOn(0));
    EXPECT_TRUE(p.IsCylinderCorrectionOn(on));
    EXPECT_FALSE(on);

    // A key of the wrong type keeps the default.
    profile.SetString("ccDiameter", QStringLiteral("wide"));
    // The variable still holds 80 from the earlier read, so 50 shows that the default is written
    // again and not merely left in place.
    ASSERT_TRUE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FLOAT_EQ(diameter, 50);
}

// "No Machine" starts and counts as connected although nothing is attached, while moves, position
// queries, sending and cut generation all fail.
TEST(ProtocolDefaults, NoMachineOnlyDesigns)
{
    Protocol_Dummy p;
    EXPECT_TRUE(p.Start());
    EXPECT_TRUE(p.IsConnected());
    EXPECT_FALSE(p.AllowsComms());
    EXPECT_FALSE(p.SupportsOutlineFrame());
    EXPECT_FALSE(p.CanSaveJobFile());
    EXPECT_FALSE(p.HasConsole());
    EXPECT_FALSE(p.SupportsZ());
    EXPECT_FALSE(p.IsGalvo());
    EXPECT_EQ(p.SendJob("G0\n", 0, false), int(Protocol::TransferFailed));
    QByteArray out;
    EXPECT_FALSE(p.GenerateCuts(nullptr, anyParameters(), out, false));
    float x = 0, y = 0, z = 0, u = 0;
    EXPECT_FALSE(p.GetPosition(x, y, z, u));
    EXPECT_FALSE(p.MoveTo(1, 1, 1, 0, true));
    // Being connected and having a connection available are separate questions; for this protocol
    // the answers differ.
    EXPECT_FALSE(p.ConnectionAvailable());
}

// With no prompter installed, a plain notice counts as acknowledged, but a question or a file name
// request is declined. Code that asks before acting therefore does not go ahead unattended.
TEST(ProtocolServices, QuestionsWithoutAUserInterfaceAreDeclined)
{
    // Cleared here as well, so the result does not depend on which tests ran before.
    ProtocolPrompter::Install(nullptr);
    EXPECT_TRUE(Protocol::ShowMessage("t", "text", false, true));
    EXPECT_FALSE(Protocol::ShowMessage("t", "text", true, true));
    QByteArray name = "JOB1";
    bool overwrite = true;
    EXPECT_FALSE(Protocol::AskTargetFilename("t", "l", 8, name, overwrite));
    EXPECT_EQ(name, QByteArray("JOB1"));
    EXPECT_TRUE(overwrite);
}

// The fake writes to its arguments before it returns, whatever the answer. AskTargetFilename
// therefore has to pass on the values only when the prompter returns true.
TEST(ProtocolServices, CancelledFileNameLeavesTheCallersValues)
{
    FakePrompter prompter;
    PrompterScope scope(&prompter);
    QByteArray name = "JOB1";
    bool overwrite = false;
    EXPECT_FALSE(Protocol::AskTargetFilename("t", "l", 8, name, overwrite));
    EXPECT_EQ(name, QByteArray("JOB1"));
    EXPECT_FALSE(overwrite);

    prompter.answer = true;
    EXPECT_TRUE(Protocol::AskTargetFilename("t", "l", 8, name, overwrite));
    EXPECT_EQ(name, QByteArray("SCRIBBLED"));
    // The fake flips the flag it is given, so true here means it received the caller's false.
    EXPECT_TRUE(overwrite);
    EXPECT_TRUE(Protocol::ShowMessage("t", "text", true, false));
}

// Covers the preference off, on, and no preferences at all.
TEST(ProtocolServices, TransferErrorSoundFollowsThePreference)
{
    FakePrompter prompter;
    PrompterScope scope(&prompter);
    Prefs prefs;
    // GlobalPrefs is about to point at a local object, so the old pointer is kept and restored
    // before that object goes.
    Prefs *saved = GlobalPrefs;
    GlobalPrefs = &prefs;
    prefs.playFailedTransferSound = false;
    Protocol::PlayTransferErrorSound();
    EXPECT_TRUE(prompter.sounds.isEmpty());
    prefs.playFailedTransferSound = true;
    Protocol::PlayTransferErrorSound();
    EXPECT_EQ(prompter.sounds, QStringList{"qrc:/res/audio/TransferError.wav"});
    GlobalPrefs = nullptr;
    Protocol::PlayTransferErrorSound();
    // Without preferences no sound is played; the one entry is from the call before.
    EXPECT_EQ(prompter.sounds.size(), 1);
    GlobalPrefs = saved;
}

// A message posted without a callback is dropped. Once one is set, text and kind both arrive, and
// MsgError shows up as 2.
TEST(ProtocolServices, MessagesReachTheCallbackWhenSet)
{
    RecordingProtocol p;
    p.PostMessage("lost", 0);
    MessageSink sink;
    p.msgCallback = &sink;
    p.PostMessage("hello", ProtocolMsgCallback::MsgError);
    EXPECT_EQ(sink.lines, QStringList{"2:hello"});
}

// Neither a protocol that cannot report its limits nor a null pointer may alter the record. 123
// stands for a value set earlier, and 500 is the default that maxSpeedX was built with.
TEST(ProtocolDefaults, ControllersThatCannotTellTheirLimitsLeaveTheRecord)
{
    Protocol_Dummy protocol;
    MachineDynamics d;
    d.rapidSpeed = 123.0f;
    EXPECT_FALSE(d.readFromController(&protocol));
    EXPECT_FALSE(d.readFromController(nullptr));
    EXPECT_EQ(d.rapidSpeed, 123.0f);
    EXPECT_EQ(d.maxSpeedX, 500.0f);
}
