// The Mvk fiber protocol over a recording board library: the galvo base's answers, connection
// and device settings, job lists, the job thread, control, framing, red light, inputs and axes.
#include "DeviceProfile.h"
#include "ExternalAxisSettings.h"
#include "FakeQrxLibrary.h"
#include "GalvoDeviceKeys.h"
#include "HandMadePlan.h"
#include "Protocol_MvkFiber.h"
#include "Protocol_MvkFiber_Thread.h"
#include "RecordedMessages.h"
#include "Rect2.h"
#include "RotarySettings.h"
#include "ScriptedProgress.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <limits>

#include <QElapsedTimer>
#include <QXmlStreamReader>

namespace {

// Hands out the single recorder that the loaded function table writes to. Scripted results and
// recorded calls live in it from one test to the next, so a test that doesn't use the fixture has
// to reset it by itself.
FakeQrxLibrary &board()
{
    return FakeQrxLibrary::get();
}

// The protocol on a started fake library with a 100 mm field.
class MvkFiber : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before the fake is installed, so that results or calls left by the test before
        // can't answer this one.
        board().reset();
        setQrxFakeLibrary(&FakeQrxLibrary::fill);
        // Puts the field centre at (50, 50). Plan points reach the board relative to it: (10, 10)
        // is expected there as (-40, -40).
        profile.Width = profile.Height = 100.0f;
    }
    void TearDown() override
    {
        // Destroyed while the fake is still installed: the destructor joins the job thread and
        // still calls release_card and free_dll through the table.
        mvk.reset();
        setQrxFakeLibrary(nullptr);
        setQrxLibraryPath(QString());
    }
    // Puts a new protocol into mvk, connects it and returns it. The profile is read here, so keys
    // a test wants honoured must be set before the call; a later change to the profile needs
    // another LoadDeviceSettings.
    Protocol_MvkFiber &start()
    {
        mvk = std::make_unique<Protocol_MvkFiber>();
        mvk->profile = &profile;
        mvk->msgCallback = &messages;
        mvk->LoadDeviceSettings();
        mvk->frameTraceMs = 0;
        // EXPECT and not ASSERT, because the fatal form returns without a value and can't be used
        // in a function that returns a reference.
        EXPECT_TRUE(mvk->Start());
        // Drops what the connection itself sent, such as acquire_card, so that a test finds just
        // the calls it caused.
        board().clearCalls();
        return *mvk;
    }
    // The calls between the first one named from and the next one named to.
    QStringList between(const QString &from, const QString &to)
    {
        // Both ends are looked up in one copy, so they belong to the same sequence even if another
        // thread records more in the meantime.
        const QStringList all = board().recorded();
        int a = -1;
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).startsWith(from + '(')) {
                a = i;
                break;
            }
        QStringList out;
        // The two bounding calls are left out. If from was not recorded, a stays -1 and the result
        // is empty; if to was not recorded, the result runs to the last call.
        for (int i = a + 1; a >= 0 && i < all.size() && !all.at(i).startsWith(to + '('); ++i)
            out << all.at(i);
        return out;
    }
    // Waits for the job's completion report. The board's outputs are restored after that report,
    // so a test that looks at them must wait for jobActive() to turn false as well.
    bool jobDone()
    {
        return waitUntil([&] { return messages.hasPrefix(0, QStringLiteral("Job completed in ")); });
    }

    // Declared before mvk so that they outlive it: members are destroyed in reverse order, and the
    // protocol holds plain pointers to both profile and messages.
    DeviceProfile profile;
    RecordedMessages messages;
    std::unique_ptr<Protocol_MvkFiber> mvk;
};

// Records the centre GenerateCuts hands on.
class CentreProbe : public Protocol_MvkFiber
{
public:
    using Protocol_MvkFiber::BuildJob;
    // Takes the place of the list building, so GenerateCuts can run to its end without a board.
    // Returning true lets it report success.
    bool BuildJob(CutBuilder *, const JobParameters &, QByteArray &, bool, const Point2 &c) override
    {
        centre = c;
        return true;
    }
    // Starts at a point that no case expects, so a BuildJob that was not reached fails the
    // comparison.
    Point2 centre{-1, -1};
};

// Counts in a given slice of calls, where board().count() looks at the whole record. The bracket
// added to the name keeps set_delay_mode from counting set_delay_mode_list as well; the comparison
// adds 0 or 1 per call.
int countOf(const QStringList &calls, const QString &name)
{
    int n = 0;
    for (const QString &c : calls)
        n += c.startsWith(name + '(');
    return n;
}

} // namespace

namespace {

// Builds the plan on the protocol; the calls between enable_laser and disable_laser.
QStringList buildPlan(Protocol_MvkFiber &p, const QVector<Shape *> &shapes, const JobParameters &params = {})
{
    CutBuilder builder;
    builder.output = shapes;
    QByteArray out;
    const bool built = p.GenerateCuts(&builder, params, out, false);
    // The shapes are the caller's. With the list emptied, the builder's destructor finds none of
    // them, whatever it does with its output, and the caller's Plan stays usable.
    builder.output.clear();
    EXPECT_TRUE(built);
    EXPECT_TRUE(out.isEmpty());
    // The record goes back to the last clearCalls(), and indexOf takes the first match. A test
    // that builds several plans on one protocol must clear in between, or it gets the first plan's
    // calls again.
    const QStringList all = board().recorded();
    const int a = all.indexOf(QStringLiteral("enable_laser()"));
    const int b = all.indexOf(QStringLiteral("disable_laser()"));
    // With enable_laser at 3 and disable_laser at 10 this gives the six calls 4 to 9. If either is
    // missing the result is empty, since b is then -1 or a fails its own test. The parking move
    // follows disable_laser and so is not in the slice.
    return a >= 0 && b > a ? all.mid(a + 1, b - a - 1) : QStringList();
}

} // namespace

// Galvo base.

// Jobs only: the centre GenerateCuts hands to BuildJob. That frames and previews trace around the
// same centre is checked on the board (MvkBoardValues).
TEST(GalvoProtocolLayer, JobsCentreOnTheFieldWidthAndTheStoredAreaBecomesTheSquareLens)
{
    // The centre is half the field width on both axes: 110 / 2 = 55, whether the stored height is
    // 80, 110 or 300. The reset row expects 50, because ResetGalvoCorrection sets the field size
    // to 100 although the profile still says 110.
    struct Case
    {
        float width, height;
        bool reset;
        Point2 centre;
    } cases[] = {
        {110, 110, false, {55, 55}},
        {110, 80, false, {55, 55}},
        {110, 300, false, {55, 55}},
        {110, 80, true, {50, 50}},
    };
    for (const Case &c : cases) {
        DeviceProfile profile;
        profile.Width = c.width;
        profile.Height = c.height;
        CentreProbe p;
        p.profile = &profile;
        p.LoadDeviceSettings();
        if (c.reset)
            EXPECT_EQ(p.ResetGalvoCorrection(), 0);
        // An empty plan is enough, as CentreProbe's BuildJob doesn't look at it.
        CutBuilder plan;
        QByteArray out;
        EXPECT_TRUE(p.GenerateCuts(&plan, JobParameters(), out, false));
        EXPECT_EQ(p.centre.x, c.centre.x) << c.width << " x " << c.height;
        EXPECT_EQ(p.centre.y, c.centre.y) << c.width << " x " << c.height;
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(profile.Width, c.width);
        // The height is rewritten in the profile itself: 110 x 80 comes back as 110 x 110. This
        // holds in the reset row too, so the reset leaves the stored size alone.
        EXPECT_EQ(profile.Height, c.width) << "the work area is the lens's square";
    }
}

TEST(GalvoProtocolLayer, ResetForgetsTheCorrectionHeldButNotTheProfiles)
{
    DeviceProfile profile;
    // This and the values below all differ from what the reset restores (150 against 100, 3
    // against 0, 1.1 against 1), so a value that was not reset shows.
    profile.Width = 150;
    profile.SetString("CorrectionFile", QStringLiteral("/lens.cor"));
    profile.SetBool("Galvo_1_is_X", false);
    profile.SetFloat("FieldAngle", 3.0f);
    profile.SetFloat("Galvo_2_Skew", 1.1f);
    Protocol_MvkFiber p;
    p.profile = &profile;
    p.LoadDeviceSettings();
    // Proves that the key was loaded at all; otherwise the empty string expected after the reset
    // would show nothing.
    EXPECT_EQ(p.CorrectionFile, QStringLiteral("/lens.cor"));
    p.ResetGalvoCorrection();
    EXPECT_TRUE(p.CorrectionFile.isEmpty());
    EXPECT_TRUE(p.Galvo_1_is_X);
    EXPECT_EQ(p.FieldAngle, 0.0f);
    EXPECT_EQ(p.Galvo_2_Skew, 1.0f);
    EXPECT_EQ(p.fieldSize, 100.0f);
    // Asks the profile and not the protocol: the reset changes the members in memory, and the
    // stored key is still there for a later load.
    QString kept;
    EXPECT_TRUE(profile.GetString("CorrectionFile", kept));
    EXPECT_EQ(kept, QStringLiteral("/lens.cor"));
}

