#pragma once

#include "UtilsExport.h"
#include "string/CodecType.h"

#include <cstddef>

namespace utils {

// True after a UTF-8 byte-order mark, else when every lead byte is followed by as many bytes
// with the top bit set as it announces (up to 6). Only the top bit of those is looked at.
UTILS_API bool isUTF8String(const unsigned char *data, std::size_t len);
// UNICODE or UNICODE_BE by a byte-order mark, UTF8 for three bytes or more that pass
// isUTF8String, UNKNOWN otherwise.
UTILS_API CodecType encodeDetect(const unsigned char *data, std::size_t len);

} // namespace utils
