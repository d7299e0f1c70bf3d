#include "JsonSame.h"
#include "AnswerByCode.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "axis/ExtAxisParArray.h"
#include "SeriArray.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The executor calls these records through a table of load and save alone.
static_assert(std::is_polymorphic<AxisSetting>::value && !std::has_virtual_destructor<AxisSetting>::value,
              "load and save, no destructor");
static_assert(std::is_polymorphic<AxisRunData>::value && !std::has_virtual_destructor<AxisRunData>::value,
              "load and save, no destructor");
static_assert(std::is_polymorphic<ExtAxisPar>::value && !std::has_virtual_destructor<ExtAxisPar>::value,
              "load and save, no destructor");
static_assert(!std::has_virtual_destructor<ExtAxisParArray>::value, "load and save, no destructor");

const KeyJson kSettingKeys[] = {
    {"axisId", "0"},
    {"axisEnable", "true"},
    {"bRevRot", "false"},
    {"bRotAxis", "false"},
    {"pitchPulse", "10000"},
    {"screwPitch", "10"},
    {"maxRunSpeed", "320"},
    {"maxStartSpeed", "100"},
    {"maxAccSpeed", "255"},
    {"zeroEnable", "false"},
    {"zeroRevert", "false"},
    {"zeroSignal", "0"},
    {"zeroStartSpeed", "2"},
    {"zeroRunSpeed", "100"},
    {"zeroAcc", "100"},
    {"zeroOffset", "0"},
    {"zeroPreciseRunSpeed", "10"},
    {"zeroOrder", "0"},
    {"zeroTimeout", "100"},
    {"limitEnable", "false"},
    {"limitLeftPosition", "-9999"},
    {"limitRightPosition", "9999"},
    {"signalValidType", "0"},
    {"leftLimitValidType", "0"},
    {"rightLimitValidType", "0"},
    {"gearRatio", "1"},
    {"gapCompensate", "0"},
};

const KeyJson kRunDataKeys[] = {
    {"startSpeed", "2"},
    {"runSpeed", "10"},
    {"accSpeed", "10"},
    {"bPreciseZero", "true"},
};

std::string defaultAxisText()
{
    return "{\"setting\": " + objectText(kSettingKeys) + ", \"runData\": " + objectText(kRunDataKeys) + "}";
}

class AxisParamJson : public CapturedLogTest
{
};

TEST_F(AxisParamJson, DefaultRecordsSaveTheirKeysInOrderWithTheirDefaults)
{
    EXPECT_TRUE(jsonSame(savedText(AxisSetting()), objectText(kSettingKeys)));
    EXPECT_TRUE(jsonSame(savedText(AxisRunData()), objectText(kRunDataKeys)));
    EXPECT_TRUE(jsonSame(savedText(ExtAxisPar()), defaultAxisText()));
    EXPECT_TRUE(jsonSame(savedText(ExtAxisParArray(1)), "{\"params\": [" + defaultAxisText() + "]}"));
}

TEST_F(AxisParamJson, SaveLoadSaveGivesTheSameText)
{
    ExtAxisPar axis;
    axis.setting.axisId = 3;
    axis.setting.bRotAxis = true;
    axis.setting.screwPitch = 2.5f;
    axis.setting.limitLeftPosition = -120.25f;
    axis.setting.zeroTimeout = 30;
    axis.setting.gapCompensate = 0.125f;
    axis.runData.runSpeed = 55.5f;
    axis.runData.bPreciseZero = false;
    ExtAxisParArray array(axis);
    array.push_back(ExtAxisPar());
    const std::string first = savedText(array);

    ExtAxisParArray back(0);
    SeriObjectPeer obj(first);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(savedText(back), first);
    EXPECT_EQ(back[0].setting.limitLeftPosition, -120.25f);
}

