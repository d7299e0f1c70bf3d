/*
 * Exercises a device profile from its loosely typed settings store up to its full JSON form. The
 * getter and setter tests work on the Settings object alone, mostly by parsing a one-key object
 * and reading that key back into a preset variable. The scan offset, path and network tests then
 * check values computed from the profile's fields. The JSON tests write a profile, read it into
 * another and compare, and they need the shared connection kind table filled first because the
 * type is stored by name. The icon test also sets process-wide state, a resolver function, and
 * clears it again at the end.
 */
#include "ConnectionKind.h"
#include "CutSetting.h"
#include "DeviceProfile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// Splices the text in unquoted as the value of "v", so a JSON string needs its own quotes: "2.9"
// gives {"v":2.9}, while "\"3\"" gives {"v":"3"}. Text that is not valid JSON would leave Settings
// empty and turn the case into a missing-key test.
DeviceProfile profileWith(const char *json)
{
    DeviceProfile p;
    p.Settings = QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object();
    return p;
}

// One stored value and what GetInt makes of it; expected is not looked at when ok is false.
struct IntCase
{
    const char *name;
    const char *json;
    bool ok;
    int expected;
};

class GetIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(GetIntTest, ConvertsOnlyNumbers)
{
    const IntCase c = GetParam();
    const DeviceProfile p = profileWith(c.json);
    // A preset that no case expects, so a failed conversion that still writes its output shows up.
    int out = 12345;
    EXPECT_EQ(p.GetInt("v", out), c.ok);
    EXPECT_EQ(out, c.ok ? c.expected : 12345);
}

// Fractions are cut toward zero, so -2.9 gives -2 and not -3. 1e12 does not fit an int and is
// clamped to INT_MAX with success reported, not failure. The case names become part of the test
// names, so they must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Values, GetIntTest,
    testing::Values(IntCase{"truncatesPositive", "2.9", true, 2},
                    IntCase{"truncatesNegative", "-2.9", true, -2},
                    IntCase{"saturatesHigh", "1e12", true, INT_MAX},
                    IntCase{"saturatesLow", "-1e12", true, INT_MIN},
                    IntCase{"boolIsNotNumber", "true", false, 0},
                    IntCase{"textIsNotNumber", "\"3\"", false, 0},
                    IntCase{"nullIsMissing", "null", false, 0},
                    IntCase{"arrayIsNotNumber", "[1]", false, 0}),
    [](const testing::TestParamInfo<IntCase> &i) { return std::string(i.param.name); });

// Callers can put their default in the variable and ignore the result, which holds as long as a
// getter leaves its output alone when the key is missing.
TEST(DeviceProfileGetters, MissingKeyLeavesEveryOutputUntouched)
{
    const DeviceProfile p;
    int i = 7;
    float f = 1.5f;
    bool b = true;
    QString s = QStringLiteral("keep");
    QVector<double> list{4.0};
    QVariantMap map{{QStringLiteral("k"), 1}};
    EXPECT_FALSE(p.GetInt("x", i));
    EXPECT_FALSE(p.GetFloat("x", f));
    EXPECT_FALSE(p.GetBool("x", b));
    EXPECT_FALSE(p.GetString("x", s));
    EXPECT_FALSE(p.GetFloatList("x", list));
    EXPECT_FALSE(p.GetMap("x", map));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, QStringLiteral("keep"));
    EXPECT_EQ(list, QVector<double>{4.0});
    EXPECT_EQ(map.size(), 1);
}

