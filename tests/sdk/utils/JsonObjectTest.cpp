#include "LogCapture.h"

#include "string/JsonArray.h"
#include "string/JsonObject.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <regex>
#include <string>

using utils::JsonArray;
using utils::JsonLoad;
using utils::JsonObject;
using utils::JsonSave;

namespace {

JsonObject parsed(const std::string &text)
{
    JsonObject o{JsonSave::instance};
    EXPECT_EQ(o.parser(text), SdkError_Ok) << text;
    return o;
}

// One value of each kind the readers meet.
const char *const kKinds = R"({"u255":255,"u256":256,"neg":-1,"frac":3.5,"t":true,"whole":3.0,"seven":7,
    "str7":"7","s":"text","empty":"","null":null,"arr":[1],"obj":{},"u64max":18446744073709551615,
    "i64min":-9223372036854775808,"d2p63":9223372036854775808.0,"dm2p63":-9223372036854775808.0,
    "d2p64":18446744073709551616.0,"huge":1e300})";

template <typename T>
struct GetRow
{
    const char *key;
    SdkError code;
    T value; // what the reader stores on success
};

// Every row reads into a target that holds the sentinel first: a failed read leaves it.
template <typename T>
void expectGets(const JsonObject &o, T sentinel, std::initializer_list<GetRow<T>> rows)
{
    for (const GetRow<T> &row : rows) {
        T out = sentinel;
        EXPECT_EQ(o.get(row.key, out), row.code) << row.key;
        EXPECT_EQ(out, row.code == SdkError_Ok ? row.value : sentinel) << row.key;
    }
}

bool parsesStrictly(const std::string &text)
{
    boost::json::error_code ec;
    boost::json::parse(text, ec);
    return !ec;
}

} // namespace

TEST(JsonConversion, ReadersConvertOnlyWhatFits)
{
    const JsonObject o = parsed(kKinds);
    const SdkError W = SdkError_WrongType;
    expectGets<unsigned char>(o, 42, {{"u255", SdkError_Ok, 255}, {"u256", W, 0}, {"neg", W, 0}, {"frac", W, 0},
                                      {"t", W, 0}, {"whole", SdkError_Ok, 3}, {"str7", W, 0}, {"null", W, 0},
                                      {"arr", W, 0}, {"obj", W, 0}, {"missing", SdkError_NotFound, 0}});
    expectGets<signed char>(o, 42, {{"neg", SdkError_Ok, -1}, {"u255", W, 0}, {"seven", SdkError_Ok, 7}});
    expectGets<int>(o, 42, {{"seven", SdkError_Ok, 7}, {"str7", W, 0}, {"neg", SdkError_Ok, -1},
                            {"u64max", W, 0}, {"i64min", W, 0}, {"huge", W, 0}});
    expectGets<unsigned int>(o, 42, {{"neg", W, 0}, {"u256", SdkError_Ok, 256}});
    expectGets<long long>(o, 42, {{"i64min", SdkError_Ok, std::numeric_limits<long long>::min()},
                                  {"dm2p63", SdkError_Ok, std::numeric_limits<long long>::min()},
                                  {"d2p63", W, 0}, {"u64max", W, 0}});
    expectGets<unsigned long long>(o, 42, {{"u64max", SdkError_Ok, std::numeric_limits<unsigned long long>::max()},
                                           {"d2p63", SdkError_Ok, 9223372036854775808ull}, {"d2p64", W, 0},
                                           {"neg", W, 0}, {"huge", W, 0}});
    expectGets<unsigned long>(o, 42, {{"seven", SdkError_Ok, 7}, {"neg", W, 0}});
    expectGets<short>(o, 42, {{"neg", SdkError_Ok, -1}, {"frac", W, 0}});
    expectGets<float>(o, 42.0f, {{"seven", SdkError_Ok, 7.0f}, {"frac", SdkError_Ok, 3.5f}, {"str7", W, 0},
                                 {"t", W, 0}, {"u64max", SdkError_Ok, 18446744073709551615.0f}});
    expectGets<double>(o, 42.0, {{"seven", SdkError_Ok, 7.0}, {"i64min", SdkError_Ok, -9223372036854775808.0},
                                 {"null", W, 0}});
    expectGets<bool>(o, false, {{"t", SdkError_Ok, true}, {"seven", W, false}, {"null", W, false}});
    expectGets<std::string>(o, "sentinel", {{"s", SdkError_Ok, "text"}, {"empty", SdkError_Ok, ""}, {"seven", W, ""}});
    // An empty string leaves a char as it was.
    expectGets<char>(o, '#', {{"s", SdkError_Ok, 't'}, {"empty", SdkError_Ok, '#'}, {"seven", W, 0}});
}

