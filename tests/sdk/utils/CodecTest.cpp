/*
 * Checks the conversions between byte encodings, UTF-8 and wide text, and the guessing of an
 * encoding from its bytes. Named sets are compared with fixture files in all four directions,
 * numbered code pages with short literals. The two families treat bad input differently: named
 * sets drop what does not convert, code pages put a substitute in its place. Most tests run on
 * CapturedLogTest, because whether a refusal is logged is part of the expected behaviour. The code
 * page list is state shared by all tests in the process, so a test that unloads it has to load it
 * again.
 */
#include "LogCapture.h"

#include "UtilsStartup.h"
#include "log/LogSource.h"
#include "string/Codec.h"
#include "string/EncodeDetect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace utils;
using namespace utils::codec;

namespace {

// A file that cannot be opened marks the test as failed, but reading goes on and returns an empty
// string. Binary mode keeps the encoded bytes from being altered as text.
std::string readFixture(const std::string &name)
{
    std::ifstream in(std::string(ZT_SDK_UTILS_TEST_DATA) + "/codec/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Relies on utf82Unicode(), which is itself under test. Expected values built here are thus only
// as good as that conversion, which WhatDoesNotConvertIsDropped and NumberedCodePages check
// against literals.
std::wstring wideOf(const std::string &utf8)
{
    std::wstring wide;
    EXPECT_EQ(utf82Unicode(utf8.data(), utf8.size(), wide), SdkError_Ok);
    return wide;
}

std::string utf8Of(const std::wstring &wide)
{
    std::string utf8;
    EXPECT_EQ(unicode2Utf8(wide.data(), wide.size(), utf8), SdkError_Ok);
    return utf8;
}

// Counts instead of searching, because a second load lists each code page twice and the tests must
// see that.
int countCodePage(const std::vector<CodePageInfo> &list, unsigned int number)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [&](const CodePageInfo &info) { return info.codePage == number; }));
}

} // namespace

using CodecTest = CapturedLogTest;