TEST(GalvoProtocolLayer, CapabilityAnswers)
{
    // No profile and no Start(): these answers must come from the protocol's own members, as they
    // are asked for before any device is connected.
    Protocol_MvkFiber p;
    for (int kind : {0, 1})
        EXPECT_TRUE(p.SupportsRotaryAxis(kind)) << kind;
    for (int kind : {2, 3, 4, -1, -2147483647})
        EXPECT_FALSE(p.SupportsRotaryAxis(kind)) << kind;
    for (int n : {0, 1, 7})
        EXPECT_EQ(p.RotaryAxisUnits(n), 2);
    for (int type : {0, 1, 2, 3}) {
        p.Laser_Type = type;
        EXPECT_EQ(p.FinePulseWidth(), type == 2) << type;
        // Exactly one of the two is true for a type: 2 has the fine pulse width, while 0, 1 and 3
        // have adjustable power.
        EXPECT_NE(p.FinePulseWidth(), p.PowerAdjustable()) << type;
    }
    EXPECT_TRUE(p.IsGalvo());
    EXPECT_TRUE(p.NoOutlineFrame());
    EXPECT_TRUE(p.SupportsCylinderCorrection());
    EXPECT_FALSE(p.CanSaveJobFile());
    EXPECT_NE(p.SendJob("bytes", 0, false), Protocol::TransferDone) << "no bytes are ever sent";
    EXPECT_TRUE(p.SupportsSecondLaserOption());
    EXPECT_FALSE(p.HasSecondLaser());
    // The option is offered in either case, but a second laser counts as present once a port bit
    // is assigned to it.
    p.ChooseLaser2PortBit = 3;
    EXPECT_TRUE(p.HasSecondLaser());
}

TEST(GalvoProtocolLayer, PulseWidthOnUvAndOnTheTwoMopaSources)
{
    // Type 2 supports it even with the flag off. Type 1 needs both a fiber value of 1 or 3 and the
    // flag: {1, 3, true} passes, {1, 3, false} and {1, 2, true} don't. For types 0 and 3 the flag
    // and a matching fiber value change nothing.
    struct Case
    {
        int type, fiber;
        bool qpw, expected;
    } cases[] = {
        {2, 0, false, true}, {1, 1, true, true}, {1, 3, true, true}, {1, 3, false, false},
        {1, 2, true, false}, {0, 1, true, false}, {3, 3, true, false},
    };
    Protocol_MvkFiber p;
    for (const Case &c : cases) {
        p.Laser_Type = c.type;
        p.Laser_FiberType = c.fiber;
        p.Laser_QPulseWidthEnabled = c.qpw;
        EXPECT_EQ(p.SupportsPulseWidth(), c.expected) << c.type << "/" << c.fiber << "/" << c.qpw;
    }
}

TEST(GalvoProtocolLayer, ExternalAxisKeys)
{
    Protocol_MvkFiber p;
    ExternalAxisSettings s;
    // A marker that is no default, used to tell whether a read touched the record.
    s.axis = 9;
    EXPECT_FALSE(p.GetExternalAxisSettings(s, 0)) << "no profile";
    DeviceProfile profile;
    p.profile = &profile;
    // The valid axis indices are 0 and 1. A refused write must also leave the profile without
    // keys, which the empty Settings below confirm.
    EXPECT_FALSE(p.GetExternalAxisSettings(s, 2));
    EXPECT_FALSE(p.SetExternalAxisSettings(s, -1));
    EXPECT_TRUE(profile.Settings.isEmpty());
    // Success here doesn't mean that anything was read. A caller must fill the record with its own
    // defaults first, as absent keys leave the fields alone.
    EXPECT_TRUE(p.GetExternalAxisSettings(s, 1)) << "no keys: the record as it was";
    EXPECT_EQ(s.axis, 9);

    ExternalAxisSettings w;
    w.axis = 1;
    // 12.5 has an exact binary form, so it survives the way from float to a JSON double and back
    // and can be compared with ==.
    w.steps = 12.5f;
    w.homeTimeout = 7;
    w.doHome = true;
    w.reverse = true;
    EXPECT_TRUE(p.SetExternalAxisSettings(w, 1));
    EXPECT_EQ(profile.Settings.value("external1_Steps").toDouble(), 12.5);
    EXPECT_EQ(profile.Settings.value("external1_HomeTimeout").toInt(), 7);
    EXPECT_TRUE(profile.Settings.value("external1_DoHome").toBool());
    // The record is written whole: five fields were set above, yet twelve keys are stored.
    EXPECT_EQ(profile.Settings.size(), 12);
    ExternalAxisSettings r;
    EXPECT_TRUE(p.GetExternalAxisSettings(r, 1));
    EXPECT_EQ(r.steps, 12.5f);
    EXPECT_EQ(r.homeTimeout, 7);
    EXPECT_TRUE(r.doHome);
    EXPECT_TRUE(r.reverse);
    // r still holds axis 1 from the read above. A read of axis 0 that finds no keys leaves it at
    // 1, so the condition becomes true only if some key for axis 0 had been written.
    EXPECT_FALSE(p.GetExternalAxisSettings(r, 0) && r.axis != 1) << "axis 0 keys untouched";
}

TEST(GalvoProtocolLayer, GalvoRotaryDefaultsAndRoundTrip)
{
    Protocol_MvkFiber p;
    RotarySettings s;
    EXPECT_FALSE(p.GetGalvoRotarySettings(s));
    DeviceProfile profile;
    p.profile = &profile;
    // Set to values other than the defaults, because this read, unlike the one for the external
    // axis, must overwrite the fields when the profile has no keys.
    s.axis = 1;
    s.homeSpeed = 1;
    EXPECT_TRUE(p.GetGalvoRotarySettings(s));
    EXPECT_EQ(s.axis, 0);
    EXPECT_EQ(s.stepsPerRotation, 5000.0f);
    EXPECT_EQ(s.homeSpeed, 500);
    EXPECT_EQ(s.homeTimeout, 10);
    EXPECT_TRUE(s.isRotary);
    EXPECT_EQ(s.outputCenter, -1.0f);
    s.splitSizeMm = 7.5f;
    s.homeSpeed = 99; // not kept
    EXPECT_TRUE(p.SetGalvoRotarySettings(s));
    EXPECT_EQ(profile.Settings.size(), 17);
    RotarySettings back;
    EXPECT_TRUE(p.GetGalvoRotarySettings(back));
    EXPECT_EQ(back.splitSizeMm, 7.5f);
    // The 99 written above is gone: the home speed is not among the 17 keys, so a read gives the
    // default 500 again.
    EXPECT_EQ(back.homeSpeed, 500);

    // Starts as true so that the false expected below must have been written by the call.
    bool on = true;
    int axis = 0;
    float steps = 0, diameter = 0;
    EXPECT_TRUE(p.GetRotarySettings(on, axis, steps, diameter));
    EXPECT_FALSE(on);
    EXPECT_EQ(steps, 5000.0f) << "one rotarySteps key for both records";
}

// Loader.

TEST(QrxLoader, MissingLibraryIsRetriedAndFakeLoadsOnce)
{
    // The fake and the path are settings of the whole process. This test runs without the fixture,
    // so it sets both here and puts them back at its end.
    setQrxFakeLibrary(nullptr);
    setQrxLibraryPath(QStringLiteral("/nonexistent/libqrx2dllx64.so"));
    EXPECT_EQ(loadQrxLibrary(), -1);
    EXPECT_FALSE(qrxApi().loaded);
    EXPECT_EQ(loadQrxLibrary(), -1) << "tried again";
    unloadQrxLibrary(); // nothing loaded: nothing happens
    EXPECT_FALSE(qrxApi().loaded);

    board().reset();
    setQrxFakeLibrary(&FakeQrxLibrary::fill);
    EXPECT_EQ(loadQrxLibrary(), 0);
    // Kept to compare after the second load: the answer -2 means already loaded, and the table
    // must be the same as before.
    const auto init = qrxApi().init_dll;
    EXPECT_EQ(loadQrxLibrary(), -2);
    EXPECT_EQ(qrxApi().init_dll, init);
    unloadQrxLibrary();
    EXPECT_FALSE(qrxApi().loaded);
    EXPECT_EQ(loadQrxLibrary(), 0);
    unloadQrxLibrary();
    setQrxFakeLibrary(nullptr);
    setQrxLibraryPath(QString());
    // Counts the slots of the table and not the ones filled, so it can be asked with nothing
    // loaded.
    EXPECT_EQ(QrxApi::entryCount(), 193);
}

