/*
 * Checks how G-code text templates and connection settings are resolved for a controller flavour,
 * first on GCodeProfiles writing into a GCodeBlocks, then through a Protocol_GCode_Generic fed
 * from a DeviceProfile. The template path is the same in both: choose a flavour, load the JSON
 * defaults, then let ApplyFlavor merge the flavour's inheritance chain into the blocks, with the
 * user's own blocks on top when its argument is false. GCodeProfiles is built on a pointer to the
 * GCodeBlocks, so the tests declare the blocks first and they outlive it. Documents written to a
 * temporary directory stand in for the defaults in the failure, loop and null cases.
 */
#include "DeviceProfile.h"
#include "GCodeBlocks.h"
#include "GCodeProfiles.h"
#include "Protocol_GCode_Generic.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// value() answers a missing name with a default-constructed entry instead of failing, so a test
// that cares whether the name exists at all has to ask blocks.contains() too.
QString blockText(const GCodeBlocks &blocks, const char *name)
{
    return blocks.blocks.value(QLatin1String(name)).text;
}

// Resolves one flavour on fresh objects, so nothing carries over between calls and two results can
// be compared as whole maps.
QMap<QString, QString> resolvedFor(int flavour)
{
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    profiles.flavour = flavour;
    // Loading has to come before applying: ApplyFlavor merges what LoadDefaults has read, and with
    // nothing loaded it leaves the blocks as they were, which here would be an empty map.
    profiles.LoadDefaults();
    profiles.ApplyFlavor(true);
    QMap<QString, QString> texts;
    for (auto it = blocks.blocks.constBegin(); it != blocks.blocks.constEnd(); ++it)
        texts.insert(it.key(), it->text);
    return texts;
}

// The QFile closes, and so flushes, when it leaves scope, so the returned path can be read at
// once. The file lives only as long as dir, whose destructor removes the directory.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &data)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

} // namespace

TEST(GCodeProfiles, FlavoursInheritTheirDefaults)
{
    const QMap<QString, QString> m3 = resolvedFor(GCodeProfiles::GrblM3);
    EXPECT_EQ(m3.value("tool_on"), QStringLiteral("M3"));
    // The literal is four characters, a backslash followed by x18: the template keeps the escape
    // as text and does not hold the byte 0x18 itself.
    EXPECT_EQ(m3.value("abort"), QStringLiteral("\\x18"));
    EXPECT_EQ(m3.value("home"), QStringLiteral("$H"));
    EXPECT_EQ(m3.value("pause"), QStringLiteral("!"));
    EXPECT_EQ(m3.value("tool_off"), QStringLiteral("M5"));
    // Counts own and inherited names together, so adding or removing a block name anywhere in this
    // flavour's chain changes the number.
    EXPECT_EQ(m3.size(), 23);

    EXPECT_EQ(resolvedFor(GCodeProfiles::GerbilStm), resolvedFor(GCodeProfiles::Grbl));

    const QMap<QString, QString> marlin = resolvedFor(GCodeProfiles::Marlin);
    EXPECT_EQ(marlin.value("end_cmd"), QStringLiteral("M2")); // empty inherits
    EXPECT_EQ(marlin.value("home"), QStringLiteral("G28"));
    EXPECT_FALSE(marlin.value("move_cut").contains("power"));
    EXPECT_EQ(marlin.value("get_pos"), QStringLiteral("M114"));

    const QMap<QString, QString> smoothie = resolvedFor(GCodeProfiles::Smoothie);
    // The expected text is taken from the base flavour and not written out, so this checks the
    // inheritance and keeps holding when the base text is edited.
    EXPECT_EQ(smoothie.value("pierce"), resolvedFor(GCodeProfiles::Base).value("pierce"));
    EXPECT_EQ(smoothie.value("fire_on"), QStringLiteral("fire {power}"));
}

