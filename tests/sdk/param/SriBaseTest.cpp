// Objects read from hand-written property streams: every kind of registered value, skipped
// properties, the error texts on the way out, registration and copying.
#include "sri/SriBase.h"
#include "sri/SriFile.h"
#include "sri/SriProxy.h"
#include "sri/TolWString.h"

#include "SriStreamBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct SriInner : SriBase
{
    int count = 0;
    TolWString label;
    void AddProps() override
    {
        AddProp("count", &count);
        AddProp("label", &label);
    }
};

struct SriRecord : SriBase
{
    int number = 0;
    double ratio = 0;
    bool flag = false;
    short small = 0;
    unsigned long long big = 0;
    char code[4] = {};
    wchar_t title[3] = {};
    SriInner inner;
    TolWString *note = nullptr;
    int addPropsCalls = 0;

    void AddProps() override
    {
        ++addPropsCalls;
        AddProp("number", &number);
        AddProp("ratio", &ratio);
        AddProp("flag", &flag);
        AddProp("small", &small);
        AddProp("big", &big);
        AddProp("code", code, sizeof code);
        AddWchar("title", title, 3);
        AddProp("inner", &inner);
        note = new TolWString;
        AddPropEx("note", note);
    }
};

std::string sriRecordStream(int version)
{
    SriStreamBuilder b(version);
    b.start();
    b.name("number").i32(7).split();
    b.name("ratio").f64(2.5).split();
    b.name("flag").raw("\x01").split();
    b.name("small").raw("\xfe\xff").split();
    b.name("big").raw(std::string("\x01\0\0\0\0\0\0\x80", 8)).split();
    b.name("code").raw("ABCD").split();
    b.name("title").chars16(u"Hi!").split();
    b.name("inner").start().name("count").i32(3).split().name("label").wide(u"in").end().split();
    b.name("note").wide(u"note");
    b.end();
    return b.bytes();
}

struct SriRun
{
    explicit SriRun(std::string data) : bytes(std::move(data)) { file.readFromStream(bytes.data(), bytes.size()); }
    std::string bytes;
    SriFile file;
};

} // namespace

TEST(SriBaseRead, TakesEveryKindOfValueInBothTokenForms)
{
    for (int version : {1, 3}) {
        SriRun run(sriRecordStream(version));
        SriRecord r;
        r.Read(&run.file);
        EXPECT_TRUE(run.file.IsOk()) << version << run.file.GetError();
        EXPECT_STREQ(run.file.GetError(), "") << version;
        EXPECT_EQ(run.file.GetPos(), run.bytes.size() - 256) << version;
        EXPECT_EQ(r.number, 7) << version;
        EXPECT_EQ(r.ratio, 2.5) << version;
        EXPECT_TRUE(r.flag) << version;
        EXPECT_EQ(r.small, -2) << version;
        EXPECT_EQ(r.big, 0x8000000000000001ull) << version;
        EXPECT_EQ(std::string(r.code, 4), "ABCD") << version;
        EXPECT_EQ(std::wstring(r.title, 3), L"Hi!") << version;
        EXPECT_EQ(r.inner.count, 3) << version;
        EXPECT_EQ(std::wstring(r.inner.label.c_str()), L"in") << version;
        ASSERT_NE(r.note, nullptr);
        EXPECT_EQ(std::wstring(r.note->c_str()), L"note") << version;
        EXPECT_EQ(r.addPropsCalls, 1);
    }
}

