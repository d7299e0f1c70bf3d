// Device activation: a profile made into its protocol and connection, and the controls the
// window fits to what the device can do.
#include "ConnectionKinds.h"
#include "Connection_Serial.h"
#include "DeviceControlTable.h"
#include "DeviceSession.h"
#include "DisplayUnits.h"
#include "FakeJobProtocol.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProtocolMsgCallback.h"
#include "ScriptedProgress.h"
#include "WaitFor.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>

namespace {

// Tests two layers: DeviceSession, which turns a profile into a protocol and a connection, and
// DeviceControlTable, which turns a protocol, a profile and options into control states. The
// session gets its factories, sleep, callback and preferences through a Context, so the fixture
// can put in protocols that write their life and calls to a shared log, and the tests compare that
// log to prove the order of steps. The table tests need no window: they fit a protocol with
// settable answers and look up single controls by name. CurrentDevice, CurrentProtocol and the
// display units are program-wide, so tests that change them put them back.
class CountingProtocol : public FakeJobProtocol
{
public:
    explicit CountingProtocol(QStringList *log) : log(log) { *log << QStringLiteral("made"); }
    ~CountingProtocol() override { *log << QStringLiteral("deleted"); }
    bool Start() override
    {
        *log << QStringLiteral("Start");
        return true;
    }
    // Keeps the pointer so a test can compare it with the session's own connection.
    void SetConnection(Connection *c) override
    {
        *log << QStringLiteral("SetConnection");
        connection = c;
    }
    // Borrowed from the fixture. The destructor writes to it too, so the list must outlive the
    // protocol.
    QStringList *log;
};

// Drops every message; the tests only compare its address with the protocol's msgCallback.
class Callback : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &, int) override {}
};

// Gives each test a fresh session over a GRBL profile with a 600 x 400 bed. No device is selected
// yet, so a test decides itself when and how that happens.
class DeviceSessionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The createConnection function below looks kinds up with connectionForKind(), so they are
        // registered before any test selects a device. Kind 0 then gives a Connection_Serial.
        registerConnectionKinds();
        profile.Name = QStringLiteral("GRBL");
        profile.connectionKind = 0;
        profile.Width = 600;
        profile.Height = 400;
        profile.MirrorX = true;
        DeviceSession::Context c;
        c.createProtocol = [this](const QString &type) -> Protocol * {
            // Any type but "GRBL" gives null, which is how a test brings about an unknown device
            // type.
            return type == QLatin1String("GRBL") ? new CountingProtocol(&log) : nullptr;
        };
        c.createConnection = [](int kind, bool streaming) { return connectionForKind(kind, streaming); };
        // The pause is written to the log instead of waited for, so its length and its place in
        // the order can be checked at no cost in time.
        c.sleep = [this](int ms) { log << QStringLiteral("sleep %1").arg(ms); };
        c.callback = &callback;
        c.prefs = &prefs;
        session = std::make_unique<DeviceSession>(std::move(c));
    }
    void TearDown() override
    {
        // The session goes first because deleting its protocol still writes to log. CurrentDevice
        // is cleared after that, as a test may have left it pointing at a profile that was local
        // to it.
        session.reset();
        CurrentDevice = nullptr;
    }

    QStringList log;
    DeviceProfile profile;
    Prefs prefs;
    Callback callback;
    // Declared last and so destroyed first: its context points to the log, callback and
    // preferences above.
    std::unique_ptr<DeviceSession> session;
};

TEST_F(DeviceSessionTest, GrblProfileGetsItsProtocolConnectionAndBed)
{
    // The port given here ends up as the serial connection's PortName, and true asks for the
    // device to be started as well.
    ASSERT_TRUE(session->selectDevice(&profile, QStringLiteral("/dev/pts/77"), true));
    Protocol *p = session->protocol();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CurrentProtocol, p);
    EXPECT_EQ(CurrentDevice, &profile);
    EXPECT_EQ(p->msgCallback, &callback);
    EXPECT_EQ(p->profile, &profile);
    EXPECT_EQ(p->connection, session->connection());
    auto *serial = qobject_cast<Connection_Serial *>(session->connection());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->PortName, QStringLiteral("/dev/pts/77"));
    // The whole list is compared, so an extra, missing or reordered call fails: the connection is
    // attached, 50 ms pass, and only then does Start run.
    EXPECT_EQ(log, (QStringList{QStringLiteral("made"), QStringLiteral("SetConnection"), QStringLiteral("sleep 50"),
                                QStringLiteral("Start")}));
    EXPECT_TRUE(session->started());
    EXPECT_TRUE(profile.isGCode);
    const WorkArea &area = WorkArea::instance();
    EXPECT_EQ(area.width, 600.0f);
    EXPECT_EQ(area.height, 400.0f);
    EXPECT_EQ(area.bedWidth, 600.0f);
    EXPECT_EQ(area.viewSize().x, 600.0f) << "the canvas bed follows the profile";
    // SetUp turned on MirrorX in the profile only, so the value here shows that selecting the
    // device carried it over to the preferences.
    EXPECT_TRUE(prefs.mirrorX);
}

