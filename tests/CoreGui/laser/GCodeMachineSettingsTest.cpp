/*
 * Checks how the GRBL and Marlin protocols turn controller reports into typed settings and
 * settings back into lines, and how origin, finish, rotary and cylinder values are kept in the
 * device profile. A fixture test calls connectWith first, scripts the responder with a position, a
 * settings list or a reply, and then calls the protocol. Sent text is checked with take(), which
 * hands over what arrived since the previous call, so one test can check several exchanges in
 * turn. Setting ids tie the parts together: the same id names a table row, a value read and a
 * value to write.
 */
#include "MachineLink.h"

#include "AppFolders.h"
#include "MachineDynamics.h"
#include "MachineSetting.h"
#include "Protocol_GRBL.h"
#include "Protocol_Marlin.h"
#include "StoppableProtocols.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace {

using GrblSettings = MachineLink<TestGrbl>;
using MarlinSettings = MachineLink<TestMarlin>;
using GrblOrigins = MachineLink<TestGrbl>;

} // namespace

// --- user origin, finish position, rotary and cylinder settings ---

TEST_F(GrblOrigins, FinishOutsideTheBedIsAskedAndNoKeepsTheOldOne)
{
    connectWith();
    ScriptedPrompter prompter;
    // The bed is 500 wide, so the reported X of 600 lies outside while Y 20 is inside: one axis
    // out of range is enough to bring up the question.
    profile.Width = 500.0f;
    responder->setPosition(600.0f, 20.0f);
    prompter.answers = {false};
    EXPECT_FALSE(protocol.SetUserFinish());
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions.first(),
              QStringLiteral("Coordinate out of bounds|The current position (600 x, 20 y) is "
                             "outside the workspace.  Are you sure?"));
    EXPECT_FALSE(prompter.defaults.first()); // No is the default
    // Declining must leave both keys out of the profile; the flag without a position would switch
    // on a finish that was never stored.
    EXPECT_FALSE(profile.Settings.contains(QStringLiteral("EnableUserFinish")));
    EXPECT_FALSE(profile.Settings.contains(QStringLiteral("UserFinishX")));

    // The earlier refusal is not remembered. With yes the same position is accepted, and 600 is
    // stored as it is, not cut to the width of 500.
    prompter.answers = {true};
    EXPECT_TRUE(protocol.SetUserFinish());
    EXPECT_FLOAT_EQ(float(profile.Settings.value(QStringLiteral("UserFinishX")).toDouble()), 600.0f);
    EXPECT_TRUE(profile.Settings.value(QStringLiteral("EnableUserFinish")).toBool());
}

TEST_F(GrblOrigins, FinishOnTheBedEdgeIsInside)
{
    connectWith();
    ScriptedPrompter prompter; // any question fails the test
    profile.Width = 500.0f;
    struct Case
    {
        float x, y;
    };
    // The limits belong to the bed: X 500 equals the width and 0 is the lower end, so a comparison
    // that excluded equality would bring up a question here. The third case shows that fractions
    // are kept.
    for (const Case c : {Case{500.0f, 300.0f}, Case{0.0f, 0.0f}, Case{250.5f, 12.25f}}) {
        responder->setPosition(c.x, c.y);
        EXPECT_TRUE(protocol.SetUserFinish());
        EXPECT_FLOAT_EQ(protocol.userFinishX, c.x);
        EXPECT_FLOAT_EQ(protocol.userFinishY, c.y);
    }
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_EQ(take().first(), QByteArray("")); // the status query "?" and its line break
}