TEST(JsonConversion, DefaultsAndLoad)
{
    const JsonObject o = parsed(R"({"n":4,"s":"x","empty":""})");
    EXPECT_EQ(o.load("absent", 5), 5);
    EXPECT_EQ(o.load("n", 5), 4);
    EXPECT_EQ(o.load("s", 5), 5);
    EXPECT_EQ(o.load("n", std::string("dflt")), "dflt");
    EXPECT_EQ(o.load("s", "dflt"), "x");
    EXPECT_EQ(o.load("absent", "dflt"), "dflt");
    EXPECT_EQ(o.load("empty", 'z'), '\0');
    EXPECT_EQ(o.load("n", true), true);
    int out = 0;
    EXPECT_EQ(o.get("absent", out, 9), SdkError_Ok);
    EXPECT_EQ(out, 9);
    out = 1;
    EXPECT_EQ(o.get("absent", out), SdkError_NotFound);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(o.get("s", out, 9), SdkError_WrongType);
    EXPECT_EQ(out, 1);
    char c = '#';
    EXPECT_EQ(o.get("empty", c, 'd'), SdkError_Ok);
    EXPECT_EQ(c, '\0');
    c = '#';
    EXPECT_EQ(o.get("absent", c, '\0'), SdkError_Ok);
    EXPECT_EQ(c, '\0');
    std::string s;
    EXPECT_EQ(o.get("absent", s, std::string("d")), SdkError_Ok);
    EXPECT_EQ(s, "d");
}

TEST(JsonText, WritersAndTheSerializedForm)
{
    struct Case
    {
        const char *what;
        std::function<void(JsonObject &)> write;
        const char *text;
    };
    const Case cases[] = {
        {"double 1.0", [](JsonObject &o) { o.set("a", 1.0); }, R"({"a":1E0})"},
        {"float widened exactly", [](JsonObject &o) { o.set("a", 0.1f); }, R"({"a":1.0000000149011612E-1})"},
        {"negative int", [](JsonObject &o) { o.set("a", -5); }, R"({"a":-5})"},
        {"signed char sign-extends", [](JsonObject &o) { o.set("a", static_cast<signed char>(-2)); }, R"({"a":-2})"},
        {"unsigned 64-bit", [](JsonObject &o) { o.set("a", std::numeric_limits<unsigned long long>::max()); },
         R"({"a":18446744073709551615})"},
        {"bool", [](JsonObject &o) { o.set("a", true); }, R"({"a":true})"},
        {"char", [](JsonObject &o) { o.set("a", 'x'); }, R"({"a":"x"})"},
        {"char 0 is one byte", [](JsonObject &o) { o.set("a", '\0'); }, R"({"a":"\u0000"})"},
        {"escapes", [](JsonObject &o) { o.set("a", std::string("q\"\\\n\x01")); }, R"({"a":"q\"\\\n\u0001"})"},
        {"exactly n bytes", [](JsonObject &o) { o.set("a", "abc", 2); }, R"({"a":"ab"})"},
        {"n = 0 stores nothing", [](JsonObject &o) { o.set("a", "xy", 0); }, R"({"a":""})"},
        {"replaces any kind", [](JsonObject &o) { o.set("a", 1); o.set("a", std::string("s")); }, R"({"a":"s"})"},
        {"members in order", [](JsonObject &o) { o.set("b", 1); o.set("a", 2); o.setNull("c"); },
         R"({"b":1,"a":2,"c":null})"},
        {"empty key", [](JsonObject &o) { o.set("", 1); }, R"({"":1})"},
    };
    for (const Case &c : cases) {
        JsonObject o{JsonSave::instance};
        c.write(o);
        EXPECT_EQ(o.stringfy(), c.text) << c.what;
        EXPECT_TRUE(parsesStrictly(o.stringfy())) << c.what;
    }
    JsonObject bytes{JsonSave::instance};
    bytes.set("a", "a\0b", 3);
    std::string read;
    ASSERT_EQ(bytes.get("a", read), SdkError_Ok);
    EXPECT_EQ(read, std::string("a\0b", 3));
}