TEST(SriBaseRead, SkipsWhatIsNotRegistered)
{
    struct Case
    {
        const char *what;
        int version;
        std::function<void(SriStreamBuilder &)> value;
    };
    const Case cases[] = {
        {"raw bytes", 3, [](SriStreamBuilder &b) { b.name("unknown").raw("\x01\x02\x03"); }},
        {"nested object with a split inside its braces", 3,
         [](SriStreamBuilder &b) { b.name("unknown").start().name("a").i32(1).split().name("b").i32(2).end(); }},
        {"objects two deep", 3,
         [](SriStreamBuilder &b) {
             b.name("unknown").start().name("x").start().name("a").i32(1).split().name("b").i32(2).end().end();
         }},
        {"version 1 nested object", 1,
         [](SriStreamBuilder &b) { b.name("unknown").start().name("a").raw("1").split().name("b").raw("2").end(); }},
        {"empty name", 3, [](SriStreamBuilder &b) { b.name("").raw("zz"); }},
        {"empty value", 3, [](SriStreamBuilder &b) { b.name("unknown"); }},
    };
    for (const Case &c : cases) {
        SriStreamBuilder b(c.version);
        b.start().name("number").i32(7).split();
        c.value(b);
        b.split().name("ratio").f64(-1.25).end();
        SriRun run(b.bytes());
        SriRecord r;
        r.Read(&run.file);
        EXPECT_TRUE(run.file.IsOk()) << c.what << ": " << run.file.GetError();
        EXPECT_EQ(r.number, 7) << c.what;
        EXPECT_EQ(r.ratio, -1.25) << c.what;
    }
}

TEST(SriBaseRead, EmptyNameIsReadWhenRegistered)
{
    struct Blank : SriBase
    {
        int value = 0;
        void AddProps() override { AddProp("", &value); }
    };
    SriRun run(SriStreamBuilder(3).start().name("").i32(11).end().bytes());
    Blank blank;
    blank.Read(&run.file);
    EXPECT_TRUE(run.file.IsOk());
    EXPECT_EQ(blank.value, 11);
}

TEST(SriBaseRead, ReportsWhereItStoppedInnermostFirst)
{
    struct Case
    {
        const char *what;
        std::function<void(SriStreamBuilder &)> body;
        const char *error;
    };
    const Case cases[] = {
        {"no start token", [](SriStreamBuilder &b) { b.raw("x"); }, "ReadStart err::"},
        {"name count cut", [](SriStreamBuilder &b) { b.start().raw("\x05\x00"); }, "strIndex: ::"},
        {"negative name count", [](SriStreamBuilder &b) { b.start().i32(-3).raw("abc"); }, "strIndex: ::"},
        {"value cut", [](SriStreamBuilder &b) { b.start().name("number").raw("\x07\x00"); }, "Value: number::"},
        {"bad separator", [](SriStreamBuilder &b) { b.start().name("number").i32(7).raw("????"); },
         "ReadSplit error::"},
        {"skipped value never ends", [](SriStreamBuilder &b) { b.start().name("zzz").raw("abcdef"); },
         "MoveToDataEnd: zzz::"},
        {"bad separator inside the nested object",
         [](SriStreamBuilder &b) { b.start().name("inner").start().name("count").i32(1).raw("!!!!"); },
         "ReadSplit error::Value: inner::"},
        {"nested object without start",
         [](SriStreamBuilder &b) { b.start().name("inner").name("count"); }, "ReadStart err::Value: inner::"},
        {"nested text with a negative count",
         [](SriStreamBuilder &b) { b.start().name("inner").start().name("label").i32(-1); },
         "Value: label::Value: inner::"},
    };
    for (const Case &c : cases) {
        SriStreamBuilder b(3);
        c.body(b);
        SriRun run(b.bytes());
        SriRecord r;
        r.number = 99;
        r.Read(&run.file);
        EXPECT_FALSE(run.file.IsOk()) << c.what;
        EXPECT_STREQ(run.file.GetError(), c.error) << c.what;
        EXPECT_EQ(r.number, c.what == std::string("bad separator") ? 7 : 99) << c.what;
    }
}

TEST(SriBaseRead, FailedFileReadsNothing)
{
    SriRun run(SriStreamBuilder(3, 0).bytes());
    SriRecord r;
    r.Read(&run.file);
    EXPECT_STREQ(run.file.GetError(), "ReadStart err::");
    EXPECT_FALSE(r.IsPropMapEmpty());
    r.Read(nullptr);
}

