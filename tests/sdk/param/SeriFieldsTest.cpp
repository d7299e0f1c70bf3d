// The one load and save of parameter records, over a small record that has a field of every
// kind: number, enumeration, fixed array, nested record and text.
#include "ParamTestSupport.h"
#include "SeriObjectPeer.h"

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriInfo.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum class FieldMode : std::uint8_t { A = 1, B = 2, C = 3 };

struct InnerRecord
{
    int a = 1;
    double b = 2.0;

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;
};

const auto kInnerFields = std::make_tuple(param::field("a", &InnerRecord::a), param::field("b", &InnerRecord::b));

SdkError InnerRecord::load(const SeriObject &obj)
{
    return param::loadFields(obj, *this, kInnerFields);
}

SdkError InnerRecord::save(SeriObject &obj) const
{
    return param::saveFields(obj, *this, kInnerFields);
}

struct TestRecord
{
    int first = 10;
    double second = 20.5;
    FieldMode mode = FieldMode::B;
    float values[4] = {1, 2, 3, 4};
    InnerRecord inner;
    std::string name = "t";

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    std::string describe() const
    {
        std::ostringstream out;
        out << "first " << first << ", second " << second << ", mode " << int(mode) << ", values " << values[0] << ' '
            << values[1] << ' ' << values[2] << ' ' << values[3] << ", inner " << inner.a << ' ' << inner.b << ", name "
            << name;
        return out.str();
    }
};

const auto kTestFields = std::make_tuple(param::field("first", &TestRecord::first), param::field("second", &TestRecord::second),
                                         param::field("mode", &TestRecord::mode), param::field("values", &TestRecord::values),
                                         param::field("inner", &TestRecord::inner), param::field("name", &TestRecord::name));

SdkError TestRecord::load(const SeriObject &obj)
{
    return param::loadFields(obj, *this, kTestFields);
}

SdkError TestRecord::save(SeriObject &obj) const
{
    return param::saveFields(obj, *this, kTestFields);
}

// A record that derives its table from a base's members.
struct DerivedRecord : InnerRecord
{
    bool bEnable = false;
};

const auto kDerivedFields = std::make_tuple(param::field("a", &DerivedRecord::a), param::field("bEnable", &DerivedRecord::bEnable));

TestRecord expectedRecord(void (*change)(TestRecord &))
{
    TestRecord record;
    if (change)
        change(record);
    return record;
}

constexpr SdkError kNotFound = SdkError_NotFound;
constexpr SdkError kWrongType = SdkError_WrongType;

class SeriFields : public CapturedLogTest
{
};

} // namespace

