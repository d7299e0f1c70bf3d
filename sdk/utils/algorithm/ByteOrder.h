#pragma once

#include "UtilsExport.h"

#include <cstdint>

// Byte order of the SDK's packet fields.
namespace utils {

// Fixed when the library is loaded.
UTILS_API bool isLittleEndian();
UTILS_API bool isBigEndian();

UTILS_API std::uint16_t ut_htons(std::uint16_t value);
UTILS_API std::uint16_t ut_ntohs(std::uint16_t value);
UTILS_API std::uint32_t ut_htonl(std::uint32_t value);
UTILS_API std::uint32_t ut_ntohl(std::uint32_t value);
// The eight bytes reversed whatever the host: network order on the SDK's little-endian hosts.
UTILS_API std::uint64_t ut_htonll(std::uint64_t value);
UTILS_API std::uint64_t ut_ntohll(std::uint64_t value);

} // namespace utils
