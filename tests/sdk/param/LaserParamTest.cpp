/*
 * These tests check how the laser parameter records turn into JSON text and back, which errors
 * stop or skip a load, and how the records copy and move. The key tables hold the expected default
 * JSON of each record; objectText joins them into the text that a fresh LaserParam must produce.
 * Most cases save a record with savedText, load that text through a SeriObjectPeer into another
 * record, and compare the second save or single members. A HandlerLog with a chosen answer decides
 * whether a load or save goes on after an error and collects the codes it was asked about. The
 * last two tests need no JSON and look only at values in memory.
 */
#include "AnswerByCode.h"
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "laser/LaserParam.h"
#include "laser/SisdPara.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Default of each eleven-entry map: entry i holds i * 10, so entry 3 is 30 and entry 10 is 100.
// The partial loads further down rely on these values to tell an entry that was read from one that
// kept its default.
const char *const kIdentityMap = "[0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100]";
// Default text of one port record. It serves as the expected laserEnable value and also as a
// complete, valid list element, so all six keys have to be present.
const char *const kGpoDefault =
    R"({"bEnable": false, "index": -1, "bLevel": false, "outTime": 100, "delayMode": 1, "delayValue": 0})";

// In this and the following tables each pair is a key and its default value as JSON text. The rows
// stand in the order in which the record saves its keys.
const KeyJson kCheckKeys[] = {{"bEnable", "false"}, {"pinState", "[-1, -1, -1, -1, -1, -1]"}};

const KeyJson kCO2Keys[] = {
    {"pwmEnable", "true"},     {"preionEnable", "false"}, {"preionPw", "1"},       {"preionFreq", "5"},
    {"fpsEnable", "false"},    {"fpsStartPower", "1"},    {"fpsPowerStep", "1"},   {"powerMap", kIdentityMap},
    {"daEnable", "false"},     {"daPowerMap", kIdentityMap}, {"leakType", "0"},    {"moOnTime", "0"},
    {"moOffTime", "0"},
};

const KeyJson kYAGKeys[] = {
    {"pwmEnable", "false"}, {"pwmPulseInverse", "false"}, {"fpsEnable", "false"},
    {"fpsEndOpenPwm", "false"}, {"fpsTime", "10"},        {"daEnable", "false"},
    {"daCurrentMap", kIdentityMap}, {"leakType", "0"},    {"moOnTime", "8000"},
    {"moOffTime", "0"},
};

const KeyJson kUVKeys[] = {
    {"pwmEnable", "true"},      {"pwmPulseInverse", "false"}, {"powerEnable", "false"},
    {"fpsEnable", "false"},     {"fpsEndOpenPwm", "false"},   {"fpsTime", "10"},
    {"daEnable", "false"},      {"daCurrentMap", kIdentityMap}, {"leakType", "0"},
    {"moOnTime", "0"},          {"moOffTime", "0"},
};

// Used for both fiberPar and mopaPar, so the two records must keep the same keys and defaults. If
// one of them gains a key, it needs a table of its own.
const KeyJson kFiberKeys[] = {{"powerMap", kIdentityMap}, {"leakType", "0"}, {"moOnTime", "8000"}, {"moOffTime", "0"}};

const KeyJson kQCWKeys[] = {
    {"pwmEnable", "false"},  {"daEnable", "false"},  {"daPowerMap", kIdentityMap}, {"daDelay", "100"},
    {"daLeakType", "0"},     {"pwm2Enable", "false"}, {"da2Enable", "false"},     {"da2PowerMap", kIdentityMap},
    {"leakType", "0"},       {"moOnTime", "0"},      {"moOffTime", "0"},
};

class LaserParamJson : public CapturedLogTest
{
};

// Compares a default record with text put together from the tables and not from the code under
// test, so a changed default, key or nesting shows up here.
TEST_F(LaserParamJson, DefaultRecordSavesEveryKindInOrder)
{
    const std::string weld = std::string("{\"laserEnable\": ") + kGpoDefault + ", \"vWaveSelGpo\": []}";
    const std::string expected = "{\"laserType\": 2, \"checkPar\": " + objectText(kCheckKeys) +
                                 ", \"co2Par\": " + objectText(kCO2Keys) + ", \"yagPar\": " + objectText(kYAGKeys) +
                                 ", \"uvPar\": " + objectText(kUVKeys) + ", \"fiberPar\": " +
                                 objectText(kFiberKeys) + ", \"mopaPar\": " + objectText(kFiberKeys) +
                                 ", \"qcwPar\": " + objectText(kQCWKeys) + ", \"weldYagPar\": " + weld + "}";
    const std::string text = savedText(LaserParam());
    EXPECT_TRUE(jsonSame(text, expected));
    // The target is changed first so that the load has something to undo. Without this, a load
    // that read nothing would still end in the default record and pass. The three ports must also
    // disappear, because the text holds an empty vWaveSelGpo.
    LaserParam back;
    back.laserType = QRX_QCW;
    back.co2Par.powerMap[3] = 1.0f;
    back.weldYagPar.vWaveSelGpo.resize(3);
    SeriObjectPeer obj(text);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), text);
}