TEST(SriBaseRead, EveryCutOfAStreamStopsInsideIt)
{
    const std::string whole = sriRecordStream(3);
    for (std::size_t cut = 256; cut < whole.size(); ++cut) {
        // A copy of exactly the cut length, so reading one byte past it is caught.
        const std::string part = whole.substr(0, cut);
        SriRun run(part);
        SriRecord r;
        r.Read(&run.file);
        EXPECT_FALSE(run.file.IsOk()) << cut;
    }
}

TEST(SriBaseRegister, NameTakenTwiceThrowsAndKeepsTheFirst)
{
    struct Case
    {
        const char *what;
        std::function<void(SriBase &, int &)> second;
    };
    int dummyInt = 0;
    SriInner dummyObject;
    wchar_t dummyWide[2] = {};
    const Case cases[] = {
        {"scalar", [](SriBase &o, int &other) { o.AddProp("number", &other); }},
        {"block", [&](SriBase &o, int &) { o.AddProp("number", &dummyInt, sizeof dummyInt); }},
        {"wide characters", [&](SriBase &o, int &) { o.AddWchar("number", dummyWide, 2); }},
        {"object", [&](SriBase &o, int &) { o.AddProp("number", &dummyObject); }},
        // The table owns the handler from the call on; the leak check sees it freed.
        {"owned handler", [](SriBase &o, int &) { o.AddPropEx("number", new TolWString(L"x")); }},
    };
    for (const Case &c : cases) {
        SriRecord r;
        r.AddProps();
        int other = 0;
        try {
            c.second(r, other);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::logic_error &e) {
            EXPECT_STREQ(e.what(), "name already exists") << c.what;
        }
        SriRun run(SriStreamBuilder(3).start().name("number").i32(5).end().bytes());
        r.Read(&run.file);
        EXPECT_TRUE(run.file.IsOk()) << c.what;
        EXPECT_EQ(r.number, 5) << c.what;
        EXPECT_EQ(other, 0) << c.what;
        EXPECT_EQ(dummyInt, 0) << c.what;
    }
}

TEST(SriBaseRegister, SetEmptyDropsEveryPropertyAndReadRegistersAgain)
{
    SriRecord r;
    r.AddProps();
    EXPECT_FALSE(r.IsPropMapEmpty());
    r.SetEmpty();
    EXPECT_TRUE(r.IsPropMapEmpty());
    SriRun run(SriStreamBuilder(3).start().name("number").i32(5).end().bytes());
    r.Read(&run.file);
    EXPECT_EQ(r.number, 5);
    EXPECT_EQ(r.addPropsCalls, 2);
}

TEST(SriBaseCopy, CopyRegistersItsOwnFieldsAndAssignmentKeepsTheTable)
{
    SriRecord original;
    original.AddProps();
    SriRecord copy(original);
    EXPECT_TRUE(copy.IsPropMapEmpty());
    // A copy that shared the original's handlers would write into the original's fields.
    SriRun run(SriStreamBuilder(3).start().name("number").i32(5).end().bytes());
    copy.Read(&run.file);
    EXPECT_EQ(copy.number, 5);
    EXPECT_EQ(original.number, 0);

    SriRecord target;
    target.AddProps();
    target = original;
    EXPECT_FALSE(target.IsPropMapEmpty());
    SriRun again(SriStreamBuilder(3).start().name("number").i32(6).end().bytes());
    target.Read(&again.file);
    EXPECT_EQ(target.number, 6);
    EXPECT_EQ(original.number, 0);
}

TEST(SriBaseCopy, OnlyTheOwningProxyDeletesItsTarget)
{
    // Sanitizers catch a second delete or a leak here.
    auto *inner = new SriInner;
    SriProxy owner(inner, true);
    {
        SriProxy copy(owner);
        SriRun run(SriStreamBuilder(3).start().name("count").i32(4).end().bytes());
        copy.Read(&run.file);
    }
    EXPECT_EQ(inner->count, 4);
    SriProxy empty(nullptr, true);
    SriRun run(SriStreamBuilder(3).start().bytes());
    empty.Read(&run.file);
    EXPECT_TRUE(run.file.IsOk());
}