TEST_F(SeriFields, LoadFollowsTheHandlersAnswers)
{
    struct Case
    {
        const char *name;
        const char *json;
        utils::ErrorResponseType answer;
        SdkError result;
        void (*expected)(TestRecord &);
        std::vector<SdkError> asked;
    };
    const Case cases[] = {
        {"an empty object changes nothing", "{}", utils::ErrorResponseType_Stop, kNotFound, nullptr, {kNotFound}},
        {"text in the second key: only the first field is new",
         R"({"first":11,"second":"x","mode":3,"name":"n"})", utils::ErrorResponseType_Stop, kWrongType,
         [](TestRecord &r) { r.first = 11; }, {kWrongType}},
        {"skip with only the last key present sets that field", R"({"name":"last"})", utils::ErrorResponseType_Skip,
         SdkError_Ok, [](TestRecord &r) { r.name = "last"; }, {kNotFound, kNotFound, kNotFound, kNotFound, kNotFound}},
        {"a fixed array takes the first 4 of 6 elements",
         R"({"first":11,"second":1.5,"mode":3,"values":[9,8,7,6,5,4],"inner":{"a":5,"b":6},"name":"n"})",
         utils::ErrorResponseType_Stop, SdkError_Ok,
         [](TestRecord &r) {
             r.first = 11, r.second = 1.5, r.mode = FieldMode::C;
             r.values[0] = 9, r.values[1] = 8, r.values[2] = 7, r.values[3] = 6;
             r.inner.a = 5, r.inner.b = 6, r.name = "n";
         },
         {}},
        {"a fixed array from 2 elements keeps its last two",
         R"({"first":11,"second":1.5,"mode":1,"values":[9,8],"inner":{"a":5,"b":6},"name":"n"})",
         utils::ErrorResponseType_Stop, SdkError_Ok,
         [](TestRecord &r) {
             r.first = 11, r.second = 1.5, r.mode = FieldMode::A, r.values[0] = 9, r.values[1] = 8;
             r.inner.a = 5, r.inner.b = 6, r.name = "n";
         },
         {}},
        {"an element of another kind ends the array field",
         R"({"first":11,"second":1.5,"mode":1,"values":[9,"x",7]})", utils::ErrorResponseType_Stop, kWrongType,
         [](TestRecord &r) { r.first = 11, r.second = 1.5, r.mode = FieldMode::A, r.values[0] = 9; }, {kWrongType}},
        {"an object where the array belongs", R"({"first":11,"second":1.5,"mode":1,"values":{"0":1}})",
         utils::ErrorResponseType_Stop, kWrongType,
         [](TestRecord &r) { r.first = 11, r.second = 1.5, r.mode = FieldMode::A; }, {kWrongType}},
        {"a number too wide for the enumeration's 8 bits", R"({"first":11,"second":1.5,"mode":300})",
         utils::ErrorResponseType_Stop, kWrongType, [](TestRecord &r) { r.first = 11, r.second = 1.5; }, {kWrongType}},
        {"a nested failure reaches the handler twice",
         R"({"first":11,"second":1.5,"mode":1,"values":[9],"inner":{"a":"x","b":6},"name":"n"})",
         utils::ErrorResponseType_Stop, kWrongType,
         [](TestRecord &r) { r.first = 11, r.second = 1.5, r.mode = FieldMode::A, r.values[0] = 9; },
         {kWrongType, kWrongType}},
        {"a nested failure skipped inside does not reach the parent",
         R"({"first":11,"second":1.5,"mode":1,"values":[9],"inner":{"a":"x","b":6},"name":"n"})",
         utils::ErrorResponseType_Skip, SdkError_Ok,
         [](TestRecord &r) {
             r.first = 11, r.second = 1.5, r.mode = FieldMode::A, r.values[0] = 9, r.inner.b = 6, r.name = "n";
         },
         {kWrongType}},
        {"a nested record that is no object", R"({"first":11,"second":1.5,"mode":1,"values":[],"inner":[1],"name":"n"})",
         utils::ErrorResponseType_Skip, SdkError_Ok,
         [](TestRecord &r) { r.first = 11, r.second = 1.5, r.mode = FieldMode::A, r.name = "n"; }, {kWrongType}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandlerLog log;
        answerEveryError(c.answer, log);
        const SeriObjectPeer object(c.json);
        ASSERT_EQ(object.parseResult, SdkError_Ok);
        TestRecord record;
        EXPECT_EQ(record.load(object), c.result);
        EXPECT_EQ(record.describe(), expectedRecord(c.expected).describe());
        EXPECT_EQ(log.codes, c.asked);
        for (int allowed : log.allowed)
            EXPECT_EQ(allowed, 3);
    }
}

TEST_F(SeriFields, SavedRecordLoadsBackInKeyOrder)
{
    TestRecord saved;
    saved.first = -7;
    saved.second = 0.125;
    saved.mode = FieldMode::C;
    saved.values[2] = -2.5f;
    saved.inner.a = 42;
    saved.inner.b = 1e-9;
    saved.name = "grün";
    SeriObject object(utils::JsonSave::instance);
    ASSERT_EQ(saved.save(object), SdkError_Ok);
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"first", "second", "mode", "values", "inner", "name"}));

    SeriObject inner(utils::JsonLoad::instance);
    ASSERT_EQ(object.getSeriObject("inner", inner), SdkError_Ok);
    EXPECT_EQ(inner.keys(), (std::vector<std::string>{"a", "b"}));

    TestRecord loaded;
    loaded.first = 0;
    loaded.values[0] = 100;
    EXPECT_EQ(loaded.load(object), SdkError_Ok);
    EXPECT_EQ(loaded.describe(), saved.describe());
}