TEST(QrxLoader, TheBuiltLibraryFillsEveryEntryButTheMissingPair)
{
    setQrxFakeLibrary(nullptr);
    setQrxLibraryPath(QStringLiteral(ZT_QRX_LIBRARY));
    // Must be fatal: the lines below call through pointers in the table, which are null if the
    // load failed.
    ASSERT_EQ(loadQrxLibrary(), 0);
    // 191 of the 193 slots. The two left null are write_da_x and n_write_da_x, so code that wants
    // either must test the pointer first; the list form write_da_x_list is there.
    EXPECT_EQ(qrxApi().setEntryCount(), 191);
    EXPECT_EQ(qrxApi().write_da_x, nullptr);
    EXPECT_EQ(qrxApi().n_write_da_x, nullptr);
    EXPECT_NE(qrxApi().write_da_x_list, nullptr);
    EXPECT_NE(qrxApi().n_eth_get_static_ip, nullptr);
    // Not started: the library answers without a card.
    EXPECT_EQ(qrxApi().read_io_port(), 0xFFFF);
    EXPECT_EQ(loadQrxLibrary(), -2);
    unloadQrxLibrary();
    EXPECT_FALSE(qrxApi().loaded);
    ASSERT_EQ(loadQrxLibrary(), 0) << "loaded anew";
    EXPECT_EQ(qrxApi().setEntryCount(), 191);
    unloadQrxLibrary();
    setQrxLibraryPath(QString());
}

TEST_F(MvkFiber, StartWithoutTheLibraryFailsAndMakesNoThread)
{
    // SetUp installed the fake, which would otherwise be loaded in place of the path given below.
    setQrxFakeLibrary(nullptr);
    setQrxLibraryPath(QStringLiteral("/nonexistent/libqrx2dllx64.so"));
    Protocol_MvkFiber p;
    p.profile = &profile;
    EXPECT_FALSE(p.Start());
    EXPECT_FALSE(p.thread);
    EXPECT_FALSE(p.IsConnected());
    EXPECT_FALSE(p.libraryLoaded);
}

TEST_F(MvkFiber, SecondProtocolCannotTakeTheLoadedLibrary)
{
    start();
    Protocol_MvkFiber second;
    // There is one function table for the process, and the protocol made by start() holds it. The
    // loader answers -2 to a second load, and Start() must take that as a failure and not share
    // the table.
    EXPECT_FALSE(second.Start());
    EXPECT_FALSE(second.thread);
}

// Connection and device settings.

TEST_F(MvkFiber, EmptyProfileLoadsTheConstructionValues)
{
    Protocol_MvkFiber p;
    p.profile = &profile;
    // Not the fixture's 100, so that a field size which had merely stayed at 100 would show.
    profile.Width = 110.0f;
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.RedLightBlanking);
    EXPECT_EQ(p.FrameSpeed, 4000.0f);
    EXPECT_EQ(p.MaxSpeed, 7000.0f);
    EXPECT_EQ(p.Default_MinJumpDelay, 200);
    EXPECT_EQ(p.Default_MaxJumpDelay, 400);
    EXPECT_EQ(p.Laser_Type, 1);
    EXPECT_EQ(p.Laser_OpenMODelay, 8000.0f);
    EXPECT_EQ(p.RedLightPortBit, -1);
    EXPECT_TRUE(p.DoorProtectBitHigh);
    EXPECT_EQ(p.RedDotScaleX, 1.0f);
    EXPECT_EQ(p.fieldSize, 110.0f);
    // The second load is on the same object: keys that now exist must replace the values the first
    // load left in the members.
    profile.SetBool("RedLightBlanking", false);
    profile.SetInt("BusyPortBit", 4);
    p.LoadDeviceSettings();
    EXPECT_FALSE(p.RedLightBlanking);
    EXPECT_EQ(p.BusyPortBit, 4);
}

TEST(MvkSettings, ConstructionValuesAreTheKeyDefaults)
{
    Protocol_MvkFiber p;
    std::vector<std::pair<const char *, double>> rows;
    // Widens bool, int and float to double so that one loop can compare them. A float default must
    // therefore have an exact binary form: 1.5 would match its key, while 0.1f widened is no
    // longer 0.1.
    auto row = [&](const char *key, double value) { rows.emplace_back(key, value); };
    row("FrameSpeed", p.FrameSpeed);
    row("MaxSpeed", p.MaxSpeed);
    row("Default_LaserOn_TC", p.Default_LaserOn_TC);
    row("Default_LaserOff_TC", p.Default_LaserOff_TC);
    row("Default_End_TC", p.Default_End_TC);
    row("Default_Polygon_TC", p.Default_Polygon_TC);
    row("Default_JumpSpeed", p.Default_JumpSpeed);
    row("Default_MinJumpDelay", p.Default_MinJumpDelay);
    row("Default_MaxJumpDelay", p.Default_MaxJumpDelay);
    row("Default_MaxJumpDistance", p.Default_MaxJumpDistance);
    row("Galvo_1_is_X", p.Galvo_1_is_X);
    row("FieldOffsetX", p.FieldOffsetX);
    row("FieldAngle", p.FieldAngle);
    row("Galvo_2_Sign", p.Galvo_2_Sign);
    row("Galvo_1_Scale", p.Galvo_1_Scale);
    row("Galvo_2_Trapezoid", p.Galvo_2_Trapezoid);
    row("Laser_Type", p.Laser_Type);
    row("Laser_FiberType", p.Laser_FiberType);
    row("Laser_OpenMODelay", p.Laser_OpenMODelay);
    row("Laser_QPulseWidthEnabled", p.Laser_QPulseWidthEnabled);
    row("ReadyPortBit", p.ReadyPortBit);
    row("BusyPortBit", p.BusyPortBit);
    row("RedLightPortBit", p.RedLightPortBit);
    row("StartFramePortBit", p.StartFramePortBit);
    row("StartMarkPortBit", p.StartMarkPortBit);
    row("StopMarkPortBit", p.StopMarkPortBit);
    row("DoorProtectPortBit", p.DoorProtectPortBit);
    row("ChooseLaser2PortBit", p.ChooseLaser2PortBit);
    row("ReadyBitHigh", p.ReadyBitHigh);
    row("DoorProtectBitHigh", p.DoorProtectBitHigh);
    row("ChooseLaser2BitHigh", p.ChooseLaser2BitHigh);
    row("RedLightAlways", p.RedLightAlways);
    row("RedLightJumpDelay", p.RedLightJumpDelay);
    row("RedDotOffsetY", p.RedDotOffsetY);
    row("RedDotScaleX", p.RedDotScaleX);
    row("RedDotRestY", p.RedDotRestY);
    for (const auto &r : rows)
        EXPECT_EQ(galvoKeyDefault(QLatin1String(r.first)).toVariant().toDouble(), r.second) << r.first;
    // The one Mvk difference from the table: blanking is on unless the profile says otherwise.
    EXPECT_FALSE(galvoKeyDefault(QStringLiteral("RedLightBlanking")).toBool());
    EXPECT_TRUE(p.RedLightBlanking);
}

TEST_F(MvkFiber, ConnectionBringsUpTheLibraryAndCardZero)
{
    struct Case
    {
        // An init result of 0 and one of 0x240000 both lead to a connection, 5 does not. The
        // search for cards is skipped when the library already has one assigned, since acquiring
        // it is all that is left to do.
        const char *name;
        int initResult, assignedBefore;
        bool connects;
        int searches;
    } cases[] = {
        {"fresh", 0, 0, true, 1},
        {"already initialised", 0x240000, 0, true, 1},
        {"cards already assigned", 0, 1, true, 0},
        {"init fails", 5, 0, false, 0},
    };
    for (const Case &c : cases) {
        board().reset();
        board().initResult = c.initResult;
        board().cardsAssigned = c.assignedBefore;
        // Lives for one case: its destructor unloads the library, which the next case's Start()
        // has to load again.
        Protocol_MvkFiber p;
        p.profile = &profile;
        EXPECT_EQ(p.Start(), c.connects) << c.name;
        EXPECT_EQ(board().count("search_cards"), c.searches) << c.name;
        if (c.connects) {
            // only() keeps the calls in the order they were made, so this also checks that the
            // card is acquired before it is selected and selected before the first move.
            EXPECT_EQ(board().only({"acquire_card", "select_card", "goto_xy"}),
                      (QStringList{"acquire_card(0)", "select_card(0)", "goto_xy(0, 0)"}))
                << c.name;
        } else {
            EXPECT_FALSE(p.IsConnected());
            // One attempt came from Start() and one from the IsConnected() just above, so the
            // order of these two lines matters.
            EXPECT_EQ(board().count("init_dll"), 2) << "tried again";
        }
    }
}

TEST_F(MvkFiber, NoCardOrRefusedCardIsNoConnection)
{
    board().cardsFound = 0;
    Protocol_MvkFiber p;
    p.profile = &profile;
    EXPECT_FALSE(p.Start());
    // Without a card found, the acquire step is not even tried.
    EXPECT_EQ(board().count("acquire_card"), 0);
    board().cardsFound = 1;
    board().acquireResult = 0x220003;
    // IsConnected() is more than a question: while there is no connection it tries to make one,
    // here getting as far as the refused acquire_card.
    EXPECT_FALSE(p.IsConnected());
    board().acquireResult = 0;
    EXPECT_TRUE(p.IsConnected()) << "taken up on the next poll";
}

