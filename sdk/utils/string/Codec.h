#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "string/CodePageInfo.h"
#include "string/CodecType.h"

#include <cstddef>
#include <string>
#include <vector>

// The one place where text changes encoding. Narrow text is UTF-8 and wide text is the
// platform's wchar_t (UTF-32 here); lengths count units and input is never read up to a NUL.
// An out argument is written only on success.
namespace utils {
namespace codec {

// Named sets by CodecType, skipping what does not convert. toUtf8 and fromUtf8 refuse UNICODE
// (0x210001) and ARABIC_8BIT (0x230002) silently; an unknown set is 0x210001 and any other
// failure 1, each with an error line.
UTILS_API SdkError toUtf8(const char *data, std::size_t len, CodecType from, std::string &out);
UTILS_API SdkError fromUtf8(const char *data, std::size_t len, CodecType to, std::string &out);
// ARABIC_8BIT goes through the built-in table; UNICODE and UNICODE_BE are unknown sets.
UTILS_API SdkError toUnicode(const char *data, std::size_t len, CodecType from, std::wstring &out);
UTILS_API SdkError fromUnicode(const wchar_t *data, std::size_t len, CodecType to, std::string &out);

namespace internals {
// Every value by its name, ARABIC_8BIT included; nothing is logged.
UTILS_API SdkError toUnicode(const char *data, std::size_t len, CodecType from, std::wstring &out);
UTILS_API SdkError fromUnicode(const wchar_t *data, std::size_t len, CodecType to, std::string &out);
} // namespace internals

UTILS_API SdkError unicode2Utf8(const wchar_t *data, std::size_t len, std::string &out);
UTILS_API SdkError utf82Unicode(const char *data, std::size_t len, std::wstring &out);
UTILS_API SdkError gbk2Utf8(const char *data, std::size_t len, std::string &out);
UTILS_API SdkError utf82Gbk(const char *data, std::size_t len, std::string &out);
UTILS_API SdkError gbk2Unicode(const char *data, std::size_t len, std::wstring &out);
UTILS_API SdkError unicode2Gbk(const wchar_t *data, std::size_t len, std::string &out);

// Numbered code pages (936, 950, 932, 51949, 1250 to 1258, 65001, ...). An unknown number is
// 0x210001; bytes that do not read become U+FFFD and characters that do not fit "?".
UTILS_API SdkError codePage2Unicode(unsigned int codePage, const std::string &in, std::wstring &out);
UTILS_API SdkError codePage2Utf8(unsigned int codePage, const std::string &in, std::string &out);
UTILS_API SdkError unicode2CodePage(const std::wstring &in, std::string &out, unsigned int codePage);
UTILS_API SdkError utf82CodePage(const std::string &in, std::string &out, unsigned int codePage);

// The environment's locale codeset, UTF-8 where that is plain ASCII; empty on failure.
UTILS_API std::wstring ansi2Unicode(const char *data, std::size_t len);
UTILS_API std::string ansi2Utf8(const char *data, std::size_t len);
UTILS_API std::string unicode2ANSI(const wchar_t *data, std::size_t len);
UTILS_API std::string utf82ANSI(const char *data, std::size_t len);

// The process-wide code-page list: load appends every code page the system converts (a
// second load lists them twice), unload empties it. Not locked: start-up and shut-down only.
UTILS_API SdkError load();
UTILS_API void unload();
UTILS_API std::vector<CodePageInfo> getAllCodePage();

} // namespace codec
} // namespace utils
