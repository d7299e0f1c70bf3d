#include "algorithm/ByteOrder.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

bool hostIsLittleEndian()
{
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

const bool g_littleEndian = hostIsLittleEndian();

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
