// The property stream reader's own operations over hand-written streams: the header, tokens,
// counted texts, positions and skipping, and that no read passes the end of the stream.
#include "sri/SriFile.h"

#include "SriStreamBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::size_t sriNoPos = std::numeric_limits<std::size_t>::max();

struct AttachedStream
{
    explicit AttachedStream(std::string data) : bytes(std::move(data))
    {
        attached = file.readFromStream(bytes.data(), bytes.size());
    }
    std::string bytes;
    SriFile file;
    bool attached = false;
};

} // namespace

TEST(SriFileHeader, AcceptsOnlyAWholeHeaderWithTheMagic)
{
    struct Case
    {
        const char *what;
        std::string bytes;
        bool accepted;
    };
    const std::string good = SriStreamBuilder(3).bytes();
    const Case cases[] = {
        {"version 3", good, true},
        {"version 1", SriStreamBuilder(1).bytes(), true},
        {"negative version", SriStreamBuilder(-7).bytes(), true},
        {"magic bytes reversed", SriStreamBuilder(3, 0xF2AD97D0u).bytes(), false},
        {"header cut at 255 bytes", good.substr(0, 255), false},
        {"magic alone", good.substr(0, 4), false},
        {"empty", std::string(), false},
    };
    for (const Case &c : cases) {
        AttachedStream s(c.bytes);
        EXPECT_EQ(s.attached, c.accepted) << c.what;
        EXPECT_EQ(s.file.IsOk(), c.accepted) << c.what;
        EXPECT_EQ(s.file.Size(), c.bytes.size()) << c.what;
        EXPECT_EQ(s.file.GetPos(), c.accepted ? 0u : sriNoPos) << c.what;
    }
}

TEST(SriFileHeader, NullStreamIsRefused)
{
    SriFile file;
    EXPECT_FALSE(file.readFromStream(nullptr, 4096));
    EXPECT_FALSE(file.IsOk());
}

TEST(SriFileHeader, FailedStateRefusesALaterStream)
{
    SriFile file;
    const std::string bad = SriStreamBuilder(3, 0).bytes();
    const std::string good = SriStreamBuilder(3).start().bytes();
    ASSERT_FALSE(file.readFromStream(bad.data(), bad.size()));
    EXPECT_FALSE(file.readFromStream(good.data(), good.size()));
    file.ReadStart();
    EXPECT_FALSE(file.IsOk());
    EXPECT_EQ(file.GetPos(), sriNoPos);
}

TEST(SriFileTokens, FollowTheFormatVersion)
{
    struct Case
    {
        int version;
        const char *start;
        const char *split;
        const char *end;
    };
    const Case cases[] = {{1, "{", ",", "}"}, {0, "{", ",", "}"}, {2, "{:*j", ",8^+", "}!~p"}, {3, "{:*j", ",8^+", "}!~p"}};
    for (const Case &c : cases) {
        AttachedStream s(SriStreamBuilder(c.version).raw(c.start).raw(c.split).raw(c.end).bytes());
        ASSERT_TRUE(s.attached);
        s.file.ReadStart();
        EXPECT_TRUE(s.file.IsOk()) << c.version;
        EXPECT_EQ(s.file.ReadSplit(), 1) << c.version;
        EXPECT_EQ(s.file.ReadSplit(), 2) << c.version;
        EXPECT_TRUE(s.file.IsOk()) << c.version;
        EXPECT_EQ(s.file.GetPos(), std::strlen(c.start) + std::strlen(c.split) + std::strlen(c.end)) << c.version;
    }
}

TEST(SriFileTokens, WrongTokensSetTheirStates)
{
    struct Case
    {
        const char *what;
        std::string body;
        bool readStart;
        int split;
    };
    const Case cases[] = {
        {"version 1 start in a version 3 stream", "{", true, -1},
        {"start token cut by the stream's end", "{:*", true, -1},
        {"separator neither split nor end", "abcd", false, 0},
        {"separator cut by the stream's end", ",8^", false, 0},
    };
    for (const Case &c : cases) {
        AttachedStream s(SriStreamBuilder(3).raw(c.body).bytes());
        if (c.readStart)
            s.file.ReadStart();
        else
            EXPECT_EQ(s.file.ReadSplit(), c.split) << c.what;
        EXPECT_FALSE(s.file.IsOk()) << c.what;
        EXPECT_EQ(s.file.GetPos(), sriNoPos) << c.what;
    }
}