TEST_F(SeriFields, TableMayNameTheMembersOfABase)
{
    DerivedRecord record;
    record.a = 3;
    record.bEnable = true;
    SeriObject object(utils::JsonSave::instance);
    ASSERT_EQ(param::saveFields(object, record, kDerivedFields), SdkError_Ok);
    DerivedRecord loaded;
    ASSERT_EQ(param::loadFields(object, loaded, kDerivedFields), SdkError_Ok);
    EXPECT_EQ(loaded.a, 3);
    EXPECT_TRUE(loaded.bEnable);
}

// A non-finite number would be written as text that no reader takes back, and the whole
// document would be lost: the set refuses it and the save asks the handler.
TEST_F(SeriFields, SaveRefusesNonFiniteNumbersThroughTheHandler)
{
    struct Case
    {
        const char *name;
        void (*spoil)(TestRecord &);
        utils::ErrorResponseType answer;
        SdkError result;
        std::vector<std::string> keys;
        std::vector<SdkError> asked;
    };
    const SdkError bad = SdkError_InvalidArgument;
    const Case cases[] = {
        {"NaN in a field, stop", [](TestRecord &r) { r.second = std::nan(""); }, utils::ErrorResponseType_Stop, bad,
         {"first"}, {bad}},
        {"NaN in a field, skip", [](TestRecord &r) { r.second = std::nan(""); }, utils::ErrorResponseType_Skip,
         SdkError_Ok, {"first", "mode", "values", "inner", "name"}, {bad}},
        {"infinity in an array element", [](TestRecord &r) { r.values[1] = std::numeric_limits<float>::infinity(); },
         utils::ErrorResponseType_Skip, SdkError_Ok, {"first", "second", "mode", "inner", "name"}, {bad}},
        {"infinity in a nested record: asked inside, then by the parent",
         [](TestRecord &r) { r.inner.b = -std::numeric_limits<double>::infinity(); }, utils::ErrorResponseType_Stop,
         bad, {"first", "second", "mode", "values"}, {bad, bad}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandlerLog log;
        answerEveryError(c.answer, log);
        TestRecord record;
        c.spoil(record);
        SeriObject object(utils::JsonSave::instance);
        EXPECT_EQ(record.save(object), c.result);
        EXPECT_EQ(object.keys(), c.keys);
        EXPECT_EQ(log.codes, c.asked);
    }
}

TEST_F(SeriFields, DefaultHandlerStopsAtTheFirstFailure)
{
    const SeriObjectPeer object(R"({"first":11,"mode":3})");
    TestRecord record;
    EXPECT_EQ(record.load(object), kNotFound);
    EXPECT_EQ(record.first, 11);
    EXPECT_EQ(record.mode, FieldMode::B);
}

// One handler per process: a handler installed through libutils.so is the one that a load inside
// libparam.so asks.
TEST_F(SeriFields, HandlerInstalledThroughUtilsIsHonouredInsideTheLibrary)
{
    const SeriObjectPeer object(R"({"ver":"1.2.3","arch":32,"extension":".x"})");
    {
        HandlerLog log;
        answerEveryError(utils::ErrorResponseType_Skip, log);
        SeriInfo info;
        EXPECT_EQ(info.load(object), SdkError_Ok);
        EXPECT_EQ(info.ver.toString(), "1.2.3");
        EXPECT_EQ(info.os, "Windows");
        EXPECT_EQ(info.arch, 32);
        EXPECT_EQ(info.extension, ".x");
        EXPECT_EQ(log.codes, std::vector<SdkError>{kNotFound});
        EXPECT_EQ(log.allowed, std::vector<int>{3});
    }
    {
        HandlerLog log;
        answerEveryError(utils::ErrorResponseType_Stop, log);
        SeriInfo info;
        EXPECT_EQ(info.load(object), kNotFound);
        EXPECT_EQ(info.arch, 64);
        EXPECT_EQ(log.codes, std::vector<SdkError>{kNotFound});
    }
}

TEST(SeriFieldsEquality, FloatsAreEqualStrictlyWithinTheTolerance)
{
    struct Case
    {
        double a;
        double b;
        bool equal;
    };
    const Case cases[] = {
        {0.0, 0.00009, true}, {0.0, -0.00009, true}, {0.0, 0.0001, false},
        {0.0, -0.0001, false}, {5.0, 5.00005, true}, {5.0, 5.001, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(param::nearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(param::nearlyEqual(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
    EXPECT_FALSE(param::nearlyEqual(std::nan(""), 0.0));
}
