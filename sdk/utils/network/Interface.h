#pragma once

#include "UtilsExport.h"

#include <cstdint>
#include <string>

namespace utils {

// One network adapter.
class UTILS_API Interface
{
public:
    Interface();
    Interface(const Interface &other);
    Interface &operator=(const Interface &other);
    ~Interface();

    void reset();
    // "Unknown Interface", "Ethernet", "Wireless Adaptor", "Loopback".
    const char *getTypeString() const;

    std::string ip;
    // Upper-case hexadecimal bytes joined by ':'.
    std::string mac;
    std::string mask;
    std::string description;
    std::string broadcast;
    std::uint32_t mtu;
    // 0 unknown, 1 Ethernet, 2 wireless, 3 loopback.
    std::uint8_t type;
};

} // namespace utils