TEST_F(GrblOrigins, UserOriginIsTheReportedPosition)
{
    connectWith();
    responder->setPosition(42.5f, 17.0f);
    // SetUserOrigin takes no coordinates but asks the controller where the head is, so 42.5 and 17
    // can only come from the responder.
    ASSERT_TRUE(protocol.SetUserOrigin());
    float x = 0, y = 0;
    EXPECT_TRUE(protocol.GetUserOrigin(x, y));
    EXPECT_FLOAT_EQ(x, 42.5f);
    EXPECT_FLOAT_EQ(y, 17.0f);
    EXPECT_DOUBLE_EQ(profile.Settings.value(QStringLiteral("UserOriginX")).toDouble(), 42.5);
    // Clearing needs no controller.
    protocol.StopThread();
    EXPECT_TRUE(protocol.ClearUserOrigin());
    EXPECT_TRUE(protocol.GetUserOrigin(x, y));
    EXPECT_EQ(x, 0.0f);
    EXPECT_DOUBLE_EQ(profile.Settings.value(QStringLiteral("UserOriginX")).toDouble(), 0.0);
    // Setting an origin needs a live position, so it fails once the thread has stopped, whereas
    // clearing only had to write zeros.
    EXPECT_FALSE(protocol.SetUserOrigin());
}

TEST(GCodeOrigins, RotaryAndCylinderSettingsLiveInTheProfile)
{
    Protocol_GRBL protocol;
    bool on = true;
    // 7 is a marker: a getter that filled in defaults before noticing the missing profile would
    // overwrite it.
    int axis = 7;
    float steps = 0, diameter = 0, focus = 0;
    bool convex = false;
    EXPECT_FALSE(protocol.GetRotarySettings(on, axis, steps, diameter));
    EXPECT_EQ(axis, 7); // untouched without a profile
    EXPECT_FALSE(protocol.ClearUserOrigin());

    DeviceProfile profile;
    // Only the mode is put into the profile, so axis 1, 360 steps and diameter 50 below are what
    // the getter supplies for absent keys.
    profile.SetBool("rotaryMode", true);
    protocol.SetDeviceProfile(&profile);
    ASSERT_TRUE(protocol.GetRotarySettings(on, axis, steps, diameter));
    EXPECT_TRUE(on);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(steps, 360.0f);
    EXPECT_EQ(diameter, 50.0f);

    ASSERT_TRUE(protocol.SetCylinderCorrection(true, 1, 80.0f, 120.0f, false));
    // This second protocol object never saw the setter call, so 80 and 120 can reach it only
    // through the shared profile. The variables held 50 and 0 before, so leftovers would not pass.
    Protocol_GRBL fresh;
    fresh.SetDeviceProfile(&profile);
    ASSERT_TRUE(fresh.GetCylinderCorrection(on, axis, diameter, focus, convex));
    EXPECT_FALSE(on);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(diameter, 80.0f);
    EXPECT_EQ(focus, 120.0f);
    EXPECT_FALSE(convex);
}

// --- GRBL controller settings ---

TEST_F(GrblSettings, TheReportBecomesTypedValues)
{
    connectWith();
    // $26 has a fraction although it is read as a whole number (250.7 becomes 250), $30 carries
    // text after its number, and $99 is an id that the reader leaves out.
    responder->setSettings({"$0=10", "$2=5", "$10=3", "$13=0", "$26=250.7",
                            "$30=1000 (spindle max, rpm)", "$110=30000.000", "$111=24000.000",
                            "$120=1500.5", "$121=1200", "$99=1"});
    QMap<int, QVariant> values;
    ASSERT_TRUE(protocol.ReadSettings(values));
    struct Case
    {
        int id;
        QVariant value;
    };
    // A single bit has the id setting * 65536 + bit, so 131072 is bit 0 of $2. With $2=5, binary
    // 0101, the ids 131072 to 131075 read true, false, true, false. The whole number stays
    // available under the plain id 2.
    const Case cases[] = {
        {0, 10},          {2, 5},           {131072, true},  {131073, false},
        {131074, true},   {131075, false},  {10, 3},         {10 * 65536, true},
        {10 * 65536 + 1, true}, {13, false}, {26, 250},      {30, 1000.0},
        {110, 30000.0},   {120, 1500.5},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(values.contains(c.id)) << c.id;
        // QVariant's own comparison may convert, so 1 could pass for true; comparing the types
        // first rules that out.
        EXPECT_EQ(values.value(c.id).type(), c.value.type()) << c.id;
        EXPECT_EQ(values.value(c.id), c.value) << c.id;
    }
    EXPECT_FALSE(values.contains(99));
    // $10=3 reports bits 0 and 1 under ids of their own; bit 2 gets none, not even as false.
    EXPECT_FALSE(values.contains(10 * 65536 + 2));
    EXPECT_EQ(take(), lines({"$$"}));
}

