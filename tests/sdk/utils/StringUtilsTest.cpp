#include "LogCapture.h"

#include "log/Logger.h"
#include "string/StringUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

TEST(StringPattern, GlobMatchesTheWholeText)
{
    struct Case
    {
        const char *pattern;
        const char *text;
        bool ignoreCase;
        bool expected;
    };
    const Case cases[] = {
        {"*.TXT", "job.txt", true, true},
        {"*.TXT", "job.txt", false, false},
        {"[^0-9]x", "ax", false, true},
        {"[^0-9]x", "1x", false, false},
        {"a?c", "abc", false, true},
        {"a?c", "ac", false, false},
        {"", "", false, true},
        {"", "a", false, false},
        {"*", "", false, true},
        {"**", "anything", false, true},
        {"a*", "a", false, true},
        {"*a", "ba", false, true},
        {"*a", "ab", false, false},
        {"a*b*c", "aXXbYYc", false, true},
        {"a*b*c", "aXXbYY", false, false},
        {"*ab", "aab", false, true},     // the star must give back what it took
        {"*a*b", "xaybzb", false, true},
        {"abc", "ab", false, false},
        {"ab", "abc", false, false},
        {"\\*", "*", false, true},
        {"\\*", "a", false, false},
        {"\\?x", "?x", false, true},
        {"a\\", "a\\", false, true},      // a lone trailing backslash stands for itself
        {"[z-a]", "m", false, true},      // range bounds in either order
        {"[a-c", "b", false, true},       // a class not closed ends with the pattern
        {"[\\]x]", "]", false, true},
        {"[\\]x]", "y", false, false},
        {"[A-C]x", "bx", true, true},
        {"[A-C]x", "bx", false, false},
        {"[^a-c]", "B", true, false},
        {"file[0-9][0-9].dat", "file42.dat", false, true},
        {"file[0-9][0-9].dat", "file4x.dat", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utils::stringPatternMatch(c.pattern, std::strlen(c.pattern), c.text, std::strlen(c.text), c.ignoreCase),
                  c.expected)
            << c.pattern << " on " << c.text << (c.ignoreCase ? " ignoring case" : "");
    EXPECT_TRUE(utils::stringPatternMatch(L"*.TXT", 5, L"job.txt", 7, true));
    EXPECT_FALSE(utils::stringPatternMatch(L"*.TXT", 5, L"job.txt", 7, false));
    EXPECT_TRUE(utils::stringPatternMatch(L"\u00e9?", 2, L"\u00e9t", 2, true));
    // Lengths, not terminators, bound both texts.
    EXPECT_TRUE(utils::stringPatternMatch("ab*", 2, "abc", 2, false));
}

TEST(StringPattern, ManyStarsStayLinearInTheText)
{
    // Backtracking into every earlier star would take ages here; the last-star walk does not.
    const std::string text(20000, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(utils::stringPatternMatch(pattern.data(), pattern.size(), text.data(), text.size(), false));
    const std::string matching = text + "b";
    EXPECT_TRUE(utils::stringPatternMatch(pattern.data(), pattern.size(), matching.data(), matching.size(), false));
}

TEST(StringHex, DumpAndReadBack)
{
    const unsigned char bytes[] = {0x01, 0xAB, 0x00, 0xFF};
    EXPECT_EQ(utils::dumpToHexString(bytes, 2, ' '), "01 AB");
    EXPECT_EQ(utils::dumpToHexString(bytes, 4, ':'), "01:AB:00:FF");
    EXPECT_EQ(utils::dumpToHexString(bytes, 1, ' '), "01");
    EXPECT_EQ(utils::dumpToHexString(bytes, 0, ' '), "");
    EXPECT_EQ(utils::dumpToHexString(nullptr, 4, ' '), "");

    struct Case
    {
        const char *text;
        std::vector<unsigned char> expected;
    };
    const Case cases[] = {
        {"1", {}},
        {"01 ab", {0x01, 0xAB}},
        {"01ab", {0x01, 0xAB}},
        {"FF-00:7f", {0xFF, 0x00, 0x7F}},
        {"0g1ab", {0x1A}}, // 0 has no partner: it and the g go, then 1a pairs and b is alone
        {"zz", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        const std::vector<char> got = utils::dumpFromHexString(c.text, std::strlen(c.text));
        EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.end()), c.expected) << c.text;
    }
    // The length bounds the text: the digit after it is not its partner.
    EXPECT_TRUE(utils::dumpFromHexString("1F", 1).empty());
}

using LoggerHexTest = CapturedLogTest;

TEST_F(LoggerHexTest, BytesAppendAsSpacedHexDigits)
{
    const unsigned char bytes[] = {0x01, 0xAB, 0xFF};
    Logger(LogLevel_Info, "Utils").write("data: ").write(static_cast<const void *>(bytes), 3);
    Logger(LogLevel_Info, "Utils").write(static_cast<const void *>(bytes), 0);
    const std::vector<std::string> texts = capturedTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "data: 01 AB FF");
    EXPECT_EQ(texts[1], "");
}

