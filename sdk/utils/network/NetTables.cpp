#include "network/NetTables.h"

#include "log/LogSource.h"
#include "network/IPv4Helper.h"
#include "network/UdpSocket.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace utils {
namespace net {

namespace {

bool parseHardwareAddress(const std::string &text, unsigned char mac[6])
{
    unsigned values[6];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1], &values[2], &values[3],
                    &values[4], &values[5], &tail)
        != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(values[i]);
    return true;
}

std::string readSmallFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[256];
    while (in && text.size() < 4096) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

} // namespace

bool findCompleteArpEntry(const std::string &table, const std::string &ip, unsigned char mac[6])
{
    std::istringstream lines(table);
    std::string line;
    // The first line names the columns.
    if (!std::getline(lines, line))
        return false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, hwType, flags, hardware;
        if (!(fields >> address >> hwType >> flags >> hardware))
            continue;
        if (address != ip)
            continue;
        char *end = nullptr;
        const unsigned long flagBits = std::strtoul(flags.c_str(), &end, 16);
        // ATF_COM: the neighbour answered.
        if (end == flags.c_str() || *end != '\0' || !(flagBits & 0x2))
            continue;
        unsigned char bytes[6];
        if (!parseHardwareAddress(hardware, bytes))
            continue;
        for (int i = 0; i < 6; ++i)
            mac[i] = bytes[i];
        return true;
    }
    return false;
}

std::uint8_t interfaceTypeFromSysfs(const std::string &typeText, bool wireless)
{
    std::size_t begin = 0;
    while (begin < typeText.size() && std::isspace(static_cast<unsigned char>(typeText[begin])))
        ++begin;
    std::size_t end = begin;
    while (end < typeText.size() && std::isdigit(static_cast<unsigned char>(typeText[end])))
        ++end;
    if (end == begin || end - begin > 6)
        return 0;
    for (std::size_t i = end; i < typeText.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(typeText[i])))
            return 0;
    }
    const long type = std::strtol(typeText.substr(begin, end - begin).c_str(), nullptr, 10);
    if (type == 1)
        return wireless ? 2 : 1;
    if (type == 772)
        return 3;
    return 0;
}

std::uint8_t readInterfaceType(const std::string &classNetRoot, const std::string &name)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return 0;
    const std::string folder = classNetRoot + "/" + name;
    struct stat info{};
    const bool wireless = ::stat((folder + "/wireless").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return interfaceTypeFromSysfs(readSmallFile(folder + "/type"), wireless);
}

std::string hardwareText(const unsigned char *bytes, std::size_t length)
{
    if (!bytes || length == 0)
        return "00:00:00:00:00:00";
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (i)
            text += ':';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

void appendAdapters(const std::vector<RawAdapter> &adapters, bool skipUnaddressed, std::vector<Interface> &list)
{
    for (const RawAdapter &adapter : adapters) {
        if (adapter.type != 1 && adapter.type != 2)
            continue;
        const unsigned int ip = adapter.hasAddress ? adapter.ip : 0;
        const unsigned int mask = adapter.hasAddress ? adapter.mask : 0;
        if (skipUnaddressed && IPv4Helper::getAddressType(ip) == IPAddrType_ThisNetwork)
            continue;
        Interface record;
        record.mac = hardwareText(adapter.hardware.data(), adapter.hardware.size());
        record.description = adapter.name;
        record.mtu = adapter.mtu;
        record.type = adapter.type;
        if (!IPv4Helper::hostIntIP2str(ip, record.ip) || !IPv4Helper::hostIntIP2str(mask, record.mask)
            || !IPv4Helper::hostIntIP2str(IPv4Helper::getBroadcastAddress(ip, mask), record.broadcast))
            continue;
        list.push_back(record);
    }
}

SdkError sendToEach(UdpSocket &socket, const void *data, int &length, unsigned short port,
                    const std::vector<std::string> &addresses)
{
    for (const std::string &address : addresses) {
        int sent = length;
        if (socket.sendto(data, sent, SocketAddr(address.c_str(), port)) != SdkError_Ok) {
            const std::string reason = socket.getLastErr();
            UTILS_LOG(LogLevel_Warning, "Utils", "broadcast to %s failed: %s", address.c_str(), reason.c_str());
        }
    }
    return SdkError_Ok;
}

} // namespace net
} // namespace utils
