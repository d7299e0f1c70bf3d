#pragma once

#include <cstdint>

namespace utils {

// The one-byte text-encoding selector; the numbers are stored and passed between libraries.
enum CodecType : std::uint8_t {
    GBK = 0,
    UTF8 = 1,
    BIG5 = 2,
    SHIFT_JIS = 3,
    EUC_KR = 4,
    UNICODE = 5,     // UTF-16 little-endian text as detected by its byte-order mark
    UNICODE_BE = 6,  // UTF-16 big-endian
    ARABIC_8BIT = 7, // the library's own Arabic-script single-byte code page
    UNKNOWN = 255,   // only ever answered by encodeDetect
};

} // namespace utils
