#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <string>

namespace utils {
namespace algorithm {
namespace XOR {

// Byte i is XORed with key byte i mod keyLength; applying it twice restores the input. An
// empty or null key leaves the bytes unchanged. encode and decode are the same operation.
UTILS_API char *encode(char *buffer, std::size_t length, const char *key, std::size_t keyLength);
UTILS_API std::string &encode(std::string &text, const char *key, std::size_t keyLength);
UTILS_API std::string encode(const std::string &text, const char *key, std::size_t keyLength);
UTILS_API std::string encode(const char *data, std::size_t length, const char *key, std::size_t keyLength);

UTILS_API char *decode(char *buffer, std::size_t length, const char *key, std::size_t keyLength);
UTILS_API std::string &decode(std::string &text, const char *key, std::size_t keyLength);
UTILS_API std::string decode(const std::string &text, const char *key, std::size_t keyLength);
UTILS_API std::string decode(const char *data, std::size_t length, const char *key, std::size_t keyLength);

} // namespace XOR
} // namespace algorithm
} // namespace utils