// User blocks are left out, so a failure here points at a built-in template. The message gives the
// flavour number and the parse errors joined with "|".
TEST(GCodeProfiles, EveryBuiltInBlockParses)
{
    for (int flavour = 0; flavour < GCodeProfiles::FlavorCount; ++flavour) {
        GCodeBlocks blocks;
        GCodeProfiles profiles(&blocks);
        profiles.flavour = flavour;
        profiles.LoadDefaults();
        profiles.ApplyFlavor(true);
        EXPECT_TRUE(blocks.allValid) << flavour << " "
                                     << QStringList(blocks.errors.values()).join("|").toStdString();
    }
}

TEST(GCodeProfiles, ConnectionProfilesResolve)
{
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    // The rows are filled by position: after the index come five bools, then four ints. Row 4, for
    // example, reads as comms, dwell in milliseconds, hardware flow, DTR and text all on, with
    // scale 1, 115200 baud, mode 0 and buffer 248.
    struct Row
    {
        int index;
        bool allowComms, dwellMs, hwFlow, dtr, text;
        int sScale, baud, mode, buffer;
    };
    const Row rows[] = {
        {0, false, false, false, false, true, 1, 115200, 0, 128},
        {1, true, false, false, false, true, 1000, 115200, 0, 127},
        {2, true, false, false, false, true, 255, 115200, 0, 127},
        {3, true, true, false, false, true, 1000, 230400, 0, 250},
        {4, true, true, true, true, true, 1, 115200, 0, 248},
        {5, true, true, false, false, true, 255, 250000, 0, 127},
        {6, false, false, false, false, true, 1, 115200, 0, 128},
    };
    // Construction alone is enough to answer ProfileConfig; no Init or LoadProfiles call comes
    // before it here.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        const GCodeProfileConfig c = profiles.ProfileConfig(r.index);
        EXPECT_EQ(c.allowComms, r.allowComms);
        EXPECT_EQ(c.dwellIsMilliseconds, r.dwellMs);
        EXPECT_EQ(c.useHardwareFlow, r.hwFlow);
        EXPECT_EQ(c.enableDTR, r.dtr);
        EXPECT_EQ(c.isTextBased, r.text);
        EXPECT_EQ(c.sScale, r.sScale);
        EXPECT_EQ(c.baudRate, r.baud);
        EXPECT_EQ(c.transferMode, r.mode);
        EXPECT_EQ(c.targetBufferSize, r.buffer);
    }
    // An index beyond the table does not fall back to row 0: allowComms is true here but false in
    // row 0, and the baud rate is 0 instead of 115200.
    const GCodeProfileConfig none = profiles.ProfileConfig(9);
    EXPECT_TRUE(none.allowComms);
    EXPECT_EQ(none.baudRate, 0);
}

// Index 0 has no name and is also what FlavorIndex returns for a name it does not know, so 0 must
// not be given to a named flavour. The numbers are the ones the flavour constants and
// ProfileConfig use.
TEST(GCodeProfiles, FlavourNames)
{
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    EXPECT_TRUE(profiles.FlavorName(0).isEmpty());
    EXPECT_TRUE(profiles.FlavorName(7).isEmpty());
    EXPECT_EQ(profiles.FlavorName(3), QStringLiteral("gerbil_stm"));
    EXPECT_EQ(profiles.FlavorTitle(3), QStringLiteral("GRBL-STM"));
    EXPECT_EQ(profiles.FlavorIndex("marlin"), 5);
    EXPECT_EQ(profiles.FlavorIndex("nonsense"), 0);
}

// User blocks can replace a text but cannot add a name: "home" changes from $H to G28.2, while
// "mystery" is dropped because the flavour does not define it.
TEST(GCodeProfiles, UserBlocksWinOnlyForKnownNames)
{
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    profiles.flavour = GCodeProfiles::Grbl;
    profiles.userBlocks = {{"home", "G28.2"}, {"fire_on", ""}, {"mystery", "M0"}};
    profiles.LoadDefaults();
    profiles.ApplyFlavor(false);
    EXPECT_EQ(blockText(blocks, "home"), QStringLiteral("G28.2"));
    EXPECT_TRUE(blocks.blocks.contains("fire_on"));
    // Being in the map and being usable are separate things: fire_on keeps its entry, yet
    // HasCommand answers false.
    EXPECT_FALSE(blocks.HasCommand("fire_on"));
    EXPECT_FALSE(blocks.blocks.contains("mystery"));
    // userBlocks is still filled at this point. The argument true makes ApplyFlavor ignore it and
    // rebuild from the defaults, so home goes back from G28.2 to $H.
    profiles.ApplyFlavor(true);
    EXPECT_EQ(blockText(blocks, "home"), QStringLiteral("$H"));
}

