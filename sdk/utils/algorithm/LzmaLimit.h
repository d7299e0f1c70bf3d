#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace utils {
namespace algorithm {
namespace lzma {

// The largest unpacked length decompress accepts.
constexpr std::uint64_t maxUnpackedLength = 256ull << 20;

// decompress with another bound on the unpacked length (the fuzzer's, smaller one).
std::string decompressWithin(const unsigned char *data, std::size_t length, std::uint64_t maxLength);

} // namespace lzma
} // namespace algorithm
} // namespace utils
