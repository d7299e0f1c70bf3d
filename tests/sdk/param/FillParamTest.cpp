/*
 * Checks the fill, array and anchor records: their JSON form, how they react to bad input, when
 * two settings count as having the same effect, and which defaults new records pick up. Expected
 * texts are assembled from key tables that are shared between the single records and the records
 * containing them. The same-effect cases sit in a table of small functions, each building its own
 * pair. RecordDefaults works on library-wide state: param::load must run before entries can be
 * set, and its TearDown unloads the library again so that later tests start without it.
 */
#include "DefaultParamMgrPeer.h"
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "ScratchFolder.h"
#include "SeriObjectPeer.h"

#include "fill/AnchorPoint.h"
#include "fill/ArrayParam.h"
#include "fill/FillParam.h"
#include "manager/InitParam.h"
#include "manager/ParamStartup.h"
#include "record/DataRecordParam.h"
#include "SeriArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The expected text of one default layer. It is used three times inside the text of a FillParam,
// so a changed default needs an edit only here.
const KeyJson kFillLayerKeys[] = {
    {"enabled", "false"},       {"fillType", "4"},        {"penID", "0"},           {"enableOutline", "false"},
    {"caclAsOne", "false"},     {"enableFillEvenly", "false"}, {"enableCrossFill", "false"}, {"fillAngle", "0"},
    {"fillSpace", "1"},         {"rayStartAngle", "0"},   {"rayLineCount", "360"},  {"startOffset", "0"},
    {"endOffset", "0"},         {"outlineOffset", "0"},   {"clipType", "4"},
};

const KeyJson kRectArrayKeys[] = {
    {"flags", "0"}, {"rowCount", "2"}, {"colCount", "2"}, {"rowDistIncrease", "10"}, {"colDistIncrease", "10"},
};

const KeyJson kCircularKeys[] = {
    {"count", "1"}, {"radius", "10"}, {"clockwise", "false"}, {"startAngle", "90"}, {"angleIncrease", "30"},
};

class FillRecordJson : public CapturedLogTest
{
};

