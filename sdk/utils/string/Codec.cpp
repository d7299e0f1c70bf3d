/*
 * Converts text between named character sets, UTF-8 and wide strings. Each status-returning
 * conversion treats a null pointer as empty input, notes which bytes an error line would show, and
 * passes the Boost.Locale call as a lambda to codecRun, which turns exceptions into error codes
 * and fills the output only on success. The single-byte Arabic set is the exception: the outer
 * toUnicode and fromUnicode serve it from a table here. The string-returning helpers at the end
 * wrap these functions and turn a failure into an empty string.
 */
#include "string/Codec.h"

#include "log/LogSource.h"
#include "string/CodecInternal.h"
#include "string/StringUtils.h"

#include <boost/locale/encoding.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

namespace conv = boost::locale::conv;

namespace {

// Indexed by the CodecType number, so the order must follow the enum: SHIFT_JIS is 3 and picks
// "Shift-JIS".
const char *const codecNames[8] = {"GBK", "UTF-8", "BIG5", "Shift-JIS", "EUC-KR", "UNICODE", "UNICODE_BE", ""};

// The set's name for the converter. The names of 5, 6 and 7 stand for no set the converter is
// meant to know; iconv would take "UNICODE" and the empty name (the locale's set) as its own,
// so they are refused here as unknown.
std::string codecCharset(utils::CodecType type)
{
    // Has to come before the lookup: UNKNOWN is 255 and would read far past the eight names. The
    // exception carries the number into the error line.
    if (type >= sizeof codecNames / sizeof codecNames[0])
        throw conv::invalid_charset_error("CodecType " + std::to_string(static_cast<int>(type)));
    const std::string name = codecNames[type];
    if (name.empty() || name == "UNICODE" || name == "UNICODE_BE")
        throw conv::invalid_charset_error(name);
    return name;
}

// Bytes 0x00 to 0x7F stand for themselves; 0 in the upper half marks a byte without a character.
const char16_t arabicUpperHalf[128] = {
    0x0000, 0x0640, 0x0627, 0x0622, 0x0628, 0x067B, 0x0680, 0x067E, 0x06A6, 0x062A, 0x0629, 0x067F, 0x0679, 0x067A, 0x062B, 0x062C, // 80
    0x0684, 0x0683, 0x0686, 0x0687, 0x062D, 0x062E, 0x062F, 0x068C, 0x0688, 0x068F, 0x068D, 0x0630, 0x0631, 0x0691, 0x0699, 0x0632, // 90
    0x0698, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x06AA, 0x06A9, 0x06AF, 0x06B3, 0x06B1, // A0
    0x0644, 0x0645, 0x0646, 0x06BA, 0x06BB, 0x0648, 0x06C4, 0x0647, 0x06BE, 0x0621, 0x0649, 0x0620, 0x06D3, 0x06D2, 0x064E, 0x0650, // B0
    0x064F, 0x0657, 0x0654, 0x0655, 0x0654, 0x065F, 0x0651, 0x0653, 0x06E1, 0x0670, 0x0656, 0x0000, 0x2026, 0x0614, 0x060C, 0x0610, // C0
    0x0613, 0x0612, 0x0611, 0x08D7, 0x0000, 0x06D9, 0x06DA, 0x06E2, 0x0601, 0x066A, 0x066C, 0x066B, 0x06F0, 0x06F1, 0x06F2, 0x06F3, // D0
    0x06F4, 0x06F5, 0x06F6, 0x06F7, 0x06F8, 0x06F9, 0x0021, 0x201C, 0x201D, 0x2018, 0x2019, 0x0028, 0x0029, 0x066D, 0x002B, 0x00EF, // E0
    0x002D, 0x002F, 0x061B, 0x003A, 0x061F, 0x003D, 0x06D4, 0x06DD, 0x25CF, 0x066C, 0x00FA, 0x00FB, 0x25CC, 0x00B7, 0x0000, 0x0000, // F0
};

// Cannot reject input: a byte without a character, such as 0xCB, is dropped, so the result may be
// shorter than len. For 0x82 the index is 0x82 - 0x80 = 2, which gives U+0627.
std::wstring arabicToWide(const char *data, std::size_t len)
{
    std::wstring out;
    out.reserve(len);
    for (std::size_t i = 0; i < len; ++i) {
        // Where char is signed, an upper-half byte is negative; without this cast it would pass
        // the test below as ASCII.
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80)
            out.push_back(static_cast<wchar_t>(byte));
        else if (arabicUpperHalf[byte - 0x80])
            out.push_back(static_cast<wchar_t>(arabicUpperHalf[byte - 0x80]));
    }
    return out;
}