TEST_F(AxisParamJson, EachSettingKeyIsReadIntoItsOwnMember)
{
    // One key at a time, the others missing: with a handler that goes on, only that member
    // changes, so a key read into the wrong member shows.
    HandlerLog goOn;
        answerEveryError(utils::ErrorResponseType_Skip, goOn);
    int index = 0;
    for (const KeyJson &k : kSettingKeys) {
        const std::string value = std::string(k.json) == "true" ? "false"
            : std::string(k.json) == "false"                    ? "true"
                                                                : std::string("7");
        AxisSetting setting;
        SeriObjectPeer obj(std::string("{\"") + k.key + "\": " + value + "}");
        ASSERT_EQ(setting.load(obj), SdkError_Ok) << k.key;
        EXPECT_TRUE(jsonSame(savedText(setting), objectText(kSettingKeys, index, value))) << k.key;
        ++index;
    }
}

TEST_F(AxisParamJson, MoveModeIsCopiedButNotStored)
{
    ExtAxisPar axis;
    axis.moveMode = 1;
    axis.setting.axisId = 5;
    const ExtAxisPar copy(axis);
    EXPECT_EQ(copy.moveMode, 1);
    EXPECT_EQ(copy.id(), 5);
    ExtAxisPar assigned;
    assigned = axis;
    EXPECT_EQ(assigned.moveMode, 1);

    ExtAxisPar loaded;
    SeriObjectPeer obj(savedText(axis));
    ASSERT_EQ(loaded.load(obj), SdkError_Ok);
    EXPECT_EQ(loaded.moveMode, 0);
    EXPECT_EQ(loaded.id(), 5);
}

TEST(AxisSettingLevels, RevertZeroLevelSwapsTheActiveLevel)
{
    const int cases[][2] = {{0, 1}, {1, 0}, {5, 0}, {-1, 0}};
    for (const auto &c : cases) {
        AxisSetting setting;
        setting.signalValidType = c[0];
        setting.revertZeroLevel();
        EXPECT_EQ(setting.signalValidType, c[1]) << c[0];
    }
}

std::vector<int> idsOf(const ExtAxisParArray &array)
{
    std::vector<int> ids;
    for (const ExtAxisPar &axis : array)
        ids.push_back(axis.id());
    return ids;
}

TEST(ExtAxisParArrayShape, CountConstructorNumbersTheAxes)
{
    struct CountCase
    {
        int count;
        std::vector<int> ids;
    };
    const CountCase cases[] = {{2, {0, 1}}, {0, {}}, {-3, {}}, {4, {0, 1, 2, 3}}, {1, {0}}};
    for (const CountCase &c : cases)
        EXPECT_EQ(idsOf(ExtAxisParArray(c.count)), c.ids) << c.count;
    EXPECT_EQ(idsOf(ExtAxisParArray()), (std::vector<int>{0, 1}));

    ExtAxisPar one;
    one.setting.axisId = 9;
    EXPECT_EQ(idsOf(ExtAxisParArray(one)), std::vector<int>{9});
}

TEST(ExtAxisParArrayShape, IndexOfFindsTheFirstMatchingId)
{
    ExtAxisParArray array(3);
    array[2].setting.axisId = 1;
    EXPECT_EQ(array.indexOf(7), -1);
    EXPECT_EQ(array.indexOf(0), 0);
    EXPECT_EQ(array.indexOf(1), 1);
    array[0].setting.axisId = -1;
    EXPECT_EQ(array.indexOf(0xFFFFFFFFu), 0);
    EXPECT_EQ(ExtAxisParArray(0).indexOf(0), -1);
}

TEST(ExtAxisParArrayShape, CopiesAndMoves)
{
    ExtAxisParArray array(2);
    array[1].setting.gearRatio = 3.0f;
    ExtAxisParArray copy(array);
    copy[1].setting.gearRatio = 4.0f;
    EXPECT_EQ(array[1].setting.gearRatio, 3.0f);
    ExtAxisParArray moved(std::move(array));
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_TRUE(array.empty());
    ExtAxisParArray assigned(0);
    assigned = copy;
    EXPECT_EQ(assigned[1].setting.gearRatio, 4.0f);
    assigned = std::move(moved);
    EXPECT_EQ(assigned[1].setting.gearRatio, 3.0f);
}