TEST(StringCase, OnlyAsciiChangesInTheCLocale)
{
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    std::string text = "\xc3\x84" "B";
    EXPECT_EQ(&utils::toLower(text), &text);
    EXPECT_EQ(text, "\xc3\x84" "b");
    const std::string mixed = "MiXeD 42";
    EXPECT_EQ(utils::toLower(mixed), "mixed 42");
    EXPECT_EQ(mixed, "MiXeD 42");
    EXPECT_EQ(utils::toUpper(mixed), "MIXED 42");
    std::string upper = "abc";
    EXPECT_EQ(utils::toUpper(upper), "ABC");
    EXPECT_EQ(upper, "ABC");
    EXPECT_EQ(utils::toLower(std::wstring(L"ABC")), L"abc");
    std::wstring wide = L"xyZ";
    EXPECT_EQ(utils::toUpper(wide), L"XYZ");
}

TEST(StringPaths, FolderAndFileName)
{
    struct Case
    {
        const char *path;
        const char *folder;
        const char *file;
    };
    const Case cases[] = {
        {"C:\\data\\job.txt", "C:\\data\\", "job.txt"},
        {"C:\\data\\", "C:\\", "data"},
        {"/", "/", ""},
        {"//", "/", ""},
        {"job.txt", "", "job.txt"},
        {"", "", ""},
        {"/a/b", "/a/", "b"},
        {"a/b\\c", "a/b\\", "c"},
        {"/srv//files//", "/srv//", "files"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(utils::extractFolderFromPath(c.path, SIZE_MAX), c.folder) << c.path;
        EXPECT_EQ(utils::extractFolderFromPath(c.path, std::strlen(c.path)), c.folder) << c.path;
        EXPECT_EQ(utils::extractFilenameFromPath(c.path, SIZE_MAX), c.file) << c.path;
        char buffer[32];
        std::strcpy(buffer, c.path);
        const char *inPlace = utils::extractFolderFromPath(buffer, SIZE_MAX);
        if (*c.path == '\0') {
            EXPECT_NE(inPlace, buffer);
            EXPECT_STREQ(inPlace, "");
        } else {
            EXPECT_EQ(inPlace, buffer);
            // Only separators: the buffer stays as it was.
            const bool onlySeparators = std::strspn(c.path, "/\\") == std::strlen(c.path);
            EXPECT_STREQ(buffer, onlySeparators ? c.path : c.folder) << c.path;
        }
    }
    // A length shorter than the text cuts it there.
    EXPECT_EQ(utils::extractFolderFromPath("/a/b/c", 4), "/a/");
    EXPECT_EQ(utils::extractFilenameFromPath("/a/bc/d", 5), "bc");
    EXPECT_EQ(utils::extractFolderFromPath(L"C:\\data\\job.txt", SIZE_MAX), L"C:\\data\\");
    EXPECT_EQ(utils::extractFilenameFromPath(L"C:\\data\\", SIZE_MAX), L"data");
    wchar_t wideBuffer[] = L"/x/y";
    EXPECT_STREQ(utils::extractFolderFromPath(wideBuffer, SIZE_MAX), L"/x/");
}

TEST(StringTime, CurrentTimeIsCutToTheBuffer)
{
    char small[8];
    std::memset(small, '#', sizeof small);
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(utils::getCurrentTimeString(small, sizeof small, "%Y%m%d %H:%M:%S"), 7u);
    EXPECT_EQ(small[7], '\0');
    char expected[16];
    std::tm local{};
    localtime_r(&before, &local);
    std::strftime(expected, sizeof expected, "%Y%m%d", &local);
    // The first seven digits are those of the date (the day's last digit is cut).
    EXPECT_EQ(std::string(small, 6), std::string(expected, 6));
    EXPECT_TRUE(std::regex_match(small, std::regex(R"(\d{7})"))) << small;

    char full[128];
    const std::size_t n = utils::getCurrentTimeString(full, sizeof full, "%Y%m%d %H:%M:%S");
    EXPECT_EQ(n, 17u);
    EXPECT_TRUE(std::regex_match(full, std::regex(R"(\d{8} \d\d:\d\d:\d\d)"))) << full;
    char untouched = '#';
    EXPECT_EQ(utils::getCurrentTimeString(&untouched, 0, "%Y"), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST(StringUtf8, LettersAreCodePoints)
{
    const std::string text = "a\xc3\x84\xe2\x82\xac\xf0\x9f\x98\x80"; // a, Ä, €, U+1F600
    struct Step
    {
        std::uint64_t letter;
        std::size_t positionAfter;
    };
    const Step steps[] = {{0x61, 1}, {0xC4, 3}, {0x20AC, 6}, {0x1F600, 10}, {0, 10}};
    std::size_t position = 0;
    for (const Step &s : steps) {
        EXPECT_EQ(utils::getUTF8Letter(text.data(), text.size(), position), s.letter);
        EXPECT_EQ(position, s.positionAfter);
    }
    // Starting inside a letter skips its continuation bytes to the next one.
    position = 4;
    EXPECT_EQ(utils::getUTF8Letter(text.data(), text.size(), position), 0x1F600u);
    // A letter cut by the length keeps the bits it has.
    position = 1;
    EXPECT_EQ(utils::getUTF8Letter(text.data(), 2, position), 0x03u);
    EXPECT_EQ(position, 2u);
}
