/*
 * Exercises the JSON object and array handles: typed reading and writing, the text form,
 * ownership, wide text and raw bytes. A handle started with JsonSave owns a value from the
 * beginning, while one started with JsonLoad is empty until it parses or is pointed into another
 * handle's tree. Writes through such a view change the parent, and moving a child into a parent
 * leaves the child empty but usable. Written text is also given to Boost.JSON's strict parser, so
 * that it does not merely suit the handles' own lenient one. Tables hold most cases, and targets
 * start with a marker to show which failures leave them alone.
 */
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
#include <vector>

using utils::JsonArray;
using utils::JsonLoad;
using utils::JsonObject;
using utils::JsonSave;

namespace {

// Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
// function that returns an object. After a failure the caller goes on with an object that lacks
// the content.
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

// One expected read. In rows that fail, value is only a filler, since expectGets then compares
// with the sentinel.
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
        // The type of out picks the reader under test, which is why the callers name T explicitly.
        EXPECT_EQ(o.get(row.key, out), row.code) << row.key;
        EXPECT_EQ(out, row.code == SdkError_Ok ? row.value : sentinel) << row.key;
    }
}

// Boost.JSON with its default options, which accept no comments or trailing commas. The error_code
// overload reports bad text without throwing.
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
    // A number converts only when its value survives: 3.0 reads as 3, while 3.5, -1 and 256 are
    // refused. A bool, null or the text "7" is not taken for a number.
    expectGets<unsigned char>(o, 42, {{"u255", SdkError_Ok, 255}, {"u256", W, 0}, {"neg", W, 0}, {"frac", W, 0},
                                      {"t", W, 0}, {"whole", SdkError_Ok, 3}, {"str7", W, 0}, {"null", W, 0},
                                      {"arr", W, 0}, {"obj", W, 0}, {"missing", SdkError_NotFound, 0}});
    expectGets<signed char>(o, 42, {{"neg", SdkError_Ok, -1}, {"u255", W, 0}, {"seven", SdkError_Ok, 7}});
    expectGets<int>(o, 42, {{"seven", SdkError_Ok, 7}, {"str7", W, 0}, {"neg", SdkError_Ok, -1},
                            {"u64max", W, 0}, {"i64min", W, 0}, {"huge", W, 0}});
    expectGets<unsigned int>(o, 42, {{"neg", W, 0}, {"u256", SdkError_Ok, 256}});
    // -2^63 is the smallest long long and is exact as a double, so it fits. 2^63 is one above the
    // largest and does not.
    expectGets<long long>(o, 42, {{"i64min", SdkError_Ok, std::numeric_limits<long long>::min()},
                                  {"dm2p63", SdkError_Ok, std::numeric_limits<long long>::min()},
                                  {"d2p63", W, 0}, {"u64max", W, 0}});
    // The unsigned limit lies one power higher: 2^63 fits and 2^64 does not, though both arrive as
    // doubles.
    expectGets<unsigned long long>(o, 42, {{"u64max", SdkError_Ok, std::numeric_limits<unsigned long long>::max()},
                                           {"d2p63", SdkError_Ok, 9223372036854775808ull}, {"d2p64", W, 0},
                                           {"neg", W, 0}, {"huge", W, 0}});
    expectGets<unsigned long>(o, 42, {{"seven", SdkError_Ok, 7}, {"neg", W, 0}});
    expectGets<short>(o, 42, {{"neg", SdkError_Ok, -1}, {"frac", W, 0}});
    // Reading into a float may round where the integer readers refuse: the largest 64-bit value
    // becomes 2^64.
    expectGets<float>(o, 42.0f, {{"seven", SdkError_Ok, 7.0f}, {"frac", SdkError_Ok, 3.5f}, {"str7", W, 0},
                                 {"t", W, 0}, {"u64max", SdkError_Ok, 18446744073709551615.0f}});
    expectGets<double>(o, 42.0, {{"seven", SdkError_Ok, 7.0}, {"i64min", SdkError_Ok, -9223372036854775808.0},
                                 {"null", W, 0}});
    // Only a real true or false is a bool; the number 7 is not.
    expectGets<bool>(o, false, {{"t", SdkError_Ok, true}, {"seven", W, false}, {"null", W, false}});
    expectGets<std::string>(o, "sentinel", {{"s", SdkError_Ok, "text"}, {"empty", SdkError_Ok, ""}, {"seven", W, ""}});
    // An empty string leaves a char as it was.
    expectGets<char>(o, '#', {{"s", SdkError_Ok, 't'}, {"empty", SdkError_Ok, '#'}, {"seven", W, 0}});
}

