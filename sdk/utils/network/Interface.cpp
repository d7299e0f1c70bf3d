#include "network/Interface.h"

namespace utils {

Interface::Interface() : mtu(0), type(0) {}

Interface::Interface(const Interface &other) = default;

Interface &Interface::operator=(const Interface &other)
{
    if (this != &other) {
        ip = other.ip;
        mac = other.mac;
        mask = other.mask;
        description = other.description;
        broadcast = other.broadcast;
        mtu = other.mtu;
        type = other.type;
    }
    return *this;
}

Interface::~Interface() = default;

void Interface::reset()
{
    *this = Interface();
}

const char *Interface::getTypeString() const
{
    switch (type) {
    case 1: return "Ethernet";
    case 2: return "Wireless Adaptor";
    case 3: return "Loopback";
    default: return "Unknown Interface";
    }
}

} // namespace utils