TEST_F(LaserParamJson, SaveLoadSaveKeepsEveryKind)
{
    // Every value set here differs from its default, at least one in each nested record. Entries
    // such as pinState[5] and daPowerMap[10] are the last of their arrays, so a copy loop that
    // ends one too early is noticed.
    LaserParam p;
    p.laserType = QRX_CO2;
    p.checkPar.pinState[5] = 1;
    p.co2Par.preionEnable = true;
    p.co2Par.preionPw = -4;
    p.co2Par.preionFreq = 20.0f;
    p.co2Par.daPowerMap[10] = 95.5f;
    p.yagPar.fpsEnable = true;
    p.yagPar.fpsTime = 300;
    p.uvPar.powerEnable = true;
    p.mopaPar.powerMap[1] = 12.0f;
    p.qcwPar.daLeakType = 3;
    p.qcwPar.da2PowerMap[0] = 5.0f;
    p.weldYagPar.laserEnable.index = 2;
    p.weldYagPar.vWaveSelGpo.resize(2);
    p.weldYagPar.vWaveSelGpo[1].bLevel = true;
    // Comparing two saves finds a key that only one direction handles. It can't find a value that
    // both directions leave out, which is why some members are also checked directly below.
    const std::string first = savedText(p);
    LaserParam back;
    SeriObjectPeer obj(first);
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), first);
    // daLeakType sits between "daDelay" and "pwm2Enable" in the text.
    EXPECT_EQ(back.qcwPar.daLeakType, 3);
    // Saves the QCW record on its own to read its key list. The vectors are compared element by
    // element, so a key in another position fails even when all values are right.
    SeriObject qcw(utils::JsonSave::instance);
    ASSERT_EQ(back.qcwPar.save(qcw), SdkError_Ok);
    const std::vector<std::string> qcwKeys = {"pwmEnable",   "daEnable", "daPowerMap", "daDelay",
                                              "daLeakType",  "pwm2Enable", "da2Enable", "da2PowerMap",
                                              "leakType",    "moOnTime", "moOffTime"};
    EXPECT_EQ(qcw.keys(), qcwKeys);
    EXPECT_EQ(back.co2Par.preionPw, -4);
    // The size is asserted first because element 1 is read on the next line; with a shorter list
    // that access would be out of bounds.
    ASSERT_EQ(back.weldYagPar.vWaveSelGpo.size(), 2u);
    EXPECT_TRUE(back.weldYagPar.vWaveSelGpo[1].bLevel);
}

// Copies a map into a vector so that it can be compared and printed whole. The parameter is a
// reference to an array of exactly eleven floats, so a map of another length does not compile
// here.
std::vector<float> mapOf(const float (&map)[11])
{
    return std::vector<float>(map, map + 11);
}