TEST_F(AxisParamJson, ArrayLoadUpdatesInPlaceAndAppends)
{
    struct ArrayCase
    {
        const char *name;
        const char *json;
        SdkError result;
        std::vector<int> ids;
        std::vector<float> gearRatios;
    };
    // Both axes start with gear ratio 2 (axis 0) and 3 (axis 1).
    const ArrayCase cases[] = {
        {"one object changes axis 0 only", R"({"params": [{"setting": {"axisId": 4, "gearRatio": 5}}]})", SdkError_Ok,
         {4, 1}, {5, 3}},
        {"a third object appends an axis", R"({"params": [{}, {}, {"runData": {}}]})", SdkError_Ok, {0, 1, 0},
         {2, 3, 1}},
        {"an appended axis takes its id", R"({"params": [{}, {}, {"setting": {"axisId": 8}}]})", SdkError_Ok,
         {0, 1, 8}, {2, 3, 1}},
        {"no params", R"({"other": []})", SdkError_Ok, {0, 1}, {2, 3}},
        {"an empty array", R"({"params": []})", SdkError_Ok, {0, 1}, {2, 3}},
    };
    for (const ArrayCase &c : cases) {
        HandlerLog goOn;
        answerEveryError(utils::ErrorResponseType_Skip, goOn);
        ExtAxisParArray array;
        array[0].setting.gearRatio = 2.0f;
        array[1].setting.gearRatio = 3.0f;
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(array.load(obj), c.result) << c.name;
        EXPECT_EQ(idsOf(array), c.ids) << c.name;
        std::vector<float> ratios;
        for (const ExtAxisPar &axis : array)
            ratios.push_back(axis.setting.gearRatio);
        EXPECT_EQ(ratios, c.gearRatios) << c.name;
    }
}

TEST_F(AxisParamJson, ArrayLoadStopsAtABadEntry)
{
    struct BadCase
    {
        const char *name;
        const char *json;
        SdkError result;
        std::vector<int> ids;
    };
    const BadCase cases[] = {
        {"a number at entry 0", R"({"params": [1, {"setting": {"axisId": 6}}]})", SdkError_WrongType, {0, 1}},
        {"params is an object", R"({"params": {"setting": {}}})", SdkError_WrongType, {0, 1}},
        // Entries before the bad one keep their new values, appended ones stay.
        {"bad fourth entry", R"({"params": [{"setting": {"axisId": 6}}, {}, {}, "x"]})", SdkError_WrongType,
         {6, 1, 0}},
        {"a bad key inside an entry", R"({"params": [{}, {"setting": {"axisId": "one"}}]})", SdkError_WrongType,
         {0, 1}},
    };
    for (const BadCase &c : cases) {
        // Missing keys go on, so only the wrong kinds stop.
        HandlerLog answer;
        answerByCode([](SdkError code) {
            return code == SdkError_WrongType ? utils::ErrorResponseType_Stop : utils::ErrorResponseType_Skip;
        }, answer);
        ExtAxisParArray array;
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(array.load(obj), c.result) << c.name;
        EXPECT_EQ(idsOf(array), c.ids) << c.name;
        ASSERT_FALSE(answer.codes.empty()) << c.name;
        EXPECT_EQ(answer.codes.back(), c.result) << c.name;
    }
}

TEST_F(AxisParamJson, AnAxisThatFailsToSaveEndsTheArrayThere)
{
    // A NaN is refused by the container; the default handler stops that axis's save.
    ExtAxisParArray array(3);
    array[1].setting.screwPitch = std::numeric_limits<float>::quiet_NaN();
    SeriObject obj(utils::JsonSave::instance);
    EXPECT_EQ(array.save(obj), SdkError_Ok);
    SeriArray params(utils::JsonLoad::instance);
    ASSERT_EQ(obj.getSeriArray("params", params), SdkError_Ok);
    ASSERT_EQ(params.size(), 1u);
    SeriObject first(utils::JsonLoad::instance);
    ASSERT_EQ(params.getSeriObject(0, first), SdkError_Ok);
    ExtAxisPar back;
    back.setting.axisId = 9;
    ASSERT_EQ(back.load(first), SdkError_Ok);
    EXPECT_EQ(back.id(), 0);
}

} // namespace