TEST_F(MvkFiber, CardLostReleasesCardZeroAndRemovesEveryCard)
{
    board().cardsFound = 2;
    Protocol_MvkFiber &p = start();
    // Each of these status codes means that the card is gone. The protocol then gives up card 0,
    // which it had acquired, and removes both cards the search found, so that the next poll starts
    // with a new search.
    for (int code : {1, 0x200001, 0x220003, 0x220004, 0x220008, 0x230004}) {
        board().clearCalls();
        board().statusResult = code;
        EXPECT_FALSE(p.IsConnected()) << code;
        EXPECT_EQ(board().only({"release_card", "remove_card"}),
                  (QStringList{"release_card(0)", "remove_card(0)", "remove_card(1)"}))
            << code;
        EXPECT_FALSE(p.cardAcquired);
        board().statusResult = 0;
        EXPECT_TRUE(p.IsConnected());
        EXPECT_EQ(board().count("init_dll"), 0) << "the library stays initialised";
    }
    board().clearCalls();
    // Contrast to the codes above: the answer is still not connected, but the card stays acquired
    // and nothing is released.
    board().statusResult = 0x230000; // a plain failure
    EXPECT_FALSE(p.IsConnected());
    EXPECT_EQ(board().count("release_card"), 0);
    EXPECT_TRUE(p.cardAcquired);
}

TEST_F(MvkFiber, DeviceSettingsReachTheBoard)
{
    // Factors a float holds exactly, so the doubles on the wire read as typed.
    struct Case
    {
        // The scale goes out as a percentage, 1.25 as 125, and the other factors unchanged.
        // Arguments come in pairs with the X galvo first, so swapping the galvos turns (125, 150)
        // into (150, 125) and does the same to the other three pairs. A sign of -1 sets the
        // reversal flag, -0.99 does not.
        const char *name;
        bool galvo1IsX;
        float sign1;
        QString scanahead, correction;
    } cases[] = {
        {"galvo 1 on X", true, 1.0f, "set_scanahead_params(100, 0, 0, 0, 0, 0, 0)",
         "set_manual_correction_params(125, 150, 0.875, 1.125, 0.9375, 1.0625, 0.96875, 1.03125)"},
        {"galvo 2 on X", false, 1.0f, "set_scanahead_params(100, 1, 0, 0, 0, 0, 0)",
         "set_manual_correction_params(150, 125, 1.125, 0.875, 1.0625, 0.9375, 1.03125, 0.96875)"},
        {"galvo 1 reversed", true, -1.0f, "set_scanahead_params(100, 0, 1, 0, 0, 0, 0)", ""},
        {"nearly reversed is not", true, -0.99f, "set_scanahead_params(100, 0, 0, 0, 0, 0, 0)", ""},
    };
    for (const Case &c : cases) {
        // The keys are set before start(), which is where the profile is loaded.
        profile.SetBool("Galvo_1_is_X", c.galvo1IsX);
        profile.SetFloat("Galvo_1_Sign", c.sign1);
        profile.SetFloat("Galvo_1_Scale", 1.25f);
        profile.SetFloat("Galvo_2_Scale", 1.5f);
        profile.SetFloat("Galvo_1_Bulge", 0.875f);
        profile.SetFloat("Galvo_2_Bulge", 1.125f);
        profile.SetFloat("Galvo_1_Skew", 0.9375f);
        profile.SetFloat("Galvo_2_Skew", 1.0625f);
        profile.SetFloat("Galvo_1_Trapezoid", 0.96875f);
        profile.SetFloat("Galvo_2_Trapezoid", 1.03125f);
        Protocol_MvkFiber &p = start();
        // Called directly, because start() cleared the record before it returned.
        p.applyDeviceSettings(true, false);
        const QStringList calls = board().recorded();
        EXPECT_TRUE(calls.contains(c.scanahead)) << c.name << ": " << qPrintable(calls.join(' '));
        if (!c.correction.isEmpty())
            EXPECT_TRUE(calls.contains(c.correction)) << c.name << ": " << qPrintable(calls.join(' '));
        EXPECT_EQ(calls.mid(calls.size() - 3),
                  (QStringList{"set_jump_speed(4000)", "set_mark_speed(4000)", "home_position(0, 0)"}));
        mvk.reset();
    }
}

TEST_F(MvkFiber, NothingIsSentWhileAJobIsPending)
{
    Protocol_MvkFiber &p = start();
    // Keeps the list reported as running for a million polls, far longer than the test, so the job
    // stays pending until Stop() ends it.
    board().runPollsPerList = 1000000;
    Plan plan;
    plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
    buildPlan(p, plan.shapes);
    board().clearCalls();
    p.applyDeviceSettings(true, false);
    EXPECT_TRUE(board().recorded().isEmpty());
    EXPECT_FALSE(p.ShowTightFrame({{0, 0}, {1, 0}}, JobParameters(), 0, 0, false, false));
    EXPECT_FALSE(p.MoveExternalAxis(0, 1, 2, 3, 4, true));
    // Ends the job that would otherwise go on; jobDone() can't succeed before it.
    EXPECT_TRUE(p.Stop());
    EXPECT_TRUE(jobDone());
}

TEST_F(MvkFiber, LaserSourceModes)
{
    struct Case
    {
        int type; // -1: no key
        int fiber;
        // Type 1 depends on the fiber value: 1 and 3 give mode 3 with a Q-switch delay, 2 gives
        // mode 2 without one. The 8000 is the construction value of Laser_OpenMODelay, as no key
        // sets it here.
        QStringList expected;
    } cases[] = {
        {1, 3, {"set_laser_mode(3, 0)", "set_qswitch_delay(8000)"}},
        {1, 1, {"set_laser_mode(3, 0)", "set_qswitch_delay(8000)"}},
        {1, 2, {"set_laser_mode(2, 0)"}},
        {0, 0, {"set_laser_mode(0, 0)"}},
        {2, 0, {"set_laser_mode(4, 0)"}},
        {3, 0, {"set_laser_mode(2, 0)"}},
        {-1, 0, {"set_laser_mode(2, 0)"}},
    };
    for (const Case &c : cases) {
        // Emptied for each case, or the row without a type key would still find the one from the
        // row before.
        profile.Settings = QJsonObject();
        if (c.type >= 0)
            profile.SetInt("Laser_Type", c.type);
        profile.SetInt("Laser_FiberType", c.fiber);
        Protocol_MvkFiber &p = start();
        p.Laser_Type = 0; // a missing key means fiber, whatever was loaded before
        p.applyDeviceSettings(true, false);
        EXPECT_EQ(board().only({"set_laser_mode", "set_qswitch_delay"}), c.expected) << c.type << "/" << c.fiber;
        mvk.reset();
    }
}

// Jobs.


TEST_F(MvkFiber, LayerPowerAndPulsesBySource)
{
    struct Case
    {
        int type;
        QStringList expected;
    } cases[] = {
        // The period and pulse length in nanoseconds: whole microseconds would put 60 kHz at 62.5.
        {1, {"set_laser_power(50)", "set_laser_pulses(50000, 25000, 200)"}},
        {0, {"write_da_x_list(1, 50)", "set_laser_pulses(50000, 25000, 0)"}},
        // The UV pulse length is microseconds, as it always went out.
        {2, {"set_laser_pulses(50000, 200000, 0)"}},
        {3, {}},
    };
    for (const Case &c : cases) {
        profile.SetInt("Laser_Type", c.type);
        Protocol_MvkFiber &p = start();
        Plan plan;
        CutSetting *s = plan.setting("Mark", 0, 9000.0f, 50.0f);
        // 20000 Hz is a period of 50000 ns. For types 0 and 1 the pulse length follows the power:
        // 50 % of 50000 is 25000. For type 2 it comes from QPulseWidth instead: 200 µs is 200000
        // ns.
        s->subLayers.first().frequency = 20000;
        s->subLayers.first().QPulseWidth = 200.0f;
        plan.path(s, {{10, 10}, {20, 10}}, false);
        const QStringList calls = buildPlan(p, plan.shapes);
        // Compares just as many calls as the row lists, because more output writes can follow when
        // the list is closed. For type 3 the slice is empty and proves nothing, which is why the
        // counts below are checked too.
        EXPECT_EQ(FakeQrxLibrary::get().only({"set_laser_power", "set_laser_pulses", "write_da_x_list"})
                      .mid(0, c.expected.size()),
                  c.expected)
            << c.type;
        if (c.type == 3)
            EXPECT_EQ(countOf(calls, "set_laser_pulses") + countOf(calls, "set_laser_power"), 0);
        // The layer asks for 9000 mm/s, above the 7000 that MaxSpeed has by default.
        EXPECT_TRUE(calls.contains("set_mark_speed(7000)")) << "capped at MaxSpeed";
        mvk.reset();
    }
}

