#pragma once

#include <cstddef>
#include <string>

// Conversions for the library's own use; each answers an empty string when the conversion
// fails.
namespace utils {
namespace codec {

std::string toUtf8String(const std::wstring &text);
std::wstring toWideString(const std::string &text);
std::wstring utf8ToWideString(const char *data, std::size_t len);
std::wstring gbkToWideString(const char *data, std::size_t len);
std::string wideToGbkString(const std::wstring &text);

} // namespace codec
} // namespace utils