// The profiles belong to the preferences, which may delete them once the session is gone: the
// program-wide device the session made current goes with it.
TEST_F(DeviceSessionTest, TheDeviceItMadeCurrentGoesWithTheSession)
{
    ASSERT_TRUE(session->selectDevice(&profile, QString(), false));
    ASSERT_EQ(CurrentDevice, &profile);
    // Done here and not left to TearDown, which clears CurrentDevice itself and would hide whether
    // the session did.
    session.reset();
    EXPECT_EQ(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentProtocol, nullptr);
}

// The session clears CurrentDevice only while it still points to the session's own profile. Here
// it was moved to another one in the meantime, and that one has to stay.
TEST_F(DeviceSessionTest, ADeviceMadeCurrentElsewhereStays)
{
    DeviceProfile other;
    ASSERT_TRUE(session->selectDevice(&profile, QString(), false));
    CurrentDevice = &other;
    session.reset();
    EXPECT_EQ(CurrentDevice, &other);
}

// The first start's "no machine": a profile of its own, current but not yet active, and the
// preferences in beginner mode and millimetres per minute.
TEST_F(DeviceSessionTest, NoMachineJoinsTheDevicesAsTheCurrentOne)
{
    auto *existing = new DeviceProfile;
    existing->GUID = prefs.newDeviceGuid();
    prefs.deviceList.append(existing);
    // Simple mode and units start at values other than the expected ones, so true and 1 further
    // down can only come from the call.
    prefs.simpleMode = false;
    prefs.setUnits(2);
    // The display units are kept apart from the preferences. Both start at 2, and both must arrive
    // at 1, where DistanceScale is 1.
    SetDisplayUnits(2);

    DeviceProfile *added = session->addNoMachineDevice();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(prefs.deviceList, (QVector<DeviceProfile *>{existing, added}));
    EXPECT_EQ(added->Name, QStringLiteral("No Machine"));
    EXPECT_EQ(added->DisplayName, QStringLiteral("No Machine"));
    EXPECT_EQ(added->connectionKind, 10);
    EXPECT_FALSE(added->GUID.isEmpty());
    EXPECT_NE(added->GUID, existing->GUID);
    EXPECT_EQ(CurrentDevice, added);
    EXPECT_EQ(session->profile(), nullptr) << "the caller activates it";
    EXPECT_TRUE(prefs.simpleMode);
    EXPECT_EQ(prefs.units(), 1);
    EXPECT_EQ(DisplayUnitsIndex, 1);
    EXPECT_EQ(DistanceScale, 1.0f);

    // An empty context has no preferences to add a device to, so the call gives null and the list
    // above keeps its two entries.
    DeviceSession without{DeviceSession::Context()};
    EXPECT_EQ(without.addNoMachineDevice(), nullptr);
    EXPECT_EQ(prefs.deviceList.size(), 2);

    // CurrentDevice still points to the added profile, so it is cleared before the profiles are
    // deleted. The list is emptied afterwards so that it holds no dead pointers.
    CurrentDevice = nullptr;
    qDeleteAll(prefs.deviceList);
    prefs.deviceList.clear();
    // The units are program-wide and would otherwise carry over into later tests.
    SetDisplayUnits(0);
}

TEST_F(DeviceSessionTest, ReselectingRebuildsBoth)
{
    ASSERT_TRUE(session->selectDevice(&profile, QString(), false));
    EXPECT_FALSE(session->started()) << "not started without connect";
    // Leaves only the second selection in the log.
    log.clear();
    ASSERT_TRUE(session->selectDevice(&profile, QString(), false));
    // The old protocol is deleted before the new one is made, so the two never exist side by side.
    // SetConnection and Start are absent because no connect was asked for.
    EXPECT_EQ(log, (QStringList{QStringLiteral("deleted"), QStringLiteral("made")}));
    auto *serial = qobject_cast<Connection_Serial *>(session->connection());
    ASSERT_NE(serial, nullptr);
    EXPECT_TRUE(serial->PortName.isEmpty()) << "an empty port keeps the connection's own";
}

