/*
 * Feeds single lines of controller answers to the GCodeProbeLines readers and checks the values
 * they leave. The Grbl readers collect what they hear in a GrblProbeState, and makeGrblRecord
 * turns that state into a DiscoveredDevice or refuses it. The Smoothieware readers return a type
 * text or set two plain floats, which makeSmoothieRecord takes. The tables build fresh state for
 * each row, so rows do not depend on their order, and the line is printed when a check fails.
 */
#include "GCodeProbeLines.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace GCodeProbeLines;

TEST(GCodeProbeLines, GreetingsAndTheirVersions)
{
    // Version 0, 0 means unknown, also for a kind whose greeting carries a number, such as "Tivane
    // 2". The match is exact about what follows the name: "Grbl " with its blank is a greeting and
    // "Grbl" is not, while "Smoothie" is one and "Smoothieware" is not.
    struct Row { const char *line; Greeting kind; int major, minor; };
    const Row rows[] = {
        {"Grbl 1.1h ['$' for help]", Greeting::Grbl, 1, 1},
        {"Grbl 0.9j ['$' for help]", Greeting::Grbl, 0, 9},
        {"GrblHAL 1.1f ['$' or '$HELP' for help]", Greeting::Grbl, 1, 1},
        // Too short or without digits where the version belongs: recognised, version unknown.
        {"Grbl ", Greeting::Grbl, 0, 0},
        {"Grbl 1", Greeting::Grbl, 0, 0},
        {"Grbl x.yz", Greeting::Grbl, 0, 0},
        {"GrblHAL ", Greeting::Grbl, 0, 0},
        {"Smoothie", Greeting::Smoothie, 0, 0},
        {"Smoothieware", Greeting::None, 0, 0},
        {"Tivane 2", Greeting::Tivane, 0, 0},
        {"xyz ok:512", Greeting::XTool, 0, 0},
        {"Grbl", Greeting::None, 0, 0},
        {"", Greeting::None, 0, 0},
    };
    for (const Row &r : rows) {
        // No row expects -1, so a reader that leaves the version untouched fails. It has to write
        // 0, 0 even when it returns Greeting::None.
        int major = -1, minor = -1;
        EXPECT_EQ(readGreeting(r.line, major, minor), r.kind) << r.line;
        EXPECT_EQ(major, r.major) << r.line;
        EXPECT_EQ(minor, r.minor) << r.line;
    }
}

TEST(GCodeProbeLines, VersionLinesDecideTheOldFirmwareFlag)
{
    // A greeting with major 0 starts the state as old firmware, one with major 1 does not. In
    // these rows a version line can only clear that flag: 1.1f, 1.1h, 1.2 and 2.0 clear it, 1.1e
    // and a 1.1 without its letter leave it alone.
    struct Row { int greetingMajor; const char *line; bool oldAfter; int major, minor; };
    const Row rows[] = {
        {0, "[VER:1.1h.20190825:]", false, 1, 1},
        {0, "[VER:1.1f.20170801:]", false, 1, 1},
        {0, "[VER:1.1e.20160909:]", true, 1, 1},  // still old when the greeting said so
        {1, "[VER:1.1e.20160909:]", false, 1, 1}, // and not made old when it did not
        {0, "[VER:1.2]", false, 1, 2},
        {0, "[VER:2.0]", false, 2, 0},
        {0, "[VER:1.1", true, 1, 1},              // no letter: not known to be 1.1f
        // Unreadable versions keep what the greeting gave.
        {0, "[VER:", true, 0, 0},
        {0, "[VER:1", true, 0, 0},
        {0, "[VER:a.b]", true, 0, 0},
    };
    for (const Row &r : rows) {
        // Starting as Generic shows that the line itself makes the kind Grbl, which even the
        // cut-off "[VER:" must do.
        GrblProbeState s(r.greetingMajor, 0, ProbeKind::Generic);
        readInfoLine(s, r.line);
        EXPECT_EQ(s.oldFirmware, r.oldAfter) << r.line;
        EXPECT_TRUE(s.textSeen) << r.line;
        EXPECT_EQ(s.kind, ProbeKind::Grbl) << r.line;
        // The row with greeting major 1 is there for the flag, so its version numbers are not
        // compared.
        if (r.greetingMajor == 0) {
            EXPECT_EQ(s.major, r.major) << r.line;
            EXPECT_EQ(s.minor, r.minor) << r.line;
        }
    }
}

