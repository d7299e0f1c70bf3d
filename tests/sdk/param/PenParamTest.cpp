#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "pen/PenArray.h"
#include "pen/PenParam.h"
#include "marking/MRPara.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char *const kPulsePointText = "{\"bEnable\": false, \"pulsePerPoint\": 10}";
const char *const kStepMarkText = "{\"bEnable\": false, \"stepDelay\": 100, \"stepLen\": 0.019999999552965164}";
const char *const kWobbleText =
    "{\"bEnable\": false, \"wobbleType\": 0, \"wobbleDiaX\": 1, \"wobbleDiaY\": 1, \"wobbleSpace\": 0.5}";
const char *const kOptFocusText = "{\"bEnable\": false, \"startLen\": 0.5, \"endLen\": 0.5, \"interrupAngle\": 0}";

const KeyJson kPenKeys[] = {
    {"penId", "0"},
    {"penName", "\"Default\""},
    {"bEnable", "true"},
    {"markCount", "1"},
    {"runSpeed", "2000"},
    {"laserPower", "60"},
    {"effectWaitTime", "20"},
    {"current", "1"},
    {"laserFreq", "30"},
    {"pulseWidth", "25"},
    {"mopaPulse", "10"},
    {"openDelay", "0"},
    {"shutDelay", "100"},
    {"endDelay", "50"},
    {"cornerDelay", "80"},
    {"bChangeCornerDelay", "true"},
    {"pointTime", "100"},
    {"openBehind", "0"},
    {"jumpSpeed", "4000"},
    {"jumpMinDelay", "100"},
    {"jumpMaxDelay", "500"},
    {"jumpMaxDist", "20"},
    {"pulsePoint", kPulsePointText},
    {"stepMark", kStepMarkText},
    {"wobble", kWobbleText},
    {"optFocus", kOptFocusText},
    {"extParam", "{}"},
};

class PenParamJson : public CapturedLogTest
{
};

TEST_F(PenParamJson, DefaultPenSavesTheTwentySevenKeysInOrder)
{
    EXPECT_TRUE(jsonSame(savedText(PenParam()), objectText(kPenKeys)));
}

TEST_F(PenParamJson, SaveLoadSaveGivesTheSameText)
{
    PenParam pen;
    pen.penId = 7;
    std::strcpy(pen.penName, "Engrave");
    pen.runSpeed = 1234.5f;
    pen.laserPower = 33;
    pen.bChangeCornerDelay = false;
    pen.jumpMaxDist = 12.25f;
    pen.wobble.bEnable = true;
    pen.wobble.wobbleType = 3;
    pen.wobble.wobbleSpace = 0.25f;
    pen.stepMark.stepDelay = 7;
    pen.optFocus.interrupAngle = 45.0f;
    pen.pulsePoint.pulsePerPoint = 3;
    const std::string first = savedText(pen);

    PenParam back;
    SeriObjectPeer obj(first);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), first);
    EXPECT_STREQ(back.penName, "Engrave");
    EXPECT_EQ(back.wobble.wobbleType, 3);
}

TEST_F(PenParamJson, ALongNameLoadsAsItsFirstThirtyOneCharacters)
{
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    PenParam pen;
    SeriObjectPeer obj(objectText(kPenKeys, 1, "\"" + forty + "\""));
    ASSERT_EQ(pen.load(obj), SdkError_Ok);
    EXPECT_EQ(std::string(pen.penName), forty.substr(0, 31));
    EXPECT_TRUE(jsonSame(savedText(pen), objectText(kPenKeys, 1, "\"" + forty.substr(0, 31) + "\"")));
}

TEST_F(PenParamJson, AMissingMemberStopsTheLoadThere)
{
    // Each row: the key dropped; with the default handler the load stops with the missing
    // key's code and leaves that member and the later ones as they were.
    struct Case
    {
        const char *dropped;
        int index;
    };
    const Case cases[] = {{"extParam", 26}, {"wobble", 24}, {"runSpeed", 4}};
    for (const Case &c : cases) {
        std::string text = "{";
        int i = 0;
        for (const KeyJson &k : kPenKeys) {
            if (i != c.index) {
                // Every value other than the default, so a loaded key shows.
                const std::string value = std::string(k.key) == "markCount" ? "9" : k.json;
                text += std::string(text.size() > 1 ? ", \"" : "\"") + k.key + "\": " + value;
            }
            ++i;
        }
        text += "}";
        PenParam pen;
        pen.optFocus.startLen = 3.0f;
        SeriObjectPeer obj(text);
        EXPECT_EQ(pen.load(obj), 0x230003u) << c.dropped;
        EXPECT_EQ(pen.markCount, 9) << c.dropped;
        EXPECT_EQ(pen.optFocus.startLen, c.index < 25 ? 3.0f : 0.5f) << c.dropped;
    }
}