// A layer read from a project file that holds values no editor offers reaches the board held to
// the editors' ranges: 150 % is 100 %, -10 % is 0 %, a speed of 0 or less or one that is no number
// is the default 100 mm/s (not the slowest 0.02 mm/s, a crawl with the beam on), negative delays
// are 0.
TEST_F(MvkFiber, HostileProjectValuesReachTheBoardHeld)
{
    // In the last row LaserOn_TC is the one delay that may go below zero: -30000 is held to
    // -20000, while -10 becomes 0 for the other three.
    struct Row
    {
        const char *elements;
        QStringList expected;
    } rows[] = {
        {"<maxPower Value=\"150\"/><speed Value=\"-10\"/>", {"set_laser_power(100)", "set_mark_speed(100)"}},
        {"<maxPower Value=\"-10\"/><speed Value=\"nan\"/>", {"set_laser_power(0)", "set_mark_speed(100)"}},
        {"<maxPower Value=\"inf\"/><speed Value=\"1e9\"/>", {"set_laser_power(100)", "set_mark_speed(7000)"}},
        {"<OverrideGalvoTimings Value=\"1\"/><End_TC Value=\"-10\"/><Polygon_TC Value=\"-10\"/>"
         "<LaserOn_TC Value=\"-30000\"/><LaserOff_TC Value=\"-10\"/>",
         {"set_scanner_delays(0, 0)", "set_laser_delays(-20000, 0)"}},
    };
    profile.SetInt("Laser_Type", 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.elements);
        Protocol_MvkFiber &p = start();
        Plan plan;
        CutSetting *s = plan.setting("Mark", 0, 100.0f, 50.0f);
        // Goes through the reader that a project file goes through, so its limits apply, which
        // setting the fields directly would bypass.
        QXmlStreamReader r("<CutSetting type=\"Cut\"><index Value=\"0\"/>" + QByteArray(row.elements)
                           + "</CutSetting>");
        // Moves the reader onto the CutSetting element, where readXml expects to begin.
        r.readNextStartElement();
        CutSetting::readXml(r, s);
        plan.path(s, {{10, 10}, {20, 10}}, false);
        const QStringList calls = buildPlan(p, plan.shapes);
        // Looks for the named calls alone; the other calls of the layer are free to change without
        // touching this test.
        for (const QString &call : row.expected)
            EXPECT_TRUE(calls.contains(call)) << call.toStdString() << "\n" << calls.join('\n').toStdString();
        mvk.reset();
    }
}

// The writer holds what it is given too, not only what a file gave: a NaN power or a speed of
// zero or less once went to the board as it stood (a clamp lets NaN through).
TEST_F(MvkFiber, ValuesGivenDirectlyAreHeldToTheirFields)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        // Here a speed that is NaN, zero or negative goes to the lowest value, not to the reader's
        // default of 100: 0.02f widened to double prints as 0.01999999955. NaN power counts as 0.
        // The pulse length follows the held power, so 0 % gives 0 and 150 %, held to 100, gives
        // the full period of 50000.
        float power, speed, qpulse;
        QStringList expected;
    } rows[] = {
        {nan, -10.0f, nan, {"set_laser_power(0)", "set_mark_speed(0.01999999955)", "set_laser_pulses(50000, 0, 0)"}},
        {-10.0f, 0.0f, -5.0f, {"set_laser_power(0)", "set_mark_speed(0.01999999955)", "set_laser_pulses(50000, 0, 0)"}},
        {150.0f, nan, 1e9f, {"set_laser_power(100)", "set_mark_speed(0.01999999955)", "set_laser_pulses(50000, 50000, 65535)"}},
    };
    profile.SetInt("Laser_Type", 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.power << " " << row.speed << " " << row.qpulse);
        Protocol_MvkFiber &p = start();
        Plan plan;
        CutSetting *s = plan.setting("Mark", 0, 100.0f, 50.0f);
        // Written straight into the sublayer, past the limits of the file reader, so that what
        // holds the values has to be the code that writes the list.
        SubLayer &l = s->subLayers.first();
        l.maxPower = row.power;
        l.speed = row.speed;
        l.QPulseWidth = row.qpulse;
        plan.path(s, {{10, 10}, {20, 10}}, false);
        const QStringList calls = buildPlan(p, plan.shapes);
        for (const QString &call : row.expected)
            EXPECT_TRUE(calls.contains(call)) << call.toStdString() << "\n" << calls.join('\n').toStdString();
        mvk.reset();
    }
}

TEST_F(MvkFiber, LayerTimingsFromTheLayerOrTheDevice)
{
    Protocol_MvkFiber &p = start();
    Plan plan;
    CutSetting *own = plan.setting("Own", 0, 100.0f, 20.0f);
    SubLayer &l = own->subLayers.first();
    // Without this flag the layer's own timings below would be ignored in favour of the device's,
    // as they are for the second layer.
    l.OverrideGalvoTimings = true;
    l.JumpSpeed = 3000.0f;
    l.MinJumpDelay = 11;
    l.MaxJumpDelay = 22;
    l.JumpDistLimit = 5.0f;
    l.End_TC = 33;
    l.Polygon_TC = 44;
    l.LaserOn_TC = 55;
    l.LaserOff_TC = 66;
    CutSetting *device = plan.setting("Device", 0, 100.0f, 20.0f);
    // Two paths share the first layer and one uses the second. Three paths must give two timing
    // blocks, so the block belongs to the change of layer and not to the path.
    plan.path(own, {{0, 0}, {1, 0}}, false);
    plan.path(own, {{0, 1}, {1, 1}}, false);
    plan.path(device, {{0, 2}, {1, 2}}, false);
    const QStringList calls = buildPlan(p, plan.shapes);
    // The jump delays go into the list with the layer, not into the card's state at once.
    EXPECT_EQ(FakeQrxLibrary::get().only(
                  {"set_delay_mode", "set_delay_mode_list", "set_scanner_delays", "set_laser_delays"}),
              (QStringList{"set_delay_mode_list(1, 11, 22, 5)", "set_scanner_delays(33, 44)",
                           "set_laser_delays(55, 66)", "set_delay_mode_list(1, 200, 400, 10)",
                           "set_scanner_delays(100, 100)", "set_laser_delays(100, 100)"}))
        << "one block per layer";
    // One per layer; the jump speed is part of the same block.
    EXPECT_EQ(countOf(calls, "set_jump_speed"), 2);
    EXPECT_TRUE(calls.contains("set_jump_speed(3000)"));
}

TEST_F(MvkFiber, ClosedSquareTwicePassesWithOneJump)
{
    Protocol_MvkFiber &p = start();
    Plan plan;
    CutSetting *s = plan.setting("Cut", 0, 100.0f, 50.0f, 2);
    plan.path(s, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    const QStringList calls = buildPlan(p, plan.shapes);
    EXPECT_EQ(countOf(calls, "jump_abs"), 1);
    // Each pass marks three sides to the next corner and one back to the start, 4 x 2 = 8. The
    // first pass ends where the second begins, so the second needs no jump.
    EXPECT_EQ(countOf(calls, "mark_abs"), 8);
    EXPECT_TRUE(calls.contains("jump_abs(-40, -40)")) << "relative to the field centre";
    EXPECT_TRUE(calls.contains("mark_abs(-20, -40)"));
    // The list ends parked at the rest position, then closes; the thread is armed.
    const QStringList all = board().recorded();
    // Checks the order at the end of the list: the laser is disabled before the parking jump, and
    // the list is closed last.
    EXPECT_EQ(all.mid(all.indexOf("disable_laser()"), 4),
              (QStringList{"disable_laser()", "jump_abs(0, 0)", "get_input_pointer()", "set_end_of_list()"}));
    EXPECT_TRUE(jobDone());
}

// A line of no length in a path (an SVG "M 0 0 L 0 0 L 5 0") is no mark the job asks the board
// library for: a mark that ends where the beam stands would burn a spot there for its delays.
// Moves relative to the field centre (50, 50).
TEST_F(MvkFiber, NoMarkIsAskedForWhereTheBeamStands)
{
    struct Case
    {
        const char *name;
        // The doubled corner at (55, 45) gives one mark to (5, -5) and not two, and the side that
        // closes the square is still marked. A path with no length at all still gets its jump, but
        // no mark.
        std::vector<Point2> points;
        bool closed;
        QStringList moves;
    } cases[] = {
        {"a line of no length first", {{50, 50}, {50, 50}, {55, 50}}, false, {"jump_abs(0, 0)", "mark_abs(5, 0)"}},
        {"a doubled corner of a closed square", {{45, 45}, {55, 45}, {55, 45}, {55, 55}, {45, 55}}, true,
         {"jump_abs(-5, -5)", "mark_abs(5, -5)", "mark_abs(5, 5)", "mark_abs(-5, 5)", "mark_abs(-5, -5)"}},
        {"only a line of no length", {{55, 50}, {55, 50}}, false, {"jump_abs(5, 0)"}},
    };
    Protocol_MvkFiber &p = start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan;
        plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), c.points, c.closed);
        // The cases share one protocol, and buildPlan takes the first enable_laser in the record,
        // so the previous case's calls have to go.
        board().clearCalls();
        QStringList moves;
        for (const QString &call : buildPlan(p, plan.shapes))
            if (call.startsWith("jump_abs(") || call.startsWith("mark_abs("))
                moves << call;
        EXPECT_EQ(moves, c.moves);
        ASSERT_TRUE(jobDone());
    }
}