TEST(SriFileValues, IntegersAndRawBlocksAreLittleEndian)
{
    AttachedStream s(SriStreamBuilder(3).i32(-2).raw("\x01\x02\x03").bytes());
    int value = 0;
    s.file.ReadInt(value);
    EXPECT_EQ(value, -2);
    unsigned char block[3] = {};
    s.file.ReadSize(block, sizeof block);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[2], 3);
    EXPECT_TRUE(s.file.IsOk());
    EXPECT_EQ(s.file.GetPos(), 7u);
    // Nothing left: the value stays as it was.
    value = 42;
    s.file.ReadInt(value);
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(s.file.IsOk());
}

TEST(SriFileValues, NullTargetsReadNothing)
{
    AttachedStream s(SriStreamBuilder(3).i32(9).bytes());
    s.file.ReadSize(nullptr, 4);
    char byte = 0;
    s.file.ReadSize(&byte, 0);
    EXPECT_TRUE(s.file.IsOk());
    EXPECT_EQ(s.file.GetPos(), 0u);
}

TEST(SriFileCountedText, ReadsWithinTheStreamOnly)
{
    struct Case
    {
        const char *what;
        std::string body;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {"plain", SriStreamBuilder(3).counted("abc").bytes().substr(256), true, "abc"},
        {"empty", SriStreamBuilder(3).i32(0).bytes().substr(256), true, ""},
        {"negative count", SriStreamBuilder(3).i32(-1).raw("abcd").bytes().substr(256), false, ""},
        {"count one past the bytes left", SriStreamBuilder(3).i32(4).raw("abc").bytes().substr(256), false, ""},
        // Growing the buffer for this count first would ask for 4 GiB.
        {"count near the 32-bit limit", SriStreamBuilder(3).i32(0x7ffffff0).raw("abc").bytes().substr(256), false, ""},
        {"count cut", std::string("\x03\x00", 2), false, ""},
    };
    for (const Case &c : cases) {
        AttachedStream s(SriStreamBuilder(3).raw(c.body).bytes());
        const char *text = static_cast<const char *>(s.file.ReadSizeEx());
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(s.file.IsOk(), c.ok) << c.what;
        EXPECT_EQ(std::string(text), c.text) << c.what;
    }
}

TEST(SriFileCountedText, BufferGrowsForALongTextAndEndsInTwoZeros)
{
    const std::string longText(5000, 'x');
    AttachedStream s(SriStreamBuilder(3).counted(longText).counted("ab").bytes());
    const char *first = s.file.ReadString();
    EXPECT_EQ(std::string(first), longText);
    EXPECT_EQ(first[5001], '\0');
    const char *second = s.file.ReadString();
    EXPECT_EQ(std::string(second), "ab");
    EXPECT_EQ(second[3], '\0');
    EXPECT_TRUE(s.file.IsOk());
}

TEST(SriFileCountedText, WideTextIsWidenedAndAnOddByteDropped)
{
    struct Case
    {
        const char *what;
        std::string counted;
        std::wstring text;
    };
    const Case cases[] = {
        {"latin and CJK", std::string("A\0\x34\x12", 4), std::wstring{L'A', wchar_t(0x1234)}},
        {"high code unit stays unsigned", std::string("\xff\xff", 2), std::wstring{wchar_t(0xffff)}},
        {"odd byte count", std::string("A\0B", 3), L"A"},
        {"one byte", std::string("B", 1), L""},
        {"empty", std::string(), L""},
    };
    for (const Case &c : cases) {
        AttachedStream s(SriStreamBuilder(3).counted(c.counted).bytes());
        const wchar_t *text = s.file.ReadWString();
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(std::wstring(text), c.text) << c.what;
        EXPECT_TRUE(s.file.IsOk()) << c.what;
        EXPECT_EQ(s.file.GetPos(), 4 + c.counted.size()) << c.what;
    }
}

TEST(SriFileCountedText, FailedStateReadsNothing)
{
    AttachedStream s(SriStreamBuilder(3).raw("}").counted("abc").bytes());
    s.file.ReadStart();
    ASSERT_FALSE(s.file.IsOk());
    EXPECT_STREQ(s.file.ReadString(), "");
    EXPECT_STREQ(s.file.ReadWString(), L"");
}

TEST(SriFilePosition, MovesWithinTheStream)
{
    AttachedStream s(SriStreamBuilder(3).i32(1).i32(2).i32(3).bytes());
    s.file.SetPos(8, true);
    EXPECT_EQ(s.file.GetPos(), 8u);
    s.file.SetPos(-4, false);
    EXPECT_EQ(s.file.GetPos(), 4u);
    s.file.RCurSeek(-4);
    EXPECT_EQ(s.file.GetPos(), 0u);
    s.file.RCurSeek(8);
    int value = 0;
    s.file.ReadInt(value);
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(s.file.IsOk());
}

