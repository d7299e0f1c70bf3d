#pragma once

#include "UtilsExport.h"

#include <cstdint>
#include <string>

// An IPv4 address as dotted text and a port in host order.
class UTILS_API SocketAddr
{
public:
    SocketAddr();
    SocketAddr(const char *ipText, unsigned short portNumber);
    SocketAddr(std::string &&ipText, unsigned short portNumber);
    SocketAddr(const SocketAddr &other);
    SocketAddr(SocketAddr &&other) noexcept;
    SocketAddr &operator=(const SocketAddr &other);
    SocketAddr &operator=(SocketAddr &&other) noexcept;
    ~SocketAddr();

    // Split at the first ':'; a text without one gives 0.0.0.0 and 0.
    static SocketAddr fromString(const char *text);
    std::string toString() const;

    std::string ip;
    std::uint16_t port;
};