TEST(DeviceProfileGetters, TypesDoNotMix)
{
    bool b = true;
    // The number 1 does not count as true, nor is the text "1.5" parsed as a number further down;
    // a mismatch reads like a missing key.
    EXPECT_FALSE(profileWith("1").GetBool("v", b));
    EXPECT_TRUE(b);
    float f = 9.0f;
    EXPECT_FALSE(profileWith("\"1.5\"").GetFloat("v", f));
    EXPECT_EQ(f, 9.0f);
    // 1e300 is a valid double but beyond float, so it is clamped to FLT_MAX; a plain narrowing
    // would not give a finite value here.
    EXPECT_TRUE(profileWith("1e300").GetFloat("v", f));
    EXPECT_EQ(f, FLT_MAX);
    EXPECT_TRUE(profileWith("-1e300").GetFloat("v", f));
    EXPECT_EQ(f, -FLT_MAX);
    QString s = QStringLiteral("keep");
    EXPECT_FALSE(profileWith("5").GetString("v", s));
    EXPECT_EQ(s, QStringLiteral("keep"));
    EXPECT_TRUE(profileWith("\"abc\"").GetString("v", s));
    EXPECT_EQ(s, QStringLiteral("abc"));
    EXPECT_TRUE(profileWith("false").GetBool("v", b));
    EXPECT_FALSE(b);
}

// A false result does not always mean an untouched list. Once the value is an array the old
// content is dropped and numbers are taken up to the first non-number, so [1, 2, "x", 4] leaves
// {1, 2}. A value that is no array leaves the list as it was.
TEST(DeviceProfileGetters, FloatListStopsAtFirstNonNumber)
{
    QVector<double> out{9.0, 9.0, 9.0};
    EXPECT_FALSE(profileWith("[1, 2, \"x\", 4]").GetFloatList("v", out));
    EXPECT_EQ(out, (QVector<double>{1.0, 2.0}));
    EXPECT_TRUE(profileWith("[]").GetFloatList("v", out));
    EXPECT_TRUE(out.isEmpty());
    out = {3.0};
    EXPECT_FALSE(profileWith("{}").GetFloatList("v", out));
    EXPECT_EQ(out, QVector<double>{3.0});
}

// A stored object replaces the map instead of merging into it: after reading {} the "old" key is
// gone. An array is refused and keeps it.
TEST(DeviceProfileGetters, MapOnlyFromObject)
{
    QVariantMap map{{QStringLiteral("old"), 1}};
    EXPECT_FALSE(profileWith("[1]").GetMap("v", map));
    EXPECT_TRUE(map.contains(QStringLiteral("old")));
    EXPECT_TRUE(profileWith("{}").GetMap("v", map));
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(profileWith("{\"a\": 2, \"b\": [1]}").GetMap("v", map));
    EXPECT_EQ(map.value(QStringLiteral("a")).toDouble(), 2.0);
    EXPECT_EQ(map.value(QStringLiteral("b")).toList().size(), 1);
}

// 0.1f widened to double is about 0.1000000015, and that is what gets stored, not the decimal 0.1.
// Narrowing it again gives back exactly the same float, so the comparison after GetFloat can be
// exact.
TEST(DeviceProfileSetters, FloatIsStoredAsTheFloatsDouble)
{
    DeviceProfile p;
    p.SetFloat("f", 0.1f);
    EXPECT_EQ(p.Settings.value(QStringLiteral("f")).toDouble(), double(0.1f));
    EXPECT_NE(p.Settings.value(QStringLiteral("f")).toDouble(), 0.1);
    float f = 0.0f;
    EXPECT_TRUE(p.GetFloat("f", f));
    EXPECT_EQ(f, 0.1f);
}

