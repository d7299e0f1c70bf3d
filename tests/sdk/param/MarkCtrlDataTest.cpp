/*
 * These tests cover the marking control record with its two attached extensions, the pass counters
 * of markContext, the extension records themselves and the defaults of the axis command records.
 * One table from extensionCases feeds two loops: the first checks the default text and clone of
 * each extension, the second loads each key alone. The JSON tests compare savedText with text
 * built by objectText, which can replace the value at one index. The counter, copy and axis tests
 * work on objects in memory.
 */
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "axis/AxisClearParam.h"
#include "axis/AxisConfigParam.h"
#include "axis/AxisEnableParam.h"
#include "axis/AxisLinkageParam.h"
#include "axis/AxisMoveParam.h"
#include "axis/AxisMoveZeroParam.h"
#include "axis/AxisStopParam.h"
#include "marking/AxAngleCtrlData.h"
#include "marking/AxDivCtrlData.h"
#include "marking/AxRingCtrlData.h"
#include "marking/AxRotMoveCtrlData.h"
#include "marking/AxRotTextCtrlData.h"
#include "marking/AxSupRulerCtrlData.h"
#include "marking/MRPara.h"
#include "marking/MarkCtrlData.h"
#include "marking/ProjectCtrlData.h"
#include "marking/markContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const KeyJson kMarkCtrlKeys[] = {
    {"markType", "1"},         {"bAsyn", "true"},          {"bOnline", "true"},       {"markCount", "1"},
    {"bContinuousMark", "false"}, {"bSelectMark", "false"}, {"bRedLightMark", "false"}, {"bSimulateMark", "false"},
    {"bNoLightMode", "false"}, {"pointTime", "100"},
};

class MarkCtrlDataJson : public CapturedLogTest
{
};

// Both extensions are attached before saving, yet the text must hold just the ten keys of the
// table. Whoever needs an extension in JSON has to save it separately.
TEST_F(MarkCtrlDataJson, SavesItsTenKeysAndNothingOfItsExtensions)
{
    MarkCtrlData data;
    data.ctrlExt.setExtParam(ProjectCtrlData());
    data.mrExt.setExtParam(MRPara());
    EXPECT_TRUE(jsonSame(savedText(data), objectText(kMarkCtrlKeys)));

    MarkCtrlData back;
    // Index 0 is markType, so this text is the default record with 150 in place of 1. The value is
    // above 127, which a signed 8-bit member could not hold.
    SeriObjectPeer obj(objectText(kMarkCtrlKeys, 0, "150"));
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(back.markType, 150);
}

TEST(MarkCtrlDataValue, CopiesCloneBothExtensions)
{
    MRPara shift;
    shift.fDx = 1.0;
    shift.fRa = 30.0;
    MarkCtrlData data;
    data.mrExt.setExtParam(shift);
    data.ctrlExt.setExtParam(AxRingCtrlData());
    MarkCtrlData copy(data);
    // The extensions are held through a base pointer, so dynamic_cast is used to reach the MRPara
    // members and also to prove the type. It gives null for another type, hence the two asserts
    // before anything is dereferenced.
    auto *mine = dynamic_cast<MRPara *>(data.mrExt.ext);
    auto *theirs = dynamic_cast<MRPara *>(copy.mrExt.ext);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // Different addresses alone would not show that the values were copied, and equal values alone
    // would not show separate objects. Both are checked, and then a write to the copy must leave
    // 1.0 in the original.
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(theirs->fDx, 1.0);
    EXPECT_EQ(theirs->fRa, 30.0);
    theirs->fDx = 5.0;
    EXPECT_EQ(mine->fDx, 1.0);
    // The second extension is of another type, so the copy must go by the real type of each
    // extension and not by a fixed one.
    EXPECT_NE(dynamic_cast<AxRingCtrlData *>(copy.ctrlExt.ext), nullptr);

    // After the move the source holds null in both places, so source and target never refer to the
    // same extension object.
    MarkCtrlData moved(std::move(copy));
    EXPECT_EQ(copy.mrExt.ext, nullptr);
    EXPECT_EQ(copy.ctrlExt.ext, nullptr);
    EXPECT_NE(moved.mrExt.ext, nullptr);
}

