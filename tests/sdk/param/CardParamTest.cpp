#include "AnswerByCode.h"
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "card/GpiPar.h"
#include "card/GpoPar.h"
#include "card/IOParam.h"
#include "card/LmcParam.h"
#include "card/MarkParam.h"
#include "card/RedlightParam.h"
#include "pen/ExtParam.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const KeyJson kMarkKeys[] = {
    {"markLineMaxLen", "2.0"},
    {"afterMarkPosMode", "0"},
    {"afterMarkPos", R"({"x": 0, "y": 0})"},
    {"jumpNoCloseLaserDist", "0.019999999552965164"},
    {"heartTime", "100"},
    {"watchDogEnable", "false"},
    {"watchDogTimes", "1000"},
};

const KeyJson kRedlightKeys[] = {
    {"outlineType", "0"},
    {"focusOffset", R"({"x": 0, "y": 0})"},
    {"offset", R"({"x": 0, "y": 0})"},
    {"scale", R"({"x": 1, "y": 1})"},
    {"speed", "3000"},
    {"bInnerSrc", "false"},
};

const KeyJson kGpoKeys[] = {
    {"bEnable", "false"}, {"index", "-1"},    {"bLevel", "false"},
    {"outTime", "100"},   {"delayMode", "1"}, {"delayValue", "0"},
};

const KeyJson kGpiKeys[] = {
    {"bEnable", "false"},
    {"index", "-1"},
    {"bLevel", "false"},
    {"fliterTime", "10"},
};

// A point of the card record's objects: what a save gives, what the table says.
struct RecordCase
{
    const char *name;
    std::string saved;
    std::string expected;
};

class CardRecordJson : public CapturedLogTest
{
};

TEST_F(CardRecordJson, DefaultRecordsSaveTheirKeysInOrder)
{
    const std::string gpo = objectText(kGpoKeys);
    const std::string gpi = objectText(kGpiKeys);
    const std::string io = "{\"markEndGpo\": " + gpo + ", \"markingGpo\": " + gpo + ", \"markLightGpo\": " + gpo +
                           ", \"redLightGpo\": " + gpo + ", \"redFocusGpo\": " + gpo + ", \"triggerMarkGpi\": " +
                           gpi + "}";
    const RecordCase cases[] = {
        {"MarkParam", savedText(MarkParam()), objectText(kMarkKeys)},
        {"RedlightParam", savedText(RedlightParam()), objectText(kRedlightKeys)},
        {"GpoPar", savedText(GpoPar()), gpo},
        {"GpiPar", savedText(GpiPar()), gpi},
        {"IOParam", savedText(IOParam()), io},
    };
    for (const RecordCase &c : cases)
        EXPECT_TRUE(jsonSame(c.saved, c.expected)) << c.name;
}

template <typename Record>
std::string reloadedText(const std::string &text)
{
    Record back;
    SeriObjectPeer obj(text);
    EXPECT_EQ(back.load(obj), SdkError_Ok);
    return savedText(back);
}

TEST_F(CardRecordJson, SaveLoadSaveGivesTheSameText)
{
    MarkParam mark;
    mark.markLineMaxLen = 0.5f;
    mark.afterMarkPos = {-3.5, 7.25};
    mark.watchDogEnable = true;
    mark.watchDogTimes = 65535;
    RedlightParam red;
    red.offset = {0.25, -0.5};
    red.scale = {0.98, 1.02};
    // Stored as given: the card engine sets its own floor for a speed of 0.
    red.speed = 0.0f;
    red.bInnerSrc = true;
    GpoPar gpo;
    gpo.bEnable = true;
    gpo.index = 7;
    gpo.outTime = 4000000000u;
    gpo.delayMode = 0;
    gpo.delayValue = 5;
    GpiPar gpi;
    gpi.index = 3;
    gpi.fliterTime = 250;
    IOParam io;
    io.redFocusGpo = gpo;
    io.triggerMarkGpi = gpi;
    const RecordCase cases[] = {
        {"MarkParam", reloadedText<MarkParam>(savedText(mark)), savedText(mark)},
        {"RedlightParam", reloadedText<RedlightParam>(savedText(red)), savedText(red)},
        {"GpoPar", reloadedText<GpoPar>(savedText(gpo)), savedText(gpo)},
        {"GpiPar", reloadedText<GpiPar>(savedText(gpi)), savedText(gpi)},
        {"IOParam", reloadedText<IOParam>(savedText(io)), savedText(io)},
    };
    for (const RecordCase &c : cases)
        EXPECT_EQ(c.saved, c.expected) << c.name;
    EXPECT_NE(savedText(io).find(R"("delayMode":0,"delayValue":5)"), std::string::npos);
}