TEST(DeviceProfileSetters, ReplaceAnyTypeAndRemove)
{
    DeviceProfile p;
    p.SetString("k", QStringLiteral("text"));
    // A key holds one value whatever its type, so the number displaces the text and GetString
    // fails from here on.
    p.SetInt("k", 3);
    QString s = QStringLiteral("keep");
    EXPECT_FALSE(p.GetString("k", s));
    int i = 0;
    EXPECT_TRUE(p.GetInt("k", i));
    EXPECT_EQ(i, 3);

    p.SetFloatList("l", {1.5, -2.0});
    QVector<double> list;
    EXPECT_TRUE(p.GetFloatList("l", list));
    EXPECT_EQ(list, (QVector<double>{1.5, -2.0}));
    // An empty list is still stored as an array, which keeps "set to nothing" apart from "not
    // set".
    p.SetFloatList("e", {});
    EXPECT_TRUE(p.Settings.value(QStringLiteral("e")).isArray());

    p.SetMap("m", {{QStringLiteral("x"), 2.5}, {QStringLiteral("y"), true}});
    QVariantMap map;
    EXPECT_TRUE(p.GetMap("m", map));
    EXPECT_EQ(map.value(QStringLiteral("x")).toDouble(), 2.5);
    EXPECT_TRUE(map.value(QStringLiteral("y")).toBool());

    p.SetBool("b", true);
    p.RemoveSetting("b");
    // Removing a key that does not exist must do nothing.
    p.RemoveSetting("never-there");
    EXPECT_FALSE(p.HasSetting("b"));
}

struct ScanCase
{
    const char *name;
    bool compensation;
    float speed;
    ScanOffsetEntry expected;
};

// The table has entries at speeds 100 and 200, so the slopes per unit of speed are 0.002 for
// LineShift and 0.001 for StartAdjust. Outside the entries the same line is extended.
class ScanOffsetTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanOffsetTest, InterpolatesBetweenEntries)
{
    const ScanCase c = GetParam();
    DeviceProfile p;
    p.ReverseIntervalCompensation = c.compensation;
    p.ReverseIntervals = {{100.0f, 0.2f, 0.0f}, {200.0f, 0.4f, 0.1f}};
    ScanOffsetEntry out;
    p.ScanOffsetForSpeed(c.speed, out);
    EXPECT_NEAR(out.Speed, c.expected.Speed, 1e-4);
    EXPECT_NEAR(out.LineShift, c.expected.LineShift, 1e-6);
    EXPECT_NEAR(out.StartAdjust, c.expected.StartAdjust, 1e-6);
}

// At 150 the result is halfway: 0.3 and 0.05. At 300 it runs on to 0.6 and 0.2. At 50 LineShift
// falls to 0.1, but StartAdjust stays 0 where the slope alone would give -0.05. With compensation
// off both shifts are 0, yet the requested speed is still filled in.
INSTANTIATE_TEST_SUITE_P(Speeds, ScanOffsetTest,
    testing::Values(ScanCase{"between", true, 150.0f, {150.0f, 0.3f, 0.05f}},
                    ScanCase{"belowKeepsZeroStart", true, 50.0f, {50.0f, 0.1f, 0.0f}},
                    ScanCase{"above", true, 300.0f, {300.0f, 0.6f, 0.2f}},
                    ScanCase{"atLast", true, 200.0f, {200.0f, 0.4f, 0.1f}},
                    ScanCase{"off", false, 150.0f, {150.0f, 0.0f, 0.0f}}),
    [](const testing::TestParamInfo<ScanCase> &i) { return std::string(i.param.name); });

// Without entries the shift is 0 even with compensation on. A lone entry applies unchanged at
// other speeds: 10 gets the 0.2 and 0.3 entered for 100, with Speed set to the one asked for.
TEST(ScanOffsetEntry, SingleAndDuplicateEntries)
{
    DeviceProfile p;
    p.ReverseIntervalCompensation = true;
    ScanOffsetEntry out;
    p.ScanOffsetForSpeed(10.0f, out);
    EXPECT_EQ(out.LineShift, 0.0f);
    p.ReverseIntervals = {{100.0f, 0.2f, 0.3f}};
    p.ScanOffsetForSpeed(10.0f, out);
    EXPECT_EQ(out.Speed, 10.0f);
    EXPECT_EQ(out.LineShift, 0.2f);
    EXPECT_EQ(out.StartAdjust, 0.3f);
    // Two entries at one speed have no slope; the result must stay finite.
    p.ReverseIntervals = {{100.0f, 0.2f, 0.3f}, {100.0f, 0.5f, 0.6f}};
    p.ScanOffsetForSpeed(150.0f, out);
    EXPECT_TRUE(std::isfinite(out.LineShift));
    EXPECT_TRUE(std::isfinite(out.StartAdjust));
}