TEST(JsonConversion, DefaultsAndLoad)
{
    const JsonObject o = parsed(R"({"n":4,"s":"x","empty":""})");
    // load() falls back to the default when the member is absent and also when it is of the wrong
    // kind, so it cannot tell the two apart. Use get() where that matters.
    EXPECT_EQ(o.load("absent", 5), 5);
    EXPECT_EQ(o.load("n", 5), 4);
    EXPECT_EQ(o.load("s", 5), 5);
    EXPECT_EQ(o.load("n", std::string("dflt")), "dflt");
    EXPECT_EQ(o.load("s", "dflt"), "x");
    EXPECT_EQ(o.load("absent", "dflt"), "dflt");
    // The member exists and is text, so the default is not used. Its missing first character reads
    // as 0.
    EXPECT_EQ(o.load("empty", 'z'), '\0');
    EXPECT_EQ(o.load("n", true), true);
    int out = 0;
    // With a default, an absent member counts as success.
    EXPECT_EQ(o.get("absent", out, 9), SdkError_Ok);
    EXPECT_EQ(out, 9);
    out = 1;
    EXPECT_EQ(o.get("absent", out), SdkError_NotFound);
    EXPECT_EQ(out, 1);
    // The default does not cover a wrong kind: that stays an error and the target keeps its value.
    EXPECT_EQ(o.get("s", out, 9), SdkError_WrongType);
    EXPECT_EQ(out, 1);
    char c = '#';
    // With a default given, an empty string writes 0. The form without one leaves the char as it
    // was.
    EXPECT_EQ(o.get("empty", c, 'd'), SdkError_Ok);
    EXPECT_EQ(c, '\0');
    c = '#';
    // Zero is a default like any other and is not mistaken for "none given".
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
    // A double is written with an exponent even when it is whole, so 1.0 becomes 1E0 and still
    // reads back as a double. 0.1f is widened first, so its text shows the digits of the float's
    // true value and not 0.1.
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
        // Guards against an expected text that is itself no valid JSON.
        EXPECT_TRUE(parsesStrictly(o.stringfy())) << c.what;
    }
    JsonObject bytes{JsonSave::instance};
    // The length counts the NUL in the middle, so all three bytes must survive writing and
    // reading.
    bytes.set("a", "a\0b", 3);
    std::string read;
    ASSERT_EQ(bytes.get("a", read), SdkError_Ok);
    EXPECT_EQ(read, std::string("a\0b", 3));
}

TEST(JsonText, ArrayWriters)
{
    JsonArray a{JsonSave::instance};
    a.add(true); // no bool form: stored as the number 1
    // In an array a length of 0 means up to the NUL, so "xy" is stored. The object's set() takes 0
    // literally and stores an empty string.
    a.add("xy", 0);
    a.add("", 0);
    a.add("xyz", 2);
    a.add(std::string("s"));
    // An unsigned char is a number and a plain char is text, hence 200 next to "c" in the result.
    a.add(static_cast<unsigned char>(200));
    a.add('c');
    a.add(2.5f);
    EXPECT_EQ(a.size(), 8u);
    JsonObject o{JsonSave::instance};
    o.setJsonArray("a", std::move(a));
    EXPECT_EQ(o.stringfy(), R"({"a":[1,"xy","","xy","s",200,"c",2.5E0]})");
    // The view points into the tree that o owns, so o must outlive it.
    JsonArray view{JsonLoad::instance};
    ASSERT_EQ(o.getJsonArray("a", view), SdkError_Ok);
    int one = 0;
    bool flag = false;
    EXPECT_EQ(view.get(0, one), SdkError_Ok);
    EXPECT_EQ(one, 1);
    // The true added above was stored as a number, so it does not come back as a bool.
    EXPECT_EQ(view.get(0, flag), SdkError_WrongType);
    char c = '#';
    EXPECT_EQ(view.get(2, c), SdkError_Ok); // an empty string gives 0 here
    EXPECT_EQ(c, '\0');
    // Eight elements end at index 7, so the size itself is already out of range.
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
    // JSON has no notation for NaN or infinity, and text holding them would not parse elsewhere.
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
    // The null is not turned into a number. The reader gets an error and d keeps its 7, so the
    // caller decides what a lost value means.
    EXPECT_EQ(back.get("nan", d), SdkError_WrongType);
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(back.isNull("nan"));
    EXPECT_EQ(back.get("ok", d), SdkError_Ok);
    EXPECT_EQ(d, 2.0);

    // Numbers beyond a double read as null too, so the text written back parses.
    const JsonObject wide = parsed(R"({"big":1e400,"small":-1e400,"deep":[{"x":1e999}],"tiny":1e-400})");
    // Only overflow turns into null. 1e-400 is too small for a double and becomes an ordinary 0.
    EXPECT_EQ(wide.stringfy(), R"({"big":null,"small":null,"deep":[{"x":null}],"tiny":0E0})");
}

using JsonParse = CapturedLogTest;