TEST(GCodeProbeLines, InfoLinesFillTheState)
{
    // In "[OPT:V,15,128]" the second field is the planner size and the third the receive buffer;
    // without the third, both stay 0. Longer model names must win over shorter ones: "Ortur Laser
    // Master 2 Pro S2" also begins with "Ortur Laser Master 2", yet has to give "Ortur LM2 Pro".
    struct Row { const char *line; int planner, buffer; const char *model; bool dlc32, tivane; };
    const Row rows[] = {
        {"[OPT:V,15,128]", 15, 128, "", false, false},
        {"[OPT:VL,35,1024]", 35, 1024, "", false, false},
        {"[OPT:V,15]", 0, 0, "", false, false},  // two fields: no sizes
        {"[OPT:]", 0, 0, "", false, false},
        {"[OPT:V,x,y]", 0, 0, "", false, false},
        {"[MODEL:Ortur Laser Master 2 Pro S2]", 0, 0, "Ortur LM2 Pro", false, false},
        {"[MODEL:Ortur Laser Master 3]", 0, 0, "Ortur LM3", false, false},
        {"[MODEL:Ortur Laser Master 2]", 0, 0, "Ortur LM2", false, false},
        {"[MODEL:Ortur Aufero 1]", 0, 0, "Ortur Aufero", false, false},
        {"[MODEL:Ortur Other]", 0, 0, "Ortur", false, false},
        {"[MODEL:Acme]", 0, 0, "", false, false},
        {"[MODEL:", 0, 0, "", false, false},
        {"[BUILD:Ortur 1.2]", 0, 0, "Ortur", false, false},
        {"[MSG:Using machine:MKS DLC32]", 0, 0, "", true, false},
        {"[MSG:Using machine:]", 0, 0, "", false, false},
        {"Grbl-Tivane 1.0", 0, 0, "", false, true},
    };
    for (const Row &r : rows) {
        GrblProbeState s(0, 0, ProbeKind::Generic);
        readInfoLine(s, r.line);
        EXPECT_EQ(s.plannerBlocks, r.planner) << r.line;
        EXPECT_EQ(s.receiveBuffer, r.buffer) << r.line;
        // QString treats null and empty as equal, so a model that was never set matches the rows
        // with "".
        EXPECT_EQ(s.model, QString::fromLatin1(r.model)) << r.line;
        EXPECT_EQ(s.dlc32, r.dlc32) << r.line;
        // Greeting major 0 starts the state as old, and of these lines only the DLC32 message
        // clears that.
        EXPECT_EQ(s.oldFirmware, !r.dlc32) << r.line;
        EXPECT_EQ(s.tivane, r.tivane) << r.line;
    }
    GrblProbeState binary(0, 0, ProbeKind::Generic);
    // Bytes that are no readable text must not count as an answer, because textSeen is what tells
    // a talking controller from a silent one.
    readInfoLine(binary, QByteArray("\x01\x02\xff", 3));
    EXPECT_FALSE(binary.textSeen);
}

TEST(GCodeProbeLines, SettingsLines)
{
    // A line is taken when it starts with '$' and has exactly one '='. Text from '(' on is cut
    // before the value is read, so "$131=300 (y max travel, mm)" gives 300 and "$5=(1)" gives 0.
    // Key and value count only for taken lines.
    struct Row { const char *line; bool taken; int key; float value; };
    const Row rows[] = {
        {"$130=400.000", true, 130, 400.0f},
        {"$131=300 (y max travel, mm)", true, 131, 300.0f},
        {"$30=1000", true, 30, 1000.0f},
        {"$x=5", true, 0, 5.0f},        // a key that is no number is 0
        {"$32=abc", true, 32, 0.0f},    // so is a value
        {"$5=(1)", true, 5, 0.0f},
        {"$1=2=3", false, 0, 0.0f},
        {"130=400", false, 0, 0.0f},
        {"$N0=", true, 0, 0.0f},
        {"$130=nan", true, 130, 0.0f},  // not numbers a setting holds
        {"$131=-inf", true, 131, 0.0f},
        {"ok", false, 0, 0.0f},
    };
    for (const Row &r : rows) {
        GrblProbeState s;
        EXPECT_EQ(readSettingLine(s, r.line), r.taken) << r.line;
        if (r.taken) {
            // Looking up a missing key gives 0, which would pass the rows that expect 0, so the
            // key has to be proven present first.
            ASSERT_TRUE(s.settings.contains(r.key)) << r.line;
            EXPECT_FLOAT_EQ(s.settings.value(r.key), r.value) << r.line;
        }
    }
    GrblProbeState flood;
    // The keys all differ, so the count would reach MaxSettingsLines + 50 if the reader did not
    // stop adding.
    for (int i = 0; i < MaxSettingsLines + 50; ++i)
        readSettingLine(flood, "$" + QByteArray::number(i) + "=1");
    EXPECT_EQ(flood.settings.size(), MaxSettingsLines);
}