TEST_F(DeviceSessionTest, UnknownTypeOrKindLeavesNoDevice)
{
    // A working device comes first, so the failing selections have something to take down.
    ASSERT_TRUE(session->selectDevice(&profile, QString(), false));
    const struct
    {
        const char *type;
        int kind;
    } rows[] = {{"NoSuchLaser", 0}, {"GRBL", 99}};
    // "NoSuchLaser" fails in createProtocol, while "GRBL" with kind 99 passes that and fails on
    // the connection. In either case neither half may remain.
    for (const auto &row : rows) {
        profile.Name = QLatin1String(row.type);
        profile.connectionKind = row.kind;
        EXPECT_FALSE(session->selectDevice(&profile, QString(), true)) << row.type;
        EXPECT_EQ(session->protocol(), nullptr);
        EXPECT_EQ(session->connection(), nullptr);
        EXPECT_EQ(CurrentProtocol, nullptr);
    }
    // A null profile is refused as well, and no device is current afterwards.
    EXPECT_FALSE(session->selectDevice(nullptr, QString(), true));
    EXPECT_EQ(CurrentDevice, nullptr);
}

// A device whose answers are set per row.
class PanelProtocol : public FakeJobProtocol
{
public:
    // One flag answers for both the Z axis and Z jogging, so a row cannot set them apart.
    bool SupportsZ() override { return z; }
    bool SupportsZJog() override { return z; }
    bool CanSaveJobFile() override { return files; }
    bool HasFileStorage() override { return upload; }
    bool SupportsUserOrigin() override { return userOrigin; }
    bool SupportsCylinderCorrection() override { return cylinder; }
    int LaserCount() override { return lasers; }
    // One bit per laser: two lasers give 3 (binary 11), any other count gives 1.
    int LaserMask() override { return lasers == 2 ? 3 : 1; }
    bool z = false, files = false, upload = false, userOrigin = false, cylinder = false;
    int lasers = 1;
};

