#include "JsonSame.h"
#include "AnswerByCode.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "card/FlyParam.h"
#include "SeriArray.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The 25 keys in their stored order: the last three go time, count, largest distance.
const KeyJson kFlyKeys[] = {
    {"bufferCount", "1"},
    {"sortMode", "0"},
    {"startPosMode", "0"},
    {"startMarkPoint", R"({"x": 0, "y": 0})"},
    {"triggerType", "0"},
    {"continuousSignal", "false"},
    {"continuousDelayDistance", "0"},
    {"triggerDelayMode", "0"},
    {"triggerDelayDistance", "0"},
    {"triggerDelayTime", "0"},
    {"triggerIntervalMode", "0"},
    {"triggerIntervalDistance", "0"},
    {"triggerIntervalTime", "0"},
    {"flyRtoL", "false"},
    {"flowLineType", "2"},
    {"encodeRevert", "[0, 0]"},
    {"encodeNoDirection", "[0, 0]"},
    {"encodePusleLen", "[15, 15]"},
    {"flyEncoderID", "0"},
    {"flowFixSpeed", "10"},
    {"pipeMode", "0"},
    {"pipeDistance", "100"},
    {"pipeTime", "100"},
    {"pipeMarkCount", "0"},
    {"pipeMaxDistance", "0"},
};

class FlyParamJson : public CapturedLogTest
{
};

TEST_F(FlyParamJson, DefaultRecordSavesTheKeysInOrderAndLoadsBackUnchanged)
{
    const std::string text = savedText(FlyParam());
    EXPECT_TRUE(jsonSame(text, objectText(kFlyKeys)));
    FlyParam back;
    back.bufferCount = 9;
    back.encodePusleLen[1] = 1.0f;
    SeriObjectPeer obj(text);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), text);
}

TEST_F(FlyParamJson, SaveLoadSaveGivesTheSameText)
{
    FlyParam p;
    p.bufferCount = 4;
    p.startMarkPoint = {12.5, -3.25};
    p.continuousSignal = true;
    p.triggerDelayMode = 2;
    p.triggerDelayTime = 0.5f;
    p.flyRtoL = true;
    p.flowLineType = 0;
    p.encodeRevert[0] = true;
    p.encodeNoDirection[1] = true;
    p.encodePusleLen[0] = 7.5f;
    p.flyEncoderID = 1;
    p.pipeTime = 4000000000u;
    p.pipeMarkCount = 65535;
    p.pipeMaxDistance = 250.0f;
    const std::string first = savedText(p);
    FlyParam back;
    SeriObjectPeer obj(first);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), first);
    EXPECT_TRUE(back.encodeRevert[0]);
    EXPECT_FALSE(back.encodeRevert[1]);
    EXPECT_EQ(back.pipeTime, 4000000000u);
    EXPECT_EQ(back.pipeMarkCount, 65535);
}