TEST_F(GrblSettings, ChangedBitsAndValuesAreWrittenHomingFirst)
{
    connectWith();
    struct Case
    {
        QMap<int, QVariant> input;
        QList<QByteArray> written;
    };
    // Bits are merged into the number given under the plain id: 5 with bit 1 set is 7, and 5 with
    // bit 0 cleared is 4. Without a plain id they start from 0, so bit 3 alone gives 8. Whole
    // numbers and switches are written bare, doubles with six decimals. The lines come out by
    // ascending number whatever the order in the initialiser; QMap keeps its keys sorted.
    const Case cases[] = {
        {{{2, 5}, {131073, true}}, lines({"$2=7"})},
        {{{2, 5}, {131072, false}}, lines({"$2=4"})},
        {{{131075, true}}, lines({"$2=8"})},
        {{{22, true}, {110, 6000.5}}, lines({"$22=1", "$110=6000.500000"})},
        {{{11, 0.01}, {26, 25}, {1, 255}}, lines({"$1=255", "$11=0.010000", "$26=25"})},
        {{{5 * 65536, true}}, {}}, // a bit of a setting that is no bit field
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(protocol.WriteSettings(c.input));
        // The exact comparison also shows that a bit id never gets a line of its own. In the last
        // case the write succeeds although nothing is sent.
        EXPECT_EQ(take(), c.written);
    }
}

TEST_F(GrblSettings, AWriteStopsAtTheFirstRejectedLine)
{
    connectWith();
    // The responder refuses the first line, $22=1. The write has to end there with $110 unsent and
    // report the failure.
    responder->errorAtLine = 1;
    EXPECT_FALSE(protocol.WriteSettings({{22, true}, {110, 6000.5}}));
    // WriteSettings has already returned, so the pause gives a wrongly sent second line time to
    // arrive before take() looks.
    QThread::msleep(100);
    EXPECT_EQ(take(), lines({"$22=1"}));
    responder->errorAtLine = -1;
    // Nothing is sent for a value the controller could not read.
    EXPECT_FALSE(protocol.WriteSettings({{110, qQNaN()}}));
    QThread::msleep(50);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(GrblSettings, MachineDynamicsFromTheRatesAndAccelerations)
{
    connectWith(QJsonObject{{"SkipWhiteFlag", true}, {"SkipWhiteSpeed", 900}});
    // Rates are per minute and speeds per second: 30000 / 60 is 500 and 24000 / 60 is 400.
    // Accelerations are taken over unchanged. No Z figures are reported, and Z ends up with those
    // of Y, 400 and 1200.
    responder->setSettings({"$110=30000", "$111=24000", "$120=1500", "$121=1200"});
    MachineDynamics d;
    ASSERT_TRUE(protocol.ReadMachineDynamics(d));
    EXPECT_FLOAT_EQ(d.maxSpeedX, 500.0f);
    EXPECT_FLOAT_EQ(d.maxSpeedY, 400.0f);
    EXPECT_FLOAT_EQ(d.maxSpeedZ, 400.0f);
    EXPECT_FLOAT_EQ(d.rapidSpeed, 450.0f);
    EXPECT_FLOAT_EQ(d.maxAccelX, 1500.0f);
    EXPECT_FLOAT_EQ(d.scanAccelX, 1500.0f);
    EXPECT_FLOAT_EQ(d.maxAccelZ, 1200.0f);
    EXPECT_TRUE(d.fastWhiteScan);
    EXPECT_FLOAT_EQ(d.fastWhiteScanSpeed, 500.0f); // held to the X speed
}

TEST_F(GrblSettings, MachineDynamicsNeedBothRates)
{
    connectWith();
    responder->setSettings({"$110=30000"});
    MachineDynamics d;
    // The marker 1 shows that the struct is overwritten even when the read fails for want of $111,
    // so a caller cannot keep earlier values in it across a failed call.
    d.maxSpeedX = 1.0f;
    EXPECT_FALSE(protocol.ReadMachineDynamics(d));
    EXPECT_FLOAT_EQ(d.maxSpeedX, 500.0f); // reset to the defaults
}

TEST(GrblSettingsTable, RowsInOrderWithTheirIds)
{
    Protocol_GRBL protocol;
    // Three rows are present beforehand to show that the call replaces the contents instead of
    // appending: the count is 59, not 62, and row 0 is the first group.
    QVector<MachineSetting> rows(3);
    protocol.SettingsTable(rows);
    ASSERT_EQ(rows.size(), 59);
    struct Case
    {
        int index;
        int id;
        const char *name;
        int kind;
    };
    // Bit rows use the same setting * 65536 + bit ids as ReadSettings, which lets a value be
    // matched to its row. The pin rows of X and Y stand at 27 and 35, eight rows apart.
    const Case cases[] = {
        {0, 0, "General config", MachineSetting::Group},
        {1, 10 * 65536, "Status: Position reporting ($10)", MachineSetting::Enum},
        {21, -2, "Outputs setup", MachineSetting::Group},
        {27, 2 * 65536, "X Step pin invert ($2)", MachineSetting::Bool},
        {35, 2 * 65536 + 1, "Y Step pin invert ($2)", MachineSetting::Bool},
        {38, 101, "Y Steps per mm ($101)", MachineSetting::Double},
        {58, 143, "A driver current (amps) ($143)", MachineSetting::Double},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rows.at(c.index).id, c.id) << c.name;
        EXPECT_EQ(rows.at(c.index).name, QString::fromUtf8(c.name));
        EXPECT_EQ(rows.at(c.index).kind, c.kind) << c.name;
    }
    EXPECT_TRUE(protocol.HasSettingsTable());
    EXPECT_TRUE(protocol.CanReadMachineDynamics());
}