// Where the table is many-to-one the first byte wins.
std::string arabicFromWide(const wchar_t *data, std::size_t len)
{
    std::string out;
    for (std::size_t i = 0; i < len; ++i) {
        const wchar_t unit = data[i];
        // wchar_t may be signed, so the lower bound keeps negative units out. ASCII is taken here
        // before the table is searched, so the "!" read from byte 0xE6 goes back as 0x21 and a
        // round trip need not restore the same bytes.
        if (unit >= 0 && unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // A linear search from the lowest byte up. U+0654 stands at both 0xC2 and 0xC4 and is
        // written as 0xC2; a unit found nowhere adds nothing to the output.
        for (int k = 0; k < 128; ++k) {
            if (arabicUpperHalf[k] && static_cast<wchar_t>(arabicUpperHalf[k]) == unit) {
                out.push_back(static_cast<char>(0x80 + k));
                break;
            }
        }
    }
    return out;
}

// What an error line shows of the input: the bytes, wide input in its 4-byte units.
struct CodecSource
{
    // Borrowed from the caller, so it must stay valid until codecRun returns.
    const void *data;
    std::size_t bytes;
};

// The cap shortens only what an error line shows, never what is converted.
CodecSource codecNarrowSource(const char *data, std::size_t len, std::size_t cap = SIZE_MAX)
{
    return {data, std::min(len, cap)};
}

CodecSource codecWideSource(const wchar_t *data, std::size_t len, std::size_t cap = SIZE_MAX)
{
    // The cap counts wide units and is applied before the change to bytes: 300 units with a cap of
    // 100 and a 4-byte wchar_t give 400 bytes.
    return {data, std::min(len, cap) * sizeof(wchar_t)};
}

// Runs one conversion; an unknown set answers 0x210001, any other failure 1.
template <typename Out, typename Convert>
SdkError codecRun(const char *operation, CodecSource source, bool logs, Out &out, Convert convert)
{
    SdkError code = SdkError_Ok;
    try {
        // Converting into a local first leaves out untouched when convert throws, and lets the
        // input point into out's own buffer.
        Out result = convert();
        out = std::move(result);
        return SdkError_Ok;
    } catch (const conv::invalid_charset_error &e) {
        // This handler must stay ahead of the general one: invalid_charset_error derives from
        // std::exception and would otherwise be reported as SdkError_Failed.
        code = SdkError_InvalidArgument;
        if (logs)
            UTILS_LOG(LogLevel_Error, "Utils", "%s error: %s, src(hex) = %s", operation, e.what(),
                      utils::dumpToHexString(source.data, source.bytes, ' ').c_str());
    } catch (const std::exception &e) {
        // Bad characters do not lead here, since the conversions pass conv::skip and drop them;
        // this is for failures such as running out of memory.
        code = SdkError_Failed;
        if (logs)
            UTILS_LOG(LogLevel_Error, "Utils", "%s error: %s, src(hex) = %s", operation, e.what(),
                      utils::dumpToHexString(source.data, source.bytes, ' ').c_str());
    }
    return code;
}

// Counted in input units. The functions for a fixed pair of encodings pass it; those taking a
// CodecType dump their whole input.
constexpr std::size_t codecDumpCap = 100;

} // namespace