TEST_F(MvkFiber, StartFromShapePassAndPrimitive)
{
    Protocol_MvkFiber &p = start();
    Plan plan;
    CutSetting *s = plan.setting("Cut", 0, 100.0f, 50.0f, 2);
    plan.path(s, {{0, 0}, {1, 0}}, false);
    plan.path(s, {{0, 1}, {1, 1}}, false);
    std::vector<Point2> line;
    for (int i = 0; i <= 8; ++i)
        line.push_back(Point2(float(i), 50.0f));
    plan.path(s, line, false); // 8 primitives
    JobParameters from;
    from.resume = true;
    from.resumeShape = 2;
    from.resumePass = 1;
    from.resumePrim = 5;
    const QStringList calls = buildPlan(p, plan.shapes, from);
    // The slice leaves out the first move recorded; its last entry is the parking jump to the rest
    // position.
    EXPECT_EQ(FakeQrxLibrary::get().only({"jump_abs", "mark_abs"}).mid(1, 5),
              (QStringList{"jump_abs(-45, 0)", "mark_abs(-44, 0)", "mark_abs(-43, 0)", "mark_abs(-42, 0)",
                           "jump_abs(0, 0)"}));
    EXPECT_EQ(countOf(calls, "mark_abs"), 3);
}

TEST_F(MvkFiber, DotsAndWobble)
{
    Protocol_MvkFiber &p = start();
    Plan plan;
    CutSetting *dots = plan.setting("Dots", 0, 100.0f, 50.0f);
    dots->subLayers.first().dotMode = true;
    dots->subLayers.first().dotTime = 0.5f;
    plan.path(dots, {{0, 0}, {1, 0}, {2, 0}}, false);
    CutSetting *wobble = plan.setting("Wobble", 0, 100.0f, 50.0f);
    SubLayer &w = wobble->subLayers.first();
    w.wobbleEnable = true;
    w.wobbleSize = 0.04f;
    // Longer than the 5 mm line below, which is why just the circle at its start is drawn.
    w.wobbleStep = 10.0f;
    plan.path(wobble, {{50, 50}, {55, 50}}, false);
    const QStringList calls = buildPlan(p, plan.shapes);
    EXPECT_EQ(countOf(calls, "laser_on_list"), 2);
    // 0.5 ms is 500 µs of laser on, the list's unit.
    EXPECT_TRUE(calls.contains("laser_on_list(500)"));
    // r 0.02 gives 8 points a circle, closed by a ninth; one circle at the start only.
    const int firstWobble = calls.indexOf(QRegularExpression(QStringLiteral("jump_abs\\(0, 0\\.0[0-9]*\\)")));
    // Fatal, because the index is used as the start of the slice below.
    ASSERT_GE(firstWobble, 0) << qPrintable(calls.join(' '));
    // Nine points are one jump and eight marks. Counting starts at the circle, so moves made for
    // the dots are not included.
    EXPECT_EQ(countOf(calls.mid(firstWobble), "mark_abs"), 8);
}

TEST_F(MvkFiber, SecondLaserSwitchesWithTheLayerAndEndsOff)
{
    profile.SetInt("ChooseLaser2PortBit", 3);
    Protocol_MvkFiber &p = start();
    Plan plan;
    CutSetting *s = plan.setting("Alt", 0, 100.0f, 40.0f);
    s->subLayers.first().useAltSource = true;
    plan.path(s, {{0, 0}, {1, 0}}, false);
    buildPlan(p, plan.shapes);
    // Port bit 3 is the mask 1 << 3 = 8; the first argument is the new level, the second the mask.
    // With the second source the power goes to the analog output, here 40, instead of
    // set_laser_power, and at the end the output returns to 0 before the port bit is cleared.
    EXPECT_EQ(board().only({"write_da_x_list", "write_io_port_mask_list"}),
              (QStringList{"write_da_x_list(1, 40)", "write_io_port_mask_list(8, 8)", "write_da_x_list(1, 0)",
                           "write_io_port_mask_list(0, 8)"}));
}

TEST_F(MvkFiber, BuildingJobDialogShowsWhileTheListIsBuilt)
{
    // Created before the job is built so that it is in place when the protocol asks for a progress
    // dialog.
    ScriptedProgress progress;
    Protocol_MvkFiber &p = start();
    Plan plan;
    CutSetting *s = plan.setting("Cut", 0, 100.0f, 50.0f);
    plan.path(s, {{0, 0}, {1, 0}, {1, 1}}, false);
    buildPlan(p, plan.shapes);
    EXPECT_EQ(progress.record().made, 1);
    EXPECT_EQ(progress.record().options.label, QStringLiteral("Building job..."));
    EXPECT_EQ(progress.record().options.maximum, 10000);
    EXPECT_EQ(progress.record().options.minimumDurationMs, 100);
    EXPECT_FALSE(progress.record().options.cancellable);
    // The range is 10000 steps even for this plan of two lines, so progress is a share of the plan
    // and not a count of shapes. The last value has to reach the maximum.
    EXPECT_EQ(progress.record().lastValue, 10000);
}

TEST_F(MvkFiber, NoCardBuildsNothing)
{
    Protocol_MvkFiber &p = start();
    // Set after start(), so the protocol did connect and then finds the board failing.
    board().statusResult = 0x230000;
    ScriptedProgress progress;
    CutBuilder builder;
    QByteArray out;
    EXPECT_FALSE(p.GenerateCuts(&builder, JobParameters(), out, false));
    // The connection is checked before any work: no list is opened, and no dialog appears that
    // would have to be closed again.
    EXPECT_EQ(board().count("set_start_list"), 0);
    EXPECT_EQ(progress.record().made, 0);
}

// Job thread, status and control.

