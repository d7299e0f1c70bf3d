#include "network/IPv4Helper.h"

#include "network/NetTables.h"

#include <arpa/inet.h>

#include <cstring>

namespace utils {
namespace IPv4Helper {

namespace {

struct SpecialBlock
{
    unsigned int prefix;
    unsigned int mask;
};

// Host order; entry i stands for the type bit 1 << i.
const SpecialBlock g_specialBlocks[16] = {
    {0x00000000u, 0xFF000000u}, // 0.0.0.0/8
    {0x0A000000u, 0xFF000000u}, // 10.0.0.0/8
    {0x64400000u, 0xFFC00000u}, // 100.64.0.0/10
    {0x7F000000u, 0xFF000000u}, // 127.0.0.0/8
    {0xA9FE0000u, 0xFFFF0000u}, // 169.254.0.0/16
    {0xAC100000u, 0xFFF00000u}, // 172.16.0.0/12
    {0xC0000000u, 0xFFFFFF00u}, // 192.0.0.0/24
    {0xC0000200u, 0xFFFFFF00u}, // 192.0.2.0/24
    {0xC0586300u, 0xFFFFFF00u}, // 192.88.99.0/24
    {0xC0A80000u, 0xFFFF0000u}, // 192.168.0.0/16
    {0xC6120000u, 0xFFFE0000u}, // 198.18.0.0/15
    {0xC6336400u, 0xFFFFFF00u}, // 198.51.100.0/24
    {0xCB007100u, 0xFFFFFF00u}, // 203.0.113.0/24
    {0xE0000000u, 0xF0000000u}, // 224.0.0.0/4
    {0xF0000000u, 0xF0000000u}, // 240.0.0.0/4
    {0xFFFFFFFFu, 0xFFFFFFFFu}, // 255.255.255.255/32
};

const std::uint16_t g_categories[] = {0x000F, 0x0030, 0x1FC0, 0x2000, 0x4000};

constexpr std::uint16_t PrivateSet = 0x0222;

IPAddrCategory categoryOf(IPAddrType type)
{
    for (std::uint16_t category : g_categories) {
        if (category & type)
            return static_cast<IPAddrCategory>(category);
    }
    return IPAddrCategory_None;
}

} // namespace

bool strIP2NetworkInt(const char *text, unsigned int &out)
{
    in_addr address{};
    if (!text || inet_pton(AF_INET, text, &address) != 1)
        return false;
    out = address.s_addr;
    return true;
}

bool strIP2HostInt(const char *text, unsigned int &out)
{
    unsigned int network = 0;
    if (!strIP2NetworkInt(text, network))
        return false;
    out = ntohl(network);
    return true;
}

bool networkIntIP2str(unsigned int address, std::string &out)
{
    in_addr value{};
    value.s_addr = address;
    char buffer[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &value, buffer, sizeof buffer))
        return false;
    out = buffer;
    return true;
}

bool hostIntIP2str(unsigned int address, std::string &out)
{
    return networkIntIP2str(htonl(address), out);
}

unsigned int maskToCIDR(unsigned int mask)
{
    unsigned int count = 0;
    while (count < 32 && (mask & (0x80000000u >> count)))
        ++count;
    return count;
}

unsigned int CIDRToMask(unsigned int prefixLength)
{
    if (prefixLength == 0 || prefixLength > 32)
        return 0;
    return 0xFFFFFFFFu << (32 - prefixLength);
}

unsigned int getBroadcastAddress(unsigned int address, unsigned int mask)
{
    return (address & mask) | ~mask;
}

bool getBroadcastAddress(const char *address, const char *mask, std::string &out)
{
    unsigned int hostAddress = 0;
    unsigned int hostMask = 0;
    if (!strIP2HostInt(address, hostAddress) || !strIP2HostInt(mask, hostMask))
        return false;
    return hostIntIP2str(getBroadcastAddress(hostAddress, hostMask), out);
}

IPAddrType getAddressType(unsigned int address)
{
    for (unsigned i = 0; i < 16; ++i) {
        if ((address & g_specialBlocks[i].mask) == g_specialBlocks[i].prefix)
            return static_cast<IPAddrType>(1u << i);
    }
    return IPAddrType_None;
}

IPAddrType getAddressType(unsigned int address, unsigned int mask)
{
    const unsigned int length = maskToCIDR(mask);
    for (unsigned i = 0; i < 16; ++i) {
        if ((address & g_specialBlocks[i].mask) == g_specialBlocks[i].prefix
            && maskToCIDR(g_specialBlocks[i].mask) <= length)
            return static_cast<IPAddrType>(1u << i);
    }
    return IPAddrType_None;
}

IPAddrType getAddressType(const char *address)
{
    unsigned int value = 0;
    return strIP2HostInt(address, value) ? getAddressType(value) : IPAddrType_None;
}

IPAddrCategory getAddressCategory(unsigned int address)
{
    return categoryOf(getAddressType(address));
}

IPAddrCategory getAddressCategory(unsigned int address, unsigned int mask)
{
    return categoryOf(getAddressType(address, mask));
}

IPAddrCategory getAddressCategory(const char *address)
{
    unsigned int value = 0;
    return strIP2HostInt(address, value) ? getAddressCategory(value) : IPAddrCategory_None;
}

// Every block an address lies in, not only the first: 255.255.255.255 is both reserved and the
// limited broadcast.
static std::uint16_t ipv4AllBlocksOf(unsigned int address)
{
    std::uint16_t bits = 0;
    for (unsigned i = 0; i < 16; ++i) {
        if ((address & g_specialBlocks[i].mask) == g_specialBlocks[i].prefix)
            bits |= static_cast<std::uint16_t>(1u << i);
    }
    return bits;
}

bool isPrivateIPAddress(unsigned int address)
{
    return (ipv4AllBlocksOf(address) & PrivateSet) != 0;
}

bool isPrivateIPAddress(const char *address)
{
    unsigned int value = 0;
    return strIP2HostInt(address, value) && isPrivateIPAddress(value);
}

bool isPublicIPAddress(unsigned int address)
{
    return ipv4AllBlocksOf(address) == 0;
}

bool isPublicIPAddress(const char *address)
{
    unsigned int value = 0;
    return strIP2HostInt(address, value) && isPublicIPAddress(value);
}

bool isIPAddressExist(unsigned int destination, unsigned int source)
{
    unsigned char hardware[16] = {};
    unsigned long length = sizeof hardware;
    return net::arpProbe(destination, source, hardware, length) == SdkError_Ok;
}

} // namespace IPv4Helper
} // namespace utils