TEST_F(PenParamJson, ANonObjectFeatureIsThatMembersError)
{
    PenParam pen;
    SeriObjectPeer obj(objectText(kPenKeys, 23, "5"));
    EXPECT_EQ(pen.load(obj), 0x260001u);
}

TEST_F(PenParamJson, TheExtensionIsLoadedIntoTheHeldRecordAndSavedFromIt)
{
    MRPara shift;
    shift.fDx = 1.5;
    PenParam pen;
    pen.extParam.setExtParam(shift);
    const std::string saved = savedText(pen);
    EXPECT_TRUE(jsonSame(saved, objectText(kPenKeys, 26,
                                           "{\"fDx\": 1.5, \"fDy\": 0, \"fRa\": 0, \"fCx\": 0, \"fCy\": 0}")));

    PenParam back;
    back.extParam.setExtParam(MRPara());
    SeriObjectPeer obj(saved);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    ASSERT_NE(dynamic_cast<MRPara *>(back.extParam.ext), nullptr);
    EXPECT_EQ(dynamic_cast<MRPara *>(back.extParam.ext)->fDx, 1.5);
    // A pen without an extension ignores the object.
    PenParam plain;
    EXPECT_EQ(plain.load(obj), SdkError_Ok);
    EXPECT_EQ(plain.extParam.ext, nullptr);
}

TEST(PenParamValue, CopiesOwnTheirExtensionAndMovesTakeItOver)
{
    MRPara shift;
    shift.fDy = 2.0;
    PenParam pen;
    pen.extParam.setExtParam(shift);
    {
        PenParam copy(pen);
        ASSERT_NE(copy.extParam.ext, nullptr);
        EXPECT_NE(copy.extParam.ext, pen.extParam.ext);
        PenParam assigned;
        assigned = pen;
        EXPECT_NE(assigned.extParam.ext, pen.extParam.ext);
        PenParam &same = assigned;
        assigned = same;
        ASSERT_NE(assigned.extParam.ext, nullptr);
    }
    ASSERT_NE(dynamic_cast<MRPara *>(pen.extParam.ext), nullptr);
    EXPECT_EQ(dynamic_cast<MRPara *>(pen.extParam.ext)->fDy, 2.0);

    PenParam moveAssigned;
    moveAssigned = std::move(pen);
    EXPECT_NE(pen.extParam.ext, nullptr) << "move assignment copies";
    PenParam moved(std::move(pen));
    EXPECT_EQ(pen.extParam.ext, nullptr);
    EXPECT_NE(moved.extParam.ext, nullptr);
}

TEST(PenArrayTable, CountsGiveNumberedDefaultPens)
{
    EXPECT_TRUE(PenArray(0).empty());
    EXPECT_TRUE(PenArray(-5).empty());
    const PenArray three(3);
    ASSERT_EQ(three.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three[static_cast<std::size_t>(i)].id(), i);
        EXPECT_STREQ(three[static_cast<std::size_t>(i)].penName, "Default");
    }
    const PenArray table;
    ASSERT_EQ(table.size(), 32u);
    EXPECT_EQ(table[31].penId, 31);
}

TEST(PenArrayTable, IndexOfFindsTheFirstPenOfAnId)
{
    PenArray table(4);
    table[3].penId = 1;
    EXPECT_EQ(table.indexOf(1), 1);
    EXPECT_EQ(table.indexOf(3), -1);
    EXPECT_EQ(table.indexOf(99), -1);
}

class PenArrayJson : public CapturedLogTest
{
};

std::string penEntries(int count)
{
    std::string text = "{\"params\": [";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? ", " : "") + objectText(kPenKeys, 0, std::to_string(100 + i));
    return text + "]}";
}

TEST_F(PenArrayJson, EntriesUpdateInPlaceAndAppendBeyondTheTable)
{
    struct Case
    {
        int entries;
        std::size_t size;
    };
    for (const Case c : {Case{2, 32}, Case{40, 40}}) {
        PenArray table;
        SeriObjectPeer obj(penEntries(c.entries));
        ASSERT_EQ(table.load(obj), SdkError_Ok) << c.entries;
        ASSERT_EQ(table.size(), c.size) << c.entries;
        EXPECT_EQ(table[0].penId, 100);
        EXPECT_EQ(table[1].penId, 101);
        EXPECT_EQ(table[2].penId, c.entries > 2 ? 102 : 2);
        EXPECT_EQ(table[31].penId, c.entries > 31 ? 131 : 31);
        EXPECT_EQ(table[c.size - 1].penId, c.entries > 32 ? 139 : 31);
    }
}

TEST_F(PenArrayJson, SaveLoadSaveGivesTheSameText)
{
    PenArray table(2);
    table[1].laserFreq = 55.5f;
    const std::string first = savedText(table);
    PenArray back(0);
    SeriObjectPeer obj(first);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(savedText(back), first);
}

} // namespace