TEST(JsonText, ArrayWriters)
{
    JsonArray a{JsonSave::instance};
    a.add(true); // no bool form: stored as the number 1
    a.add("xy", 0);
    a.add("", 0);
    a.add("xyz", 2);
    a.add(std::string("s"));
    a.add(static_cast<unsigned char>(200));
    a.add('c');
    a.add(2.5f);
    EXPECT_EQ(a.size(), 8u);
    JsonObject o{JsonSave::instance};
    o.setJsonArray("a", std::move(a));
    EXPECT_EQ(o.stringfy(), R"({"a":[1,"xy","","xy","s",200,"c",2.5E0]})");
    JsonArray view{JsonLoad::instance};
    ASSERT_EQ(o.getJsonArray("a", view), SdkError_Ok);
    int one = 0;
    bool flag = false;
    EXPECT_EQ(view.get(0, one), SdkError_Ok);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(view.get(0, flag), SdkError_WrongType);
    char c = '#';
    EXPECT_EQ(view.get(2, c), SdkError_Ok); // an empty string gives 0 here
    EXPECT_EQ(c, '\0');
    EXPECT_EQ(view.get(8, one), SdkError_OutOfRange);
    JsonObject child{JsonLoad::instance};
    EXPECT_EQ(view.getJsonObject(0, child), SdkError_WrongType);
    EXPECT_EQ(view.getJsonObject(99, child), SdkError_OutOfRange);
}

TEST(JsonText, NonFiniteNumbersAreStoredAsNull)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    JsonObject o{JsonSave::instance};
    o.set("nan", nan);
    o.set("inf", -inf);
    o.set("finf", std::numeric_limits<float>::infinity());
    o.set("ok", 2.0);
    JsonArray a{JsonSave::instance};
    a.add(nan);
    a.add(std::numeric_limits<float>::quiet_NaN());
    o.setJsonArray("list", std::move(a));
    const std::string text = o.stringfy();
    EXPECT_EQ(text, R"({"nan":null,"inf":null,"finf":null,"ok":2E0,"list":[null,null]})");
    ASSERT_TRUE(parsesStrictly(text));

    // The round trip reads back, and the record's reader decides about the bad member.
    JsonObject back{JsonLoad::instance};
    ASSERT_EQ(back.parser(text), SdkError_Ok);
    double d = 7;
    EXPECT_EQ(back.get("nan", d), SdkError_WrongType);
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(back.isNull("nan"));
    EXPECT_EQ(back.get("ok", d), SdkError_Ok);
    EXPECT_EQ(d, 2.0);

    // Numbers beyond a double read as null too, so the text written back parses.
    const JsonObject wide = parsed(R"({"big":1e400,"small":-1e400,"deep":[{"x":1e999}],"tiny":1e-400})");
    EXPECT_EQ(wide.stringfy(), R"({"big":null,"small":null,"deep":[{"x":null}],"tiny":0E0})");
}

using JsonParse = CapturedLogTest;

