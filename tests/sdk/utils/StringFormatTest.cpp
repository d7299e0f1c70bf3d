#include "string/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(StringFormat, BoundedNarrowFormatting)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(utils::sprintf(buffer, 4, "%d", 1234), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[4], 'x'); // nothing past the size
    EXPECT_EQ(utils::sprintf(buffer, 5, "%d", 1234), 4);
    EXPECT_STREQ(buffer, "1234");

    struct Case
    {
        const char *what;
        int got;
        const char *text;
        int expected;
    };
    char b[6][32];
    const Case cases[] = {
        {"narrow %s", utils::sprintf(b[0], 32, "[%s|%c]", "ab", 'c'), "[ab|c]", 6},
        {"%hs and %hc are narrow too", utils::sprintf(b[1], 32, "%hs%hc", "ab", 'c'), "abc", 3},
        {"%ls takes wide text", utils::sprintf(b[2], 32, "%ls", L"wide"), "wide", 4},
        {"%S takes the other width", utils::sprintf(b[3], 32, "%S", L"wide"), "wide", 4},
        {"I64 is a 64-bit length", utils::sprintf(b[4], 32, "%I64d", 1ll << 40), "1099511627776", 13},
        {"%n is refused", utils::sprintf(b[5], 32, "ab%n", static_cast<int *>(nullptr)), "", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
        EXPECT_STREQ(b[&c - cases], c.text) << c.what;
    }
    EXPECT_EQ(utils::sprintf(b[0], 32, "%"), -1);
    EXPECT_STREQ(b[0], "");
    EXPECT_EQ(utils::sprintf(b[0], 32, "%y", 1), -1);
    EXPECT_EQ(utils::sprintf(nullptr, 32, "%d", 1), -1);
    EXPECT_EQ(utils::sprintf(b[0], 0, "%d", 1), -1);
}

TEST(StringFormat, WideFormatsTakeWideTextForPercentS)
{
    wchar_t buffer[32];
    EXPECT_EQ(utils::swprintf(buffer, 32, L"%s", L"x"), 1);
    EXPECT_STREQ(buffer, L"x");
    EXPECT_EQ(utils::swprintf(buffer, 32, L"%c%c", L'y', L'z'), 2);
    EXPECT_STREQ(buffer, L"yz");
    EXPECT_EQ(utils::swprintf(buffer, 32, L"%hs-%hc", "narrow", 'n'), 8);
    EXPECT_STREQ(buffer, L"narrow-n");
    EXPECT_EQ(utils::swprintf(buffer, 32, L"%S", "narrow"), 6);
    EXPECT_STREQ(buffer, L"narrow");
    EXPECT_EQ(utils::swprintf(buffer, 32, L"%ls=%d", L"k", 7), 3);
    EXPECT_STREQ(buffer, L"k=7");
    buffer[4] = L'#';
    EXPECT_EQ(utils::swprintf(buffer, 4, L"%d", 1234), -1);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(buffer[4], L'#');
    EXPECT_EQ(utils::swprintf(buffer, 32, L"%n", static_cast<int *>(nullptr)), -1);
}