TEST(GCodeProfiles, BrokenDocumentsLoadNothingAndKeepTheBlocks)
{
    QTemporaryDir dir;
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    profiles.flavour = GCodeProfiles::Grbl;
    profiles.LoadDefaults();
    profiles.ApplyFlavor(false);
    // The loop below checks that these blocks survive, so going on without them would make its
    // comparisons meaningless.
    ASSERT_TRUE(blocks.blocks.contains("home"));

    const struct { const char *name; QByteArray data; } documents[] = {
        {"truncated.json", R"({"base": {"blocks": {"home": "G2)"},
        {"empty.json", ""},
        {"nobase.json", R"({"grbl": {"blocks": {"home": "$H"}}})"},
    };
    for (const auto &doc : documents) {
        SCOPED_TRACE(doc.name);
        profiles.defaultsPath = writeFile(dir, doc.name, doc.data);
        profiles.LoadDefaults();
        profiles.ApplyFlavor(false);
        EXPECT_EQ(blockText(blocks, "home"), QStringLiteral("$H"));
    }
    profiles.defaultsPath = dir.filePath("missing.json");
    profiles.LoadDefaults();
    EXPECT_TRUE(profiles.loadedDefaults.isEmpty());

    // A profiles document that does not parse still yields all seven configurations.
    profiles.profilesPath = writeFile(dir, "bad_profiles.json", "{");
    profiles.Init();
    EXPECT_EQ(profiles.profileConfigs.size(), 7);
    // With the built-in document index 1 allows comms, and so does an index out of range; false
    // therefore shows a plain configuration that comes from neither.
    EXPECT_FALSE(profiles.ProfileConfig(1).allowComms);
}

// grbl_m3 and grbl name each other as parent. Resolving grbl_m3 takes tool_on from itself, home
// from grbl, then stops at the repeat and takes end_cmd from base. marlin names itself and has no
// blocks, so its home is the base's G28.
TEST(GCodeProfiles, InheritanceLoopsEndAtTheBase)
{
    QTemporaryDir dir;
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    profiles.defaultsPath = writeFile(dir, "loop.json", R"({
        "base": {"blocks": {"home": "G28", "end_cmd": "M2"}},
        "grbl": {"inherits": "grbl_m3", "blocks": {"home": "$H"}},
        "grbl_m3": {"inherits": "grbl", "blocks": {"tool_on": ["M", "3", 5]}},
        "marlin": {"inherits": "marlin", "blocks": {}}
    })");
    profiles.LoadDefaults();
    profiles.flavour = GCodeProfiles::GrblM3;
    profiles.ApplyFlavor(false);
    EXPECT_EQ(blockText(blocks, "home"), QStringLiteral("$H"));
    // A block may be written as an array: its strings are joined without a separator and the
    // number 5 adds nothing, giving "M3".
    EXPECT_EQ(blockText(blocks, "tool_on"), QStringLiteral("M3"));
    EXPECT_EQ(blockText(blocks, "end_cmd"), QStringLiteral("M2"));
    profiles.flavour = GCodeProfiles::Marlin;
    profiles.ApplyFlavor(false);
    EXPECT_EQ(blockText(blocks, "home"), QStringLiteral("G28"));
}