TEST_F(JsonParse, LenientTextAndItsLimits)
{
    const JsonObject o = parsed("{\"a\":1, // a line comment\n \"b\":[1,2,], /* block */ \"s\":\"\xff\",}");
    EXPECT_EQ(o.load("a", 0), 1);
    std::string s;
    EXPECT_EQ(o.get("s", s), SdkError_Ok); // invalid UTF-8 is kept as bytes
    EXPECT_EQ(s, "\xff");
    auto nested = [](int depth) { // depth counts the outer object
        return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    JsonObject deep{JsonSave::instance};
    EXPECT_EQ(deep.parser(nested(64)), SdkError_Ok);
    captureRecord().clear();
    EXPECT_EQ(deep.parser(nested(65)), SdkError_ParseFailed);
    EXPECT_EQ(countMatching(R"(\(JsonObject\.cpp:\d+\) json parser failed: too deep.*)"), 1);
    for (const char *bad : {"", "{", "{\"a\":}", "nul", "{} {}", "[1,2]", "\"text\"", "12"}) {
        JsonObject o2{JsonSave::instance};
        EXPECT_EQ(o2.parser(bad, std::strlen(bad)), SdkError_ParseFailed) << bad;
    }
}

TEST_F(JsonParse, FailureKeepsTheOwnedContent)
{
    JsonObject empty{JsonLoad::instance};
    captureRecord().clear();
    EXPECT_EQ(empty.parser("[1,2]", 5), SdkError_ParseFailed);
    EXPECT_EQ(countMatching(R"(\(JsonObject\.cpp:\d+\) json parser failed: not an object)"), 1);
    // It now owns an empty object of its own.
    EXPECT_EQ(empty.stringfy(), "{}");
    EXPECT_TRUE(empty.isNull());

    JsonObject owner = parsed(R"({"k":1})");
    EXPECT_EQ(owner.parser("[1,2]"), SdkError_ParseFailed);
    EXPECT_EQ(owner.stringfy(), R"({"k":1})");
    EXPECT_EQ(owner.parser("{\"k\":"), SdkError_ParseFailed);
    EXPECT_EQ(owner.stringfy(), R"({"k":1})");
    // Success replaces the content wholly.
    EXPECT_EQ(owner.parser(R"({"j":2})"), SdkError_Ok);
    EXPECT_EQ(owner.keys(), std::vector<std::string>{"j"});

    // A view that parses leaves its parent alone.
    JsonObject parent = parsed(R"({"c":{"x":1}})");
    JsonObject view{JsonLoad::instance};
    ASSERT_EQ(parent.getJsonObject("c", view), SdkError_Ok);
    EXPECT_EQ(view.parser(R"({"y":2})"), SdkError_Ok);
    EXPECT_EQ(view.stringfy(), R"({"y":2})");
    EXPECT_EQ(parent.stringfy(), R"({"c":{"x":1}})");
}

TEST(JsonHandles, ViewsAndMovedChildren)
{
    JsonObject parent = parsed(R"({"list":[1],"c":{"x":1}})");
    JsonObject target{JsonSave::instance};
    target.set("mine", 1);
    EXPECT_EQ(parent.getJsonObject("absent", target), SdkError_NotFound);
    EXPECT_TRUE(target.exist("mine")); // untouched
    EXPECT_EQ(parent.getJsonObject("list", target), SdkError_WrongType);
    EXPECT_FALSE(target.exist("mine")); // its own object was freed
    EXPECT_TRUE(target.keys().empty());

    JsonObject view{JsonLoad::instance};
    ASSERT_EQ(parent.getJsonObject("c", view), SdkError_Ok);
    view.set("z", 5);
    EXPECT_EQ(parent.stringfy(), R"({"list":[1],"c":{"x":1,"z":5}})");

    JsonObject child{JsonSave::instance};
    child.set("a", 1);
    EXPECT_EQ(parent.setJsonObject("d", std::move(child)), SdkError_Ok);
    EXPECT_TRUE(child.isNull());
    child.set("after", 1); // still its own owner, apart from the parent
    EXPECT_EQ(parent.stringfy(), R"({"list":[1],"c":{"x":1,"z":5},"d":{"a":1}})");

    // A view moved into its own member keeps the content.
    ASSERT_EQ(parent.getJsonObject("d", view), SdkError_Ok);
    EXPECT_EQ(parent.setJsonObject("d", std::move(view)), SdkError_Ok);
    EXPECT_EQ(parent.stringfy(), R"({"list":[1],"c":{"x":1,"z":5},"d":{"a":1}})");

    // Taking a member into the handle that owns the tree keeps that member alone.
    JsonObject self = parsed(R"({"in":{"v":3},"n":1})");
    EXPECT_EQ(self.getJsonObject("in", self), SdkError_Ok);
    EXPECT_EQ(self.stringfy(), R"({"v":3})");

    JsonArray list{JsonLoad::instance};
    ASSERT_EQ(parent.getJsonArray("list", list), SdkError_Ok);
    list.add(2);
    JsonArray inner{JsonSave::instance};
    inner.add(3);
    list.addJsonArray(std::move(inner));
    EXPECT_EQ(inner.size(), 0u);
    JsonObject element{JsonSave::instance};
    element.set("e", 1);
    list.addJsonObject(std::move(element));
    EXPECT_EQ(parent.load("list", 0), 0); // not a number
    JsonObject tail{JsonLoad::instance};
    ASSERT_EQ(list.getJsonObject(3, tail), SdkError_Ok);
    EXPECT_EQ(tail.load("e", 0), 1);
    JsonArray nested{JsonLoad::instance};
    ASSERT_EQ(list.getJsonArray(2, nested), SdkError_Ok);
    EXPECT_EQ(nested.size(), 1u);
    EXPECT_EQ(parent.stringfy(), R"({"list":[1,2,[3],{"e":1}],"c":{"x":1,"z":5},"d":{"a":1}})");
}

TEST(JsonHandles, OrderCopiesAndMoves)
{
    JsonObject o = parsed(R"({"a":1,"b":2,"c":3})");
    o.erase("a");
    EXPECT_EQ(o.keys(), (std::vector<std::string>{"c", "b"}));
    o.erase("absent");
    EXPECT_EQ(o.keys().size(), 2u);

    JsonObject copy = o.clone();
    copy.set("b", 20);
    EXPECT_EQ(o.load("b", 0), 2);
    EXPECT_EQ(copy.load("b", 0), 20);

    JsonObject moved(std::move(copy));
    EXPECT_TRUE(copy.keys().empty());
    EXPECT_EQ(moved.load("b", 0), 20);
    JsonObject assigned{JsonSave::instance};
    assigned.set("old", 1);
    assigned = std::move(moved);
    EXPECT_FALSE(assigned.exist("old"));
    EXPECT_EQ(assigned.load("b", 0), 20);

    assigned.swap(o);
    EXPECT_EQ(assigned.load("b", 0), 2);
    EXPECT_EQ(o.load("b", 0), 20);

    EXPECT_TRUE(o.isNull("absent"));
    o.setNull("n");
    EXPECT_TRUE(o.exist("n"));
    EXPECT_TRUE(o.isNull("n"));
    EXPECT_FALSE(o.isNull("b"));
    o.clear();
    EXPECT_TRUE(o.isNull());

    JsonArray a{JsonSave::instance};
    a.reserve(10);
    a.add(1);
    JsonArray b = a.clone();
    b.add(2);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
    b.clear();
    EXPECT_EQ(b.size(), 0u);
}

TEST(JsonHandles, LayoutCallersBuildOnTheirStack)
{
    static_assert(sizeof(JsonObject) == 3 * sizeof(void *), "vtable pointer, value pointer, owns flag");
    static_assert(sizeof(JsonArray) == 3 * sizeof(void *), "vtable pointer, value pointer, owns flag");
    const JsonObject load{JsonLoad::instance};
    const JsonObject save{JsonSave::instance};
    void *words[2];
    std::memcpy(words, reinterpret_cast<const char *>(&load) + sizeof(void *), sizeof(void *));
    std::memcpy(words + 1, reinterpret_cast<const char *>(&save) + sizeof(void *), sizeof(void *));
    EXPECT_EQ(words[0], nullptr);
    EXPECT_NE(words[1], nullptr);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(&load)[2 * sizeof(void *)], 0);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(&save)[2 * sizeof(void *)], 1);
}

TEST(JsonText, WrittenTextReadsBackStrictly)
{
    JsonObject o{JsonSave::instance};
    const double values[] = {0.0, -0.0, 1.0, 0.5, 1234.5, 100.0, 1e-300, 5e-324, 1.7976931348623157e308,
                             -2.5e10, 0.1, 1.0 / 3};
    JsonArray numbers{JsonSave::instance};
    for (double v : values)
        numbers.add(v);
    o.setJsonArray("d", std::move(numbers));
    o.set("s", std::string("tab\tquote\" \x1f \xc3\xa9"));
    o.set("i", std::numeric_limits<long long>::min());
    const std::string text = o.stringfy();
    boost::json::error_code ec;
    const boost::json::value strict = boost::json::parse(text, ec);
    ASSERT_FALSE(ec) << text;
    const boost::json::array &read = strict.at("d").as_array();
    for (std::size_t i = 0; i < sizeof values / sizeof *values; ++i) {
        EXPECT_EQ(read[i].as_double(), values[i]) << read[i];
        EXPECT_EQ(std::signbit(read[i].as_double()), std::signbit(values[i]));
    }
    EXPECT_EQ(strict.at("s").as_string(), "tab\tquote\" \x1f \xc3\xa9");
}