TEST_F(CardRecordJson, AnInputWithoutFliterTimeReportsThatKeyAndKeepsTheValue)
{
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    GpiPar gpi;
    gpi.fliterTime = 33;
    SeriObjectPeer obj(R"({"bEnable": true, "index": 2, "bLevel": true, "filterTime": 99})");
    EXPECT_EQ(gpi.load(obj), SdkError_Ok);
    EXPECT_EQ(gpi.fliterTime, 33u);
    EXPECT_TRUE(gpi.bLevel);
    EXPECT_EQ(goOn.codes, std::vector<SdkError>{SdkError_NotFound});
}

TEST_F(CardRecordJson, PortLoadStopsAtAValueOutOfItsRange)
{
    // outTime is unsigned 32-bit: a negative number does not fit and ends the load there.
    GpoPar gpo;
    SeriObjectPeer obj(R"({"bEnable": true, "index": 4, "bLevel": true, "outTime": -1, "delayMode": 0})");
    EXPECT_EQ(gpo.load(obj), SdkError_WrongType);
    EXPECT_EQ(gpo.index, 4);
    EXPECT_EQ(gpo.outTime, 100u);
    EXPECT_EQ(gpo.delayMode, 1);
}

// A saved default card record, its members as objects.
class LmcParamJson : public CapturedLogTest
{
};

TEST_F(LmcParamJson, SavesSevenMembersInOrderAndNoExtension)
{
    LmcParam card;
    // An extension is carried but never written.
    struct Probe : ExtParam
    {
        ExtParam *clone() const override { return new Probe(*this); }
        SdkError save(SeriObject &obj) const override { return obj.set("probe", 1); }
    };
    card.extParam.setExtParam(Probe());
    SeriObject saved(utils::JsonSave::instance);
    ASSERT_EQ(card.save(saved), SdkError_Ok);
    const std::vector<std::string> keys = {"laserParam", "galvoParam", "markParam", "redParam",
                                           "ioParam",    "axParArray", "flyParam"};
    EXPECT_EQ(saved.keys(), keys);
    EXPECT_EQ(saved.stringfy().find("probe"), std::string::npos);
    EXPECT_TRUE(jsonSame(savedText(card.markParam), objectText(kMarkKeys)));
}

TEST_F(LmcParamJson, DefaultCardReloadsWithTwoAxes)
{
    const std::string text = savedText(LmcParam());
    LmcParam back;
    back.axParArray.clear();
    back.redParam.speed = 1.0f;
    back.laserParam.laserType = QRX_CO2;
    SeriObjectPeer obj(text);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(back.axParArray.size(), 2u);
    EXPECT_EQ(back.laserParam.laserType, QRX_FIBER);
    EXPECT_EQ(savedText(back), text);
}

TEST_F(LmcParamJson, AMissingMemberIsReportedAndTheHandlerDecidesTheRest)
{
    // A saved card without "markParam"; its later members carry changed values.
    LmcParam source;
    source.laserParam.laserType = QRX_UV;
    source.galvoParam.galvoSize = 200.0;
    source.redParam.speed = 500.0f;
    source.flyParam.bufferCount = 6;
    SeriObject saved(utils::JsonSave::instance);
    ASSERT_EQ(source.save(saved), SdkError_Ok);
    SeriObject without(utils::JsonSave::instance);
    for (const std::string &key : saved.keys()) {
        if (key == "markParam")
            continue;
        SeriObject member(utils::JsonLoad::instance);
        ASSERT_EQ(saved.getSeriObject(key.c_str(), member), SdkError_Ok);
        ASSERT_EQ(without.setSeriObject(key.c_str(), member.clone()), SdkError_Ok);
    }
    struct AnswerCase
    {
        utils::ErrorResponseType answer;
        SdkError result;
        float speed;
        int bufferCount;
    };
    const AnswerCase cases[] = {
        {utils::ErrorResponseType_Stop, SdkError_NotFound, 3000.0f, 1},
        {utils::ErrorResponseType_Skip, SdkError_Ok, 500.0f, 6},
    };
    for (const AnswerCase &c : cases) {
        HandlerLog asked;
        answerEveryError(c.answer, asked);
        LmcParam card;
        card.markParam.heartTime = 42;
        EXPECT_EQ(card.load(without), c.result);
        EXPECT_EQ(asked.codes, std::vector<SdkError>{SdkError_NotFound});
        EXPECT_EQ(card.laserParam.laserType, QRX_UV);
        EXPECT_EQ(card.galvoParam.galvoSize, 200.0);
        EXPECT_EQ(card.markParam.heartTime, 42);
        EXPECT_EQ(card.redParam.speed, c.speed);
        EXPECT_EQ(card.flyParam.bufferCount, c.bufferCount);
    }
}