TEST(StringFormat, MeasuringAndFormatIntoStrings)
{
    EXPECT_EQ(utils::scprintf("%d", 1234), 4);
    EXPECT_EQ(utils::scprintf("%s", ""), 0);
    EXPECT_EQ(utils::scprintf("%n", static_cast<int *>(nullptr)), -1);
    EXPECT_EQ(utils::scwprintf(L"%s|%d", L"abc", 42), 6);
    EXPECT_EQ(utils::scwprintf(L"%q"), -1);

    EXPECT_EQ(utils::format("%s-%d", "a", 5), "a-5");
    EXPECT_EQ(utils::format("%s", ""), "");
    EXPECT_EQ(utils::format("%n", static_cast<int *>(nullptr)), "");
    const std::string longText(5000, 'q');
    EXPECT_EQ(utils::format("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(utils::format(L"%s=%d", L"k", 7), L"k=7");
    EXPECT_EQ(utils::format(L"%s", L""), L"");
    const std::wstring longWide(3000, L'w');
    EXPECT_EQ(utils::format(L"%s.", longWide.c_str()), longWide + L".");
}

TEST(StringFormat, PrintsToAStream)
{
    FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(utils::fprintf(stream, "%s %d", "line", 3), 6);
    EXPECT_EQ(utils::fprintf(stream, "%n", static_cast<int *>(nullptr)), -1);
    std::rewind(stream);
    char read[16] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof read - 1, stream), 6u);
    EXPECT_STREQ(read, "line 3");
    std::fclose(stream);
    EXPECT_LT(utils::fprintf(nullptr, "x"), 0);
}

