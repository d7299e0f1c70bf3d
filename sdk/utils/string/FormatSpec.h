#pragma once

#include <string>

namespace utils {
namespace _impl {

// Rewrites a format of the Windows run-time rules into the C library's: in wide formats %s and
// %c become %ls and %lc and %hs and %hc become %s and %c (narrow formats drop the h), %S and %C
// take the other width, I64 and I32 become ll and nothing. False for %n, an unknown
// conversion or a format that ends inside a conversion.
bool translatePrintfFormat(const char *format, std::string &out);
bool translatePrintfFormat(const wchar_t *format, std::wstring &out);

} // namespace _impl
} // namespace utils