// A path with the group and model expected from it; "old" stands for a model that was not
// overwritten.
struct SplitCase
{
    const char *path;
    const char *group;
    const char *model;
};

TEST(DeviceProfile, SplitProfilePath)
{
    // The first part becomes the group and the second the model, with further parts ignored. The
    // group is overwritten even by an empty first part, while the model changes only when there is
    // a second part: "A" keeps "old", and "/B" gives an empty group with model "B".
    const SplitCase cases[] = {{"A/B/C", "A", "B"}, {"A", "A", "old"}, {"/B", "", "B"}, {"", "", "old"}};
    for (const SplitCase &c : cases) {
        DeviceProfile p;
        p.profileGroup = QStringLiteral("oldgroup");
        p.profileModel = QStringLiteral("old");
        p.ProfilePath = QString::fromLatin1(c.path);
        p.SplitProfilePath();
        EXPECT_EQ(p.profileGroup, QString::fromLatin1(c.group)) << c.path;
        EXPECT_EQ(p.profileModel, QString::fromLatin1(c.model)) << c.path;
    }
}

// The free function and the member of the same name are both covered: the first loop passes the
// kind, the second reads it from the profile.
TEST(DeviceProfile, NetworkKinds)
{
    for (int kind : {0, 1, 5, 10})
        EXPECT_FALSE(IsNetworkConnection(kind)) << kind;
    for (int kind : {2, 3, 4, 7}) {
        DeviceProfile p;
        p.connectionKind = kind;
        EXPECT_TRUE(p.IsNetworkConnection()) << kind;
    }
}

TEST(DeviceProfile, NewProfileDefaults)
{
    const DeviceProfile p;
    EXPECT_EQ(p.DisplayName, QStringLiteral("unnamed"));
    EXPECT_TRUE(p.HomeOnStartup);
    EXPECT_FALSE(p.MirrorX || p.MirrorY || p.EnableProcessOffset || p.EnableLaser2Offset || p.isGCode
                 || p.isGalvo || p.ReverseIntervalCompensation);
    EXPECT_TRUE(p.Settings.isEmpty());
}

// Registers ids 0 and 4, the ones these tests save and load. toJson writes a kind's internal name
// and readJson looks it up again, so without the table neither direction works. Clearing in both
// SetUp and TearDown keeps entries from leaking between tests.
class DeviceProfileJson : public testing::Test
{
protected:
    void SetUp() override
    {
        clearConnectionKinds();
        addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial/USB"), QString(), 0, nullptr});
        addConnectionKind({QStringLiteral("TCP_R"), QStringLiteral("Zentrel Bridge"), QString(), 4, nullptr});
    }
    void TearDown() override { clearConnectionKinds(); }

    // Makes a heap-allocated layer whose first sublayer's type decides which list it belongs to: 4
    // goes with the images and 5 with the tools.
    static CutSetting *layer(const char *name, int type)
    {
        auto *s = new CutSetting;
        s->name = QString::fromLatin1(name);
        s->subLayers[0].type = type;
        return s;
    }
    static QStringList names(const QVector<CutSetting *> &list)
    {
        QStringList out;
        for (const CutSetting *s : list)
            out.append(s->name);
        return out;
    }
};