// A context goes on while fewer passes were sent than markCount, or without end when the
// continuous switch is set. With a count of 3 the answers after 0, 1 and 2 passes are true and
// after 3 false. A count of 0 means no pass at all and is not read as endless.
TEST(MarkContextCounters, ShouldContinueMarkFollowsTheCountOrTheContinuousSwitch)
{
    struct Case
    {
        std::uint32_t markCount;
        bool continuous;
        std::vector<bool> afterSent; // the answer after 0, 1, 2, ... passes sent
    };
    const Case cases[] = {
        {3, false, {true, true, true, false, false}},
        {3, true, {true, true, true, true, true}},
        {0, false, {false, false}},
        {0, true, {true, true}},
    };
    for (const Case &c : cases) {
        MarkCtrlData data;
        data.markCount = c.markCount;
        data.bContinuousMark = c.continuous;
        markContext context(data);
        for (std::size_t sent = 0; sent < c.afterSent.size(); ++sent) {
            // The question comes before the count goes up, so the entry at position sent belongs
            // to exactly that many passes.
            EXPECT_EQ(context.shouldContinueMark(), c.afterSent[sent])
                << c.markCount << (c.continuous ? " continuous" : "") << " after " << sent;
            context.addSentMarkCount();
        }
    }
}

TEST(MarkContextCounters, ResetClearsTheCountersSetMarkParamsKeepsThem)
{
    markContext context;
    // Two different non-zero values, so that a swapped or cleared counter is seen.
    context.setSentMarkCount(4);
    context.setActualMarkedCount(3);
    MarkCtrlData data;
    data.markCount = 9;
    // New parameters replace ctrlData while both counters stay. After 4 passes sent, a new count
    // of 9 would therefore leave 5 more to go; reset below takes the new parameters and starts
    // again from 0.
    context.setMarkParams(data);
    EXPECT_EQ(context.sentCount, 4u);
    EXPECT_EQ(context.actualMarkedCount(), 3u);
    EXPECT_EQ(context.ctrlData.markCount, 9u);
    data.markCount = 2;
    context.reset(data);
    EXPECT_EQ(context.sentCount, 0u);
    EXPECT_EQ(context.actualMarkedCount(), 0u);
    EXPECT_EQ(context.ctrlData.markCount, 2u);
}

// Each extension record with its key and default table.
struct ExtensionCase
{
    const char *name;
    // Returns a fresh default record at each call, so no test sees changes made by another.
    std::unique_ptr<ExtParam> (*make)();
    // Keys in save order with their default JSON. The position in this vector is also the index
    // passed to objectText when one value is replaced.
    std::vector<KeyJson> keys;
};

// Gives all record types one function signature, so that their addresses fit in
// ExtensionCase::make. T must derive from ExtParam, and since the object is later deleted through
// that base, the base needs a virtual destructor.
template <typename T>
std::unique_ptr<ExtParam> makeExt()
{
    return std::make_unique<T>();
}