// An extension that counts its live copies.
struct CardExt : ExtParam
{
    static int live;
    int value = 0;

    explicit CardExt(int v) : value(v) { ++live; }
    CardExt(const CardExt &other) : ExtParam(other), value(other.value) { ++live; }
    ~CardExt() override { --live; }
    ExtParam *clone() const override { return new CardExt(*this); }
};

int CardExt::live = 0;

int extValue(const LmcParam &card)
{
    const auto *ext = dynamic_cast<const CardExt *>(card.extParam.ext);
    return ext ? ext->value : -1;
}

TEST(LmcParamValue, CopiesOwnTheirExtensionAndMoveAssignmentClones)
{
    {
        LmcParam source;
        source.extParam.setExtParam(CardExt(5));
        {
            const LmcParam copy(source);
            ASSERT_NE(copy.extParam.ext, source.extParam.ext);
            EXPECT_EQ(extValue(copy), 5);
        }
        EXPECT_EQ(extValue(source), 5);

        LmcParam assigned;
        assigned.extParam.setExtParam(CardExt(9));
        assigned = source;
        EXPECT_EQ(extValue(assigned), 5);
        EXPECT_NE(assigned.extParam.ext, source.extParam.ext);

        LmcParam moveTarget;
        moveTarget.extParam.setExtParam(CardExt(1));
        const ExtParam *before = source.extParam.ext;
        moveTarget = std::move(source);
        EXPECT_EQ(extValue(moveTarget), 5);
        EXPECT_NE(moveTarget.extParam.ext, before);
        EXPECT_EQ(source.extParam.ext, before);

        const LmcParam moved(std::move(moveTarget));
        EXPECT_EQ(extValue(moved), 5);
        EXPECT_EQ(moveTarget.extParam.ext, nullptr);
        // source, assigned, moved.
        EXPECT_EQ(CardExt::live, 3);
    }
    EXPECT_EQ(CardExt::live, 0);
}

TEST(LmcParamValue, MovingACardOntoItselfKeepsItsAxesAndPorts)
{
    LmcParam card;
    card.laserParam.weldYagPar.vWaveSelGpo.resize(3);
    card.extParam.setExtParam(CardExt(4));
    LmcParam &same = card;
    card = std::move(same);
    EXPECT_EQ(card.axParArray.size(), 2u);
    EXPECT_EQ(card.laserParam.weldYagPar.vWaveSelGpo.size(), 3u);
    EXPECT_EQ(extValue(card), 4);
    LaserParamWeldYAG &weld = card.laserParam.weldYagPar;
    weld = std::move(card.laserParam.weldYagPar);
    EXPECT_EQ(weld.vWaveSelGpo.size(), 3u);
}

TEST(LmcParamValue, CopiesTheAxesAndTheWeldingPortsDeeply)
{
    LmcParam source;
    source.axParArray[1].setting.axisEnable = false;
    source.laserParam.weldYagPar.vWaveSelGpo.resize(2);
    LmcParam copy(source);
    copy.axParArray[1].setting.axisEnable = true;
    copy.laserParam.weldYagPar.vWaveSelGpo[0].index = 3;
    EXPECT_FALSE(source.axParArray[1].setting.axisEnable);
    EXPECT_EQ(source.laserParam.weldYagPar.vWaveSelGpo[0].index, -1);
}

} // namespace