TEST_F(DeviceProfileJson, RoundTripKeepsEveryStoredField)
{
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    p.connectionKind = 4;
    p.Info = QStringLiteral("10.0.0.5");
    p.ProfilePath = QStringLiteral("Vendor/Model");
    p.DisplayName = QStringLiteral("Shop laser");
    p.GUID = QStringLiteral("{1234}");
    p.Width = 600.5f;
    p.Height = 400.25f;
    p.MirrorY = true;
    p.HomeOnStartup = false;
    p.ProcessOffsetX = 1.1f;
    p.Laser2OffsetY = -3.3f;
    p.isGCode = true;
    p.ReverseIntervalCompensation = true;
    p.ReverseIntervals = {{100.0f, 0.2f, 0.0f}, {200.0f, 0.4f, 0.1f}};
    p.UserCoords = {{QStringLiteral("corner"), 1.0f, 2.0f, 3.0f, true}};
    p.SetInt("BaudRate", 115200);
    p.Checklist = QStringLiteral("Air on");

    // Goes through text rather than handing the object straight over, so number formatting and
    // parsing are part of the round trip.
    const QByteArray text = QJsonDocument(p.toJson()).toJson();
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(json.value(QStringLiteral("Type")).toString(), QStringLiteral("TCP_R"));
    // isGCode is not written, so q ends with false although p had true.
    EXPECT_FALSE(json.contains(QStringLiteral("isGCode")));
    EXPECT_EQ(json.value(QStringLiteral("UserCoords")).toArray().at(0).toObject().value(QStringLiteral("Name")).toString(),
              QStringLiteral("corner"));

    DeviceProfile q;
    ASSERT_TRUE(q.readJson(json));
    EXPECT_EQ(q.Name, p.Name);
    EXPECT_EQ(q.connectionKind, 4);
    EXPECT_EQ(q.Info, p.Info);
    // Group and model were never set on p; readJson derives them from ProfilePath.
    EXPECT_EQ(q.profileGroup, QStringLiteral("Vendor"));
    EXPECT_EQ(q.profileModel, QStringLiteral("Model"));
    EXPECT_EQ(q.DisplayName, p.DisplayName);
    EXPECT_EQ(q.GUID, p.GUID);
    EXPECT_EQ(q.Width, p.Width);
    EXPECT_EQ(q.Height, p.Height);
    EXPECT_TRUE(q.MirrorY);
    EXPECT_FALSE(q.HomeOnStartup);
    EXPECT_EQ(q.ProcessOffsetX, p.ProcessOffsetX);
    EXPECT_EQ(q.Laser2OffsetY, p.Laser2OffsetY);
    EXPECT_FALSE(q.isGCode);
    EXPECT_TRUE(q.ReverseIntervalCompensation);
    ASSERT_EQ(q.ReverseIntervals.size(), 2);
    EXPECT_EQ(q.ReverseIntervals[1].LineShift, 0.4f);
    ASSERT_EQ(q.UserCoords.size(), 1);
    EXPECT_EQ(q.UserCoords[0].name, QStringLiteral("corner"));
    EXPECT_TRUE(q.UserCoords[0].IncludeZ);
    int baud = 0;
    EXPECT_TRUE(q.GetInt("BaudRate", baud));
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(q.Checklist, p.Checklist);
}

// Width and MirrorX are preset to show that missing keys are reset to the reader's defaults, not
// left alone. DisplayName is built from Name and the type's internal name, and ProfilePath falls
// back to Name, which in turn supplies the group.
TEST_F(DeviceProfileJson, MinimalObjectGetsTheReaderDefaults)
{
    DeviceProfile p;
    p.Width = 5.0f;
    p.MirrorX = true;
    ASSERT_TRUE(p.readJson(QJsonObject{{QStringLiteral("Name"), QStringLiteral("GRBL")},
                                       {QStringLiteral("Type"), QStringLiteral("Serial")}}));
    EXPECT_EQ(p.connectionKind, 0);
    EXPECT_EQ(p.DisplayName, QStringLiteral("GRBL - Serial"));
    EXPECT_EQ(p.ProfilePath, QStringLiteral("GRBL"));
    EXPECT_EQ(p.profileGroup, QStringLiteral("GRBL"));
    EXPECT_EQ(p.Width, 300.0f);
    EXPECT_EQ(p.Height, 200.0f);
    EXPECT_FALSE(p.MirrorX);
}