TEST_F(FlyParamJson, FlagPairsAreStoredAsOneAndZero)
{
    FlyParam p;
    p.encodeRevert[0] = true;
    p.encodeRevert[1] = false;
    SeriObjectPeer obj(savedText(p));
    SeriArray pair(utils::JsonLoad{});
    ASSERT_EQ(obj.getSeriArray("encodeRevert", pair), SdkError_Ok);
    ASSERT_EQ(pair.size(), 2u);
    int first = -1, second = -1;
    ASSERT_EQ(pair.get(0, first), SdkError_Ok);
    ASSERT_EQ(pair.get(1, second), SdkError_Ok);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(FlyParamJson, TwoElementMembersTakeTheEntriesTheyHave)
{
    struct PairCase
    {
        const char *name;
        const char *json;
        SdkError result;
        float pulse[2];
        bool revert[2];
    };
    // The record starts with pulse lengths 15, 15 and flags false, true.
    const PairCase cases[] = {
        {"one entry sets element 0", R"({"encodePusleLen": [20.0]})", SdkError_Ok, {20, 15}, {false, true}},
        {"a third entry is ignored", R"({"encodePusleLen": [1.0, 2.0, 3.0]})", SdkError_Ok, {1, 2}, {false, true}},
        {"an empty array changes nothing", R"({"encodePusleLen": []})", SdkError_Ok, {15, 15}, {false, true}},
        {"a non-zero integer is true", R"({"encodeRevert": [5, 0]})", SdkError_Ok, {15, 15}, {true, false}},
        {"a bad second flag after a good first", R"({"encodeRevert": [1, "x"]})", SdkError_WrongType, {15, 15},
         {true, true}},
        {"a bad first length", R"({"encodePusleLen": ["x", 2]})", SdkError_WrongType, {15, 15}, {false, true}},
        {"not an array", R"({"encodePusleLen": 20})", SdkError_WrongType, {15, 15}, {false, true}},
    };
    for (const PairCase &c : cases) {
        // Missing keys go on; a wrong kind stops the load.
        HandlerLog answer;
        answerByCode([](SdkError code) {
            return code == SdkError_NotFound ? utils::ErrorResponseType_Skip : utils::ErrorResponseType_Stop;
        }, answer);
        FlyParam p;
        p.encodeRevert[1] = true;
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(p.load(obj), c.result) << c.name;
        EXPECT_EQ(p.encodePusleLen[0], c.pulse[0]) << c.name;
        EXPECT_EQ(p.encodePusleLen[1], c.pulse[1]) << c.name;
        EXPECT_EQ(p.encodeRevert[0], c.revert[0]) << c.name;
        EXPECT_EQ(p.encodeRevert[1], c.revert[1]) << c.name;
    }
}

TEST_F(FlyParamJson, AMissingKeyReachesTheHandlerAndTheLaterKeysAreRead)
{
    HandlerLog goOn;
        answerEveryError(utils::ErrorResponseType_Skip, goOn);
    FlyParam p;
    p.flowLineType = 7;
    SeriObjectPeer obj(R"({"flyRtoL": true, "flyEncoderID": 1, "pipeMaxDistance": 3.5})");
    EXPECT_EQ(p.load(obj), SdkError_Ok);
    EXPECT_EQ(p.flowLineType, 7);
    EXPECT_TRUE(p.flyRtoL);
    EXPECT_EQ(p.flyEncoderID, 1);
    EXPECT_EQ(p.pipeMaxDistance, 3.5f);
    // 22 of the 25 keys are missing, each reported once, "flowLineType" among them.
    EXPECT_EQ(goOn.codes.size(), 22u);
    for (SdkError code : goOn.codes)
        EXPECT_EQ(code, SdkError_NotFound);
}

TEST_F(FlyParamJson, TheDefaultHandlerStopsAtTheMissingKey)
{
    FlyParam p;
    SeriObjectPeer obj(R"({"bufferCount": 3, "sortMode": 1, "startPosMode": 2})");
    EXPECT_EQ(p.load(obj), SdkError_NotFound);
    EXPECT_EQ(p.bufferCount, 3);
    EXPECT_EQ(p.startPosMode, 2);
    EXPECT_EQ(p.triggerType, 0);
}

TEST_F(FlyParamJson, APointNeedsBothNumbers)
{
    HandlerLog goOn;
        answerEveryError(utils::ErrorResponseType_Skip, goOn);
    FlyParam p;
    SeriObjectPeer obj(R"({"startMarkPoint": {"x": 4}})");
    EXPECT_EQ(p.load(obj), SdkError_Ok);
    EXPECT_EQ(p.startMarkPoint.x, 0.0);
    EXPECT_EQ(p.startMarkPoint.y, 0.0);
}

TEST(FlyParamValue, AssignmentCopiesEveryMember)
{
    FlyParam p;
    p.encodePusleLen[1] = 3.0f;
    p.pipeMarkCount = 12;
    p.startMarkPoint = {1, 2};
    FlyParam q;
    q = p;
    EXPECT_EQ(q.encodePusleLen[1], 3.0f);
    EXPECT_EQ(q.pipeMarkCount, 12);
    EXPECT_EQ(q.startMarkPoint.y, 2.0);
    FlyParam r;
    r = std::move(q);
    EXPECT_EQ(r.pipeMarkCount, 12);
}

} // namespace
