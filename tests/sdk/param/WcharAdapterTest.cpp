// Conversions between the 2-byte characters of property streams and this platform's wchar_t.
#include "string/WcharAdapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t wcharFailed = std::numeric_limits<std::size_t>::max();

std::string wcharUtf16Bytes(const std::u16string &text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

static_assert(sizeof(wchar_t) == 4, "these conversions are for 4-byte wchar_t");

TEST(WcharAdapterOwnBuffer, WidensAndNarrowsRoundTrip)
{
    WcharAdapter adapter;
    const std::string narrow = wcharUtf16Bytes(u"A\x1234\xffz");
    const auto *wide = reinterpret_cast<const wchar_t *>(adapter.Win2Linux(narrow.data(), 4));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), (std::wstring{L'A', wchar_t(0x1234), wchar_t(0xff), L'z'}));

    const std::wstring source{L'A', wchar_t(0x1234), wchar_t(0x12345), L'z'};
    const char *back = adapter.Linux2Win(source.data(), source.size());
    ASSERT_NE(back, nullptr);
    // Each character keeps its low two bytes, low byte first.
    EXPECT_EQ(std::string(back, 8), wcharUtf16Bytes(u"A\x1234\x2345z"));
    EXPECT_EQ(std::string(back + 8, 2), std::string(2, '\0'));
}

TEST(WcharAdapterOwnBuffer, GrowsForLongTextsAndEndsInAZeroCharacter)
{
    WcharAdapter adapter;
    const std::string longText = wcharUtf16Bytes(std::u16string(1000, u'q'));
    const auto *wide = reinterpret_cast<const wchar_t *>(adapter.Win2Linux(longText.data(), 1000));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), std::wstring(1000, L'q'));
    // A shorter text after a longer one: the rest was cleared.
    const auto *shortText = reinterpret_cast<const wchar_t *>(adapter.Win2Linux("x\0", 1));
    EXPECT_EQ(std::wstring(shortText), L"x");
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t *>(adapter.Win2Linux("", 0))), L"");
}

TEST(WcharAdapterOwnBuffer, NullSourceGivesNull)
{
    WcharAdapter adapter;
    EXPECT_EQ(adapter.Win2Linux(nullptr, 3), nullptr);
    EXPECT_EQ(adapter.Linux2Win(nullptr, 3), nullptr);
    EXPECT_EQ(adapter.Win2Linux("ab", std::numeric_limits<std::size_t>::max() / 2), nullptr);
}

TEST(WcharAdapterOwnBuffer, CopyHasItsOwnBuffer)
{
    WcharAdapter adapter;
    const auto *first = reinterpret_cast<const wchar_t *>(adapter.Win2Linux("a\0b\0", 2));
    WcharAdapter copy(adapter);
    copy.Win2Linux("z\0", 1);
    EXPECT_EQ(std::wstring(first), L"ab");
    WcharAdapter moved(std::move(copy));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t *>(moved.Win2Linux("m\0", 1))), L"m");
}

TEST(WcharAdapterCallerBuffer, ClearsTheBufferAndChecksItsSize)
{
    struct Case
    {
        const char *what;
        bool wide; // Win2Linux, else Linux2Win
        std::size_t count;
        std::size_t dstSize;
        std::size_t result;
    };
    const Case cases[] = {
        {"widen exactly fitting", true, 2, 8, 8},
        {"widen into a larger buffer", true, 2, 16, 8},
        {"widen one byte short", true, 2, 7, wcharFailed},
        {"narrow exactly fitting", false, 2, 4, 4},
        {"narrow one byte short", false, 2, 3, wcharFailed},
        {"nothing to convert", true, 0, 16, 0},
    };
    const std::string narrow = wcharUtf16Bytes(u"hi");
    const std::wstring wide = L"hi";
    for (const Case &c : cases) {
        std::vector<unsigned char> dst(c.dstSize, 0xaa);
        WcharAdapter adapter;
        const std::size_t n = c.wide ? adapter.Win2Linux(narrow.data(), c.count, dst.data(), dst.size())
                                     : adapter.Linux2Win(wide.data(), c.count, dst.data(), dst.size());
        EXPECT_EQ(n, c.result) << c.what;
        if (n == wcharFailed)
            continue;
        const std::string expected = c.wide ? std::string(reinterpret_cast<const char *>(wide.data()), n)
                                            : narrow.substr(0, n);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(dst.data()), n), expected) << c.what;
        for (std::size_t i = n; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0) << c.what << " byte " << i;
    }
}

TEST(WcharAdapterCallerBuffer, NullPointersFail)
{
    WcharAdapter adapter;
    char dst[8];
    EXPECT_EQ(adapter.Win2Linux(nullptr, 1, dst, sizeof dst), wcharFailed);
    EXPECT_EQ(adapter.Win2Linux("a\0", 1, nullptr, 8), wcharFailed);
    EXPECT_EQ(adapter.Linux2Win(nullptr, 1, dst, sizeof dst), wcharFailed);
    EXPECT_EQ(adapter.Linux2Win(L"a", 1, nullptr, 8), wcharFailed);
}