// A key that is missing or null takes the base value: grbl gets 115200 for its null BaudRate and
// true for the EnableDTR it lacks. A parent that is the entry itself or is unknown ("nothing")
// also leads to base, and the unknown key "Other" is dropped.
TEST(GCodeProfiles, ConnectionSettingsInheritWhereMissingOrNull)
{
    QTemporaryDir dir;
    GCodeBlocks blocks;
    GCodeProfiles profiles(&blocks);
    profiles.profilesPath = writeFile(dir, "profiles.json", R"({
        "base": {"config": {"BaudRate": 115200, "EnableDTR": true}},
        "grbl": {"inherits": "grbl", "config": {"BaudRate": null, "TransferMode": 1, "Other": 5}},
        "marlin": {"inherits": "nothing", "config": {"BaudRate": 250000}}
    })");
    profiles.LoadProfiles();
    const QMap<QString, QVariant> grbl = profiles.resolvedProfiles.value(GCodeProfiles::Grbl).config;
    EXPECT_EQ(grbl.value("BaudRate").toInt(), 115200);
    EXPECT_TRUE(grbl.value("EnableDTR").toBool());
    EXPECT_EQ(grbl.value("TransferMode").toInt(), 1);
    EXPECT_FALSE(grbl.contains("Other"));
    const QMap<QString, QVariant> marlin =
        profiles.resolvedProfiles.value(GCodeProfiles::Marlin).config;
    EXPECT_EQ(marlin.value("BaudRate").toInt(), 250000);
    EXPECT_TRUE(marlin.value("EnableDTR").toBool());
}

namespace {

struct GenericCase
{
    const char *flavour;
    const char *block;
    const char *text;
    int baudRate;
    int powerDecimals;
    bool allowsComms;
};

} // namespace

TEST(CustomGCode, FlavourDecidesTemplatesAndConnection)
{
    const GenericCase cases[] = {
        {"marlin", "get_pos", "M114", 250000, 1, true},
        {"marlin", "end_cmd", "M2", 250000, 1, true},
        {"smoothie", "fire_on", "fire {power}", 115200, 3, true},
        {"linuxcnc", "tool_on", "M67 E0 Q{power}", 115200, 1, false},
        {"grbl", "abort", "\\x18", 115200, 1, true},
        {"nonsense", "home", "G28", 115200, 1, false},
    };
    for (const GenericCase &c : cases) {
        SCOPED_TRACE(c.flavour);
        DeviceProfile profile;
        profile.SetString("GCodeFlavor", QLatin1String(c.flavour));
        // The device allows comms in each case, so the false expected for linuxcnc and "nonsense"
        // comes from the flavour's connection profile. "nonsense" resolves to index 0, which gives
        // the base's G28 and no comms.
        profile.SetBool("AllowComms", true);
        Protocol_GCode_Generic p;
        p.SetDeviceProfile(&profile);
        p.LoadDeviceSettings();
        EXPECT_EQ(blockText(*p.blocks, c.block), QLatin1String(c.text));
        EXPECT_EQ(p.profileConfig.baudRate, c.baudRate);
        EXPECT_EQ(p.blocks->powerDecimals, c.powerDecimals);
        EXPECT_EQ(p.blocks->coordinateDecimals, 3);
        EXPECT_EQ(p.AllowsComms(), c.allowsComms);
        EXPECT_EQ(p.HasConsole(), c.allowsComms);
    }
}

// A new protocol already has a flavour and a scale but no templates, so building "home" fails.
// SetDeviceProfile loads the settings itself, which is why the same command works afterwards
// without a LoadDeviceSettings call.
TEST(CustomGCode, FreshProtocolHasNoBlocksUntilItsSettingsLoad)
{
    Protocol_GCode_Generic p;
    EXPECT_EQ(p.profiles->flavour, GCodeProfiles::Grbl);
    EXPECT_TRUE(p.profileConfig.allowComms);
    EXPECT_FLOAT_EQ(p.sScale, 1000);
    EXPECT_FALSE(p.homeOnConnect);
    EXPECT_EQ(p.jobValues.size(), 14);
    QByteArray out;
    EXPECT_FALSE(p.blocks->BuildCommand("home", out, p.immediateValues, true));

    // Without a GCodeFlavor setting the profile means "grbl".
    DeviceProfile profile;
    p.SetDeviceProfile(&profile);
    EXPECT_TRUE(p.blocks->BuildCommand("home", out, p.immediateValues, true));
    EXPECT_EQ(out, QByteArray("$H\n"));
    EXPECT_TRUE(p.CanFire());
    EXPECT_TRUE(p.IsGrbl());
    EXPECT_TRUE(p.CanJogContinuousXY());
    EXPECT_TRUE(p.HasGenericGCodeConfig());
}

