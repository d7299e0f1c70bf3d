#pragma once

#include "UtilsExport.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Helpers for C-style text, narrow and wide. The formatting and scanning functions follow the
// bounded rules of the Windows run-time library on every platform: in wide formats %s and %c
// take wide arguments and %hs and %hc narrow ones, %n is refused, and every %s, %c and %[ of a
// scan takes the destination's capacity (an unsigned int, in characters) after its pointer.
namespace utils {

// The text and its terminator into size characters; -1 and an empty buffer when it does not
// fit or the format is invalid.
UTILS_API int sprintf(char *buffer, std::size_t size, const char *format, ...);
UTILS_API int vsprintf(char *buffer, std::size_t size, const char *format, va_list args);
UTILS_API int swprintf(wchar_t *buffer, std::size_t size, const wchar_t *format, ...);
UTILS_API int vswprintf(wchar_t *buffer, std::size_t size, const wchar_t *format, va_list args);
// Characters the text needs without its terminator; -1 for an invalid format.
UTILS_API int scprintf(const char *format, ...);
UTILS_API int vscprintf(const char *format, va_list args);
UTILS_API int scwprintf(const wchar_t *format, ...);
UTILS_API int vscwprintf(const wchar_t *format, va_list args);
// Empty when the text is empty or the format invalid.
UTILS_API std::string format(const char *format, ...);
UTILS_API std::wstring format(const wchar_t *format, ...);
UTILS_API int fprintf(FILE *stream, const char *format, ...);
UTILS_API int vfprintf(FILE *stream, const char *format, va_list args);
// Fields assigned, or -1 when the input ends before the first conversion. The scan ends at a
// field that does not fit its capacity; nothing is written past a capacity.
UTILS_API int sscanf(const char *input, const char *format, ...);
UTILS_API int vsscanf(const char *input, const char *format, va_list args);
UTILS_API int swscanf(const wchar_t *input, const wchar_t *format, ...);
UTILS_API int vswscanf(const wchar_t *input, const wchar_t *format, va_list args);

// -1, 0 or 1, comparing characters as unsigned values.
UTILS_API int strcmp(const char *a, const char *b);
UTILS_API int wcscmp(const wchar_t *a, const wchar_t *b);
// Without caseSensitive only ASCII letters fold.
UTILS_API int strncmp(const char *a, const char *b, std::size_t n, bool caseSensitive);
UTILS_API int wcsncmp(const wchar_t *a, const wchar_t *b, std::size_t n, bool caseSensitive);
// At most count characters and always a terminator; an empty destination when they do not
// fit, except that count SIZE_MAX copies as many as fit.
UTILS_API char *strncpy(char *dst, std::size_t dstSize, const char *src, std::size_t count);
UTILS_API wchar_t *wcsncpy(wchar_t *dst, std::size_t dstSize, const wchar_t *src, std::size_t count);
UTILS_API bool startWith(const char *text, std::size_t textLength, const char *prefix, std::size_t prefixLength,
                         bool caseSensitive);
UTILS_API bool startWith(const wchar_t *text, std::size_t textLength, const wchar_t *prefix,
                         std::size_t prefixLength, bool caseSensitive);
UTILS_API bool endWith(const char *text, std::size_t textLength, const char *suffix, std::size_t suffixLength,
                       bool caseSensitive);
UTILS_API bool endWith(const wchar_t *text, std::size_t textLength, const wchar_t *suffix,
                       std::size_t suffixLength, bool caseSensitive);

// The first occurrence; null for an empty pattern or text.
UTILS_API const char *find(const char *text, std::size_t length, const char *pattern, std::size_t patternLength);
UTILS_API const wchar_t *find(const wchar_t *text, std::size_t length, const wchar_t *pattern,
                              std::size_t patternLength);
UTILS_API std::size_t count(const char *text, std::size_t length, char c);
UTILS_API std::size_t count(const wchar_t *text, std::size_t length, wchar_t c);
// Non-overlapping occurrences from the left.
UTILS_API std::size_t count(const char *text, std::size_t length, const char *pattern, std::size_t patternLength);
UTILS_API std::size_t count(const wchar_t *text, std::size_t length, const wchar_t *pattern,
                            std::size_t patternLength);
// Glob match of the whole text: *, ?, [set], [^set], ranges and backslash escapes.
UTILS_API bool stringPatternMatch(const char *pattern, std::size_t patternLength, const char *text,
                                  std::size_t textLength, bool ignoreCase);
UTILS_API bool stringPatternMatch(const wchar_t *pattern, std::size_t patternLength, const wchar_t *text,
                                  std::size_t textLength, bool ignoreCase);

// Two upper-case digits a byte, separated by separator.
UTILS_API std::string dumpToHexString(const void *data, std::size_t length, char separator);
// Pairs of hexadecimal digits; anything else, and a lone digit, is skipped.
UTILS_API std::vector<char> dumpFromHexString(const char *text, std::size_t length);

// Character by character through the global locale's ctype facet.
UTILS_API std::string &toLower(std::string &text);
UTILS_API std::wstring &toLower(std::wstring &text);
UTILS_API std::string toLower(const std::string &text);
UTILS_API std::wstring toLower(const std::wstring &text);
UTILS_API std::string &toUpper(std::string &text);
UTILS_API std::wstring &toUpper(std::wstring &text);
UTILS_API std::string toUpper(const std::string &text);
UTILS_API std::wstring toUpper(const std::wstring &text);

// Path texts with either separator; SIZE_MAX as length means NUL-terminated. The folder keeps
// its final separator.
UTILS_API std::string extractFolderFromPath(const char *path, std::size_t length);
UTILS_API std::wstring extractFolderFromPath(const wchar_t *path, std::size_t length);
// In place: a terminator is written into the buffer after the folder.
UTILS_API const char *extractFolderFromPath(char *path, std::size_t length);
UTILS_API const wchar_t *extractFolderFromPath(wchar_t *path, std::size_t length);
UTILS_API std::string extractFilenameFromPath(const char *path, std::size_t length);
UTILS_API std::wstring extractFilenameFromPath(const wchar_t *path, std::size_t length);

// The local time formatted into the buffer, cut to size - 1 characters; answers the number
// written.
UTILS_API std::size_t getCurrentTimeString(char *buffer, std::size_t size, const char *format);
// The code point of the UTF-8 letter at position (continuation bytes there are skipped);
// position moves past it. 0, position unchanged, at the end of the text.
UTILS_API std::uint64_t getUTF8Letter(const char *text, std::size_t length, std::size_t &position);

} // namespace utils
