#pragma once

#include "debug/SdkError.h"
#include "network/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

class UdpSocket;

// The library's own readers of what the kernel lists (the ARP table, sysfs) and the steps built
// on them, kept apart from the system calls so that they can be tried on fixture text.
namespace utils {
namespace net {

// An entry of /proc/net/arp text for the dotted address whose flags say it is complete; its
// six hardware bytes go to mac.
bool findCompleteArpEntry(const std::string &table, const std::string &ip, unsigned char mac[6]);

// The adapter type from the text of /sys/class/net/<name>/type and whether a wireless/ folder
// is there: 1 Ethernet, 2 wireless, 3 loopback, 0 any other.
std::uint8_t interfaceTypeFromSysfs(const std::string &typeText, bool wireless);
std::uint8_t readInterfaceType(const std::string &classNetRoot, const std::string &name);

// Upper-case hexadecimal bytes joined by ':'; six zero bytes when there are none.
std::string hardwareText(const unsigned char *bytes, std::size_t length);

// One adapter as the system lists it (addresses in host order).
struct RawAdapter
{
    std::string name;
    bool hasAddress = false;
    unsigned int ip = 0;
    unsigned int mask = 0;
    std::vector<unsigned char> hardware;
    unsigned int mtu = 0;
    std::uint8_t type = 0;
};

// The Ethernet and wireless adapters appended as records; with skipUnaddressed, those whose
// address lies in 0.0.0.0/8 are left out.
void appendAdapters(const std::vector<RawAdapter> &adapters, bool skipUnaddressed, std::vector<Interface> &list);

// One datagram to each address in turn; a failing send is logged with the socket's error text
// and the loop goes on. Always 0.
SdkError sendToEach(UdpSocket &socket, const void *data, int &length, unsigned short port,
                    const std::vector<std::string> &addresses);

// The probe behind isIPAddressExist and ARPSocket (network order): 0 when a host answers.
SdkError arpProbe(unsigned int destination, unsigned int source, unsigned char *hardware, unsigned long &length);

} // namespace net
} // namespace utils
