#include "network/NetworkHelper.h"

#include "log/LogSource.h"
#include "network/IPv4Helper.h"
#include "network/NetTables.h"
#include "network/SystemErrorMap.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <thread>

namespace utils {

namespace {

// The C locale, so that error texts do not follow the user's language.
locale_t netCLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

unsigned int netInterfaceMtu(int probe, const std::string &name)
{
    if (probe < 0 || name.size() >= IFNAMSIZ)
        return 0;
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    if (::ioctl(probe, SIOCGIFMTU, &request) != 0)
        return 0;
    return static_cast<unsigned int>(request.ifr_mtu);
}

net::RawAdapter &netAdapterNamed(std::vector<net::RawAdapter> &adapters, const char *name)
{
    for (net::RawAdapter &adapter : adapters) {
        if (adapter.name == name)
            return adapter;
    }
    adapters.emplace_back();
    adapters.back().name = name;
    return adapters.back();
}

std::string netReadArpTable()
{
    std::ifstream in("/proc/net/arp");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The adapter that holds the address (network order), if any; loopback counts for 127/8.
bool netLocalAddress(unsigned int address, unsigned char mac[6])
{
    std::memset(mac, 0, 6);
    if ((ntohl(address) & 0xFF000000u) == 0x7F000000u)
        return true;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    std::string owner;
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET
            && reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr == address)
            owner = entry->ifa_name;
    }
    for (ifaddrs *entry = list; entry && !owner.empty(); entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET && owner == entry->ifa_name) {
            const auto *link = reinterpret_cast<sockaddr_ll *>(entry->ifa_addr);
            if (link->sll_halen == 6)
                std::memcpy(mac, link->sll_addr, 6);
        }
    }
    ::freeifaddrs(list);
    return !owner.empty();
}

} // namespace

unsigned int getNetworkInterfaces(std::vector<Interface> &list, bool skipUnaddressed)
{
    ifaddrs *entries = nullptr;
    if (::getifaddrs(&entries) != 0) {
        const int error = errno;
        UTILS_LOG(LogLevel_Error, "Utils", "getifaddrs failed, 0x%08X", static_cast<unsigned>(error));
        return 0;
    }
    std::vector<net::RawAdapter> adapters;
    for (ifaddrs *entry = entries; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        net::RawAdapter &adapter = netAdapterNamed(adapters, entry->ifa_name);
        if (!entry->ifa_addr)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET && !adapter.hasAddress) {
            adapter.hasAddress = true;
            adapter.ip = ntohl(reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr);
            adapter.mask = entry->ifa_netmask
                               ? ntohl(reinterpret_cast<sockaddr_in *>(entry->ifa_netmask)->sin_addr.s_addr)
                               : 0;
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto *link = reinterpret_cast<sockaddr_ll *>(entry->ifa_addr);
            const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
            adapter.hardware.assign(link->sll_addr, link->sll_addr + length);
        }
    }
    ::freeifaddrs(entries);

    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (net::RawAdapter &adapter : adapters) {
        adapter.type = net::readInterfaceType("/sys/class/net", adapter.name);
        adapter.mtu = netInterfaceMtu(probe, adapter.name);
    }
    if (probe >= 0)
        ::close(probe);
    net::appendAdapters(adapters, skipUnaddressed, list);
    return static_cast<unsigned int>(list.size());
}

int getSystemLastError()
{
    return net::socketErrorFromErrno(errno);
}

std::string formatSystemError(int code)
{
    static const char unknown[] = "unknown reason. (get error description failed)";
    if (const char *text = net::knownErrorText(code))
        return text;
    if (code <= 0 || !netCLocale())
        return unknown;
    const char *text = strerror_l(code, netCLocale());
    if (!text || std::strncmp(text, "Unknown error", 13) == 0)
        return unknown;
    return text;
}

namespace net {

SdkError arpProbe(unsigned int destination, unsigned int source, unsigned char *hardware, unsigned long &length)
{
    if (!hardware || length == 0 || destination == 0)
        return SdkError_InvalidArgument;
    unsigned char mac[6];
    std::string ip;
    if (!IPv4Helper::networkIntIP2str(destination, ip))
        return SdkError_InvalidArgument;
    // An address of this machine is taken at once; the kernel lists no neighbour for it.
    bool found = netLocalAddress(destination, mac);
    if (!found) {
        const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return SdkError_NotSupported;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = source;
        if (source != 0 && ::bind(probe, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            ::close(probe);
            return SdkError_InvalidArgument;
        }
        // One datagram to the discard port makes the kernel resolve the neighbour.
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = destination;
        to.sin_port = htons(9);
        const char byte = 0;
        const bool sent = ::sendto(probe, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&to),
                                   sizeof to)
                          >= 0;
        ::close(probe);
        if (!sent)
            return SdkError_NotFound;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!(found = findCompleteArpEntry(netReadArpTable(), ip, mac))
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!found)
        return SdkError_NotFound;
    if (length < 6)
        return SdkError_NoMemory;
    std::memcpy(hardware, mac, 6);
    length = 6;
    return SdkError_Ok;
}

} // namespace net
} // namespace utils
