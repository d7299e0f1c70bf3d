// The wide text of property streams: its comparisons and its own read.
#include "sri/SriFile.h"
#include "sri/TolWString.h"

#include "SriStreamBuilder.h"

#include <gtest/gtest.h>

TEST(TolWStringCompare, GoesByCharacterWithAShorterPrefixFirst)
{
    struct Case
    {
        const wchar_t *a;
        const wchar_t *b;
        int order; // -1 a < b, 0 equal, 1 a > b
    };
    const Case cases[] = {
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"ab", L"abc", -1},
        {L"abd", L"abc", 1},
        {L"B", L"a", -1},
        // Above the signed 16-bit range, and at the top of the 2-byte range.
        {L"\x8000", L"\x7fff", 1},
        {L"\xffff", L"a", 1},
        {L"same", L"same", 0},
    };
    for (const Case &c : cases) {
        const TolWString a(c.a);
        const TolWString b(c.b);
        EXPECT_EQ(a == b, c.order == 0) << c.order;
        EXPECT_EQ(a != b, c.order != 0);
        EXPECT_EQ(a < b, c.order < 0);
        EXPECT_EQ(a > b, c.order > 0);
        EXPECT_EQ(b < a, c.order > 0);
    }
}

TEST(TolWStringValue, BuildsAppendsAndClears)
{
    TolWString text(L'A');
    text += TolWString(L"bc");
    EXPECT_STREQ(text.c_str(), L"Abc");
    EXPECT_EQ(text.size(), 3u);
    TolWString copy(text);
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(copy.c_str(), L"Abc");
    EXPECT_TRUE(TolWString(static_cast<const wchar_t *>(nullptr)).empty());
    text = copy;
    EXPECT_TRUE(text == copy);
}

TEST(TolWStringRead, TakesACountedTextAndEmptiesOnFailure)
{
    struct Case
    {
        const char *what;
        std::string body;
        bool ok;
        const wchar_t *text;
    };
    const Case cases[] = {
        {"two characters", SriStreamBuilder(3).wide(u"ok").bytes().substr(256), true, L"ok"},
        {"odd byte count", SriStreamBuilder(3).counted(std::string("o\0k", 3)).bytes().substr(256), true, L"o"},
        {"stops at a zero character", SriStreamBuilder(3).wide(std::u16string(u"a\0b", 3)).bytes().substr(256), true,
         L"a"},
        {"count past the end", SriStreamBuilder(3).i32(40).wide(u"ok").bytes().substr(256), false, L""},
    };
    for (const Case &c : cases) {
        const std::string bytes = SriStreamBuilder(3).raw(c.body).bytes();
        SriFile file;
        ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
        TolWString text(L"old");
        text.Read(&file);
        EXPECT_EQ(file.IsOk(), c.ok) << c.what;
        EXPECT_STREQ(text.c_str(), c.text) << c.what;
    }
}
