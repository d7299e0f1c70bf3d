// Numbered code pages, the ANSI code page and the code-page list, on iconv.
#include "string/Codec.h"

#include "log/LogSource.h"
#include "string/CodecInternal.h"
#include "string/IconvConverter.h"

#include <boost/locale/encoding.hpp>

#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

struct CodePageRow
{
    unsigned int number;
    const char *iconvName;
    const char *description;
};

// The code pages this platform offers under their usual numbers; the list keeps those iconv
// can open both ways.
const CodePageRow codePageRows[] = {
    {437, "CP437", "OEM - United States"},
    {737, "CP737", "OEM - Greek 437G"},
    {775, "CP775", "OEM - Baltic"},
    {850, "CP850", "OEM - Multilingual Latin I"},
    {852, "CP852", "OEM - Latin II"},
    {855, "CP855", "OEM - Cyrillic"},
    {857, "CP857", "OEM - Turkish"},
    {860, "CP860", "OEM - Portuguese"},
    {861, "CP861", "OEM - Icelandic"},
    {862, "CP862", "OEM - Hebrew"},
    {863, "CP863", "OEM - Canadian French"},
    {864, "CP864", "OEM - Arabic"},
    {865, "CP865", "OEM - Nordic"},
    {866, "CP866", "OEM - Russian"},
    {869, "CP869", "OEM - Modern Greek"},
    {874, "CP874", "ANSI/OEM - Thai"},
    {932, "SHIFT_JIS", "ANSI/OEM - Japanese Shift-JIS"},
    {936, "GBK", "ANSI/OEM - Simplified Chinese GBK"},
    {949, "CP949", "ANSI/OEM - Korean (Unified Hangul Code)"},
    {950, "BIG5", "ANSI/OEM - Traditional Chinese Big5"},
    {1250, "CP1250", "ANSI - Central Europe"},
    {1251, "CP1251", "ANSI - Cyrillic"},
    {1252, "CP1252", "ANSI - Latin I"},
    {1253, "CP1253", "ANSI - Greek"},
    {1254, "CP1254", "ANSI - Turkish"},
    {1255, "CP1255", "ANSI - Hebrew"},
    {1256, "CP1256", "ANSI - Arabic"},
    {1257, "CP1257", "ANSI - Baltic"},
    {1258, "CP1258", "ANSI/OEM - Viet Nam"},
    {10000, "MACINTOSH", "MAC - Roman"},
    {20127, "ASCII", "US-ASCII"},
    {20866, "KOI8-R", "Russian - KOI8"},
    {21866, "KOI8-U", "Ukrainian - KOI8-U"},
    {28591, "ISO-8859-1", "ISO 8859-1 Latin I"},
    {28592, "ISO-8859-2", "ISO 8859-2 Central Europe"},
    {28593, "ISO-8859-3", "ISO 8859-3 Latin 3"},
    {28594, "ISO-8859-4", "ISO 8859-4 Baltic"},
    {28595, "ISO-8859-5", "ISO 8859-5 Cyrillic"},
    {28596, "ISO-8859-6", "ISO 8859-6 Arabic"},
    {28597, "ISO-8859-7", "ISO 8859-7 Greek"},
    {28598, "ISO-8859-8", "ISO 8859-8 Hebrew: Visual Ordering"},
    {28599, "ISO-8859-9", "ISO 8859-9 Latin 5"},
    {28603, "ISO-8859-13", "ISO 8859-13 Latin 7"},
    {28605, "ISO-8859-15", "ISO 8859-15 Latin 9"},
    {50220, "ISO-2022-JP", "ISO 2022 Japanese with no halfwidth Katakana"},
    {50225, "ISO-2022-KR", "ISO 2022 Korean"},
    {51932, "EUC-JP", "EUC - Japanese"},
    {51936, "EUC-CN", "EUC - Simplified Chinese"},
    {51949, "EUC-KR", "EUC - Korean"},
    {54936, "GB18030", "GB18030 Simplified Chinese (4 Byte)"},
    {65000, "UTF-7", "Unicode (UTF-7)"},
    {65001, "UTF-8", "Unicode (UTF-8)"},
};

const CodePageRow *codePageRow(unsigned int number)
{
    for (const CodePageRow &row : codePageRows) {
        if (row.number == number)
            return &row;
    }
    return nullptr;
}

// iconv's name for the platform's wide characters.
const char *const codecWideCode = "WCHAR_T";

const std::string &codecWideReplacement()
{
    static const std::string replacement = [] {
        const wchar_t unit = 0xFFFD;
        return std::string(reinterpret_cast<const char *>(&unit), sizeof unit);
    }();
    return replacement;
}

// The default character "?" as the target set writes it.
std::string codecNarrowReplacement(const char *iconvName)
{
    IconvConverter question(iconvName, "ASCII");
    std::string out;
    if (!question.convert("?", 1, 1, std::string(), out) || out.empty())
        return "?";
    return out;
}