// A refused object keeps the old connection kind, but the profile is not left untouched: the
// second call fails for lack of a Type and still sets DisplayName. Code that must keep the old
// profile on failure should read into a separate one.
TEST_F(DeviceProfileJson, UnknownOrMissingTypeIsRejected)
{
    DeviceProfile p;
    p.connectionKind = 4;
    EXPECT_FALSE(p.readJson(QJsonObject{{QStringLiteral("Type"), QStringLiteral("Carrier pigeon")}}));
    EXPECT_EQ(p.connectionKind, 4);
    EXPECT_FALSE(p.readJson(QJsonObject{{QStringLiteral("Name"), QStringLiteral("Ruida")}}));
    EXPECT_EQ(p.DisplayName, QStringLiteral("Ruida"));
}

// A wrong type counts as missing: Width falls back to 300, and DisplayName is rebuilt from an
// empty Name as " - Serial". In ReverseIntervals the bare 5 is skipped, while the object stays
// with its unreadable Speed as 0. UserCoords differs: since {} is not an array, the existing list
// survives.
TEST_F(DeviceProfileJson, WrongTypedFieldsFallBack)
{
    const QJsonObject json = QJsonDocument::fromJson(
        R"({"Type":"Serial","Width":"wide","HomeOnStartup":1,"DisplayName":7,
            "ReverseIntervals":[5,{"Speed":"x","LineShift":0.5}],"Settings":[1,2],"UserCoords":{}})").object();
    DeviceProfile p;
    p.UserCoords = {{QStringLiteral("kept"), 0, 0, 0, false}};
    ASSERT_TRUE(p.readJson(json));
    EXPECT_EQ(p.Width, 300.0f);
    EXPECT_TRUE(p.HomeOnStartup);
    EXPECT_EQ(p.DisplayName, QStringLiteral(" - Serial"));
    ASSERT_EQ(p.ReverseIntervals.size(), 1);
    EXPECT_EQ(p.ReverseIntervals[0].Speed, 0.0f);
    EXPECT_EQ(p.ReverseIntervals[0].LineShift, 0.5f);
    EXPECT_TRUE(p.Settings.isEmpty());
    EXPECT_EQ(p.UserCoords.size(), 1);
}

TEST_F(DeviceProfileJson, LayerListsSplitByKindAndAccumulate)
{
    DeviceProfile p;
    p.connectionKind = 0;
    p.Name = QStringLiteral("GRBL");
    p.DefaultCutList = {layer("line", 0), layer("tool", 5)};
    p.DefaultImageCutList = {layer("photo", 4)};
    const QJsonObject json = p.toJson();
    // The line and photo layers share one array and the tool layer gets its own. Reading sorts
    // them again by type, which puts the tool after the line and the photo in the image list.
    EXPECT_EQ(json.value(QStringLiteral("DefaultCutList")).toArray().size(), 2);
    EXPECT_EQ(json.value(QStringLiteral("DefaultToolCutList")).toArray().size(), 1);
    EXPECT_FALSE(json.contains(QStringLiteral("CutList")));
    EXPECT_FALSE(json.contains(QStringLiteral("UserCoords")));
    EXPECT_FALSE(json.contains(QStringLiteral("ReverseIntervals")));

    DeviceProfile q;
    ASSERT_TRUE(q.readJson(json));
    EXPECT_EQ(names(q.DefaultCutList), (QStringList{QStringLiteral("line"), QStringLiteral("tool")}));
    EXPECT_EQ(names(q.DefaultImageCutList), QStringList{QStringLiteral("photo")});
    // Reading appends layers instead of replacing them, so a second read into the same profile
    // doubles two to four.
    ASSERT_TRUE(q.readJson(json));
    EXPECT_EQ(q.DefaultCutList.size(), 4);

    DeviceProfile copy = q;
    ASSERT_EQ(copy.DefaultCutList.size(), 4);
    // A copied profile has layer objects of its own, so changing or deleting one profile's layers
    // leaves the other's intact.
    EXPECT_NE(copy.DefaultCutList[0], q.DefaultCutList[0]);
    const DeviceProfile &same = copy;
    // Self-assignment through a reference; an assignment that deleted its own layers before
    // copying would lose them here.
    copy = same;
    EXPECT_EQ(copy.DefaultCutList.size(), 4);
}