TEST(CustomGCode, TemplateSettingsLoad)
{
    DeviceProfile profile;
    profile.SetString("GCodeFlavor", QStringLiteral("marlin"));
    profile.SetString("CommentChars", QStringLiteral("()"));
    profile.SetBool("SupportsContinuousJogZ", true);
    // Turned off to show that this protocol still clusters when GCodeClustering alone is on.
    profile.SetBool("SmoothieClustering", false);
    profile.SetBool("GCodeClustering", true);
    profile.SetBool("SkipWhiteFlag", true);
    // With the skip flag on, a speed of 0 sets skipWhiteNoSpeed; the speed of 10 further down
    // clears it though the flag stays on.
    profile.SetFloat("SkipWhiteSpeed", 0);
    profile.SetBool("VariableLaserPower", true);
    // move_cut fails to parse because {nope} is no known placeholder.
    profile.SetMap("GCodeBlocks", {{"home", "G28 X"}, {"move_cut", "G1 [X]{nope}"}});
    Protocol_GCode_Generic p;
    p.SetDeviceProfile(&profile);
    p.LoadDeviceSettings();
    EXPECT_EQ(p.blocks->Comment(QStringLiteral("note")), QByteArray("(note)\n"));
    EXPECT_FALSE(p.CanJogContinuousXY());
    EXPECT_TRUE(p.CanJogContinuousZ());
    EXPECT_TRUE(p.clustering);
    EXPECT_TRUE(p.skipWhiteNoSpeed);
    EXPECT_TRUE(p.variableLaserPower);
    EXPECT_EQ(blockText(*p.blocks, "home"), QStringLiteral("G28 X"));
    // The broken user block is left out and its error kept; the rest works.
    EXPECT_FALSE(p.blocks->blocks.contains("move_cut"));
    EXPECT_TRUE(p.blocks->errors.contains("move_cut"));

    profile.SetFloat("SkipWhiteSpeed", 10);
    profile.SetString("CommentChars", QString());
    p.LoadDeviceSettings();
    EXPECT_FALSE(p.skipWhiteNoSpeed);
    EXPECT_EQ(p.blocks->Comment(QStringLiteral("note")), QByteArray(";note\n"));

    // Only a JSON true switches dynamic power on; a text "true" or no key at all does not.
    profile.SetString("VariableLaserPower", QStringLiteral("true"));
    p.LoadDeviceSettings();
    EXPECT_FALSE(p.variableLaserPower);
    profile.SetBool("VariableLaserPower", true);
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.variableLaserPower);
    profile.RemoveSetting("VariableLaserPower");
    p.LoadDeviceSettings();
    EXPECT_FALSE(p.variableLaserPower);
}

// SetBlocks stores only texts that differ from the flavour's own: home equals the default $H and
// is left out, end_cmd M30 differs from M2 and is kept. It also applies the result at once, so the
// blocks show M30 without a reload.
TEST(CustomGCode, SetBlocksKeepsOnlyRealChanges)
{
    DeviceProfile profile;
    Protocol_GCode_Generic p;
    p.SetDeviceProfile(&profile);
    p.SetBlocks({{"home", "$H"}, {"pause", ""}, {"end_cmd", "M30"}, {"fire_off", "S0\nM5"}});
    QVariantMap stored;
    ASSERT_TRUE(profile.GetMap("GCodeBlocks", stored));
    EXPECT_EQ(stored, (QVariantMap{{"end_cmd", "M30"}, {"fire_off", "S0\nM5"}}));
    EXPECT_EQ(blockText(*p.blocks, "end_cmd"), QStringLiteral("M30"));
    EXPECT_EQ(blockText(*p.blocks, "home"), QStringLiteral("$H"));
    EXPECT_EQ(p.FlavorName(1), QStringLiteral("grbl"));
    EXPECT_EQ(p.FlavorTitle(5), QStringLiteral("Marlin"));
}