TEST(StringScan, NumbersAndAddressTexts)
{
    int a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(utils::sscanf("192.168.1.20", "%d.%d.%d.%d", &a, &b, &c, &d), 4);
    EXPECT_EQ(a, 192);
    EXPECT_EQ(d, 20);
    unsigned m[6] = {};
    EXPECT_EQ(utils::sscanf("00:1A:2b:ff:04:5C", "%x:%x:%x:%x:%x:%x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]), 6);
    EXPECT_EQ(m[1], 0x1Au);
    EXPECT_EQ(m[3], 0xFFu);
    unsigned char byte = 0;
    long long big = 0;
    double real = 0;
    EXPECT_EQ(utils::sscanf("200 -9000000000 2.5", "%hhu %lld %lf", &byte, &big, &real), 3);
    EXPECT_EQ(byte, 200);
    EXPECT_EQ(big, -9000000000ll);
    EXPECT_EQ(real, 2.5);

    struct Case
    {
        const char *input;
        const char *format;
        int expected;
        int first, second;
    };
    // Unassigned fields keep -1.
    const Case cases[] = {
        {"", "%d", -1, -1, -1},           {"   ", "%d", -1, -1, -1},    {"x", "%d", 0, -1, -1},
        {"1 2", "%d%d", 2, 1, 2},          {"1", "%d%d", 1, 1, -1},       {"1 x", "%d%d", 1, 1, -1},
        {"1.2", "%d.%d.%d", 2, 1, 2},      {"7;8", "%d,%d", 1, 7, -1},    {"12345", "%3d%d", 2, 123, 45},
        {"a5", "a%d", 1, 5, -1},           {"b5", "a%d", 0, -1, -1},      {"%5", "%%%d", 1, 5, -1},
        {"1.-5", "%d.%d", 2, 1, -5},
    };
    for (const Case &k : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(utils::sscanf(k.input, k.format, &x, &y), k.expected) << k.input << " / " << k.format;
        EXPECT_EQ(x, k.first) << k.input << " / " << k.format;
        EXPECT_EQ(y, k.second) << k.input << " / " << k.format;
    }
    int skipped = -1, consumed = -1;
    EXPECT_EQ(utils::sscanf("1 2", "%*d %d%n", &skipped, &consumed), 1);
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(utils::sscanf(nullptr, "%d", &skipped), -1);
}

TEST(StringScan, TextFieldsNeverPassTheirCapacity)
{
    struct Case
    {
        const char *what;
        const char *input;
        const char *format;
        unsigned capacity;
        int expected;
        const char *text; // the buffer's text after the scan
        int number;       // the %d after the field; -1 when the scan ended before it
    };
    const Case cases[] = {
        {"fits with its terminator", "hello 5", "%s %d", 6, 2, "hello", 5},
        {"one short: cleared, scan ends", "hello 5", "%s %d", 5, 0, "", -1},
        {"width bounds the field", "abcdef 5", "%3s%*s %d", 4, 2, "abc", 5},
        {"scan set", "abc123", "%[a-z]%d", 8, 2, "abc", 123},
        {"negated scan set", "ab,7", "%[^,],%d", 8, 2, "ab", 7},
        {"scan set too long", "abcdef,7", "%[^,],%d", 4, 0, "", -1},
        {"scan set matching nothing", "123", "%[a-z]%d", 8, 0, "###############", -1},
        {"chars need no terminator", "abc 9", "%3c %d", 3, 2, "abc", 9},
        {"chars beyond capacity", "abc 9", "%3c %d", 2, 0, "", -1},
        {"a single char", "z9", "%c%d", 1, 2, "z", 9},
    };
    for (const Case &c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        buffer[15] = '\0';
        int number = -1;
        EXPECT_EQ(utils::sscanf(c.input, c.format, buffer, c.capacity, &number), c.expected) << c.what;
        // %c writes no terminator; compare only what it wrote.
        const std::string got = std::strchr(c.format, 'c') && c.expected > 0
            ? std::string(buffer, std::strlen(c.text))
            : std::string(buffer);
        EXPECT_EQ(got, c.text) << c.what;
        EXPECT_EQ(number, c.number) << c.what;
        for (unsigned i = std::max(c.capacity, 1u); i < 15; ++i)
            ASSERT_EQ(buffer[i], '#') << c.what << ": written past the capacity at " << i;
    }
    char none[4] = "##";
    EXPECT_EQ(utils::sscanf("abc", "%s", none, 0u), 0);
    EXPECT_STREQ(none, "##");
}

TEST(StringScan, WideScansAndMixedWidths)
{
    wchar_t wide[8];
    char narrow[8];
    int n = -1;
    EXPECT_EQ(utils::swscanf(L"name 42", L"%s %d", wide, 8u, &n), 2);
    EXPECT_STREQ(wide, L"name");
    EXPECT_EQ(n, 42);
    EXPECT_EQ(utils::swscanf(L"name 42", L"%hs %d", narrow, 8u, &n), 2);
    EXPECT_STREQ(narrow, "name");
    EXPECT_EQ(utils::swscanf(L"toolong 1", L"%s %d", wide, 4u, &n), 0);
    EXPECT_STREQ(wide, L"");
    EXPECT_EQ(utils::sscanf("abc", "%ls", wide, 8u), 1);
    EXPECT_STREQ(wide, L"abc");
    // A narrow field can hold no character beyond ASCII one for one.
    EXPECT_EQ(utils::swscanf(L"\u00e9t\u00e9", L"%hs", narrow, 8u), 0);
    EXPECT_EQ(utils::swscanf(L"", L"%d", &n), -1);
}

TEST(StringCompare, OrderAndCaseFolding)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    const Case cases[] = {{"a", "b", -1}, {"b", "a", 1}, {"same", "same", 0}, {"ab", "abc", -1},
                          {"", "", 0},    {"\xff", "a", 1}, {"z", "aaaa", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(utils::strcmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(utils::wcscmp(L"a", L"b"), -1);
    EXPECT_EQ(utils::wcscmp(L"\u00e9", L"e"), 1);
    EXPECT_EQ(utils::wcscmp(L"x", L"x"), 0);

    EXPECT_EQ(utils::strncmp("ABC", "abd", 2, false), 0);
    EXPECT_NE(utils::strncmp("ABC", "abd", 3, false), 0);
    EXPECT_NE(utils::strncmp("A", "a", 1, true), 0);
    // Only ASCII folds: the two UTF-8 forms of A and a with diaeresis stay different.
    EXPECT_NE(utils::strncmp("\xc3\x84", "\xc3\xa4", 2, false), 0);
    EXPECT_EQ(utils::wcsncmp(L"HeLLo", L"hello", 5, false), 0);
    EXPECT_NE(utils::wcsncmp(L"\u00c4", L"\u00e4", 1, false), 0);

    EXPECT_TRUE(utils::startWith("abc", 3, "", 0, true));
    EXPECT_TRUE(utils::startWith("abc", 3, "AB", 2, false));
    EXPECT_FALSE(utils::startWith("abc", 3, "AB", 2, true));
    EXPECT_FALSE(utils::startWith("ab", 2, "abc", 3, true));
    EXPECT_TRUE(utils::endWith("abc", 3, "ABC", 3, false));
    EXPECT_FALSE(utils::endWith("abc", 3, "ABC", 3, true));
    EXPECT_TRUE(utils::endWith("job.txt", 7, ".TXT", 4, false));
    EXPECT_FALSE(utils::endWith("c", 1, "bc", 2, false));
    EXPECT_TRUE(utils::endWith(L"job.txt", 7, L".txt", 4, true));
}

TEST(StringCopy, BoundedCopyAlwaysTerminates)
{
    struct Case
    {
        const char *what;
        const char *src;
        std::size_t dstSize, count;
        const char *expected;
    };
    const Case cases[] = {
        {"fits", "abc", 4, SIZE_MAX, "abc"},
        {"truncating count cuts to the room", "abcdef", 4, SIZE_MAX, "abc"},
        {"does not fit: empty", "abcd", 4, 10, ""},
        {"count shorter than the text", "abcdef", 4, 2, "ab"},
        {"count exactly filling", "abcdef", 4, 3, "abc"},
        {"empty source", "", 4, 5, ""},
    };
    for (const Case &c : cases) {
        char dst[8];
        std::memset(dst, '#', sizeof dst);
        EXPECT_EQ(utils::strncpy(dst, c.dstSize, c.src, c.count), dst);
        EXPECT_STREQ(dst, c.expected) << c.what;
        for (std::size_t i = c.dstSize; i < sizeof dst; ++i)
            EXPECT_EQ(dst[i], '#') << c.what;
    }
    char untouched[2] = {'#', '#'};
    utils::strncpy(untouched, 0, "abc", 3);
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(utils::strncpy(nullptr, 4, "abc", 3), nullptr);
    wchar_t wide[4];
    utils::wcsncpy(wide, 4, L"wxyz", SIZE_MAX);
    EXPECT_STREQ(wide, L"wxy");
    utils::wcsncpy(wide, 4, L"wxyz", 4);
    EXPECT_STREQ(wide, L"");
}

TEST(StringSearch, FindAndCount)
{
    const char text[] = "hello, yellow";
    EXPECT_EQ(utils::find(text, 13, "ll", 2), text + 2);
    EXPECT_EQ(utils::find(text, 13, "low", 3), text + 10);
    EXPECT_EQ(utils::find(text, 13, "", 0), nullptr);
    EXPECT_EQ(utils::find(text, 0, "h", 1), nullptr);
    EXPECT_EQ(utils::find(text, 13, "xyz", 3), nullptr);
    // The length bounds the search, not a terminator.
    EXPECT_EQ(utils::find(text, 4, "llo", 3), nullptr);
    const wchar_t wideText[] = L"abcabc";
    EXPECT_EQ(utils::find(wideText, 6, L"ca", 2), wideText + 2);
    EXPECT_EQ(utils::count("aaaa", 4, "aa", 2), 2u);
    EXPECT_EQ(utils::count("aaaaa", 5, "aa", 2), 2u);
    EXPECT_EQ(utils::count("abcab", 5, "ab", 2), 2u);
    EXPECT_EQ(utils::count("abc", 3, "", 0), 0u);
    EXPECT_EQ(utils::count(nullptr, 3, "a", 1), 0u);
    EXPECT_EQ(utils::count("a.b.c", 5, '.'), 2u);
    EXPECT_EQ(utils::count("a\0a", 3, 'a'), 2u);
    EXPECT_EQ(utils::count(L"wow", 3, L'w'), 2u);
    EXPECT_EQ(utils::count(L"wowow", 5, L"wo", 2), 2u);
}
