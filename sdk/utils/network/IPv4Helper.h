#pragma once

#include "UtilsExport.h"

#include <cstdint>
#include <string>

namespace utils {

// One bit per reserved IPv4 range, in the order the ranges are tried.
enum IPAddrType : std::uint16_t {
    IPAddrType_None = 0,
    IPAddrType_ThisNetwork = 0x0001,
    IPAddrType_Private10 = 0x0002,
    IPAddrType_SharedSpace = 0x0004,
    IPAddrType_Loopback = 0x0008,
    IPAddrType_LinkLocal = 0x0010,
    IPAddrType_Private172 = 0x0020,
    IPAddrType_ProtocolAssignments = 0x0040,
    IPAddrType_Documentation1 = 0x0080,
    IPAddrType_RelayAnycast = 0x0100,
    IPAddrType_Private192 = 0x0200,
    IPAddrType_Benchmarking = 0x0400,
    IPAddrType_Documentation2 = 0x0800,
    IPAddrType_Documentation3 = 0x1000,
    IPAddrType_Multicast = 0x2000,
    IPAddrType_Reserved = 0x4000,
    IPAddrType_LimitedBroadcast = 0x8000,
};

// Groups of blocks, tried in this order.
enum IPAddrCategory : std::uint16_t {
    IPAddrCategory_None = 0,
    IPAddrCategory_Local = 0x000F,
    IPAddrCategory_LinkOrPrivate = 0x0030,
    IPAddrCategory_Special = 0x1FC0,
    IPAddrCategory_Multicast = 0x2000,
    IPAddrCategory_Reserved = 0x4000,
};

// Network order: the first octet in the lowest-addressed byte; host order: in bits 24 to 31.
namespace IPv4Helper {

UTILS_API bool strIP2NetworkInt(const char *text, unsigned int &out);
UTILS_API bool strIP2HostInt(const char *text, unsigned int &out);
UTILS_API bool networkIntIP2str(unsigned int address, std::string &out);
UTILS_API bool hostIntIP2str(unsigned int address, std::string &out);

UTILS_API unsigned int maskToCIDR(unsigned int mask);
UTILS_API unsigned int CIDRToMask(unsigned int prefixLength);
UTILS_API unsigned int getBroadcastAddress(unsigned int address, unsigned int mask);
UTILS_API bool getBroadcastAddress(const char *address, const char *mask, std::string &out);

UTILS_API IPAddrType getAddressType(unsigned int address);
UTILS_API IPAddrType getAddressType(unsigned int address, unsigned int mask);
UTILS_API IPAddrType getAddressType(const char *address);
UTILS_API IPAddrCategory getAddressCategory(unsigned int address);
UTILS_API IPAddrCategory getAddressCategory(unsigned int address, unsigned int mask);
UTILS_API IPAddrCategory getAddressCategory(const char *address);
UTILS_API bool isPrivateIPAddress(unsigned int address);
UTILS_API bool isPrivateIPAddress(const char *address);
// Outside every reserved range: an address a host on the internet can have.
UTILS_API bool isPublicIPAddress(unsigned int address);
UTILS_API bool isPublicIPAddress(const char *address);

// Both addresses in network order; true when a host answers for the destination.
UTILS_API bool isIPAddressExist(unsigned int destination, unsigned int source);

} // namespace IPv4Helper
} // namespace utils