// Each row prepares a device, fits the table to it and checks one control. Rows that differ in a
// single setting show which setting decides.
TEST(DeviceControlTable, ControlsFollowTheDevice)
{
    struct Row
    {
        const char *name;
        // May change the protocol, the profile and the options; it runs before the table is
        // fitted.
        std::function<void(PanelProtocol &, DeviceProfile &, DeviceControlTable::Options &)> setUp;
        const char *control;
        // 1 or 0 is the expected state, and -1 leaves that property unchecked. A null text is
        // likewise not compared.
        int visible, enabled;
        const char *text;
    } rows[] = {
        {"origin buttons", [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.userOrigin = true; },
         "pbSetOrigin", 1, -1, nullptr},
        {"origin buttons hidden in simple mode",
         [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &o) {
             // The device still offers a user origin, so the hidden button is down to simple mode.
             p.userOrigin = true;
             o.simpleMode = true;
         },
         "pbGotoUserOrigin", 0, -1, nullptr},
        {"material height needs EnableZ",
         [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.z = true; }, "sbMaterialHeight", 0,
         -1, nullptr},
        {"material height with Z",
         [](PanelProtocol &p, DeviceProfile &d, DeviceControlTable::Options &) {
             p.z = true;
             // Z support alone was not enough in the row before; the profile has to turn Z on too.
             d.SetBool("EnableZ", true);
         },
         "sbMaterialHeight", 1, -1, nullptr},
        {"relative Z only hides the material height",
         [](PanelProtocol &p, DeviceProfile &d, DeviceControlTable::Options &) {
             p.z = true;
             // The only difference from the row above, so this is what hides the field again.
             p.relativeZ = true;
             d.SetBool("EnableZ", true);
         },
         "sbMaterialHeight", 0, -1, nullptr},
        {"Z jog", [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.z = true; }, "pbJogZPos", -1,
         1, nullptr},
        {"job files get their button text",
         [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.files = true; }, "pbSaveToUFile", 1,
         -1, "Save GCode"},
        {"no job files", [](PanelProtocol &, DeviceProfile &, DeviceControlTable::Options &) {}, "pbRunFile", 0, -1,
         nullptr},
        {"DisableStart hides Start for a device storing files",
         [](PanelProtocol &p, DeviceProfile &d, DeviceControlTable::Options &) {
             // DisableStart takes effect only together with job files: the next row sets the same
             // flag on a device without them, and Start stays visible.
             p.files = true;
             d.SetBool("DisableStart", true);
         },
         "pbStart", 0, -1, nullptr},
        {"Start otherwise", [](PanelProtocol &, DeviceProfile &d, DeviceControlTable::Options &) {
             d.SetBool("DisableStart", true);
         },
         "pbStart", 1, -1, nullptr},
        {"controller files", [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.upload = true; },
         "pbSendFile", 1, 0, nullptr},
        {"Move dock off for galvo", [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.galvo = true; },
         "dwMove", -1, 0, nullptr},
        {"frequency for galvo", [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) { p.galvo = true; },
         "sbFrequency", 1, -1, nullptr},
        {"lens calibration for galvo", [](PanelProtocol &p, DeviceProfile &, DeviceControlTable::Options &) {
             p.galvo = true;
         },
         "menuCalibrate_Galvo_Lens", 1, 1, nullptr},
        {"no lens calibration otherwise", [](PanelProtocol &, DeviceProfile &, DeviceControlTable::Options &) {},
         "menuCalibrate_Galvo_Lens", 0, 0, nullptr},
        {"rotary box asked for", [](PanelProtocol &, DeviceProfile &, DeviceControlTable::Options &o) {
             o.showRotaryOnMain = true;
         },
         "cbRotaryEnabled", 1, -1, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so no setting leaks from one row into the next.
        PanelProtocol p;
        DeviceProfile device;
        DeviceControlTable::Options options;
        row.setUp(p, device, options);
        const ControlStates states = DeviceControlTable::fit(p, device, options);
        const ControlState *s = findControlState(states, QLatin1String(row.control));
        // Null would mean that the table has no entry for this control. It stops the test here
        // because the checks below read through the pointer.
        ASSERT_NE(s, nullptr);
        if (row.visible >= 0)
            EXPECT_EQ(s->visible, row.visible);
        if (row.enabled >= 0)
            EXPECT_EQ(s->enabled, row.enabled);
        if (row.text)
            EXPECT_EQ(s->text, QLatin1String(row.text));
    }
}

// The rotary and cylinder boxes on the Laser panel follow their own preferences, and simple
// mode hides both.
TEST(DeviceControlTable, MainPanelBoxesFollowThePreferences)
{
    struct Row
    {
        const char *name;
        bool rotaryPref, cylinderPref, simple;
        int rotaryShown, cylinderShown;
    } rows[] = {
        {"neither asked for", false, false, false, 0, 0},
        {"cylinder asked for", false, true, false, 0, 1},
        {"rotary asked for", true, false, false, 1, 0},
        {"both, simple mode", true, true, true, 0, 0},
    };
    // One device with cylinder correction serves all rows, since only the preferences vary between
    // them.
    PanelProtocol p;
    p.cylinder = true;
    DeviceProfile device;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Prefs prefs;
        prefs.showRotaryOnMain = row.rotaryPref;
        prefs.showCylinderCorrectionOnMain = row.cylinderPref;
        prefs.simpleMode = row.simple;
        // The options are taken from the preferences and not set by hand, so fromPrefs() is tested
        // along with the table.
        const ControlStates states = DeviceControlTable::fit(p, device, DeviceControlTable::Options::fromPrefs(&prefs));
        EXPECT_EQ(findControlState(states, QStringLiteral("cbRotaryEnabled"))->visible, row.rotaryShown);
        EXPECT_EQ(findControlState(states, QStringLiteral("cbCylCorEnabled"))->visible, row.cylinderShown);
    }
    // The preference that showed the box in the second row now meets a device without the
    // correction, and the box must stay hidden.
    p.cylinder = false;
    Prefs asked;
    asked.showCylinderCorrectionOnMain = true;
    EXPECT_EQ(findControlState(DeviceControlTable::fit(p, device, DeviceControlTable::Options::fromPrefs(&asked)),
                               QStringLiteral("cbCylCorEnabled"))
                  ->visible,
              0)
        << "not without cylinder correction on the device";
}