TEST_F(JsonParse, LenientTextAndItsLimits)
{
    // Comments, a comma after the last element or member and a stray byte are accepted here,
    // although a strict parser refuses them.
    const JsonObject o = parsed("{\"a\":1, // a line comment\n \"b\":[1,2,], /* block */ \"s\":\"\xff\",}");
    EXPECT_EQ(o.load("a", 0), 1);
    std::string s;
    EXPECT_EQ(o.get("s", s), SdkError_Ok); // invalid UTF-8 is kept as bytes
    EXPECT_EQ(s, "\xff");
    // One object plus depth - 1 arrays: nested(64) holds 63 pairs of brackets and is the deepest
    // text accepted.
    auto nested = [](int depth) { // depth counts the outer object
        return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    JsonObject deep{JsonSave::instance};
    EXPECT_EQ(deep.parser(nested(64)), SdkError_Ok);
    // Drops the records so far, so that the count below covers the failing parse alone.
    captureRecord().clear();
    EXPECT_EQ(deep.parser(nested(65)), SdkError_ParseFailed);
    EXPECT_EQ(countMatching(R"(\(JsonObject\.cpp:\d+\) json parser failed: too deep.*)"), 1);
    // Besides broken text the list holds valid JSON whose root is not an object, and a second
    // value after the first. This overload takes a pointer and a length.
    for (const char *bad : {"", "{", "{\"a\":}", "nul", "{} {}", "[1,2]", "\"text\"", "12"}) {
        JsonObject o2{JsonSave::instance};
        EXPECT_EQ(o2.parser(bad, std::strlen(bad)), SdkError_ParseFailed) << bad;
    }
}

TEST_F(JsonParse, FailureKeepsTheOwnedContent)
{
    // This handle owns nothing yet, so the failed parse starts from a null value pointer.
    JsonObject empty{JsonLoad::instance};
    captureRecord().clear();
    EXPECT_EQ(empty.parser("[1,2]", 5), SdkError_ParseFailed);
    EXPECT_EQ(countMatching(R"(\(JsonObject\.cpp:\d+\) json parser failed: not an object)"), 1);
    // It now owns an empty object of its own.
    EXPECT_EQ(empty.stringfy(), "{}");
    // Without a key, isNull() also answers true for an object that has no members, not just for a
    // handle without a value.
    EXPECT_TRUE(empty.isNull());

    // Both ways to fail follow: a root of the wrong kind, and text that breaks off. The old
    // content has to survive each, so it may be replaced only after the new text has passed.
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
    // The view gets a tree of its own here and no longer points at the parent's member "c".
    EXPECT_EQ(view.parser(R"({"y":2})"), SdkError_Ok);
    EXPECT_EQ(view.stringfy(), R"({"y":2})");
    EXPECT_EQ(parent.stringfy(), R"({"c":{"x":1}})");
}

TEST(JsonHandles, ViewsAndMovedChildren)
{
    JsonObject parent = parsed(R"({"list":[1],"c":{"x":1}})");
    JsonObject target{JsonSave::instance};
    target.set("mine", 1);
    // The two failures treat the target differently: an absent member leaves it alone, a member of
    // the wrong kind empties it. Do not count on old content after a failed call.
    EXPECT_EQ(parent.getJsonObject("absent", target), SdkError_NotFound);
    EXPECT_TRUE(target.exist("mine")); // untouched
    EXPECT_EQ(parent.getJsonObject("list", target), SdkError_WrongType);
    EXPECT_FALSE(target.exist("mine")); // its own object was freed
    EXPECT_TRUE(target.keys().empty());

    JsonObject view{JsonLoad::instance};
    ASSERT_EQ(parent.getJsonObject("c", view), SdkError_Ok);
    // A view has no copy, so the new member appears in the parent at once.
    view.set("z", 5);
    EXPECT_EQ(parent.stringfy(), R"({"list":[1],"c":{"x":1,"z":5}})");

    JsonObject child{JsonSave::instance};
    child.set("a", 1);
    // The content moves into the parent. The child is left with an empty object and is not turned
    // into a view of the stored one.
    EXPECT_EQ(parent.setJsonObject("d", std::move(child)), SdkError_Ok);
    EXPECT_TRUE(child.isNull());
    child.set("after", 1); // still its own owner, apart from the parent
    EXPECT_EQ(parent.stringfy(), R"({"list":[1],"c":{"x":1,"z":5},"d":{"a":1}})");

    // A view moved into its own member keeps the content.
    ASSERT_EQ(parent.getJsonObject("d", view), SdkError_Ok);
    // The member being replaced is the very value the view points at, so clearing it before taking
    // the content would lose {"a":1}.
    EXPECT_EQ(parent.setJsonObject("d", std::move(view)), SdkError_Ok);
    EXPECT_EQ(parent.stringfy(), R"({"list":[1],"c":{"x":1,"z":5},"d":{"a":1}})");

    // Taking a member into the handle that owns the tree keeps that member alone.
    JsonObject self = parsed(R"({"in":{"v":3},"n":1})");
    // The target owns the tree that holds the wanted member. Freeing that tree first would leave
    // nothing to take over.
    EXPECT_EQ(self.getJsonObject("in", self), SdkError_Ok);
    EXPECT_EQ(self.stringfy(), R"({"v":3})");

    JsonArray list{JsonLoad::instance};
    ASSERT_EQ(parent.getJsonArray("list", list), SdkError_Ok);
    // Adds through the view, so the element lands in the parent's "list" without being stored
    // back.
    list.add(2);
    JsonArray inner{JsonSave::instance};
    inner.add(3);
    list.addJsonArray(std::move(inner));
    // As with objects, a moved array is empty afterwards and can still be asked for its size.
    EXPECT_EQ(inner.size(), 0u);
    JsonObject element{JsonSave::instance};
    element.set("e", 1);
    list.addJsonObject(std::move(element));
    EXPECT_EQ(parent.load("list", 0), 0); // not a number
    JsonObject tail{JsonLoad::instance};
    // The elements are now 1, 2, the inner array and the object, so the object sits at index 3.
    ASSERT_EQ(list.getJsonObject(3, tail), SdkError_Ok);
    EXPECT_EQ(tail.load("e", 0), 1);
    JsonArray nested{JsonLoad::instance};
    ASSERT_EQ(list.getJsonArray(2, nested), SdkError_Ok);
    EXPECT_EQ(nested.size(), 1u);
    // One comparison covers the additions made through the view, their order and the untouched
    // neighbours "c" and "d".
    EXPECT_EQ(parent.stringfy(), R"({"list":[1,2,[3],{"e":1}],"c":{"x":1,"z":5},"d":{"a":1}})");
}

TEST(JsonHandles, OrderCopiesAndMoves)
{
    JsonObject o = parsed(R"({"a":1,"b":2,"c":3})");
    // The last member moves into the gap: a, b, c becomes c, b. Code that relies on the order of
    // members must not erase.
    o.erase("a");
    EXPECT_EQ(o.keys(), (std::vector<std::string>{"c", "b"}));
    o.erase("absent");
    EXPECT_EQ(o.keys().size(), 2u);

    // clone() copies the whole content, so a later change on one side does not reach the other.
    JsonObject copy = o.clone();
    copy.set("b", 20);
    EXPECT_EQ(o.load("b", 0), 2);
    EXPECT_EQ(copy.load("b", 0), 20);

    JsonObject moved(std::move(copy));
    EXPECT_TRUE(copy.keys().empty());
    EXPECT_EQ(moved.load("b", 0), 20);
    JsonObject assigned{JsonSave::instance};
    // Gives the target content of its own, to show that move assignment replaces it and does not
    // merge.
    assigned.set("old", 1);
    assigned = std::move(moved);
    EXPECT_FALSE(assigned.exist("old"));
    EXPECT_EQ(assigned.load("b", 0), 20);

    assigned.swap(o);
    EXPECT_EQ(assigned.load("b", 0), 2);
    EXPECT_EQ(o.load("b", 0), 20);

    // An absent member also counts as null. Ask exist() to tell it from one that was stored as
    // null.
    EXPECT_TRUE(o.isNull("absent"));
    o.setNull("n");
    EXPECT_TRUE(o.exist("n"));
    EXPECT_TRUE(o.isNull("n"));
    EXPECT_FALSE(o.isNull("b"));
    o.clear();
    EXPECT_TRUE(o.isNull());

    JsonArray a{JsonSave::instance};
    // Reserving makes room only: the size is still 1 after the one add.
    a.reserve(10);
    a.add(1);
    JsonArray b = a.clone();
    b.add(2);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
    b.clear();
    EXPECT_EQ(b.size(), 0u);

    // An array taking its own element keeps that element alone.
    JsonArray inner{JsonSave::instance};
    inner.add(1);
    inner.add(2);
    JsonArray outer{JsonSave::instance};
    outer.addJsonArray(std::move(inner));
    outer.add(3);
    // Source and target are the same handle. outer holds [[1,2],3] and ends up as [1,2], so the 3
    // goes away with the old array.
    EXPECT_EQ(outer.getJsonArray(0, outer), SdkError_Ok);
    ASSERT_EQ(outer.size(), 2u);
    int second = 0;
    EXPECT_EQ(outer.get(1, second), SdkError_Ok);
    EXPECT_EQ(second, 2);
}

TEST(JsonHandles, LayoutCallersBuildOnTheirStack)
{
    // Callers create these handles themselves, so size and field order are part of the binary
    // interface. A new field would break programs already built, and this stops the build first.
    static_assert(sizeof(JsonObject) == 3 * sizeof(void *), "vtable pointer, value pointer, owns flag");
    static_assert(sizeof(JsonArray) == 3 * sizeof(void *), "vtable pointer, value pointer, owns flag");
    const JsonObject load{JsonLoad::instance};
    const JsonObject save{JsonSave::instance};
    void *words[2];
    // Copies the second word of the handle, the value pointer, as raw bytes, since the test has no
    // named access to it. The first word is the vtable pointer.
    std::memcpy(words, reinterpret_cast<const char *>(&load) + sizeof(void *), sizeof(void *));
    std::memcpy(words + 1, reinterpret_cast<const char *>(&save) + sizeof(void *), sizeof(void *));
    EXPECT_EQ(words[0], nullptr);
    EXPECT_NE(words[1], nullptr);
    // The flag is the first byte of the third word: 0 for a handle that owns nothing, 1 for an
    // owner.
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(&load)[2 * sizeof(void *)], 0);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(&save)[2 * sizeof(void *)], 1);
}