// A fixed-size array is filled entry by entry: surplus input is ignored, entries without input
// keep their value, and an error leaves what was already copied. For [7, "x", 9] entry 0 becomes
// 7, the text ends the copy, and entry 1 stays 10 because the 9 is never reached.
TEST_F(LaserParamJson, MapsAndPinStatesTakeTheEntriesTheyHave)
{
    struct MapCase
    {
        const char *name;
        const char *json;
        SdkError result;
        std::vector<float> map;
    };
    const MapCase cases[] = {
        {"five numbers change 0-4", "[1, 2, 3, 4, 5]", SdkError_Ok, {1, 2, 3, 4, 5, 50, 60, 70, 80, 90, 100}},
        {"twenty numbers give the first eleven",
         "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]", SdkError_Ok,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"an empty array changes nothing", "[]", SdkError_Ok, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"text stops the copy", R"([7, "x", 9])", SdkError_WrongType, {7, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"not an array", "50", SdkError_WrongType, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
    };
    for (const MapCase &c : cases) {
        LaserParamFiber fiber;
        // A marker that differs from the 7 in the JSON. If moOnTime is still 1 afterwards, the
        // load ended at powerMap; if it is 7, the load went on to the later keys.
        fiber.moOnTime = 1;
        SeriObjectPeer obj(std::string("{\"powerMap\": ") + c.json + ", \"leakType\": 0, \"moOnTime\": 7, \"moOffTime\": 0}");
        EXPECT_EQ(fiber.load(obj), c.result) << c.name;
        EXPECT_EQ(mapOf(fiber.powerMap), c.map) << c.name;
        // A failed map stops the default handler's load before the later keys.
        EXPECT_EQ(fiber.moOnTime, c.result == SdkError_Ok ? 7 : 1) << c.name;
    }

    // Eight numbers are offered for six pins, and the last two are dropped without an error.
    LaserCheckParam check;
    SeriObjectPeer pins(R"({"bEnable": true, "pinState": [0, 1, 0, 1, 0, 1, 1, 1]})");
    ASSERT_EQ(check.load(pins), SdkError_Ok);
    EXPECT_EQ(std::vector<int>(check.pinState, check.pinState + 6), (std::vector<int>{0, 1, 0, 1, 0, 1}));
    // 200 is refused as a wrong type instead of being cut down to fit. The same record is loaded
    // again, so the 0 expected in pinState[0] comes from the load before and not from the default
    // of -1.
    SeriObjectPeer tooWide(R"({"bEnable": true, "pinState": [200]})");
    EXPECT_EQ(check.load(tooWide), SdkError_WrongType);
    EXPECT_EQ(check.pinState[0], 0);

    // A saved map always has eleven entries, a saved pin set six.
    LaserParamCO2 co2;
    SeriObjectPeer five(R"({"powerMap": [1, 2, 3, 4, 5]})");
    // The text holds just one of the thirteen CO2 keys. Answering every error with skip lets the
    // load pass over the other twelve and still return SdkError_Ok.
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    ASSERT_EQ(co2.load(five), SdkError_Ok);
    SeriObjectPeer saved(savedText(co2));
    SeriArray map(utils::JsonLoad::instance);
    ASSERT_EQ(saved.getSeriArray("powerMap", map), SdkError_Ok);
    EXPECT_EQ(map.size(), 11u);
    SeriObjectPeer savedCheck(savedText(check));
    SeriArray pinArray(utils::JsonLoad::instance);
    ASSERT_EQ(savedCheck.getSeriArray("pinState", pinArray), SdkError_Ok);
    EXPECT_EQ(pinArray.size(), 6u);
}

// An array with an entry that can't be stored must leave no trace in the output. A shorter
// powerMap would load without an error, as the five-number case above shows, and the loss would go
// unnoticed.
TEST_F(LaserParamJson, AMapWithANonFiniteEntryIsNotStoredCutShort)
{
    LaserParamCO2 co2;
    co2.powerMap[4] = std::numeric_limits<float>::quiet_NaN();
    SeriObject stopped(utils::JsonSave::instance);
    EXPECT_EQ(co2.save(stopped), SdkError_InvalidArgument);
    // The seven keys saved before powerMap remain in the object, so a failed save leaves a partly
    // filled object behind. The caller has to look at the result before using it.
    EXPECT_EQ(stopped.keys(), (std::vector<std::string>{"pwmEnable", "preionEnable", "preionPw", "preionFreq",
                                                         "fpsEnable", "fpsStartPower", "fpsPowerStep"}));

    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    SeriObject skipped(utils::JsonSave::instance);
    EXPECT_EQ(co2.save(skipped), SdkError_Ok);
    const std::vector<std::string> keys = skipped.keys();
    // With skip the whole powerMap key is absent, while the save carries on to daPowerMap. The
    // handler is asked once for the map, which the single logged code shows.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "powerMap"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "daPowerMap"), 1);
    EXPECT_EQ(goOn.codes, std::vector<SdkError>{SdkError_InvalidArgument});
}

TEST_F(LaserParamJson, AnUnknownLaserTypeIsKept)
{
    LaserParam p;
    SeriObject saved(utils::JsonSave::instance);
    ASSERT_EQ(p.save(saved), SdkError_Ok);
    // Overwrites the key in a complete saved object, so all other keys are present and only the
    // type number is unusual. The load neither rejects the 9 nor replaces it with a default.
    ASSERT_EQ(saved.set("laserType", 9), SdkError_Ok);
    LaserParam back;
    ASSERT_EQ(back.load(saved), SdkError_Ok);
    EXPECT_EQ(back.laserType, 9);
}

// Unlike the fixed maps, this list is taken over only if each element loads. Every case starts
// with the indices 8 and 9, so a failed load must show exactly these two again, even when the
// first element was valid.
TEST_F(LaserParamJson, WaveformPortsAreReplacedWholeOrNotAtAll)
{
    const std::string good = kGpoDefault;
    struct ListCase
    {
        const char *name;
        std::string json;
        SdkError result;
        std::vector<int> indices;
        std::vector<SdkError> reported;
    };
    const ListCase cases[] = {
        {"an empty array empties the list", "[]", SdkError_Ok, {}, {}},
        {"a longer array grows it", "[{\"index\": 4}, {\"index\": 5}, {\"index\": 6}]", SdkError_Ok, {4, 5, 6}, {}},
        {"a wrong-typed key in the second object keeps the list",
         "[" + good + R"(, {"bEnable": false, "index": "two"}])", SdkError_WrongType, {8, 9},
         {SdkError_WrongType, SdkError_WrongType}},
        {"an element that is no object keeps the list", "[" + good + ", 3]", SdkError_WrongType, {8, 9},
         {SdkError_WrongType}},
    };
    for (const ListCase &c : cases) {
        // Missing keys inside an element go on; a wrong kind stops.
        HandlerLog asked;
        // An element such as {"index": 4} lacks five of the six port keys, so missing keys must be
        // skipped for the growing case to succeed. Wrong types still stop, which is what the
        // failing cases need.
        answerByCode([](SdkError code) {
            return code == SdkError_NotFound ? utils::ErrorResponseType_Skip : utils::ErrorResponseType_Stop;
        }, asked);
        LaserParamWeldYAG weld;
        weld.vWaveSelGpo.resize(2);
        weld.vWaveSelGpo[0].index = 8;
        weld.vWaveSelGpo[1].index = 9;
        SeriObjectPeer obj(std::string("{\"laserEnable\": ") + kGpoDefault + ", \"vWaveSelGpo\": " + c.json + "}");
        EXPECT_EQ(weld.load(obj), c.result) << c.name;
        std::vector<int> indices;
        for (const GpoPar &port : weld.vWaveSelGpo)
            indices.push_back(port.index);
        EXPECT_EQ(indices, c.indices) << c.name;
        std::vector<SdkError> reported;
        // The short elements also log SdkError_NotFound for their absent keys. Those codes are
        // filtered out so that only the errors named in the case are compared.
        for (SdkError code : asked.codes) {
            if (code != SdkError_NotFound)
                reported.push_back(code);
        }
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

TEST(LaserParamValue, WeldingPortsCopyDeeplyAndMovesEmptyTheSource)
{
    // Changing the copy must not reach the source, whose index stays at the default of -1.
    LaserParamWeldYAG source;
    source.vWaveSelGpo.resize(2);
    LaserParamWeldYAG copy(source);
    copy.vWaveSelGpo[0].index = 5;
    EXPECT_EQ(source.vWaveSelGpo[0].index, -1);
    LaserParamWeldYAG assigned;
    assigned = source;
    EXPECT_EQ(assigned.vWaveSelGpo.size(), 2u);

    // The 5 set in the copy travels on to moved and then to target. Each source is read after its
    // move on purpose, since an emptied list is part of what is tested. The target starts with
    // seven ports, which the move must replace.
    LaserParamWeldYAG moved(std::move(copy));
    EXPECT_EQ(moved.vWaveSelGpo.size(), 2u);
    EXPECT_TRUE(copy.vWaveSelGpo.empty());
    LaserParamWeldYAG target;
    target.vWaveSelGpo.resize(7);
    target = std::move(moved);
    EXPECT_EQ(target.vWaveSelGpo[0].index, 5);
    EXPECT_TRUE(moved.vWaveSelGpo.empty());

    // The same independence has to hold when the ports are nested in a LaserParam and copied along
    // with it.
    LaserParam card;
    card.weldYagPar.vWaveSelGpo.resize(1);
    LaserParam cardCopy(card);
    cardCopy.weldYagPar.vWaveSelGpo[0].bEnable = true;
    EXPECT_FALSE(card.weldYagPar.vWaveSelGpo[0].bEnable);
}

TEST(LaserParamValue, SisdRecordsStartAtZeroWithTheFlagSet)
{
    // A const object without an initialiser compiles only if its type sets its own members, by a
    // constructor or by member initialisers. The declarations therefore already guard against
    // uninitialised records.
    const DASISDPara da;
    const PowerSISDPara power;
    const PWMSISDPara pwm;
    EXPECT_EQ(da.value0 + da.value1 + da.value2, 0);
    EXPECT_EQ(power.value0 + power.value1 + power.value2, 0);
    EXPECT_EQ(pwm.value0 + pwm.value1 + pwm.value2, 0u);
    EXPECT_TRUE(da.flag && power.flag && pwm.flag);
}

} // namespace