TEST(GCodeProbeLines, RecordFromWhatWasHeard)
{
    GrblProbeState silent(0, 0, ProbeKind::Generic);
    // The same d goes through every call below, so a record must not keep values of the one
    // before: laserMode is 1 for the first controller and has to be -1 for the second.
    DiscoveredDevice d;
    EXPECT_FALSE(makeGrblRecord(silent, "p", true, d));

    // New firmware that gave no buffer sizes is no controller we can drive.
    GrblProbeState noSizes(1, 1, ProbeKind::Grbl);
    // Set by hand, so that the refusal comes from the absent buffer sizes and not from silence.
    noSizes.textSeen = true;
    EXPECT_FALSE(makeGrblRecord(noSizes, "p", true, d));

    GrblProbeState grbl(1, 1, ProbeKind::Grbl);
    for (const char *line : {"[VER:1.1h.20190825:]", "[OPT:V,15,128]"})
        readInfoLine(grbl, line);
    for (const char *line : {"$10=1", "$22=0", "$30=1000", "$32=1", "$110=6000", "$111=18000", "$112=600",
                             "$120=500", "$121=400"})
        readSettingLine(grbl, line);
    ASSERT_TRUE(makeGrblRecord(grbl, "/dev/x", false, d));
    EXPECT_EQ(d.deviceType, QStringLiteral("GRBL"));
    EXPECT_EQ(d.description, QStringLiteral("GRBL"));
    EXPECT_EQ(d.baudRate, 115200);
    EXPECT_EQ(d.maxPower, 1000);
    EXPECT_EQ(d.statusMask, 1);
    EXPECT_EQ(d.laserMode, 1);
    EXPECT_FALSE(d.homing);
    EXPECT_FALSE(d.dtr);
    EXPECT_TRUE(d.perMinuteSpeeds); // X at 6000 mm/min
    // No $130 was read, so this is the width a record has without it.
    EXPECT_FLOAT_EQ(d.width, 10.0f);
    // Speeds arrive in mm/min and are kept in mm/s: 6000 / 60 = 100, 18000 / 60 = 300 and 600 / 60
    // = 10. The rapid speed of 200 equals the mean of X and Y.
    EXPECT_FLOAT_EQ(d.dynamics.maxSpeedX, 100.0f);
    EXPECT_FLOAT_EQ(d.dynamics.maxSpeedY, 300.0f);
    EXPECT_FLOAT_EQ(d.dynamics.maxSpeedZ, 10.0f);
    EXPECT_FLOAT_EQ(d.dynamics.rapidSpeed, 200.0f);
    EXPECT_FLOAT_EQ(d.dynamics.maxAccelX, 500.0f);
    EXPECT_FLOAT_EQ(d.dynamics.scanAccelY, 400.0f);
    EXPECT_FLOAT_EQ(d.dynamics.maxAccelZ, 0.0f);

    GrblProbeState fast(1, 1, ProbeKind::Grbl);
    readInfoLine(fast, "[OPT:V,15,128]");
    readSettingLine(fast, "$110=20000");
    readSettingLine(fast, "$111=20000");
    ASSERT_TRUE(makeGrblRecord(fast, "p", true, d));
    EXPECT_FALSE(d.perMinuteSpeeds);
    // -1 keeps a $32 that was never heard apart from a reported 0.
    EXPECT_EQ(d.laserMode, -1);
    EXPECT_FLOAT_EQ(d.dynamics.maxAccelX, MachineDynamics().maxAccelX); // no $120/$121

    GrblProbeState ortur(1, 1, ProbeKind::Grbl);
    for (const char *line : {"[OPT:V,15,128]", "[MODEL:Ortur Laser Master 3]"})
        readInfoLine(ortur, line);
    // The controller reports homing as off, but the Ortur model name outweighs that and homing
    // comes out true.
    readSettingLine(ortur, "$22=0");
    ASSERT_TRUE(makeGrblRecord(ortur, "p", true, d));
    EXPECT_EQ(d.description, QStringLiteral("Ortur LM3"));
    EXPECT_TRUE(d.homing);
    EXPECT_EQ(d.profileJson.value("Settings").toObject().value("LaserFire_Power").toInt(), 2);

    // No buffer sizes are read here, which made the Grbl state above fail; an XTool state passes
    // without them. Name, baud rate and bed size come from the kind and the M100 line, and dtr is
    // true although the third argument is false as it was for the first controller.
    GrblProbeState xtool(1, 1, ProbeKind::XTool);
    readXToolLine(xtool, "M100 xTool D1Pro");
    ASSERT_TRUE(makeGrblRecord(xtool, "p", false, d));
    EXPECT_EQ(d.deviceType, QStringLiteral("GRBL"));
    EXPECT_EQ(d.description, QStringLiteral("xTool D1Pro"));
    EXPECT_EQ(d.baudRate, 230400);
    EXPECT_TRUE(d.dtr);
    EXPECT_FLOAT_EQ(d.width, 432.0f);
    EXPECT_FLOAT_EQ(d.height, 406.0f);
    const QJsonArray intervals = d.profileJson.value("ReverseIntervals").toArray();
    ASSERT_EQ(intervals.size(), 5);
    EXPECT_FLOAT_EQ(float(intervals.at(0).toObject().value("LineShift").toDouble()), 0.06f);
    EXPECT_EQ(intervals.at(4).toObject().value("Speed").toInt(), 400);

    // Gerbil is told by its kind, Tivane by the flag on a state whose kind is still Grbl.
    struct KindRow { ProbeKind kind; bool tivane; const char *type; int baud; };
    for (const KindRow &k : {KindRow{ProbeKind::Gerbil, false, "Gerbil-STM", 0},
                             KindRow{ProbeKind::Grbl, true, "Tivane", 0}}) {
        GrblProbeState s(1, 1, k.kind);
        readInfoLine(s, "[OPT:V,15,128]");
        s.tivane = k.tivane;
        ASSERT_TRUE(makeGrblRecord(s, "p", true, d)) << k.type;
        EXPECT_EQ(d.deviceType, QString::fromLatin1(k.type));
        EXPECT_EQ(d.baudRate, k.baud) << k.type;
    }
}