namespace utils {
namespace codec {

SdkError toUtf8(const char *data, std::size_t len, CodecType from, std::string &out)
{
    // These two values return before codecRun and so leave no error line. UNICODE_BE is not caught
    // here: codecCharset refuses it, with the same code as UNICODE but with a line.
    if (from == UNICODE)
        return SdkError_InvalidArgument;
    if (from == ARABIC_8BIT)
        return SdkError_NotSupported;
    // A null pointer counts as empty text whatever length came with it. The set is still looked
    // up, so an unknown one fails even then.
    if (!data)
        len = 0;
    // codecCharset is called inside the lambda so that its exception is raised within codecRun's
    // try block.
    return codecRun("utils::codec::toUtf8", codecNarrowSource(data, len), true, out,
                    [&] { return conv::to_utf<char>(data, data + len, codecCharset(from), conv::skip); });
}

SdkError fromUtf8(const char *data, std::size_t len, CodecType to, std::string &out)
{
    if (to == UNICODE)
        return SdkError_InvalidArgument;
    if (to == ARABIC_8BIT)
        return SdkError_NotSupported;
    if (!data)
        len = 0;
    // Characters the target set lacks are dropped, not replaced, so success does not mean that the
    // whole text survived.
    return codecRun("utils::codec::fromUtf8", codecNarrowSource(data, len), true, out,
                    [&] { return conv::from_utf<char>(data, data + len, codecCharset(to), conv::skip); });
}

SdkError toUnicode(const char *data, std::size_t len, CodecType from, std::wstring &out)
{
    if (!data)
        len = 0;
    // Must branch off before codecRun, because codecCharset refuses this value. The null check
    // above has already run, so a null input gives an empty string here too.
    if (from == ARABIC_8BIT) {
        out = arabicToWide(data, len);
        return SdkError_Ok;
    }
    return codecRun("utils::codec::toUnicode", codecNarrowSource(data, len), true, out,
                    [&] { return conv::to_utf<wchar_t>(data, data + len, codecCharset(from), conv::skip); });
}

SdkError fromUnicode(const wchar_t *data, std::size_t len, CodecType to, std::string &out)
{
    if (!data)
        len = 0;
    // The table search returns SdkError_Ok even when it had to drop characters.
    if (to == ARABIC_8BIT) {
        out = arabicFromWide(data, len);
        return SdkError_Ok;
    }
    return codecRun("utils::codec::fromUnicode", codecWideSource(data, len), true, out,
                    [&] { return conv::from_utf<wchar_t>(data, data + len, codecCharset(to), conv::skip); });
}

namespace internals {

// Has the signature of the outer toUnicode but no table branch, so ARABIC_8BIT ends in
// codecCharset's refusal and returns SdkError_InvalidArgument.
SdkError toUnicode(const char *data, std::size_t len, CodecType from, std::wstring &out)
{
    if (!data)
        len = 0;
    return codecRun("", codecNarrowSource(data, len), false, out,
                    [&] { return conv::to_utf<wchar_t>(data, data + len, codecCharset(from), conv::skip); });
}

SdkError fromUnicode(const wchar_t *data, std::size_t len, CodecType to, std::string &out)
{
    if (!data)
        len = 0;
    // The empty operation name is never printed, because logs is false.
    return codecRun("", codecWideSource(data, len), false, out,
                    [&] { return conv::from_utf<wchar_t>(data, data + len, codecCharset(to), conv::skip); });
}

} // namespace internals

SdkError unicode2Utf8(const wchar_t *data, std::size_t len, std::string &out)
{
    if (!data)
        len = 0;
    // Both sides are Unicode, so no set name is looked up and the unknown-set result cannot occur.
    return codecRun("utils::codec::unicode2Utf8", codecWideSource(data, len, codecDumpCap), true, out,
                    [&] { return conv::utf_to_utf<char>(data, data + len, conv::skip); });
}

SdkError utf82Unicode(const char *data, std::size_t len, std::wstring &out)
{
    if (!data)
        len = 0;
    return codecRun("utils::codec::utf82Unicode", codecNarrowSource(data, len, codecDumpCap), true, out,
                    [&] { return conv::utf_to_utf<wchar_t>(data, data + len, conv::skip); });
}

SdkError gbk2Utf8(const char *data, std::size_t len, std::string &out)
{
    if (!data)
        len = 0;
    // between takes the target set before the source set, the reverse of the order in this
    // function's name.
    return codecRun("utils::codec::gbk2Utf8", codecNarrowSource(data, len, codecDumpCap), true, out,
                    [&] { return conv::between(data, data + len, "UTF-8", "GBK", conv::skip); });
}

SdkError utf82Gbk(const char *data, std::size_t len, std::string &out)
{
    if (!data)
        len = 0;
    return codecRun("utils::codec::utf82Gbk", codecNarrowSource(data, len, codecDumpCap), true, out,
                    [&] { return conv::between(data, data + len, "GBK", "UTF-8", conv::skip); });
}

// Goes through UTF-8 in two steps, GBK to UTF-8 and then UTF-8 to wide, both inside one codecRun,
// so a failure in either leaves out unchanged.
SdkError gbk2Unicode(const char *data, std::size_t len, std::wstring &out)
{
    if (!data)
        len = 0;
    return codecRun("utils::codec::gbk2Unicode", codecNarrowSource(data, len, codecDumpCap), true, out, [&] {
        return conv::utf_to_utf<wchar_t>(conv::to_utf<char>(data, data + len, "GBK", conv::skip), conv::skip);
    });
}

SdkError unicode2Gbk(const wchar_t *data, std::size_t len, std::string &out)
{
    if (!data)
        len = 0;
    return codecRun("utils::codec::unicode2Gbk", codecWideSource(data, len, codecDumpCap), true, out, [&] {
        // The same two steps backwards; a character that GBK lacks is dropped in the second.
        return conv::from_utf<char>(conv::utf_to_utf<char>(data, data + len, conv::skip), "GBK", conv::skip);
    });
}

// An empty result can mean empty text or a failed conversion; a caller that must tell them apart
// needs unicode2Utf8.
std::string toUtf8String(const std::wstring &text)
{
    std::string out;
    return unicode2Utf8(text.data(), text.size(), out) == SdkError_Ok ? out : std::string();
}

std::wstring toWideString(const std::string &text)
{
    // Passes the size along, so embedded NULs are converted like other characters.
    return utf8ToWideString(text.data(), text.size());
}

std::wstring utf8ToWideString(const char *data, std::size_t len)
{
    std::wstring out;
    return utf82Unicode(data, len, out) == SdkError_Ok ? out : std::wstring();
}

std::wstring gbkToWideString(const char *data, std::size_t len)
{
    std::wstring out;
    return gbk2Unicode(data, len, out) == SdkError_Ok ? out : std::wstring();
}

std::string wideToGbkString(const std::wstring &text)
{
    std::string out;
    return unicode2Gbk(text.data(), text.size(), out) == SdkError_Ok ? out : std::string();
}

} // namespace codec
} // namespace utils