// --- Marlin controller settings ---

TEST(MarlinWords, SplitAtBlanksByLetter)
{
    // The old Q entry must vanish, so a map reused from line to line carries nothing over. The
    // doubled blank yields no word, 7 and the semicolon have no letter and are dropped, and the
    // second X replaces the first.
    QMap<char, QByteArray> words{{'Q', "stale"}};
    MarlinSplitWords("M92  X80.00 Y80.00 X81 7 ;", words);
    EXPECT_EQ(words.value('M'), QByteArray("92"));
    EXPECT_EQ(words.value('X'), QByteArray("81"));
    EXPECT_EQ(words.value('Y'), QByteArray("80.00"));
    EXPECT_FALSE(words.contains('Q'));
    EXPECT_EQ(words.size(), 3);
}

TEST_F(MarlinSettings, TheM503ReportIsRead)
{
    connectWith({}, "start");
    QDir().mkpath(CachedPrefsDir()); // made at start-up by the program
    // The reply mixes lines with and without the echo: prefix, and both kinds must parse. A
    // trailing comment, as after the feedrates, must not disturb the words before it.
    responder->setReply("M503 S0", "echo:; Linear Units:\r\n"
                                   "echo:  G21 ; (mm)\r\n"
                                   "echo:  M92 X80.00 Y80.00 Z400.00 E93.00\r\n"
                                   "echo:  M203 X500.00 Y500.00 Z5.00 ; max feedrate\r\n"
                                   "echo:; only a comment G20\r\n"
                                   "M205 B20000.00 S0.00 T0.00 J0.02 X10.00 Y10.00 Z0.30\r\n"
                                   "M206 X1.5 Ygarbage\r\n");
    QMap<int, QVariant> values;
    ASSERT_TRUE(protocol.ReadSettings(values));
    struct Case
    {
        int id;
        float value;
    };
    // Ids step by 16 from axis to axis and by 1 from M92 to M203: M92 has X 256, Y 272 and Z 288,
    // M203 has X 257 and Z 289. M205 counts its words in order from 336, so B is 336, J 339 and Z
    // 342.
    const Case cases[] = {{256, 80.0f},  {272, 80.0f},    {288, 400.0f}, {257, 500.0f},
                          {289, 5.0f},   {336, 20000.0f}, {339, 0.02f},  {342, 0.3f},
                          {368, 1.5f}};
    for (const Case &c : cases) {
        ASSERT_TRUE(values.contains(c.id)) << c.id;
        // QVariant::Type has no named entry for float, hence the cast from QMetaType.
        EXPECT_EQ(values.value(c.id).type(), QVariant::Type(QMetaType::Float)) << c.id;
        EXPECT_FLOAT_EQ(values.value(c.id).toFloat(), c.value) << c.id;
    }
    EXPECT_FALSE(values.contains(369)); // a word that is no number is left out
    EXPECT_FALSE(values.contains(258));
    // The comment line names G20 and is the last to name a unit.
    EXPECT_EQ(values.value(1).toString(), QStringLiteral("inch"));
    // Reading also leaves the raw reply in this file, which is why the test needs the folder to
    // exist.
    QFile report(CachedPrefsDir() + QStringLiteral("/Marlin_M503_name.gcode"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("M92 X80.00"));
}

TEST_F(MarlinSettings, TheUnitIsUnknownWithoutAUnitLine)
{
    connectWith({}, "start");
    responder->setReply("M503 S0", "M92 X80\r\n");
    QMap<int, QVariant> values;
    ASSERT_TRUE(protocol.ReadSettings(values));
    // The unit entry is filled in even without G20 or G21, so whoever shows id 1 gets a text and
    // not an empty value.
    EXPECT_EQ(values.value(1).toString(), QStringLiteral("unknown"));
}

TEST_F(MarlinSettings, ChangedValuesAreWrittenAndStored)
{
    connectWith({}, "start");
    struct Case
    {
        QMap<int, QVariant> input;
        QList<QByteArray> written;
    };
    // Words of one command share a line: ids 256 and 288 give M92 X80.125 Z400. The unit, id 1, is
    // a text and produces no word. M500, which makes Marlin store its settings, comes last and is
    // sent even for an empty input.
    const Case cases[] = {
        {{{257, 500.0}, {339, 0.02}}, lines({"M203 X500", "M205 J0.02", "M500"})},
        {{}, lines({"M500"})},
        {{{1, QStringLiteral("mm")}, {288, 400.0}, {256, 80.125f}},
         lines({"M92 X80.125 Z400", "M500"})},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(protocol.WriteSettings(c.input));
        EXPECT_EQ(take(), c.written);
    }
}

TEST_F(MarlinSettings, ARejectedLineIsNotMadePermanent)
{
    connectWith({}, "start");
    responder->errorAtLine = 1;
    // M203 X500 is refused, so neither M205 nor M500 may follow: M500 would store a set of values
    // that was only partly accepted.
    EXPECT_FALSE(protocol.WriteSettings({{257, 500.0}, {339, 0.02}}));
    QThread::msleep(100);
    EXPECT_EQ(take(), lines({"M203 X500"}));
}

TEST(MarlinSettingsTable, RowsAndCapabilities)
{
    Protocol_Marlin protocol;
    QVector<MachineSetting> rows;
    protocol.SettingsTable(rows);
    ASSERT_EQ(rows.size(), 25);
    EXPECT_EQ(rows.at(1).id, 1);
    EXPECT_EQ(rows.at(1).kind, int(MachineSetting::Text));
    // The table is built without a connection, and the name keeps the literal text <unit>.
    EXPECT_EQ(rows.at(3).name, QStringLiteral("X Steps per <unit>"));
    // Row 6 is the X word of M206 and row 7 the Y word of M92, so rows are grouped by axis and not
    // by command.
    EXPECT_EQ(rows.at(6).id, 368);
    EXPECT_EQ(rows.at(7).id, 272);
    EXPECT_EQ(rows.at(18).name, QString::fromUtf8("Minimum segment time (\xc2\xb5s)"));
    EXPECT_TRUE(protocol.HasSettingsTable());
    EXPECT_FALSE(protocol.CanReadMachineDynamics());
    MachineDynamics d;
    EXPECT_FALSE(protocol.ReadMachineDynamics(d));
}