TEST(JsonText, WrittenTextReadsBackStrictly)
{
    JsonObject o{JsonSave::instance};
    // Includes both zeros, the smallest denormal and the largest finite double, where a number
    // writer is most likely to lose digits or the sign.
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
        // as_double() accepts only a value of kind double, so this also fails if 1.0 were written
        // as a plain 1.
        EXPECT_EQ(read[i].as_double(), values[i]) << read[i];
        // 0.0 and -0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(read[i].as_double()), std::signbit(values[i]));
    }
    EXPECT_EQ(strict.at("s").as_string(), "tab\tquote\" \x1f \xc3\xa9");
}

TEST(JsonText, DoublesReadCorrectlyRounded)
{
    // Literals with 17 significant digits, which boost.json 1.81 alone reads one unit in the
    // last place off; the compiler's reading of the same literals is the reference.
    const JsonObject o = parsed(R"({"d":[4.7459380568556355E2,1.8088101387491814E-140,6.689921856898562E-217,)"
                                R"(3.0000000000000004E-1,1.8446744073709552E55]})");
    const double expected[] = {4.7459380568556355E2, 1.8088101387491814E-140, 6.689921856898562E-217,
                               3.0000000000000004E-1, 1.8446744073709552E55};
    JsonArray d{JsonLoad::instance};
    ASSERT_EQ(o.getJsonArray("d", d), SdkError_Ok);
    // Must hold before the loop, which uses the same index on both sides.
    ASSERT_EQ(d.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        double read = 0;
        ASSERT_EQ(d.get(i, read), SdkError_Ok);
        EXPECT_EQ(read, expected[i]) << i;
    }
    // Writing the values gives the same digits again, so neither direction changes them.
    EXPECT_EQ(o.stringfy(), R"({"d":[4.7459380568556355E2,1.8088101387491814E-140,6.689921856898562E-217,)"
                            R"(3.0000000000000004E-1,1.8446744073709552E55]})");

    // Written and read again, any finite double comes back as it was.
    std::uint64_t bits = 0x9E3779B97F4A7C15ull;
    JsonArray many{JsonSave::instance};
    std::vector<double> values;
    while (values.size() < 2000) {
        // A xorshift step. The start value is fixed, so each run sees the same sequence and a
        // failure can be repeated. The state must not be 0, as the shifts would keep it there.
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double v;
        // Takes the bits as a double. memcpy is the well-defined way to do this; a pointer cast
        // would break the aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        // Bit patterns for NaN and infinity are skipped, as they would be stored as null and not
        // come back. The loop goes on until 2000 finite values are found.
        if (!std::isfinite(v))
            continue;
        values.push_back(v);
        many.add(v);
    }
    JsonObject out{JsonSave::instance};
    out.setJsonArray("v", std::move(many));
    JsonObject back{JsonLoad::instance};
    ASSERT_EQ(back.parser(out.stringfy()), SdkError_Ok);
    JsonArray readBack{JsonLoad::instance};
    ASSERT_EQ(back.getJsonArray("v", readBack), SdkError_Ok);
    ASSERT_EQ(readBack.size(), values.size());
    // Counts and reports once, so a broken converter does not print up to 2000 failures.
    int drifted = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        double v = 0;
        readBack.get(i, v);
        drifted += v != values[i];
    }
    EXPECT_EQ(drifted, 0);
}