TEST_F(DeviceProfileJson, DeviceListsOnlyForTheFiberType)
{
    DeviceProfile p;
    p.connectionKind = 0;
    p.Name = QStringLiteral("JCZFiber");
    QVector<CutSetting *> own{layer("mark", 0), layer("photo", 4)};
    p.SetCutList(own, false);
    // The caller keeps ownership of what it passes to SetCutList. The layers are deleted before p
    // is used again, so p must hold copies.
    qDeleteAll(own);
    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.value(QStringLiteral("CutList")).toArray().size(), 2);
    DeviceProfile q;
    ASSERT_TRUE(q.readJson(json));
    EXPECT_EQ(names(q.CutList), QStringList{QStringLiteral("mark")});
    EXPECT_EQ(names(q.ImageCutList), QStringList{QStringLiteral("photo")});

    // The same JSON under another name: CutList is still in the object, but the reader ignores it
    // when Name is not JCZFiber.
    QJsonObject other = json;
    other.insert(QStringLiteral("Name"), QStringLiteral("GRBL"));
    DeviceProfile r;
    ASSERT_TRUE(r.readJson(other));
    EXPECT_TRUE(r.CutList.isEmpty());
}

// The short form leaves out Settings even though one is set. Calling toJson also has a side
// effect: the empty ProfilePath of p itself is filled from Name. For a kind not in the table, 77
// here, the short form is not honoured and the result holds only Settings.
TEST_F(DeviceProfileJson, IdentityOnlyForm)
{
    DeviceProfile p;
    p.connectionKind = 0;
    p.Name = QStringLiteral("Ruida");
    p.SetInt("x", 1);
    const QJsonObject identity = p.toJson(true);
    EXPECT_EQ(identity.keys(), (QStringList{QStringLiteral("Name"), QStringLiteral("ProfilePath")}));
    EXPECT_EQ(identity.value(QStringLiteral("ProfilePath")).toString(), QStringLiteral("Ruida"));
    EXPECT_EQ(p.ProfilePath, QStringLiteral("Ruida"));
    p.connectionKind = 77;
    EXPECT_EQ(p.toJson(true).keys(), QStringList{QStringLiteral("Settings")});
}

// Stands in for the application's lookup from device type to icon path; it has a path for one name
// and an empty string for others.
QString typeIcon(const QString &name)
{
    return name == QLatin1String("WithIcon") ? QStringLiteral(":/missing-but-named.png") : QString();
}

// Encodes a small picture in memory, so the test needs no image file. The buffer must be open for
// writing before save, which fills bytes through it.
QString pngBase64()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

TEST(DeviceProfileIcon, StoredPictureWinsAndGarbageGivesNoIcon)
{
    DeviceProfile::setTypeIconResolver(typeIcon);
    DeviceProfile p;
    p.Name = QStringLiteral("WithIcon");
    p.SetString("DeviceIcon", pngBase64());
    EXPECT_FALSE(p.Icon().isNull());
    // This text does not yield a picture. The icon must then be null, although the resolver offers
    // a path for this name.
    p.SetString("DeviceIcon", QStringLiteral("bm90IGEgcGljdHVyZQ=="));
    EXPECT_TRUE(p.Icon().isNull());
    p.Name = QStringLiteral("NoIcon");
    p.RemoveSetting("DeviceIcon");
    EXPECT_TRUE(p.Icon().isNull());
    // The resolver is static and would stay in force for later tests. Icon must also cope with
    // having none.
    DeviceProfile::setTypeIconResolver(nullptr);
    EXPECT_TRUE(p.Icon().isNull());
}

}