// An extension type listed here is covered by both table-driven tests below. Its keys must be
// complete and in save order, otherwise the default comparison or the single-key loop fails.
std::vector<ExtensionCase> extensionCases()
{
    std::vector<ExtensionCase> cases;
    cases.push_back({"AxAngleCtrlData", makeExt<AxAngleCtrlData>,
                     {{"axisId", "0"}, {"mainDir", "0"}, {"rotType", "1"}, {"circleCount", "5"},
                      {"angleGap", "10"}, {"bToZero", "false"}}});
    cases.push_back({"AxDivCtrlData", makeExt<AxDivCtrlData>,
                     {{"axisId", "0"}, {"mainDir", "0"}, {"stepLen", "5"}, {"diameter", "20"}, {"bDivMark", "false"},
                      {"vDivStep", "[]"}, {"bToZero", "false"}, {"bRedMarkToZero", "false"},
                      {"dislocCompensate", "0"}, {"blockGapCompensate", "0"}}});
    cases.push_back({"AxRotTextCtrlData", makeExt<AxRotTextCtrlData>,
                     {{"axisId", "0"}, {"mainDir", "0"}, {"diameter", "20"}, {"bPathHeadOn", "false"},
                      {"bToZero", "false"}, {"bRedMarkToZero", "false"}, {"blockGapCompensate", "0"}}});
    cases.push_back({"AxRingCtrlData", makeExt<AxRingCtrlData>,
                     {{"axisId", "0"}, {"mainDir", "0"}, {"diameter", "20"}, {"bPathHeadOn", "false"},
                      {"bToZero", "false"}, {"bRedMarkToZero", "false"}}});
    cases.push_back({"AxSupRulerCtrlData", makeExt<AxSupRulerCtrlData>,
                     {{"rType", "0"}, {"axisId", "0"}, {"mainDir", "0"}, {"tickCount", "10"}, {"minSpace", "1"},
                      {"diameter", "10"}, {"bToZero", "false"}, {"bRedMarkToZero", "false"}}});
    // The long fSamePosFilter value is what the float 0.1f becomes when widened to double.
    // Defaults such as 25.5 and 0.5 are exact in a float and need no such digits.
    cases.push_back({"AxRotMoveCtrlData", makeExt<AxRotMoveCtrlData>,
                     {{"axisId", "0"}, {"nProjectType", "0"}, {"fDiameter", "25.5"}, {"fSpeed", "400"},
                      {"fAccSpeed", "12000"}, {"fSpeedMotor", "10"}, {"fAccSpeedMotor", "1000"},
                      {"fSpeedScan", "1000"}, {"fAccSpeedScan", "10000"}, {"fSamePosFilter", "0.10000000149011612"},
                      {"fSharpArcFilter", "0.5"}, {"fSpeedStep", "1"}, {"bToZero", "false"},
                      {"bRedMarkToZero", "false"}}});
    cases.push_back({"ProjectCtrlData", makeExt<ProjectCtrlData>,
                     {{"nProjectType", "0"}, {"diameter", "20"}, {"fFocus", "1"}}});
    cases.push_back({"MRPara", makeExt<MRPara>,
                     {{"fDx", "0"}, {"fDy", "0"}, {"fRa", "0"}, {"fCx", "0"}, {"fCy", "0"}}});
    return cases;
}

class ExtensionRecordsJson : public CapturedLogTest
{
};

TEST_F(ExtensionRecordsJson, DefaultsSaveTheirKeysInOrderAndCloneKeepsTheKind)
{
    for (const ExtensionCase &c : extensionCases()) {
        const std::unique_ptr<ExtParam> record = c.make();
        EXPECT_TRUE(jsonSame(savedText(*record), objectText(c.keys))) << c.name;
        // The pointer from clone goes straight into a unique_ptr, because the caller owns the new
        // record.
        const std::unique_ptr<ExtParam> copy(record->clone());
        // For a reference to a polymorphic object typeid gives the real type, so a clone that only
        // produced a base or sibling type would fail here.
        const ExtParam &copied = *copy;
        const ExtParam &original = *record;
        EXPECT_EQ(typeid(copied), typeid(original)) << c.name;
        EXPECT_EQ(savedText(*copy), savedText(*record)) << c.name;
    }
}

// Loads a single key into a default record and expects the saved text to differ at that key alone.
// Had two members been mixed up in load, the new value would appear under the wrong key.
TEST_F(ExtensionRecordsJson, EachKeyIsReadIntoItsOwnMember)
{
    HandlerLog goOn;
    // Each text holds one key, so all the others are missing. Skip is needed for the load to
    // finish with SdkError_Ok.
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    for (const ExtensionCase &c : extensionCases()) {
        int index = 0;
        for (const KeyJson &k : c.keys) {
            const std::string json = k.json;
            // Picks a value that differs from the default: flags are flipped, an empty list
            // becomes [7], and numbers become 7, which is no default in the table. A numeric key
            // whose default became 7 would make this check pass without a load.
            const std::string value = json == "true" ? "false" : json == "false" ? "true" : json == "[]" ? "[7]" : "7";
            const std::unique_ptr<ExtParam> record = c.make();
            SeriObjectPeer obj(std::string("{\"") + k.key + "\": " + value + "}");
            ASSERT_EQ(record->load(obj), SdkError_Ok) << c.name << " " << k.key;
            EXPECT_TRUE(jsonSame(savedText(*record), objectText(c.keys, index, value))) << c.name << " " << k.key;
            ++index;
        }
    }
}