TEST_F(CodecTest, NamedSetsMatchTheIconvFixtures)
{
    struct Case
    {
        CodecType type;
        const char *file;
    };
    const Case cases[] = {
        {GBK, "gbk"}, {BIG5, "big5"}, {SHIFT_JIS, "shift_jis"}, {EUC_KR, "euc-kr"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string encoded = readFixture(std::string(c.file) + ".txt");
        const std::string utf8 = readFixture(std::string(c.file) + ".utf8.txt");
        // Shared by the conversions below without being cleared, so the comparisons also show that
        // each call replaces the old content and does not append.
        std::string out;
        ASSERT_EQ(toUtf8(encoded.data(), encoded.size(), c.type, out), SdkError_Ok);
        EXPECT_EQ(out, utf8);
        ASSERT_EQ(fromUtf8(utf8.data(), utf8.size(), c.type, out), SdkError_Ok);
        EXPECT_EQ(out, encoded);
        std::wstring wide;
        ASSERT_EQ(toUnicode(encoded.data(), encoded.size(), c.type, wide), SdkError_Ok);
        EXPECT_EQ(wide, wideOf(utf8));
        ASSERT_EQ(fromUnicode(wide.data(), wide.size(), c.type, out), SdkError_Ok);
        EXPECT_EQ(out, encoded);
    }
    // Conversions that succeed must not log anything.
    EXPECT_TRUE(capturedTexts().empty());
}

// The functions with GBK in their names must give the same results as the general ones called with
// the type GBK, so they are held against the same fixture.
TEST_F(CodecTest, GbkShortcutsAgreeWithTheFixture)
{
    const std::string gbk = readFixture("gbk.txt");
    const std::string utf8 = readFixture("gbk.utf8.txt");
    const std::wstring wide = wideOf(utf8);
    std::string narrow;
    std::wstring wideOut;
    ASSERT_EQ(gbk2Utf8(gbk.data(), gbk.size(), narrow), SdkError_Ok);
    EXPECT_EQ(narrow, utf8);
    ASSERT_EQ(utf82Gbk(utf8.data(), utf8.size(), narrow), SdkError_Ok);
    EXPECT_EQ(narrow, gbk);
    ASSERT_EQ(gbk2Unicode(gbk.data(), gbk.size(), wideOut), SdkError_Ok);
    EXPECT_EQ(wideOut, wide);
    ASSERT_EQ(unicode2Gbk(wide.data(), wide.size(), narrow), SdkError_Ok);
    EXPECT_EQ(narrow, gbk);
}

TEST_F(CodecTest, WhatDoesNotConvertIsDropped)
{
    std::string out = "kept";
    // 0x81 0x20 is no GBK character, nor is a lone lead byte at the end.
    const std::string badGbk = std::string("\xD6\xD0") + "\x81\x20" + "A\x81";
    // D6 D0 becomes the three bytes E4 B8 AD. After it only 0x81 is dropped: the 0x20 behind it
    // survives as a blank, then comes 'A', and the lead byte at the end disappears. The call still
    // reports SdkError_Ok, so a caller cannot tell that something was lost.
    ASSERT_EQ(gbk2Utf8(badGbk.data(), badGbk.size(), out), SdkError_Ok);
    EXPECT_EQ(out, "\xE4\xB8\xAD A");
    ASSERT_EQ(toUtf8(badGbk.data(), badGbk.size(), GBK, out), SdkError_Ok);
    EXPECT_EQ(out, "\xE4\xB8\xAD A");

    // A character GBK does not have.
    const std::wstring arabic = L"a\u0627b";
    ASSERT_EQ(fromUnicode(arabic.data(), arabic.size(), GBK, out), SdkError_Ok);
    EXPECT_EQ(out, "ab");

    // Ill-formed UTF-8 and a lone surrogate are dropped between the Unicode forms.
    std::wstring wide;
    // The literal is split because 'b' is a hexadecimal digit and would otherwise become part of
    // the escape before it.
    ASSERT_EQ(utf82Unicode("a\x80" "b\xFF", 4, wide), SdkError_Ok);
    EXPECT_EQ(wide, L"ab");
    const wchar_t withSurrogate[] = {L'x', static_cast<wchar_t>(0xD800), L'y'};
    ASSERT_EQ(unicode2Utf8(withSurrogate, 3, out), SdkError_Ok);
    EXPECT_EQ(out, "xy");
    EXPECT_TRUE(capturedTexts().empty());
}

// Empty input is a success and clears the output. A refused call, in contrast, leaves the old
// content in place, so callers can tell the two apart by the code.
TEST_F(CodecTest, EmptyInputGivesEmptyOutput)
{
    std::string out = "old";
    EXPECT_EQ(toUtf8("x", 0, GBK, out), SdkError_Ok);
    EXPECT_EQ(out, "");
    std::wstring wide = L"old";
    EXPECT_EQ(codePage2Unicode(936, std::string(), wide), SdkError_Ok);
    EXPECT_EQ(wide, L"");
    out = "old";
    EXPECT_EQ(unicode2CodePage(std::wstring(), out, 936), SdkError_Ok);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ansi2Unicode("x", 0), L"");
    // A null pointer gives an empty result even when the length is not 0.
    EXPECT_EQ(unicode2ANSI(nullptr, 3), "");
}