TEST(MvkJobThread, ProgressFormula)
{
    struct Case
    {
        // In state 1 << 24 the count is taken less 4096, half of the 8192: (7500 - 4096) / 1000 =
        // 3.404, and 4000 lies below that and gives 0. In state 2 << 24 it is used as it is: 500 /
        // 1000 = 0.5. A length of 0 gives 0 instead of a division by zero.
        int length, baseline, state, executed;
        float expected;
    } cases[] = {
        {1000, 8192, 1 << 24, 7500, 3.404f},
        {1000, 8192, 1 << 24, 4000, 0.0f},
        {1000, 8192, 2 << 24, 500, 0.5f},
        {0, 8192, 2 << 24, 500, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(Protocol_MvkFiber_Thread::rawProgress(c.length, c.baseline, c.state, c.executed), c.expected,
                    1e-6)
            << c.executed;
}

TEST(MvkJobThread, CompletedText)
{
    struct Case
    {
        // Rounded to whole seconds, halves upwards: 4400 ms is 0:04, 4500 ms is 0:05. Hours appear
        // once there are some, and the minutes are then padded: 3723 s is 3600 + 2 x 60 + 3, shown
        // as 1:02:03.
        qint64 ms;
        const char *text;
    } cases[] = {
        {5000, "Job completed in 0:05"},  {727000, "Job completed in 12:07"},
        {3723000, "Job completed in 1:02:03"}, {4400, "Job completed in 0:04"},
        {4500, "Job completed in 0:05"},  {0, "Job completed in 0:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Protocol_MvkFiber::jobCompletedText(c.ms), QLatin1String(c.text)) << c.ms;
}

// The board's count can pass the queued count (the list's own items, repeats); a progress above
// one would show the job as more than done, so it is held to one.
TEST_F(MvkFiber, RunningJobReportsClampedProgressAndRestoresOutputs)
{
    // Bits 2 and 3 are the masks 4 and 8 in the calls expected at the end, where busy goes low and
    // ready goes high.
    profile.SetInt("BusyPortBit", 2);
    profile.SetInt("ReadyPortBit", 3);
    Protocol_MvkFiber &p = start();
    board().runPollsPerList = 1000000;
    board().boardState = 0x3 | (1 << 24);
    board().executed = 7500;
    Plan plan;
    plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
    buildPlan(p, plan.shapes);
    EXPECT_TRUE(p.IsBusy());
    // The progress is written by the job thread and is -1 without a job, so the test has to wait
    // for the first positive value.
    ASSERT_TRUE(waitUntil([&] { return p.JobProgress() > 0.0f; }));
    EXPECT_EQ(p.JobProgress(), 1.0f) << "3.404 of the list is shown as all of it";
    EXPECT_GE(p.JobElapsedTime(), 0.0f);
    // Cleared before the stop so that the outputs found below are the ones set at the end of the
    // job, not those set at its start.
    board().clearCalls();
    EXPECT_TRUE(p.Stop());
    ASSERT_TRUE(jobDone());
    // The outputs are restored after the report: the job is over once they are.
    ASSERT_TRUE(waitUntil([&] { return !p.jobActive(); }));
    EXPECT_EQ(board().only({"set_laser_control", "write_io_port_mask"}),
              (QStringList{"set_laser_control(0)", "write_io_port_mask(0, 4)", "write_io_port_mask(8, 8)"}));
    // -1 stands for no job, which a caller can tell from a job at 0.
    EXPECT_EQ(p.JobProgress(), -1.0f);
    EXPECT_EQ(p.JobElapsedTime(), -1.0f);
}

TEST_F(MvkFiber, PauseResumeAndStopOnAPausedList)
{
    Protocol_MvkFiber &p = start();
    EXPECT_FALSE(p.Pause()) << "no job";
    EXPECT_FALSE(p.Stop());
    board().runPollsPerList = 1000000;
    Plan plan;
    plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
    buildPlan(p, plan.shapes);
    // Progress is -1 until the job is under way, so a value of 0 or more shows there is a running
    // list to pause.
    ASSERT_TRUE(waitUntil([&] { return p.JobProgress() >= 0.0f; }));
    EXPECT_TRUE(p.Pause());
    EXPECT_TRUE(p.MachineState());
    board().clearCalls();
    // A second pause is refused without a call to the board, as the count below confirms.
    EXPECT_FALSE(p.Pause()) << "already paused";
    EXPECT_EQ(board().count("pause_list"), 0);
    EXPECT_TRUE(p.Stop());
    // A paused list is restarted first and then stopped. Whoever changes Stop() must keep both
    // calls and this order.
    EXPECT_EQ(board().only({"restart_list", "stop_execution"}), (QStringList{"restart_list()", "stop_execution()"}));
    EXPECT_TRUE(jobDone());
}

TEST_F(MvkFiber, CardLostDuringAJobEndsItWithoutReport)
{
    Protocol_MvkFiber &p = start();
    board().runPollsPerList = 1000000;
    Plan plan;
    plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
    buildPlan(p, plan.shapes);
    ASSERT_TRUE(waitUntil([&] { return p.JobProgress() >= 0.0f; }));
    // One of the codes that mean a lost card, this time given to the status read and not to the
    // connection check.
    board().readStatusResult = 0x220004;
    ASSERT_TRUE(waitUntil([&] { return !p.jobActive(); }));
    EXPECT_FALSE(messages.hasPrefix(0, QStringLiteral("Job completed")));
    EXPECT_TRUE(p.LastJobFailed()) << "a sequence of jobs ends here";

    // Back, the board busy but running no list: still the failed job's. Then a list of no job
    // runs (a frame): the window shows framing again, not the failed job's busy board.
    board().readStatusResult = 0;
    board().runPolls = 0;
    board().boardState = 0x2;
    EXPECT_TRUE(p.IsBusy());
    EXPECT_TRUE(p.LastJobFailed());
    // The same bit the framing tests use for a list that never ends. A running list that belongs
    // to no job is what ends the failed state; a board that is merely busy does not.
    board().listBits = 0x100;
    EXPECT_TRUE(p.IsBusy());
    EXPECT_FALSE(p.LastJobFailed());
}

TEST_F(MvkFiber, GuiAndJobThreadNeverCallTheLibraryAtOnce)
{
    Protocol_MvkFiber &p = start();
    // Stretches each library call to 200 µs, so that two threads calling without a common lock
    // would very likely meet within the 300 rounds below.
    board().callMicros = 200;
    board().runPollsPerList = 1000000;
    Plan plan;
    plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
    buildPlan(p, plan.shapes);
    ASSERT_TRUE(waitUntil([&] { return p.JobProgress() >= 0.0f; }));
    for (int i = 0; i < 300; ++i) {
        p.MachineState();
        p.ReadInputPort();
    }
    // Read once while the job runs and again after the stop, so that the end of the job is covered
    // too.
    EXPECT_FALSE(board().overlapped);
    EXPECT_TRUE(p.Stop());
    EXPECT_TRUE(jobDone());
    EXPECT_FALSE(board().overlapped);
}

TEST_F(MvkFiber, DestructionJoinsTheThreadBeforeFreeingTheLibrary)
{
    start();
    board().runPollsPerList = 1000000;
    Plan plan;
    plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
    buildPlan(*mvk, plan.shapes);
    ASSERT_TRUE(waitUntil([&] { return mvk->JobProgress() >= 0.0f; }));
    // Destroyed in the middle of a running job. The destructor has to end and join the thread
    // first: a poll made after free_dll would show up at the end of the record, and on a real
    // library it would call unloaded code.
    mvk.reset();
    const QStringList calls = board().recorded();
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"release_card(0)", "free_dll()"}));
    EXPECT_FALSE(qrxApi().loaded);
}

TEST_F(MvkFiber, InputBits)
{
    struct Case
    {
        // An input is active when its level equals the configured one: bit 5 is 0x0020, so the
        // word 0 is active for active-low and 0xFFDF, every bit but that one, is inactive for
        // active-high. Bit -1 means no input is assigned and stays inactive even with all bits
        // set.
        int bit;
        bool high;
        int word;
        bool active;
    } cases[] = {
        {5, false, 0x0020, false}, {5, false, 0x0000, true}, {5, true, 0x0020, true},
        {5, true, 0xFFDF, false},  {-1, true, 0xFFFF, false}, {0, true, 0x0001, true},
    };
    Protocol_MvkFiber &p = start();
    for (const Case &c : cases) {
        board().inputWord = c.word;
        // Set on the protocol directly, so that the cases need neither a new profile load nor a
        // new connection.
        p.StopMarkPortBit = c.bit;
        p.StopMarkBitHigh = c.high;
        p.DoorProtectPortBit = c.bit;
        p.DoorProtectBitHigh = c.high;
        EXPECT_EQ(p.IsStopMarkInputActive(), c.active) << c.bit << " " << c.word;
        EXPECT_EQ(p.DoorOpen(), c.active) << c.bit << " " << c.word;
    }
    board().inputWord = 0x1234;
    EXPECT_EQ(p.ReadInputPort(), 0x1234);
    Protocol_MvkFiber idle;
    EXPECT_EQ(idle.ReadInputPort(), 0) << "not connected";
    EXPECT_FALSE(idle.ExternalStartActive());
}

TEST_F(MvkFiber, ExternalAxisMovesByWhatItCommanded)
{
    Protocol_MvkFiber &p = start();
    // The last argument makes the distance relative. The protocol keeps the position by adding up
    // its own moves: 30 + 30 = 60. An absolute move to 60 then goes out with distance 0, and one
    // to 20 as 40 with direction 1.
    EXPECT_TRUE(p.MoveExternalAxis(0, 100, 500, 50, 30, true));
    EXPECT_TRUE(p.MoveExternalAxis(0, 100, 500, 50, 30, true));
    int position = 0;
    EXPECT_TRUE(p.GetExternalAxisPosition(0, 1000, position));
    EXPECT_EQ(position, 60);
    EXPECT_TRUE(p.MoveExternalAxis(0, 100, 500, 50, 60, false));
    EXPECT_TRUE(p.MoveExternalAxis(0, 100, 500, 50, 20, false));
    EXPECT_EQ(board().only({"set_axis_move"}),
              (QStringList{"set_axis_move(0, 30, 0, 500, 100, 50)", "set_axis_move(0, 30, 0, 500, 100, 50)",
                           "set_axis_move(0, 0, 0, 500, 100, 50)", "set_axis_move(0, 40, 1, 500, 100, 50)"}));
    // A board that refuses the list (busy) leaves the axis where it stood.
    board().executeResult = 0x220007;
    // A refused move must not be added to the position, or later absolute moves would start from
    // the wrong place. It stays at 20 through both attempts.
    EXPECT_FALSE(p.MoveExternalAxis(0, 100, 500, 50, 30, true));
    EXPECT_FALSE(p.MoveExternalAxis(0, 100, 500, 50, 90, false));
    EXPECT_TRUE(p.GetExternalAxisPosition(0, 1000, position));
    EXPECT_EQ(position, 20);
    board().executeResult = 0;
    EXPECT_TRUE(p.MoveExternalAxis(0, 100, 500, 50, 50, false));
    // Index 6, because the two refused moves were recorded as well, after the four accepted ones.
    // From 20 to 50 is 30 forwards.
    EXPECT_EQ(board().only({"set_axis_move"}).value(6), QStringLiteral("set_axis_move(0, 30, 0, 500, 100, 50)"))
        << "from where it stood";
    board().clearCalls();
    // Just axes 0 and 1 exist; others are refused before anything is sent.
    for (int axis : {2, -1}) {
        EXPECT_FALSE(p.MoveExternalAxis(axis, 100, 500, 50, 30, true)) << axis;
        EXPECT_FALSE(p.GetExternalAxisPosition(axis, 0, position)) << axis;
    }
    EXPECT_EQ(board().count("set_axis_move"), 0);
    board().axisBits = 0;
    EXPECT_FALSE(p.ExternalAxisReady());
    board().axisBits = 1;
    EXPECT_TRUE(p.ExternalAxisReady());
}

// Framing and the red light.

TEST_F(MvkFiber, FrameCentresOnTheFieldAndGivesUpOnABoardThatStaysBusy)
{
    // A field stored 100 x 60 mm: the lens is square, and the frame centres on (50, 50), where
    // the jobs do.
    profile.Height = 60.0f;
    profile.SetFloat("FrameSpeed", 2500.0f);
    Protocol_MvkFiber &p = start();
    // The rectangle starts at (10, 10) and is 20 wide and 5 high, so its far corner is (30, 15),
    // on the board (-20, -35).
    EXPECT_TRUE(p.ShowFrame(Rect2(10, 10, 20, 5), JobParameters(), 0, 0, false, false));
    EXPECT_EQ(between("set_mark_speed", "set_end_of_list"),
              (QStringList{"jump_abs(-40, -40)", "mark_abs(-20, -40)", "mark_abs(-20, -35)", "mark_abs(-40, -35)"}));
    // The device's frame speed, in every round of the trace.
    const QStringList speeds = board().only({"set_jump_speed", "set_mark_speed"});
    ASSERT_FALSE(speeds.isEmpty());
    // The two counts add up to the total only if no other speed was sent.
    EXPECT_EQ(speeds.count(), speeds.count("set_jump_speed(2500)") + speeds.count("set_mark_speed(2500)"))
        << qPrintable(speeds.join(' '));
    board().clearCalls();
    board().listBits = 0x100; // the list never ends
    // Shortens the wait for the board so that giving up takes one second.
    p.boardWaitMs = 1000;
    EXPECT_FALSE(p.ShowTightFrame({{10, 10}, {20, 10}}, JobParameters(), 0, 0, false, false));
    const QStringList calls = board().recorded();
    // Giving up must leave the laser in a defined state: the list is stopped first, then laser
    // control is switched off.
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"stop_execution()", "set_laser_control(0)"}));
    // A board that refuses every round traced nothing: no end to send and wait for, and false.
    board().clearCalls();
    board().listBits = 0;
    board().executeResult = 0x220007;
    QElapsedTimer framing;
    framing.start();
    EXPECT_FALSE(p.ShowTightFrame({{10, 10}, {20, 10}}, JobParameters(), 0, 0, false, false));
    // Half of the boardWaitMs still in force from above, so a wait for the board would be noticed.
    EXPECT_LT(framing.elapsed(), 500) << "no wait for the board";
    // One refusal is enough to give up; the round is not tried again.
    EXPECT_EQ(board().count("execute_list"), 1);
    EXPECT_EQ(board().count("stop_execution"), 0);
    EXPECT_EQ(board().recorded().constLast(), QStringLiteral("set_laser_control(0)"));
}