TEST_F(ExtensionRecordsJson, DivisionStepsAreReplacedOnlyWhenEveryElementReads)
{
    AxDivCtrlData data;
    // Holds all ten keys, so nothing is missing while no answer has been set for the handler yet.
    SeriObjectPeer good("{\"axisId\": 0, \"mainDir\": 0, \"stepLen\": 5, \"diameter\": 20, \"bDivMark\": false, "
                        "\"vDivStep\": [1.5, 2.5], \"bToZero\": false, \"bRedMarkToZero\": false, "
                        "\"dislocCompensate\": 0, \"blockGapCompensate\": 0}");
    ASSERT_EQ(data.load(good), SdkError_Ok);
    EXPECT_EQ(data.vDivStep, (std::vector<float>{1.5f, 2.5f}));

    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    // The 3.5 can be read, but the text after it spoils the list. The old steps 1.5 and 2.5 must
    // stay whole, although skip makes the load itself return SdkError_Ok.
    SeriObjectPeer bad("{\"vDivStep\": [3.5, \"x\"]}");
    EXPECT_EQ(data.load(bad), SdkError_Ok);
    EXPECT_EQ(data.vDivStep, (std::vector<float>{1.5f, 2.5f}));
    // The other keys are missing; the text element is the one mistyped value.
    EXPECT_EQ(std::count(goOn.codes.begin(), goOn.codes.end(), SdkError(0x260001)), 1);

    // Copies own their steps; a move takes them over.
    AxDivCtrlData copy(data);
    // The copy grows to three steps while the original keeps two; the move then has to bring all
    // three across.
    copy.vDivStep.push_back(9.0f);
    EXPECT_EQ(data.vDivStep.size(), 2u);
    AxDivCtrlData moved(std::move(copy));
    EXPECT_EQ(moved.vDivStep.size(), 3u);
}

TEST(AxisCommandRecords, DefaultsAsTheBoardExpectsThem)
{
    const AxisClearParam clear;
    const AxisEnableParam enable;
    const AxisConfigParam config;
    const AxisStopParam stop;
    // Eight entries per record, one for each axis index. The clear flags start out set, while the
    // enable flags, stop values and configuration bits start at zero or false.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(clear.clearAxis[i]) << i;
        EXPECT_FALSE(enable.enableSet1[i]) << i;
        EXPECT_FALSE(enable.enableSet2[i]) << i;
        EXPECT_EQ(stop.stopValue[i], 0u) << i;
        for (int row = 0; row < 4; ++row)
            EXPECT_FALSE(config.configBits[row][i]) << row << " " << i;
    }
    const AxisLinkageParam linkage;
    EXPECT_EQ(linkage.linkValue, 0.0f);
    EXPECT_FALSE(linkage.bFlag1 || linkage.bFlag2 || linkage.bFlag3);
    EXPECT_EQ(linkage.setting1, 100u);
    EXPECT_EQ(linkage.setting2, 100u);
    const AxisMoveParam move;
    EXPECT_EQ(move.axisValue, 0);
    EXPECT_FALSE(move.bSelected);
    const AxisMoveZeroParam zero;
    EXPECT_EQ(zero.axisValue, 0);
    EXPECT_FALSE(zero.bSelected);
    EXPECT_EQ(zero.zeroMode, 0);
    // Checked at compile time: 16 bytes for eight entries leaves two bytes each and no room for
    // padding or another member. In the same way 32 bytes fit 4 rows of 8 one-byte flags exactly,
    // so a change of layout stops the build.
    static_assert(sizeof(AxisStopParam) == 16, "eight 16-bit values");
    static_assert(sizeof(AxisConfigParam) == 32, "4 x 8 flags");
}

} // namespace
