// Texts the network layer takes from outside: address texts, the kernel's ARP table and sysfs
// attribute files. Nothing may crash, and what parses must read back as it was.
#include "network/IPv4Helper.h"
#include "network/NetTables.h"
#include "network/SocketAddr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void fuzzAddressText(const std::string &text)
{
    const SocketAddr address = SocketAddr::fromString(text.c_str());
    if (text.find(':') == std::string::npos && (address.ip != "0.0.0.0" || address.port != 0))
        std::abort();
    address.toString();

    unsigned int host = 0;
    if (utils::IPv4Helper::strIP2HostInt(text.c_str(), host)) {
        std::string back;
        unsigned int again = 0;
        if (!utils::IPv4Helper::hostIntIP2str(host, back) || !utils::IPv4Helper::strIP2HostInt(back.c_str(), again)
            || again != host)
            std::abort();
        // 0.0.0.0/8 is a block of its own: no address lies in none and is also private.
        if (utils::IPv4Helper::isPublicIPAddress(host) && utils::IPv4Helper::isPrivateIPAddress(host))
            std::abort();
    }
    utils::IPv4Helper::getAddressType(text.c_str());
    utils::IPv4Helper::getAddressCategory(text.c_str());
    std::string out;
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos)
        utils::IPv4Helper::getBroadcastAddress(text.substr(0, slash).c_str(), text.substr(slash + 1).c_str(), out);
}

void fuzzArpTable(const std::string &table)
{
    unsigned char mac[6] = {};
    utils::net::findCompleteArpEntry(table, "192.168.1.1", mac);
    // Also the address of the table's first row, whatever it holds.
    const std::size_t row = table.find('\n');
    if (row != std::string::npos) {
        const std::size_t end = table.find_first_of(" \t\n", row + 1);
        const std::string ip = table.substr(row + 1, end == std::string::npos ? std::string::npos : end - row - 1);
        if (utils::net::findCompleteArpEntry(table, ip, mac) && utils::net::hardwareText(mac, 6).size() != 17)
            std::abort();
    }
}

void fuzzSysfsType(const std::string &text)
{
    for (bool wireless : {false, true}) {
        if (utils::net::interfaceTypeFromSysfs(text, wireless) > 3)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 65536)
        return 0;
    // Texts stop at their first NUL, as the callers' C strings do.
    std::string input(reinterpret_cast<const char *>(data), size);
    fuzzArpTable(input);
    fuzzSysfsType(input);
    input.resize(std::strlen(input.c_str()));
    fuzzAddressText(input);
    return 0;
}
