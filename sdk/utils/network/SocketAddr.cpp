#include "network/SocketAddr.h"

#include "string/StringUtils.h"

#include <cstdlib>
#include <cstring>

SocketAddr::SocketAddr() : ip("0.0.0.0"), port(0) {}

SocketAddr::SocketAddr(const char *ipText, unsigned short portNumber) : ip(ipText ? ipText : ""), port(portNumber) {}

// The argument keeps its text.
SocketAddr::SocketAddr(std::string &&ipText, unsigned short portNumber) : ip(ipText), port(portNumber) {}

SocketAddr::SocketAddr(const SocketAddr &other) = default;
SocketAddr::SocketAddr(SocketAddr &&other) noexcept = default;
SocketAddr &SocketAddr::operator=(const SocketAddr &other) = default;
SocketAddr &SocketAddr::operator=(SocketAddr &&other) noexcept = default;
SocketAddr::~SocketAddr() = default;

SocketAddr SocketAddr::fromString(const char *text)
{
    if (!text)
        return SocketAddr();
    const char *colon = std::strchr(text, ':');
    if (!colon)
        return SocketAddr();
    // atoi's reading, kept in 16 bits; a number past int is cut as strtol's long is.
    const long number = std::strtol(colon + 1, nullptr, 10);
    return SocketAddr(std::string(text, colon).c_str(), static_cast<unsigned short>(number));
}

std::string SocketAddr::toString() const
{
    char buffer[32];
    if (utils::sprintf(buffer, sizeof buffer, "%s:%hu", ip.c_str(), port) < 0)
        return std::string();
    return buffer;
}