SdkError codecToWide(const char *iconvName, const char *data, std::size_t len, std::wstring &out)
{
    IconvConverter converter(codecWideCode, iconvName);
    std::string bytes;
    if (!converter.isOpen() || !converter.convert(data, len, 1, codecWideReplacement(), bytes) || bytes.empty())
        return SdkError_InvalidArgument;
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(&wide[0], bytes.data(), wide.size() * sizeof(wchar_t));
    out = std::move(wide);
    return SdkError_Ok;
}

SdkError codecFromWide(const char *iconvName, const wchar_t *data, std::size_t len, std::string &out)
{
    IconvConverter converter(iconvName, codecWideCode);
    if (!converter.isOpen())
        return SdkError_InvalidArgument;
    std::string bytes;
    if (!converter.convert(reinterpret_cast<const char *>(data), len * sizeof(wchar_t), sizeof(wchar_t),
                           codecNarrowReplacement(iconvName), bytes))
        return SdkError_Failed;
    out = std::move(bytes);
    return SdkError_Ok;
}

// The codeset of the environment's locale, read once; plain ASCII (the C locale) means UTF-8.
const std::string &ansiCharset()
{
    static const std::string charset = [] {
        std::string name;
        if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
            if (const char *codeset = nl_langinfo_l(CODESET, locale))
                name = codeset;
            freelocale(locale);
        }
        if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
            name = "UTF-8";
        return name;
    }();
    return charset;
}

std::vector<utils::codec::CodePageInfo> &codePageList()
{
    static auto *list = new std::vector<utils::codec::CodePageInfo>;
    return *list;
}

} // namespace

namespace utils {
namespace codec {

SdkError codePage2Unicode(unsigned int codePage, const std::string &in, std::wstring &out)
{
    if (in.empty()) {
        out.clear();
        return SdkError_Ok;
    }
    const CodePageRow *row = codePageRow(codePage);
    if (!row)
        return SdkError_InvalidArgument;
    return codecToWide(row->iconvName, in.data(), in.size(), out);
}

SdkError codePage2Utf8(unsigned int codePage, const std::string &in, std::string &out)
{
    std::wstring wide;
    const SdkError result = codePage2Unicode(codePage, in, wide);
    if (result != SdkError_Ok)
        return result;
    return unicode2Utf8(wide.data(), wide.size(), out);
}

SdkError unicode2CodePage(const std::wstring &in, std::string &out, unsigned int codePage)
{
    if (in.empty()) {
        out.clear();
        return SdkError_Ok;
    }
    const CodePageRow *row = codePageRow(codePage);
    if (!row)
        return SdkError_InvalidArgument;
    return codecFromWide(row->iconvName, in.data(), in.size(), out);
}

SdkError utf82CodePage(const std::string &in, std::string &out, unsigned int codePage)
{
    const std::wstring wide = boost::locale::conv::utf_to_utf<wchar_t>(in, boost::locale::conv::skip);
    return unicode2CodePage(wide, out, codePage);
}

std::wstring ansi2Unicode(const char *data, std::size_t len)
{
    std::wstring out;
    if (!data || len == 0 || codecToWide(ansiCharset().c_str(), data, len, out) != SdkError_Ok)
        return std::wstring();
    return out;
}

std::string ansi2Utf8(const char *data, std::size_t len)
{
    return toUtf8String(ansi2Unicode(data, len));
}

std::string unicode2ANSI(const wchar_t *data, std::size_t len)
{
    std::string out;
    if (!data || len == 0 || codecFromWide(ansiCharset().c_str(), data, len, out) != SdkError_Ok)
        return std::string();
    return out;
}

std::string utf82ANSI(const char *data, std::size_t len)
{
    const std::wstring wide = utf8ToWideString(data, len);
    return unicode2ANSI(wide.data(), wide.size());
}

SdkError load()
{
    std::vector<CodePageInfo> &list = codePageList();
    if (list.capacity() < 256)
        list.reserve(256);
    for (const CodePageRow &row : codePageRows) {
        IconvConverter in(codecWideCode, row.iconvName);
        IconvConverter out(row.iconvName, codecWideCode);
        if (!in.isOpen() || !out.isOpen())
            continue;
        utils::codec::CodePageInfo info;
        info.codePage = row.number;
        info.name = std::to_string(row.number) + "  (" + row.description + ")";
        list.push_back(std::move(info));
    }
    return SdkError_Ok;
}

void unload()
{
    codePageList().clear();
}

std::vector<CodePageInfo> getAllCodePage()
{
    const std::vector<CodePageInfo> &list = codePageList();
    if (list.empty())
        UTILS_LOG(LogLevel_Warning, "Utils", "%s", "codec not loaded. call utils::codec::load() first");
    return list;
}

} // namespace codec
} // namespace utils
