#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <string>

namespace utils {
namespace algorithm {
namespace lzma {

// The stored layout: 5 property bytes (0x5D, dictionary 4096 as 32-bit little-endian), the
// unpacked length as 64-bit little-endian, the LZMA stream without end marker, 5 zero bytes.
// The first 13 bytes are an LZMA-alone header. Empty on failure.
UTILS_API std::string compress(const unsigned char *data, std::size_t length);
// Empty, with an error line, for a header shorter than 13 bytes, a stream that ends early or is
// corrupt, or an unpacked length past 256 MiB; the output grows only as bytes are decoded.
UTILS_API std::string decompress(const unsigned char *data, std::size_t length);

} // namespace lzma
} // namespace algorithm
} // namespace utils