TEST(SriFilePosition, OutsideTheStreamTheNextReadFails)
{
    struct Case
    {
        const char *what;
        void (*move)(SriFile &);
    };
    const Case cases[] = {
        {"absolute before the header", [](SriFile &f) { f.SetPos(-300, true); }},
        {"absolute past the end", [](SriFile &f) { f.SetPos(13, true); }},
        {"relative before the start", [](SriFile &f) { f.SetPos(-257, false); }},
        {"seek before the start", [](SriFile &f) { f.RCurSeek(-1000); }},
        {"seek far past the end", [](SriFile &f) { f.RCurSeek(LLONG_MAX); }},
        {"seek overflowing", [](SriFile &f) { f.RCurSeek(LLONG_MAX); f.RCurSeek(LLONG_MAX); }},
        {"seek far before the start", [](SriFile &f) { f.RCurSeek(LLONG_MIN); }},
        {"relative move past the largest position", [](SriFile &f) { f.RCurSeek(LLONG_MAX - 256); f.SetPos(INT_MAX, false); }},
    };
    using Read = void (*)(SriFile &);
    const Read reads[] = {
        [](SriFile &f) { int v = 7; f.ReadInt(v); EXPECT_EQ(v, 7); },
        [](SriFile &f) { f.ReadStart(); },
        [](SriFile &f) { EXPECT_EQ(f.ReadSplit(), 0); },
        [](SriFile &f) { EXPECT_STREQ(f.ReadString(), ""); },
        [](SriFile &f) { f.MoveToDataEnd(); },
    };
    for (const Case &c : cases) {
        for (Read read : reads) {
            AttachedStream s(SriStreamBuilder(3).i32(1).i32(2).i32(3).bytes());
            c.move(s.file);
            read(s.file);
            EXPECT_FALSE(s.file.IsOk()) << c.what;
        }
    }
}

TEST(SriFilePosition, FarPositionsAreReportedWithoutOverflow)
{
    AttachedStream s(SriStreamBuilder(3).bytes());
    s.file.RCurSeek(-256);
    s.file.RCurSeek(LLONG_MIN);
    // The position is -2^63; less the header it wraps to 2^63 - 256.
    EXPECT_EQ(s.file.GetPos(), std::size_t(0x7FFFFFFFFFFFFF00u));
    EXPECT_TRUE(s.file.IsOk());
}

TEST(SriFilePosition, SetPosIsIgnoredOnceFailed)
{
    AttachedStream s(SriStreamBuilder(3).raw("x").i32(5).bytes());
    s.file.ReadStart();
    s.file.SetPos(1, true);
    EXPECT_EQ(s.file.GetPos(), sriNoPos);
}

TEST(SriFileSkip, StopsAtTheTokenOfItsOwnLevel)
{
    struct Case
    {
        const char *what;
        int version;
        std::string value; // the bytes of the value, then what follows
        bool ok;
        std::size_t stop; // position after the skip, from the value's start
    };
    const Case cases[] = {
        {"raw value before a split", 3, std::string("\x01\x02") + ",8^+", true, 2},
        {"raw value before the end", 3, std::string("\x01\x02\x03") + "}!~p", true, 3},
        {"nothing to skip", 3, "}!~p", true, 0},
        {"nested object holding a split", 3, "{:*j" "ab,8^+cd" "}!~p" "xy" ",8^+", true, 18},
        {"two levels deep", 3, "{:*j{:*j}!~p,8^+}!~p,8^+", true, 20},
        {"version 1 tokens", 1, "{a,b}c,", true, 6},
        {"no end", 3, "abcdef", false, 0},
        {"nested object never closed", 3, "{:*j,8^+", false, 0},
        {"split token cut by the stream's end", 3, "ab,8^", false, 0},
        {"empty rest", 3, "", false, 0},
    };
    for (const Case &c : cases) {
        AttachedStream s(SriStreamBuilder(c.version).raw(c.value).bytes());
        s.file.MoveToDataEnd();
        EXPECT_EQ(s.file.IsOk(), c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(s.file.GetPos(), c.stop) << c.what;
    }
}

TEST(SriFileErrors, TextCollectsMessagesEachEndedByColons)
{
    SriFile file;
    EXPECT_STREQ(file.GetError(), "");
    file.WriteErr("inner");
    file.WriteErr("outer");
    EXPECT_STREQ(file.GetError(), "inner::outer::");
}

TEST(SriFileCopy, HasItsOwnBufferOverTheSameStream)
{
    AttachedStream s(SriStreamBuilder(3).counted("one").counted("two").bytes());
    const char *first = s.file.ReadString();
    SriFile copy(s.file);
    EXPECT_STREQ(copy.ReadString(), "two");
    // The original's buffer and position are its own.
    EXPECT_STREQ(first, "one");
    EXPECT_EQ(s.file.GetPos(), 7u);
    EXPECT_STREQ(s.file.ReadString(), "two");
}