TEST_F(CodecTest, ArabicTableBothWays)
{
    std::wstring wide;
    // 0x41 is ASCII, 0x80 has no character and is skipped, and 0xC2 maps to U+0654.
    ASSERT_EQ(toUnicode("\x41\x80\xC2", 3, ARABIC_8BIT, wide), SdkError_Ok);
    EXPECT_EQ(wide, std::wstring(L"\u0041\u0654"));
    // Of the five bytes only the last gives a character, the wide zero. It counts because the
    // length is passed explicitly, and the expected string is built with a length for the same
    // reason.
    ASSERT_EQ(toUnicode("\xCB\xD4\xFE\xFF\x00", 5, ARABIC_8BIT, wide), SdkError_Ok);
    EXPECT_EQ(wide, std::wstring(1, L'\0')) << "bytes without a character give nothing";

    struct Case
    {
        const char *name;
        std::wstring text;
        std::string bytes;
    };
    // Where two bytes stand for one character, the way back has to settle on one of them: U+0654
    // is written as C2 and U+066C as DA. Characters outside the table are dropped, so the last row
    // gives an empty text with SdkError_Ok.
    const Case cases[] = {
        {"first of two bytes", L"\u0654", "\xC2"},
        {"U+066C at DA, not F9", L"\u066C", "\xDA"},
        {"ASCII stays below 0x80", L"!(+", "!(+"},
        {"table ends", L"\u0640\u00B7", "\x81\xFD"},
        {"not in the table", L"\u4E2D", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "old";
        ASSERT_EQ(fromUnicode(c.text.data(), c.text.size(), ARABIC_8BIT, out), SdkError_Ok);
        EXPECT_EQ(out, c.bytes);
    }
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(CodecTest, SpecialAndUnknownSetsAreRefused)
{
    struct Case
    {
        const char *name;
        SdkError code;
        std::string line; // empty: none
        // The lambdas hold out and wide by reference, so the two checks after the loop see whether
        // one of the refused calls wrote to them.
        std::function<SdkError()> call;
    };
    std::string out = "old";
    std::wstring wide = L"old";
    const wchar_t ab[] = {L'A', L'B'};
    // The start of the expected log line as a regular expression; each row adds the function name
    // and, where it matters, the dumped input.
    const std::string unknown = R"(\(Codec\.cpp:\d+\) utils::codec::)";
    // Refusals differ in code and in logging. For toUtf8() and fromUtf8(), UNICODE and ARABIC_8BIT
    // are turned down without a line, whereas toUnicode() and fromUnicode() log UNICODE. The
    // internals functions never log here, and they refuse ARABIC_8BIT although the public
    // toUnicode() converts it.
    const Case cases[] = {
        {"toUtf8 UNICODE", SdkError_InvalidArgument, "", [&] { return toUtf8("AB", 2, UNICODE, out); }},
        {"fromUtf8 UNICODE", SdkError_InvalidArgument, "", [&] { return fromUtf8("AB", 2, UNICODE, out); }},
        {"toUtf8 ARABIC_8BIT", SdkError_NotSupported, "", [&] { return toUtf8("AB", 2, ARABIC_8BIT, out); }},
        {"fromUtf8 ARABIC_8BIT", SdkError_NotSupported, "", [&] { return fromUtf8("AB", 2, ARABIC_8BIT, out); }},
        {"toUtf8 UNICODE_BE", SdkError_InvalidArgument,
         unknown + "toUtf8 error: .*UNICODE_BE, src\\(hex\\) = 41 42", [&] { return toUtf8("AB", 2, UNICODE_BE, out); }},
        {"toUnicode UNICODE", SdkError_InvalidArgument,
         unknown + "toUnicode error: .*UNICODE, src\\(hex\\) = 41 42", [&] { return toUnicode("AB", 2, UNICODE, wide); }},
        {"toUnicode UNICODE_BE", SdkError_InvalidArgument,
         unknown + "toUnicode error: .*UNICODE_BE, src\\(hex\\) = 41 42", [&] { return toUnicode("AB", 2, UNICODE_BE, wide); }},
        // Wide input is dumped in its 4-byte units.
        {"fromUnicode UNICODE", SdkError_InvalidArgument,
         unknown + "fromUnicode error: .*UNICODE, src\\(hex\\) = 41 00 00 00 42 00 00 00",
         [&] { return fromUnicode(ab, 2, UNICODE, out); }},
        {"toUtf8 UNKNOWN", SdkError_InvalidArgument, unknown + "toUtf8 error: .*", [&] { return toUtf8("AB", 2, UNKNOWN, out); }},
        {"toUnicode 8", SdkError_InvalidArgument, unknown + "toUnicode error: .*",
         [&] { return toUnicode("AB", 2, static_cast<CodecType>(8), wide); }},
        {"fromUnicode UNKNOWN", SdkError_InvalidArgument, unknown + "fromUnicode error: .*",
         [&] { return fromUnicode(ab, 2, UNKNOWN, out); }},
        {"internals ARABIC_8BIT by name", SdkError_InvalidArgument, "",
         [&] { return internals::toUnicode("AB", 2, ARABIC_8BIT, wide); }},
        {"internals UNICODE", SdkError_InvalidArgument, "", [&] { return internals::fromUnicode(ab, 2, UNICODE, out); }},
        {"internals UNKNOWN", SdkError_InvalidArgument, "", [&] { return internals::toUnicode("AB", 2, UNKNOWN, wide); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from the previous row would otherwise be counted for this one.
        captureRecord().clear();
        EXPECT_EQ(c.call(), c.code);
        if (c.line.empty())
            EXPECT_TRUE(capturedTexts().empty());
        else
            EXPECT_EQ(countMatching(c.line), 1) << (capturedTexts().empty() ? "no line" : capturedTexts()[0]);
    }
    EXPECT_EQ(out, "old");
    EXPECT_EQ(wide, L"old");

    // The internals function does work for an ordinary set, so the refusals above come from the
    // type and not from the way it is called.
    ASSERT_EQ(internals::toUnicode("\xD6\xD0", 2, GBK, wide), SdkError_Ok);
    EXPECT_EQ(wide, L"\u4E2D");
}

TEST_F(CodecTest, NumberedCodePages)
{
    struct Case
    {
        unsigned int codePage;
        std::string bytes;
        std::wstring text;
    };
    // Each row is taken through four conversions: bytes to wide text and back, then UTF-8 to bytes
    // and back. In code page 1252, for example, 80 E9 is U+20AC followed by U+00E9.
    const Case cases[] = {
        {936, "\xD6\xD0", L"\u4E2D"},
        {950, "\xA4\xA4", L"\u4E2D"},
        {932, "\x82\xA0", L"\u3042"},
        {51949, "\xB0\xA1", L"\uAC00"},
        {1252, "\x80\xE9", L"\u20AC\u00E9"},
        {1251, "\xC0", L"\u0410"},
        {65001, "\xE2\x82\xAC", L"\u20AC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        std::wstring wide;
        ASSERT_EQ(codePage2Unicode(c.codePage, c.bytes, wide), SdkError_Ok);
        EXPECT_EQ(wide, c.text);
        std::string narrow;
        ASSERT_EQ(unicode2CodePage(c.text, narrow, c.codePage), SdkError_Ok);
        EXPECT_EQ(narrow, c.bytes);
        ASSERT_EQ(utf82CodePage(utf8Of(c.text), narrow, c.codePage), SdkError_Ok);
        EXPECT_EQ(narrow, c.bytes);
        ASSERT_EQ(codePage2Utf8(c.codePage, c.bytes, narrow), SdkError_Ok);
        EXPECT_EQ(narrow, utf8Of(c.text));
    }

    // An unknown number is refused and the outputs keep their old content.
    std::wstring wide = L"old";
    std::string narrow = "old";
    EXPECT_EQ(codePage2Unicode(12345, "abc", wide), SdkError_InvalidArgument);
    EXPECT_EQ(unicode2CodePage(L"abc", narrow, 12345), SdkError_InvalidArgument);
    EXPECT_EQ(codePage2Utf8(12345, "abc", narrow), SdkError_InvalidArgument);
    EXPECT_EQ(wide, L"old");
    EXPECT_EQ(narrow, "old");

    // What does not read becomes U+FFFD; what does not fit, the default character.
    ASSERT_EQ(codePage2Unicode(65001, "a\xFF" "b", wide), SdkError_Ok);
    EXPECT_EQ(wide, L"a\uFFFDb");
    // U+4E2D has no place in code page 1252 and comes out as '?', so the length stays at three
    // characters. The named sets would have dropped it.
    ASSERT_EQ(unicode2CodePage(L"a\u4E2Db", narrow, 1252), SdkError_Ok);
    EXPECT_EQ(narrow, "a?b");
}

// The ANSI functions depend on the locale of the process. These expectations hold where that
// locale's encoding is UTF-8, so the text passes through unchanged.
TEST_F(CodecTest, AnsiIsUtf8InThePlainLocale)
{
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD";
    EXPECT_EQ(utf82ANSI(utf8.data(), utf8.size()), utf8);
    EXPECT_EQ(ansi2Utf8(utf8.data(), utf8.size()), utf8);
    EXPECT_EQ(ansi2Unicode(utf8.data(), utf8.size()), wideOf(utf8));
    const std::wstring wide = wideOf(utf8);
    EXPECT_EQ(unicode2ANSI(wide.data(), wide.size()), utf8);
    // The lone lead byte at the end is no complete character and is dropped.
    EXPECT_EQ(utf82ANSI("a\xC3", 2), "a");
}

TEST_F(CodecTest, CodePageListFollowsLoadAndUnload)
{
    // utils::load has listed the code pages once.
    std::vector<CodePageInfo> list = getAllCodePage();
    for (unsigned int number : {936u, 950u, 932u, 51949u, 1250u, 1258u, 65001u})
        EXPECT_EQ(countCodePage(list, number), 1) << number;
    // The name begins with the number and blanks after it, and code that shows or parses the list
    // may depend on this form.
    const auto gbk = std::find_if(list.begin(), list.end(), [](const CodePageInfo &i) { return i.codePage == 936; });
    ASSERT_NE(gbk, list.end());
    EXPECT_EQ(gbk->name.substr(0, 5), "936  ");

    // load() appends to the list and does not check for an earlier load, yet it answers
    // SdkError_Ok. Each further call therefore adds another full set.
    EXPECT_EQ(codec::load(), SdkError_Ok);
    list = getAllCodePage();
    EXPECT_EQ(countCodePage(list, 936), 2) << "a second load lists every code page twice";

    // One unload() empties the list however often it was loaded. Asking for the list afterwards
    // gives nothing and logs a hint to call load().
    codec::unload();
    EXPECT_TRUE(getAllCodePage().empty());
    EXPECT_EQ(countMatching(R"(\(CodePages\.cpp:\d+\) codec not loaded\. call utils::codec::load\(\) first)"), 1);
    // Restores the list with each page once, as later tests in the same process expect it.
    codec::load();
}

TEST_F(CodecTest, LoggerWritesWideTextAsUtf8)
{
    {
        Logger line(LogLevel_Info, "Utils");
        line.write(L"\u4E2D=").write(std::wstring(L"x\u00E9"));
        line.write(static_cast<const wchar_t *>(nullptr));
    }
    // The block above ends the Logger's life before this check. Its writes come out as one line,
    // to which the null pointer adds nothing.
    EXPECT_EQ(capturedTexts(), std::vector<std::string>{"\xE4\xB8\xAD=x\xC3\xA9"});
}

TEST(EncodeDetectTest, Utf8Test)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        bool utf8;
    };
    // The test looks at lead bytes and lengths and is no strict validation. A following byte only
    // has to be 0x80 or higher, so C3 C3 passes although C3 is itself a lead byte. Six-byte and
    // overlong forms pass as well, and after a byte-order mark the rest is not looked at.
    const Case cases[] = {
        {"empty", "", true},
        {"byte-order mark then anything", "\xEF\xBB\xBF\xFF\x80", true},
        {"two lead bytes", "\xC3\xC3", true},
        {"lone lead byte", "\xC3", false},
        {"lone continuation byte", "\x80", false},
        {"FE", "a\xFE", false},
        {"three-byte character", "\xE4\xB8\xAD", true},
        {"three-byte lead, two bytes left", "\xE4\xB8", false},
        {"following byte below 0x80", "\xE4\x41\xAD", false},
        {"six-byte form", "\xFC\x80\x80\x80\x80\x80", true},
        {"overlong passes", "\xC0\x80", true},
        {"ASCII", "plain text", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUTF8String(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size()), c.utf8);
    }
}

TEST(EncodeDetectTest, DetectsByMarkOrUtf8Test)
{
    struct Case
    {
        std::string bytes;
        CodecType type;
    };
    // A byte-order mark decides first. Without one, fewer than three bytes are never judged: "ab"
    // is UNKNOWN and "abc" is UTF8. D6 D0 CE C4 reads as two pairs of lead and following byte and
    // so counts as UTF8, while the 0x41 after D6 makes the shorter row fail.
    const Case cases[] = {
        {"\xFF\xFE", UNICODE},       {"\xFE\xFF", UNICODE_BE},       {"ab", UNKNOWN},
        {"abc", UTF8},               {"a", UNKNOWN},                 {"", UNKNOWN},
        {"\xD6\x41\xCE", UNKNOWN}, {"\xD6\xD0\xCE\xC4", UTF8}, {"\xFF\xFE\x41\x00", UNICODE}, {"\xEF\xBB\xBF", UTF8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(encodeDetect(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size()), c.type);
    }
}