TEST(DeviceControlTable, SecondLaserOnlyWithTwoInTheMask)
{
    for (int lasers : {1, 2}) {
        PanelProtocol p;
        // Sets the count and the mask together: 1 gives mask 1, and 2 gives mask 3.
        p.lasers = lasers;
        const ControlStates rows = DeviceControlTable::lasers(p);
        EXPECT_EQ(findControlState(rows, QStringLiteral("rbLaser2"))->visible, lasers == 2 ? 1 : 0);
        EXPECT_EQ(findControlState(rows, QStringLiteral("rbLaser1"))->checked, 1);
        // With a single laser the table checks its enable box. With two it gives -1, which is
        // neither checked nor unchecked.
        EXPECT_EQ(findControlState(rows, QStringLiteral("cbLaserEnabled"))->checked, lasers == 2 ? -1 : 1);
    }
}

TEST(DeviceControlTable, NoDeviceHidesTheDeviceControls)
{
    // Takes no protocol or profile, so these states hold whatever device was chosen before.
    const ControlStates rows = DeviceControlTable::noDevice();
    for (const char *name :
         {"pbSetOrigin", "sbMaterialHeight", "actionMachine_Settings", "rbLaser2", "menuCalibrate_Galvo_Lens"})
        EXPECT_EQ(findControlState(rows, QLatin1String(name))->visible, 0) << name;
    // The console dock is checked for being disabled, not for being hidden.
    EXPECT_EQ(findControlState(rows, QStringLiteral("dwConsole"))->enabled, 0);
}

} // namespace

namespace {

// A controller that answers only after the GUI thread's timer ticked (or 5 s passed).
class SlowStartProtocol : public FakeJobProtocol
{
public:
    // The flag is shared with the test: its timer sets it on the GUI thread while Start() reads it
    // on another, hence the atomic.
    explicit SlowStartProtocol(std::atomic<bool> *guiTicked) : guiTicked(guiTicked) {}
    bool Start() override
    {
        // True only if the tick arrives before the wait runs out. If selectDevice() blocked the
        // GUI thread, no timer could fire and the start would fail.
        return waitUntil([this] { return guiTicked->load(); }, 30000);
    }
    void SetConnection(Connection *c) override { connection = c; }
    std::atomic<bool> *guiTicked;
};

} // namespace

// The start waits on the controller while the window's timers go on; Cancel of its progress
// leaves the device chosen but not started.
TEST_F(DeviceSessionTest, TheStartRunsOffTheGuiThreadAndCanBeCancelled)
{
    std::atomic<bool> ticked{false};
    DeviceSession::Context c;
    c.createProtocol = [&](const QString &) -> Protocol * { return new SlowStartProtocol(&ticked); };
    c.createConnection = [](int kind, bool streaming) { return connectionForKind(kind, streaming); };
    c.prefs = &prefs;
    // Replaces the fixture's session, which is destroyed here before it has selected anything.
    session = std::make_unique<DeviceSession>(std::move(c));
    QTimer tick;
    // This runs only when the GUI thread handles events. Nothing in the test does so between
    // starting the timer and selectDevice(), so the tick has to come during the start.
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    {
        // Each selection has its own scripted progress in its own block, so the count of 1 below
        // belongs to this start alone.
        ScriptedProgress progress;
        tick.start(10);
        ASSERT_TRUE(session->selectDevice(&profile, QString(), true));
        EXPECT_TRUE(session->started()) << "the controller never heard from a GUI thread that froze";
        EXPECT_EQ(progress.record().made, 1);
        EXPECT_TRUE(progress.record().options.cancellable);
        EXPECT_EQ(progress.record().options.label, QStringLiteral("Connecting to GRBL..."));
    }
    // With the timer stopped and the flag cleared, the second Start() cannot succeed, so the
    // cancel does not race against a finished start.
    tick.stop();
    ticked = false;
    {
        ScriptedProgress progress;
        ScriptedProgress::cancelNow();
        // Still true after the cancel: the return value tells that the device was chosen, and
        // started() tells whether it runs.
        ASSERT_TRUE(session->selectDevice(&profile, QString(), true));
    }
    EXPECT_FALSE(session->started());
    ASSERT_NE(session->protocol(), nullptr);
    EXPECT_EQ(CurrentProtocol, session->protocol());
    EXPECT_EQ(session->protocol()->connection, nullptr) << "a cancelled start leaves no connection in use";
}
