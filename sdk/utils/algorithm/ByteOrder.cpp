#include "algorithm/ByteOrder.h"

#include <arpa/inet.h>

namespace {

// Whether the first byte in memory of the 32-bit integer 1 is 1; a constant, so it holds before
// any other start-up code of the library asks.
constexpr bool g_littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

} // namespace

namespace utils {

bool isLittleEndian()
{
    return g_littleEndian;
}

bool isBigEndian()
{
    return !g_littleEndian;
}

std::uint16_t ut_htons(std::uint16_t value)
{
    return htons(value);
}

std::uint16_t ut_ntohs(std::uint16_t value)
{
    return ntohs(value);
}

std::uint32_t ut_htonl(std::uint32_t value)
{
    return htonl(value);
}

std::uint32_t ut_ntohl(std::uint32_t value)
{
    return ntohl(value);
}

std::uint64_t ut_htonll(std::uint64_t value)
{
    return __builtin_bswap64(value);
}

std::uint64_t ut_ntohll(std::uint64_t value)
{
    return __builtin_bswap64(value);
}

} // namespace utils