namespace {

// One text in both forms. The wide string is what goes in, the byte string is the UTF-8 expected
// in the stored value.
struct WideRow
{
    const char *name;
    std::wstring wide;
    std::string utf8; // the bytes the string member holds
};

// wchar_t holds a whole code point, so a character past U+FFFF is one unit, not a pair.
const WideRow kWideRows[] = {
    {"empty", L"", ""},
    {"ascii", L"abc", "abc"},
    {"latin", L"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
    {"three bytes", L"\u20ac", "\xE2\x82\xAC"},
    {"beyond the BMP", std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80"},
    {"mixed", std::wstring(L"a\u00e9") + wchar_t(0x10348) + L"\u4e2d", "a\xC3\xA9\xF0\x90\x8D\x88\xE4\xB8\xAD"},
};

} // namespace

TEST(JsonWide, TextIsStoredAsUtf8AndReadsBack)
{
    for (const WideRow &row : kWideRows) {
        SCOPED_TRACE(row.name);
        JsonObject o{JsonSave::instance};
        o.set("w", row.wide);
        // The pointer form for an object takes the length literally, so the empty row stores an
        // empty string.
        o.set("p", row.wide.c_str(), row.wide.size());
        JsonArray a{JsonSave::instance};
        a.add(row.wide);
        // For an array a length of 0 means up to the NUL. No row contains a NUL, so both elements
        // hold the same text.
        a.add(row.wide.c_str(), 0);
        o.setJsonArray("a", std::move(a));

        // Through the text, so that what is checked is what a file would hold.
        JsonObject back{JsonLoad::instance};
        ASSERT_EQ(back.parser(o.stringfy()), SdkError_Ok);
        JsonArray elements{JsonLoad::instance};
        ASSERT_EQ(back.getJsonArray("a", elements), SdkError_Ok);
        ASSERT_EQ(elements.size(), 2u);
        // Each place is read as bytes and as wide text.
        const auto expectStored = [&row](const std::string &where, auto &&read) {
            std::string bytes;
            // Starts as "#" so that the empty row proves the reader wrote to it.
            std::wstring wide = L"#";
            EXPECT_EQ(read(bytes), SdkError_Ok) << where;
            EXPECT_EQ(bytes, row.utf8) << where;
            EXPECT_EQ(read(wide), SdkError_Ok) << where;
            EXPECT_EQ(wide, row.wide) << where;
        };
        for (const char *key : {"w", "p"}) {
            // The generic lambda is called with a std::string and with a std::wstring, and each
            // type picks its own reader.
            expectStored(key, [&](auto &out) { return back.get(key, out); });
            EXPECT_EQ(back.load(key, std::wstring(L"default")), row.wide) << key;
        }
        for (std::size_t i = 0; i < elements.size(); ++i)
            expectStored("element " + std::to_string(i), [&](auto &out) { return elements.get(i, out); });
        // The empty row has no first character to store.
        if (!row.wide.empty()) {
            JsonArray one{JsonSave::instance};
            one.add(row.wide[0]);
            wchar_t first = L'#';
            EXPECT_EQ(one.get(0, first), SdkError_Ok);
            EXPECT_EQ(first, row.wide[0]);
            // The assignment inside the call resets the marker and passes first itself, since an
            // assignment yields its left side.
            EXPECT_EQ(back.get("w", first = L'#'), SdkError_Ok);
            EXPECT_EQ(first, row.wide[0]);
        }
    }
}

TEST(JsonWide, LengthsAndEscapedText)
{
    JsonObject o{JsonSave::instance};
    o.set("two", L"abc", 2);
    o.set("none", L"abc", 0); // exactly 0 characters
    o.set("nul", std::wstring(L"a\0b", 3));
    JsonArray a{JsonSave::instance};
    a.add(L"xy", 0); // up to the NUL
    a.add(L"xyz", 2);
    a.add(L"", 0);
    o.setJsonArray("a", std::move(a));
    EXPECT_EQ(o.stringfy(), R"({"two":"ab","none":"","nul":"a\u0000b","a":["xy","xy",""]})");

    // An escaped surrogate pair is one character once read as wide text.
    const JsonObject escaped = parsed(R"({"s":"\u00e9\ud83d\ude00"})");
    std::wstring wide;
    EXPECT_EQ(escaped.get("s", wide), SdkError_Ok);
    // The pair d83d de00 joins into one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Two
    // characters are expected, not three.
    EXPECT_EQ(wide, (std::wstring{wchar_t(0xE9), wchar_t(0x1F600)}));
}

TEST(JsonWide, CodePointsThatDoNotConvertAreSkipped)
{
    // A lone surrogate and a value past U+10FFFF have no UTF-8 form: stored as they are, they
    // would make the text unreadable for strict readers.
    std::wstring odd = L"a";
    // Half of a surrogate pair on its own, and below it the first value past the Unicode range.
    // "a" and "b" around them show that only the bad unit is skipped.
    odd += wchar_t(0xD800);
    odd += L"b";
    odd += wchar_t(0x110000);
    JsonObject o{JsonSave::instance};
    o.set("w", odd);
    JsonArray a{JsonSave::instance};
    a.add(odd);
    // With its single character skipped, the element is still added as an empty string, so later
    // indexes do not shift.
    a.add(wchar_t(0xDC00));
    o.setJsonArray("a", std::move(a));
    EXPECT_EQ(o.stringfy(), R"({"w":"ab","a":["ab",""]})");

    // Invalid UTF-8 is let through by the parser and dropped when read as wide text.
    const JsonObject bytes = parsed("{\"x\":\"a\xFF" "b\"}");
    std::wstring wide;
    // The stray byte does not turn the read into an error. Callers who must notice such bytes have
    // to read the member as a std::string.
    EXPECT_EQ(bytes.get("x", wide), SdkError_Ok);
    EXPECT_EQ(wide, L"ab");
}

TEST(JsonWide, ReadersOnOtherKindsAndEmptyText)
{
    const JsonObject o = parsed(R"({"n":7,"e":"","s":"\u00e9x","arr":[7,""]})");
    std::wstring wide = L"keep";
    wchar_t c = L'#';
    // A wrong kind and an absent member are told apart by the code, and neither touches the
    // target.
    EXPECT_EQ(o.get("n", wide), SdkError_WrongType);
    EXPECT_EQ(o.get("n", c), SdkError_WrongType);
    EXPECT_EQ(o.get("missing", wide), SdkError_NotFound);
    EXPECT_EQ(o.get("missing", c), SdkError_NotFound);
    // A default helps only with an absent member, so the number is still an error and the targets
    // keep their markers.
    EXPECT_EQ(o.get("n", wide, std::wstring(L"d")), SdkError_WrongType);
    EXPECT_EQ(o.get("n", c, L'd'), SdkError_WrongType);
    EXPECT_EQ(wide, L"keep");
    EXPECT_EQ(c, L'#');

    EXPECT_EQ(o.get("missing", wide, std::wstring(L"d")), SdkError_Ok);
    EXPECT_EQ(wide, L"d");
    EXPECT_EQ(o.get("missing", c, L'd'), SdkError_Ok);
    EXPECT_EQ(c, L'd');
    EXPECT_EQ(o.get("missing", c, L'\0'), SdkError_Ok);
    EXPECT_EQ(c, L'\0');
    // load() returns the default for the wrong kind as well, which the get() with a default does
    // not.
    EXPECT_EQ(o.load("n", L"d"), L"d");
    EXPECT_EQ(o.load("missing", std::wstring(L"d")), L"d");
    EXPECT_EQ(o.load("s", L"d"), L"\u00e9x");
    // Reading text as one character takes the first and ignores the rest.
    EXPECT_EQ(o.load("s", L'd'), wchar_t(0xE9));
    EXPECT_EQ(o.load("n", L'd'), L'd');

    // An empty string: the two-argument get leaves the target, the other readers give 0.
    c = L'#';
    EXPECT_EQ(o.get("e", c), SdkError_Ok);
    EXPECT_EQ(c, L'#');
    EXPECT_EQ(o.get("e", c, L'd'), SdkError_Ok);
    EXPECT_EQ(c, L'\0');
    EXPECT_EQ(o.load("e", L'd'), L'\0');

    JsonArray a{JsonLoad::instance};
    ASSERT_EQ(o.getJsonArray("arr", a), SdkError_Ok);
    c = L'#';
    // The array reader writes 0 for an empty string, while the object's get() without a default
    // leaves the target.
    EXPECT_EQ(a.get(1, c), SdkError_Ok);
    EXPECT_EQ(c, L'\0');
    c = L'#';
    EXPECT_EQ(a.get(0, c), SdkError_WrongType);
    EXPECT_EQ(a.get(0, wide), SdkError_WrongType);
    // The array has two elements, so index 2 is the first one out of range.
    EXPECT_EQ(a.get(2, c), SdkError_OutOfRange);
    EXPECT_EQ(a.get(2, wide), SdkError_OutOfRange);
    EXPECT_EQ(c, L'#');
    EXPECT_EQ(wide, L"d");
}

namespace {

// 00 FF 10 80 7F: a NUL, high bytes and a last group of two, which takes one "=".
const unsigned char kRawBytes[] = {0x00, 0xFF, 0x10, 0x80, 0x7F};
// Base64 turns three bytes into four characters. Five bytes therefore need eight: four for the
// first group, then three and the "=" for the last.
const char *const kRawText = "AP8QgH8=";

// One read done twice, from an object by key and from an array by index. The codes differ only
// where the member is absent, which an array reports as out of range.
struct RawRow
{
    const char *name;
    const char *key;    // object member; the array holds the same values in this order
    std::size_t index;
    bool withBuffer;
    std::size_t length; // the length passed in
    SdkError objectCode;
    SdkError arrayCode;
    // length is both input and output: the buffer size goes in, and the decoded size comes out
    // where it is known.
    std::size_t lengthAfter;
};

// A caller can ask for the size with a null buffer first. A short buffer is refused but still
// reports the 5 bytes needed. With a wrong kind or an absent value the length passed in stays, and
// text that fails to decode gives 0 only when the buffer is null.
const RawRow kRawRows[] = {
    {"null buffer gives the size", "raw", 0, false, 0, SdkError_Ok, SdkError_Ok, 5},
    {"short buffer", "raw", 0, true, 4, SdkError_NoMemory, SdkError_NoMemory, 5},
    {"exact buffer", "raw", 0, true, 5, SdkError_Ok, SdkError_Ok, 5},
    {"number", "n", 1, true, 8, SdkError_WrongType, SdkError_WrongType, 8},
    {"null", "null", 2, true, 8, SdkError_WrongType, SdkError_WrongType, 8},
    {"not base64", "bad", 3, true, 8, SdkError_ParseFailed, SdkError_ParseFailed, 8},
    {"not base64, null buffer", "bad", 3, false, 8, SdkError_ParseFailed, SdkError_ParseFailed, 0},
    {"absent", "missing", 4, true, 8, SdkError_NotFound, SdkError_OutOfRange, 8},
};

} // namespace

TEST(JsonRaw, BytesAreBase64Text)
{
    JsonObject o{JsonSave::instance};
    o.setRaw("raw", kRawBytes, sizeof kRawBytes);
    o.setRaw("none", kRawBytes, 0);
    JsonArray a{JsonSave::instance};
    a.addRaw(kRawBytes, sizeof kRawBytes);
    // One byte gives two "=" and three bytes give none, so together with the five above the three
    // possible endings are covered.
    a.addRaw(kRawBytes, 1);
    a.addRaw(kRawBytes, 3);
    o.setJsonArray("a", std::move(a));
    EXPECT_EQ(o.stringfy(), R"({"raw":"AP8QgH8=","none":"","a":["AP8QgH8=","AA==","AP8Q"]})");

    JsonArray view{JsonLoad::instance};
    ASSERT_EQ(o.getJsonArray("a", view), SdkError_Ok);
    for (std::size_t n : {std::size_t(5), std::size_t(1), std::size_t(3)}) {
        unsigned char out[8];
        // The filler shows how far the reader wrote. The buffer has eight bytes and at most five
        // are decoded, so out[n] below stays inside it.
        std::memset(out, 0xAA, sizeof out);
        std::size_t length = sizeof out;
        // Maps the size to its place in the array, where the values were added in the order 5, 1,
        // 3.
        const std::size_t index = n == 5 ? 0 : n == 1 ? 1 : 2;
        ASSERT_EQ(view.getRaw(index, out, length), SdkError_Ok) << n;
        EXPECT_EQ(std::memcmp(out, kRawBytes, n), 0) << n;
        EXPECT_EQ(out[n], 0xAA) << n; // nothing written past the decoded bytes
    }
    // No bytes stored read back as no bytes.
    unsigned char out[4];
    std::size_t length = sizeof out;
    EXPECT_EQ(o.getRaw("none", out, length), SdkError_Ok);
    // Success with length 0, so an empty value can be told from an absent one by the code.
    EXPECT_EQ(length, 0u);
}

TEST(JsonRaw, ReadingSizesAndErrors)
{
    // Builds the text from kRawText, so the constant and the input cannot drift apart. "abc" fails
    // to decode because three characters do not make a full group of four.
    const std::string members = std::string(R"({"raw":")") + kRawText + R"(","n":5,"null":null,"bad":"abc"})";
    const JsonObject o = parsed(members);
    // Holds the same values in the order of the index column. Index 4 is past the end and stands
    // for the absent member.
    const JsonObject holder = parsed(std::string(R"({"a":[")") + kRawText + R"(",5,null,"abc"]})");
    JsonArray a{JsonLoad::instance};
    ASSERT_EQ(holder.getJsonArray("a", a), SdkError_Ok);

    for (const RawRow &row : kRawRows) {
        SCOPED_TRACE(row.name);
        for (bool array : {false, true}) {
            unsigned char buffer[8];
            std::memset(buffer, 0xAA, sizeof buffer);
            // A fresh copy for each call, since the reader may change it and the row is used
            // twice.
            std::size_t length = row.length;
            void *target = row.withBuffer ? buffer : nullptr;
            const SdkError code = array ? a.getRaw(row.index, target, length) : o.getRaw(row.key, target, length);
            EXPECT_EQ(code, array ? row.arrayCode : row.objectCode) << (array ? "array" : "object");
            EXPECT_EQ(length, row.lengthAfter) << (array ? "array" : "object");
            // Asking for the size succeeds as well but has no buffer to compare, so that row takes
            // the other branch, where the filler must be intact.
            if (code == SdkError_Ok && row.withBuffer)
                EXPECT_EQ(std::memcmp(buffer, kRawBytes, sizeof kRawBytes), 0);
            else
                EXPECT_EQ(buffer[0], 0xAA) << "a failed read writes nothing";
        }
    }
}
