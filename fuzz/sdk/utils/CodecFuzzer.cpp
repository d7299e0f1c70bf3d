// Arbitrary bytes through every CodecType and code page, both ways. Nothing may crash or read
// past a table; valid UTF-8 comes back unchanged from the Unicode forms and from code page
// 65001.
#include "log/LogMgr.h"
#include "string/Codec.h"
#include "string/EncodeDetect.h"

#include <boost/locale/encoding_utf.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The reference check, made by Boost and not by the codec under test: with the stop policy the
// conversion throws at the first malformed sequence, so returning at all means the bytes are
// valid. Empty input counts as valid.
bool isStrictUtf8(const char *data, size_t size)
{
    try {
        (void)boost::locale::conv::utf_to_utf<wchar_t>(data, data + size, boost::locale::conv::stop);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

const unsigned int fuzzCodePages[] = {936, 950, 932, 51949, 949, 1250, 1252, 1256, 1258, 437, 866, 20127, 28591,
                                      50220, 54936, 65000, 65001, 12345};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(LogLevel_Error + 1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    namespace codec = utils::codec;
    const char *data = reinterpret_cast<const char *>(bytes);
    const std::string input(data, size);
    // The same bytes read as wide units, whatever their values.
    std::wstring units(size / sizeof(wchar_t), L'\0');
    // Copying avoids reading the bytes through a wchar_t pointer they may not be aligned for. The
    // division drops the remainder: with a 4-byte wchar_t, 10 bytes give 2 units and the last 2
    // bytes go unused.
    if (!units.empty())
        std::memcpy(&units[0], data, units.size() * sizeof(wchar_t));

    (void)utils::isUTF8String(bytes, size);
    (void)utils::encodeDetect(bytes, size);

    for (int value : {0, 1, 2, 3, 4, 5, 6, 7, 8, 100, 255}) {
        const auto type = static_cast<utils::CodecType>(value);
        // Shared by the calls below, so a conversion may be handed a string still holding an
        // earlier result. Statuses are ignored, as arbitrary bytes may rightly be refused.
        std::string narrow;
        std::wstring wide;
        (void)codec::toUtf8(data, size, type, narrow);
        (void)codec::fromUtf8(data, size, type, narrow);
        (void)codec::toUnicode(data, size, type, wide);
        (void)codec::fromUnicode(units.data(), units.size(), type, narrow);
        (void)codec::internals::toUnicode(data, size, type, wide);
        (void)codec::internals::fromUnicode(units.data(), units.size(), type, narrow);
    }
    for (unsigned int codePage : fuzzCodePages) {
        std::string narrow;
        std::wstring wide;
        (void)codec::codePage2Unicode(codePage, input, wide);
        (void)codec::codePage2Utf8(codePage, input, narrow);
        (void)codec::unicode2CodePage(units, narrow, codePage);
        (void)codec::utf82CodePage(input, narrow, codePage);
    }
    std::string narrow;
    std::wstring wide;
    (void)codec::gbk2Utf8(data, size, narrow);
    (void)codec::utf82Gbk(data, size, narrow);
    (void)codec::gbk2Unicode(data, size, wide);
    (void)codec::unicode2Gbk(units.data(), units.size(), narrow);
    (void)codec::unicode2Utf8(units.data(), units.size(), narrow);
    (void)codec::ansi2Utf8(data, size);
    (void)codec::unicode2ANSI(units.data(), units.size());

    // Only valid UTF-8 has a known right answer to compare with. For example, the bytes C3 A9 must
    // become U+00E9 and then the same two bytes again.
    if (isStrictUtf8(data, size)) {
        std::wstring asWide;
        std::string back;
        if (codec::utf82Unicode(data, size, asWide) != SdkError_Ok
            || codec::unicode2Utf8(asWide.data(), asWide.size(), back) != SdkError_Ok || back != input)
            std::abort();
        // Equality for every valid text needs the ANSI encoding to be UTF-8 where this runs; a
        // single-byte code page would turn C3 A9 into one byte and abort.
        if (codec::utf82ANSI(data, size) != input)
            std::abort();
        std::wstring viaPage;
        if (codec::codePage2Unicode(65001, input, viaPage) != SdkError_Ok || viaPage != asWide)
            std::abort();
        // Here back already equals the input from the first round trip, so the status test
        // matters: a call that failed without touching back would pass the comparison alone.
        if (codec::unicode2CodePage(asWide, back, 65001) != SdkError_Ok || back != input)
            std::abort();
    }
    return 0;
}