TEST_F(MvkFiber, PreviewTracesEachContourFromAJump)
{
    profile.Height = 60.0f; // the preview centres where jobs do, on the field width
    // Bit 4 is the mask 16 in the port writes below.
    profile.SetInt("RedLightPortBit", 4);
    Protocol_MvkFiber &p = start();
    p.BeginRedLightPreview();
    // The third contour begins at x = -5, outside the field. It goes out as -55, neither clipped
    // nor dropped.
    p.SetRedLightShapes({{{10, 10}, {30, 10}}, {{50, 50}, {60, 50}}, {{-5, 10}, {5, 10}}}, 0, 0, true);
    board().clearCalls();
    p.StartRedLightLoop();
    // Started and stopped on the light's own thread.
    ASSERT_TRUE(waitUntil([&] { return !p.redLightWorkPending(); }));
    // Between contours the light is switched off, the beam jumps and the light comes on again,
    // with a delay before each switch, so that no line shows where nothing will be marked.
    EXPECT_EQ(between("auto_change", "set_end_of_list").mid(2),
              (QStringList{"jump_abs(-40, -40)", "mark_abs(-20, -40)", "long_delay(100)",
                           "write_io_port_mask_list(0, 16)", "jump_abs(0, 0)", "long_delay(100)",
                           "write_io_port_mask_list(16, 16)", "mark_abs(10, 0)", "long_delay(100)",
                           "write_io_port_mask_list(0, 16)", "jump_abs(-55, -40)", "long_delay(100)",
                           "write_io_port_mask_list(16, 16)", "mark_abs(-45, -40)"}));
    EXPECT_TRUE(board().recorded().contains("set_laser_mode(2, 1)")) << "the list runs with the red-light flag";
    board().clearCalls();
    p.StartRedLightLoop();
    EXPECT_EQ(board().count("execute_list"), 0) << "already running";
    p.StopRedLightLoop();
    ASSERT_TRUE(waitUntil([&] { return !p.redLightWorkPending(); }));
    // The loop is ended before the beam is parked, and the light goes off after that.
    EXPECT_EQ(board().only({"quit_loop", "stop_execution", "goto_xy", "write_io_port_mask", "set_laser_control"}),
              (QStringList{"quit_loop()", "stop_execution()", "goto_xy(0, 0)", "write_io_port_mask(0, 16)",
                           "set_laser_control(0)"}));
}

// The preview's stop on a board that stays busy: the call returns at once (the stop runs on the
// light's thread), its wait gives up after the protocol's wait for the board, the park is not sent
// (the library waits for the board's end on it, for an hour) and the words say why. Before, the
// window hung in the park.
TEST_F(MvkFiber, PreviewStopOnABoardThatStaysBusyGivesUpAndSaysSo)
{
    Protocol_MvkFiber &p = start();
    p.BeginRedLightPreview();
    p.SetRedLightShapes({{{10, 10}, {30, 10}}}, 0, 0, true);
    p.StartRedLightLoop();
    ASSERT_TRUE(waitUntil([&] { return !p.redLightWorkPending(); }));
    board().clearCalls();
    board().listBits = 0x100; // the list never ends
    p.boardWaitMs = 300;
    QElapsedTimer stopping;
    stopping.start();
    p.StopRedLightLoop();
    // Far below the 300 ms wait set above, so the caller can't have waited for the board.
    EXPECT_LT(stopping.elapsed(), 100);
    EXPECT_TRUE(p.IsBusy()) << "busy while the stop is under way";
    ASSERT_TRUE(waitUntil([&] { return !p.redLightWorkPending(); }));
    EXPECT_GE(stopping.elapsed(), 300);
    EXPECT_EQ(board().count("goto_xy"), 0);
    // The stop is sent a second time once the wait has run out, and laser control is still
    // switched off at the end.
    EXPECT_EQ(board().only({"quit_loop", "stop_execution", "set_laser_control"}),
              (QStringList{"quit_loop()", "stop_execution()", "stop_execution()", "set_laser_control(0)"}));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("The red light did not stop: the laser "
                                                                           "stayed busy.")));
    // A loop that never started is not waited for, and says nothing.
    board().listBits = 0;
    board().executeResult = 0x220007;
    p.SetRedLightShapes({{{10, 10}, {30, 10}}}, 0, 0, true);
    p.StartRedLightLoop();
    // The start runs on the light's own thread, so the refusal arrives later and has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return p.RedLightLoopRefused(); }));
    // The board looks busy again, but this time the loop was refused, so the stop must finish in
    // less than the 300 ms wait.
    board().listBits = 0x100;
    // Removes the error reported above, so that the check for no messages sees just this stop.
    messages.take();
    stopping.restart();
    p.StopRedLightLoop();
    ASSERT_TRUE(waitUntil([&] { return !p.redLightWorkPending(); }));
    EXPECT_LT(stopping.elapsed(), 250);
    EXPECT_TRUE(messages.all().isEmpty());
}

TEST_F(MvkFiber, PreviewWithoutARedLightPortSendsNoBlanking)
{
    Protocol_MvkFiber &p = start();
    p.BeginRedLightPreview();
    // Two contours, so there is a jump between them where blanking would go if a port bit were
    // set.
    p.SetRedLightShapes({{{10, 10}, {30, 10}}, {{50, 50}, {60, 50}}}, 0, 0, true);
    p.StartRedLightLoop();
    ASSERT_TRUE(waitUntil([&] { return !p.redLightWorkPending(); }));
    // Fatal, because the zero counts below would prove nothing if the list had not run.
    ASSERT_EQ(board().count("execute_list"), 1);
    EXPECT_EQ(board().count("long_delay"), 0);
    EXPECT_EQ(board().count("write_io_port_mask_list"), 0);
    board().clearCalls();
    p.SetRedLightAlways(true);
    // The setting is stored in the profile by the call itself, without a separate save.
    EXPECT_TRUE(profile.Settings.value("RedLightAlways").toBool());
}
