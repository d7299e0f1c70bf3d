#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstddef>
#include <string>

namespace utils {
namespace algorithm {
namespace base64 {

// The RFC 4648 alphabet with "=" padding and no line breaks.
UTILS_API std::size_t encodeResultLen(std::size_t length);
// 0 unless the length is a positive multiple of 4; one less per trailing "=" (at most two).
UTILS_API std::size_t decodeResultLen(const char *text, std::size_t length);

UTILS_API std::string encode(const unsigned char *data, std::size_t length);
UTILS_API std::string encode(const char *data, std::size_t length);
UTILS_API std::string encode(const std::string &data);

// Decoding stops quietly at "=" or at the first character outside the alphabet. With a null
// out, outSize receives the size needed; a buffer too small gets 0x220001 and the size needed;
// nothing to decode or a length that is not a multiple of 4 gets 0x270001.
UTILS_API SdkError decode(const char *text, std::size_t length, void *out, std::size_t &outSize);
// Exactly decodeResultLen bytes, those not reached by an early stop left 0; empty on failure.
UTILS_API std::string decode(const char *text, std::size_t length);
UTILS_API std::string decode(const std::string &text);

} // namespace base64
} // namespace algorithm
} // namespace utils