TEST(GCodeProbeLines, HugeControllerNumbersStayInRange)
{
    // Converting a float outside the int range is undefined in C++, so the values must be clamped
    // first: 1e30 becomes the largest int and -1e30 the smallest.
    GrblProbeState s(1, 1, ProbeKind::Grbl);
    readInfoLine(s, "[OPT:V,15,128]");
    readSettingLine(s, "$30=1e30");
    readSettingLine(s, "$10=-1e30");
    DiscoveredDevice d;
    ASSERT_TRUE(makeGrblRecord(s, "p", true, d));
    EXPECT_EQ(d.maxPower, 2147483647);
    // The smallest int is written as a difference because 2147483648 does not fit an int before
    // the minus sign is applied.
    EXPECT_EQ(d.statusMask, -2147483647 - 1);
    EXPECT_EQ(wholeNumber(799.9f), 799);
    EXPECT_EQ(wholeNumber(-0.5f), 0);
    float w = 1.0f, h = 1.0f;
    // Starting at 1 shows that nan is stored as 0 and not skipped.
    readSmoothieConfigLine("alpha_max nan", w, h);
    EXPECT_FLOAT_EQ(w, 0.0f);
}

TEST(GCodeProbeLines, SmoothieReaders)
{
    // The field name is matched with its case, and the closing '>' is not part of the type.
    EXPECT_EQ(readSmoothieStatus("<Idle|MPos:0,0,0|MTYP:KPRO>"), QStringLiteral("KPRO"));
    EXPECT_EQ(readSmoothieStatus("<Idle|mtyp:KPRO>"), QString());
    EXPECT_EQ(readSmoothieStatus("<>"), QString());
    EXPECT_EQ(readSmoothieStatus("<"), QString());

    // Both sizes start at 10, so a 10 means the line left that side alone. Text from '#' on is cut
    // before the parts are counted, which is why "300 # c" is accepted and "300 400" is not. A
    // value that is no number sets 0.
    struct Row { const char *line; float width, height; };
    const Row rows[] = {
        {"alpha_max\t300 # c", 300.0f, 10.0f},
        {"beta_max      200", 10.0f, 200.0f},
        {"  alpha_max 250  ", 250.0f, 10.0f},
        {"alpha_max 300 400", 10.0f, 10.0f},  // three parts: ignored
        {"alpha_max", 10.0f, 10.0f},
        {"# alpha_max 300", 10.0f, 10.0f},
        {"alpha_maximum 300", 10.0f, 10.0f},
        {"alpha_max abc", 0.0f, 10.0f},
    };
    for (const Row &r : rows) {
        float w = 10.0f, h = 10.0f;
        readSmoothieConfigLine(r.line, w, h);
        EXPECT_FLOAT_EQ(w, r.width) << r.line;
        EXPECT_FLOAT_EQ(h, r.height) << r.line;
    }
    // The KPRO type brings its own bed size and overrules the 300 x 200 passed in; an empty type
    // uses the sizes given.
    const DiscoveredDevice kpro = makeSmoothieRecord("KPRO", 300.0f, 200.0f, "p");
    EXPECT_EQ(kpro.deviceType, QStringLiteral("Kivlaser Pro"));
    EXPECT_FLOAT_EQ(kpro.width, 510.0f);
    EXPECT_FLOAT_EQ(kpro.height, 320.0f);
    const DiscoveredDevice plain = makeSmoothieRecord("", 300.0f, 200.0f, "p");
    EXPECT_EQ(plain.description, QStringLiteral("Smoothieware"));
    EXPECT_FLOAT_EQ(plain.width, 300.0f);
    EXPECT_EQ(plain.baudRate, 0);
}