TEST_F(FillRecordJson, DefaultRecordsSaveTheirKeysInOrder)
{
    const std::string layer = objectText(kFillLayerKeys);
    const struct
    {
        const char *name;
        std::string saved;
        std::string expected;
    } cases[] = {
        {"AnchorPoint", savedText(AnchorPoint()), R"({"type": 4, "point": {"x": 0, "y": 0}})"},
        {"RectArrayParam", savedText(RectArrayParam()), objectText(kRectArrayKeys)},
        {"CircularArrayParam", savedText(CircularArrayParam()), objectText(kCircularKeys)},
        {"ArrayParam", savedText(ArrayParam()),
         R"({"enabled": false, "type": 0, "disableSeriChange": false, "rect": )" + objectText(kRectArrayKeys) +
             ", \"circular\": " + objectText(kCircularKeys) + "}"},
        {"FillLayerParam", savedText(FillLayerParam()), layer},
        {"FillParam", savedText(FillParam()),
         "{\"layer\": [" + layer + ", " + layer + ", " + layer + R"(], "enableEdge": false, "edgeFirst": false, "simplify": false})"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(jsonSame(c.saved, c.expected)) << c.name;
}

TEST_F(FillRecordJson, SaveLoadSaveGivesTheSameText)
{
    ArrayParam array;
    array.enabled = true;
    array.type = 1;
    // Setting flag3 alone gives the number 8 (1 shifted left by 3), which is checked through bits
    // after loading.
    array.rect.flags.detail.flag3 = 1;
    // 255 and 65535 are the largest values of 8 and 16 bits, so a narrower step anywhere on the
    // way would change them.
    array.rect.rowCount = 255;
    array.circular.count = 65535;
    array.circular.clockwise = true;
    FillParam fill;
    fill.layer[2].enabled = true;
    fill.layer[2].fillType = 7;
    // This is 2^64 - 1. A double has 53 significant bits and would round it up to
    // 18446744073709551616.
    fill.layer[2].rayLineCount = 18446744073709551615ull;
    fill.layer[1].outlineOffset = -0.25;
    fill.simplify = true;
    AnchorPoint anchor;
    anchor.type = 0;
    anchor.point = {1.5, -2.0};

    ArrayParam arrayBack;
    SeriObjectPeer arrayObj(savedText(array));
    ASSERT_EQ(arrayBack.load(arrayObj), SdkError_Ok);
    EXPECT_EQ(savedText(arrayBack), savedText(array));
    // Checked separately because this array has type 1, and for that type isSameEffect looks at
    // the circle and not at the rect flags.
    EXPECT_EQ(arrayBack.rect.flags.bits, 8);
    EXPECT_TRUE(arrayBack.isSameEffect(array));

    FillParam fillBack;
    SeriObjectPeer fillObj(savedText(fill));
    ASSERT_EQ(fillBack.load(fillObj), SdkError_Ok);
    EXPECT_EQ(savedText(fillBack), savedText(fill));
    // The ray count travels as an unsigned 64-bit number, not through a double.
    EXPECT_EQ(fillBack.layer[2].rayLineCount, 18446744073709551615ull);
    EXPECT_NE(savedText(fill).find("18446744073709551615"), std::string::npos);

    AnchorPoint anchorBack;
    SeriObjectPeer anchorObj(savedText(anchor));
    ASSERT_EQ(anchorBack.load(anchorObj), SdkError_Ok);
    // Exact comparison is fine here, as 1.5 and -2.0 have exact binary forms.
    EXPECT_TRUE(anchorBack == anchor);
}

TEST_F(FillRecordJson, ALayerThatCannotBeSavedFailsTheLayersKey)
{
    // Fewer than three stored layers would read back with the others at their old values.
    FillParam fill;
    // JSON has no number for infinity, so saving this one angle is what fails.
    fill.layer[1].fillAngle = std::numeric_limits<double>::infinity();
    HandlerLog asked;
    answerEveryError(utils::ErrorResponseType_Stop, asked);
    SeriObject saved(utils::JsonSave::instance);
    EXPECT_EQ(fill.save(saved), SdkError_InvalidArgument);
    // The valid layers 0 and 2 are not stored either: the key is written as a whole or not at all.
    EXPECT_TRUE(saved.keys().empty());
    // Asked by the layer about its key, then by the fill about "layer".
    EXPECT_EQ(asked.codes, (std::vector<SdkError>{SdkError_InvalidArgument, SdkError_InvalidArgument}));

    // Skipping the bad key inside the layer still stores all three layers.
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    SeriObject skipped(utils::JsonSave::instance);
    EXPECT_EQ(fill.save(skipped), SdkError_Ok);
    SeriArray layers(utils::JsonLoad::instance);
    ASSERT_EQ(skipped.getSeriArray("layer", layers), SdkError_Ok);
    // The layer with the bad angle keeps its place in the array, so layer 2 does not slide into
    // position 1 on reading.
    EXPECT_EQ(layers.size(), 3u);
}

TEST_F(FillRecordJson, LayersLoadAsFarAsTheArrayGoes)
{
    // The table's first entry, "enabled", gets the value true in place of false. A layer that was
    // really read can thus be told from a default one.
    const std::string layer = objectText(kFillLayerKeys, 0, "true");
    const struct
    {
        const char *name;
        std::string json;
        SdkError result;
        // Expected state per layer. Layers read before a bad element keep their new values, as
        // {true, false, false} shows.
        bool enabled[3];
    } cases[] = {
        {"one object changes only the first layer", "[" + layer + "]", SdkError_Ok, {true, false, false}},
        {"a fourth object is ignored", "[" + layer + ", " + layer + ", " + layer + ", 5]", SdkError_Ok,
         {true, true, true}},
        {"a bad second element ends the key", "[" + layer + ", 5, " + layer + "]", SdkError_WrongType,
         {true, false, false}},
        {"not an array", "{}", SdkError_WrongType, {false, false, false}},
    };
    for (const auto &c : cases) {
        FillParam fill;
        // Marks layer 1 with a spacing that differs from the 1 in the JSON text: reading the layer
        // replaces it with 1.0, and an untouched layer still has 0.05.
        fill.layer[1].fillSpace = 0.05;
        SeriObjectPeer obj("{\"layer\": " + c.json + R"(, "enableEdge": true, "edgeFirst": true, "simplify": true})");
        EXPECT_EQ(fill.load(obj), c.result) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fill.layer[i].enabled, c.enabled[i]) << c.name << " layer " << i;
        EXPECT_EQ(fill.layer[1].fillSpace, c.enabled[1] ? 1.0 : 0.05) << c.name;
        // enableEdge comes after "layer", so it is read only if the layers succeeded. In the
        // failing cases it keeps its default of false.
        EXPECT_EQ(fill.enableEdge, c.result == SdkError_Ok) << c.name;
    }
}

// New layers are disabled, and disabled layers would not bring the rules for their type into play.
FillLayerParam enabledLayer(std::uint8_t type)
{
    FillLayerParam layer;
    layer.enabled = true;
    layer.fillType = type;
    return layer;
}

TEST(FillSameEffect, PairsOfSettings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SameCase
    {
        const char *name;
        // Stored as a function so that the records are built when the case runs, not while the
        // table is filled.
        std::function<bool()> same;
        bool expected;
    };
    const SameCase cases[] = {
        {"disabled arrays whatever else differs",
         [] {
             // The enabled flags are decided first. With both off, neither the type nor the row
             // count nor the radius is looked at.
             ArrayParam a, b;
             b.type = 1;
             b.disableSeriChange = true;
             b.rect.rowCount = 9;
             b.circular.radius = 1.0;
             return a.isSameEffect(b);
         },
         true},
        {"enabled against disabled array",
         [] {
             ArrayParam a, b;
             b.enabled = true;
             return a.isSameEffect(b);
         },
         false},
        {"circular radius 10.0 against 10.00001",
         [] {
             ArrayParam a, b;
             a.enabled = b.enabled = true;
             a.type = b.type = 1;
             // A radius that is off by 0.00001 already counts as different, whereas the start
             // angle in the next case tolerates the same amount. The two must not share one
             // tolerance.
             b.circular.radius = 10.00001;
             return a.isSameEffect(b);
         },
         false},
        {"circular start angle 90.0 against 90.00001",
         [] {
             ArrayParam a, b;
             a.enabled = b.enabled = true;
             a.type = b.type = 1;
             b.circular.startAngle = 90.00001;
             return a.isSameEffect(b);
         },
         true},
        {"rect arrays ignore the circle",
         [] {
             ArrayParam a, b;
             a.enabled = b.enabled = true;
             // The type is left at its default of 0, so the count of 12 in the circle plays no
             // part. The column distance differs by 0.00005, which is still within its tolerance.
             b.circular.count = 12;
             b.rect.colDistIncrease = 10.00005;
             return a.isSameEffect(b);
         },
         true},
        {"rect flags differ",
         [] {
             ArrayParam a, b;
             a.enabled = b.enabled = true;
             b.rect.flags.detail.flag0 = 1;
             return a.isSameEffect(b);
         },
         false},
        {"array type 2 is no arrangement",
         [] {
             ArrayParam a;
             a.enabled = true;
             // An enabled array of an unknown type is not even the same as itself, so isSameEffect
             // cannot serve as a plain equality test.
             a.type = 2;
             return a.isSameEffect(a);
         },
         false},
        {"line fills with even spreading ignore the offsets",
         [] {
             FillLayerParam a = enabledLayer(2), b = enabledLayer(2);
             // Even spreading has to be on in both layers; the offsets 0.5 and 2.0 against 0 then
             // have no influence.
             a.enableFillEvenly = b.enableFillEvenly = true;
             b.startOffset = 0.5;
             b.endOffset = 2.0;
             return a.isSameEffect(b);
         },
         true},
        {"line fills without even spreading compare the offsets",
         [] {
             FillLayerParam a = enabledLayer(2), b = enabledLayer(2);
             b.startOffset = 0.5;
             return a.isSameEffect(b);
         },
         false},
        {"type 0 is never same-effect, not with itself",
         [] {
             // Comparing the layer with itself rules out a shortcut that returns true for equal
             // addresses.
             const FillLayerParam a = enabledLayer(0);
             return a.isSameEffect(a);
         },
         false},
        {"type 9 is no fill",
         [] {
             const FillLayerParam a = enabledLayer(9);
             return a.isSameEffect(a);
         },
         false},
        {"a NaN spacing is unequal to itself",
         [nan] {
             FillLayerParam a = enabledLayer(5);
             // Comparisons with NaN are false, so the tolerance check has to ask whether the
             // difference is small enough. Asking whether it is too large would let NaN pass as
             // equal.
             a.fillSpace = nan;
             return a.isSameEffect(a);
         },
         false},
        {"a NaN radius is unequal",
         [nan] {
             ArrayParam a;
             a.enabled = true;
             a.type = 1;
             a.circular.radius = nan;
             return a.isSameEffect(a);
         },
         false},
        {"spacing-only fill ignores the angle",
         [] {
             FillLayerParam a = enabledLayer(5), b = enabledLayer(5);
             // Neither the angle of 45 against 0 nor the ray count of 3 against 360 matters to
             // this type.
             b.fillAngle = 45.0;
             b.rayLineCount = 3;
             return a.isSameEffect(b);
         },
         true},
        {"ray fills compare the ray count",
         [] {
             FillLayerParam a = enabledLayer(7), b = enabledLayer(7);
             // One ray more than the default of 360 is enough, as counts have no tolerance.
             b.rayLineCount = 361;
             return a.isSameEffect(b);
         },
         false},
        {"ray fills ignore the spacing",
         [] {
             FillLayerParam a = enabledLayer(8), b = enabledLayer(8);
             b.fillSpace = 3.0;
             return a.isSameEffect(b);
         },
         true},
        {"fills without enabled layers, whatever their flags",
         [] {
             FillParam a, b;
             b.simplify = true;
             // Type 0 would make an enabled layer differ from everything. Here the layer is
             // disabled, so its type is not examined.
             b.layer[0].fillType = 0;
             return a.isSameEffect(b);
         },
         true},
        {"one fill with a layer, one without",
         [] {
             FillParam a, b;
             // The enabled layer is the last one, so a check that stops after the first layers
             // would miss it.
             b.layer[2].enabled = true;
             return a.isSameEffect(b);
         },
         false},
        {"enabled fills compare the edge flags",
         [] {
             FillParam a, b;
             // A layer must be enabled on both sides, since fills without one are the same
             // whatever their edge flags.
             a.layer[0].enabled = b.layer[0].enabled = true;
             b.edgeFirst = true;
             return a.isSameEffect(b);
         },
         false},
    };
    for (const SameCase &c : cases)
        EXPECT_EQ(c.same(), c.expected) << c.name;
}

TEST(FillQueries, ReachCountAndDisable)
{
    const struct
    {
        double outlineOffset;
        // Only a negative offset reaches beyond the shape, by its absolute value: -0.5 gives 0.5,
        // while 0.5 and 0.0 give 0.
        double reach;
    } reaches[] = {{-0.5, 0.5}, {0.5, 0.0}, {0.0, 0.0}};
    for (const auto &r : reaches) {
        FillParam fill;
        fill.layer[1].enabled = true;
        fill.layer[1].outlineOffset = r.outlineOffset;
        // A disabled layer's offset does not count.
        fill.layer[2].outlineOffset = -3.0;
        // Starts at a value that cannot be a reach, so an expected 0.0 proves that the call wrote
        // its result.
        double out = -1.0;
        EXPECT_TRUE(fill.fillAffectOnShapeRange(out));
        EXPECT_EQ(out, r.reach) << r.outlineOffset;
        EXPECT_EQ(fill.enabledFillLayerCount(), 1u);
    }

    FillParam none;
    none.layer[0].fillSpace = 2.0;
    // The return value tells whether anything was switched off. With no layer enabled it is false
    // and the record must stay as it was, hence the comparison with a freshly built one.
    EXPECT_FALSE(none.disableFill());
    EXPECT_EQ(savedText(none), [] {
        FillParam f;
        f.layer[0].fillSpace = 2.0;
        return savedText(f);
    }());

    FillParam two;
    two.layer[0].enabled = two.layer[2].enabled = true;
    EXPECT_EQ(two.enabledFillLayerCount(), 2u);
    EXPECT_TRUE(two.disableFill());
    EXPECT_FALSE(two.isFillEnabled());
    EXPECT_EQ(two.validate(), SdkError_Ok);
}

// New records read the defaults document; before param::load nothing is read.
class RecordDefaults : public CapturedLogTest
{
protected:
    // Unloading comes before the base class is torn down. The scratch folder is a member and is
    // removed only when the fixture is destroyed, so it still exists at this point.
    void TearDown() override
    {
        param::unload();
        CapturedLogTest::TearDown();
    }

    // Needs a successful param::load first, or there is no manager to ask. A failing ASSERT leaves
    // only this helper, and the calling test goes on.
    void setDefault(const char *key, const std::string &json)
    {
        const auto mgr = DefaultParamMgr::instance();
        ASSERT_NE(mgr, nullptr);
        SeriObjectPeer entry(json);
        ASSERT_EQ(entry.parseResult, SdkError_Ok);
        ASSERT_EQ(DefaultParamMgrPeer::setEntry(*mgr, key, std::move(entry)), SdkError_Ok);
    }

    ScratchFolder m_folder;
};

TEST_F(RecordDefaults, BeforeTheLibraryIsLoadedTheBuiltInDefaultsStand)
{
    // Each temporary record below that looks for defaults logs a complaint, so adding or removing
    // one changes the total expected at the end.
    EXPECT_EQ(AnchorPoint().type, 4);
    EXPECT_EQ(RectArrayParam().rowCount, 2);
    EXPECT_EQ(FillLayerParam().fillType, 4);
    EXPECT_EQ(FillParam().layer[2].clipType, 4);
    EXPECT_EQ(ArrayParam().rect.colCount, 2);
    EXPECT_FALSE(DataRecordParam().writeToFile);
    // One complaint per record that looks: the anchor, the rect array, four layers, the
    // array's rect and the data record.
    EXPECT_EQ(countMatching("please call DefaultParamMgr::load\\(\\) first"), 8);
}

TEST_F(RecordDefaults, EntriesChangeEveryNewRecordOfTheirType)
{
    param::InitParam init;
    init.defaultParamPath = utils::path(m_folder.file("defaults.json"));
    ASSERT_EQ(param::load(init), SdkError_Ok);
    // Entries are found under the word "struct" followed by the type name, and they may name just
    // some of the keys.
    setDefault("struct FillLayerParam", R"({"enabled": true, "fillType": 6, "penID": 3})");
    setDefault("struct RectArrayParam", R"({"flags": 5, "rowCount": 4})");
    setDefault("struct AnchorPoint", R"({"type": 1})");
    setDefault("struct DataRecordParam", R"({"writeToFile": true})");
    // Records that take no defaults ignore entries under their names.
    setDefault("struct CircularArrayParam", R"({"count": 9})");
    setDefault("struct ArrayParam", R"({"enabled": true})");
    setDefault("struct FillParam", R"({"simplify": true})");

    HandlerLog goOn;
    // With Skip as the answer, keys that an entry lacks keep their built-in values, as the spacing
    // of 1.0 and the column count of 2 show.
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    const FillLayerParam layer;
    EXPECT_TRUE(layer.enabled);
    EXPECT_EQ(layer.fillType, 6);
    EXPECT_EQ(layer.penID, 3);
    EXPECT_EQ(layer.fillSpace, 1.0);
    const FillParam fill;
    // The fill's layers are new FillLayerParam records themselves, so they take up that type's
    // entry although the entry for FillParam is ignored.
    for (const FillLayerParam &l : fill.layer)
        EXPECT_EQ(l.fillType, 6);
    EXPECT_FALSE(fill.simplify);
    const ArrayParam array;
    EXPECT_FALSE(array.enabled);
    EXPECT_EQ(array.rect.rowCount, 4);
    // The number 5 from the entry arrives as the whole set of flags, that is flag0 and the flag
    // worth 4.
    EXPECT_EQ(array.rect.flags.bits, 5);
    EXPECT_EQ(array.rect.colCount, 2);
    EXPECT_EQ(array.circular.count, 1);
    EXPECT_EQ(CircularArrayParam().count, 1);
    EXPECT_EQ(AnchorPoint().type, 1);
    const DataRecordParam record;
    EXPECT_TRUE(record.writeToFile);
    EXPECT_TRUE(record.writeTimeToFile);
}

} // namespace
