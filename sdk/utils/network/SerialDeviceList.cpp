#include "network/SerialDeviceList.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace utils {
namespace net {

namespace {

// The first line of a small attribute file, without its line end; empty when unreadable.
std::string serialAttribute(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return std::string();
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line.size() > 255 ? line.substr(0, 255) : line;
}

std::string serialLinkName(const std::string &link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return std::string();
    const std::string text(target, static_cast<std::size_t>(length));
    return text.substr(text.find_last_of('/') == std::string::npos ? 0 : text.find_last_of('/') + 1);
}

// A USB port's product names the device two folders up at most (the interface, then the device).
std::string serialUsbProduct(const std::string &deviceLink)
{
    char resolved[PATH_MAX];
    if (!::realpath(deviceLink.c_str(), resolved))
        return std::string();
    std::string folder = resolved;
    for (int level = 0; level < 3 && folder.size() > 1; ++level) {
        const std::string product = serialAttribute(folder + "/product");
        if (!product.empty())
            return product;
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return std::string();
}

} // namespace

std::vector<SerialDevice> listSerialDevices(const std::string &ttyClassRoot)
{
    std::vector<SerialDevice> devices;
    DIR *folder = ::opendir(ttyClassRoot.c_str());
    if (!folder)
        return devices;
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || name.find("LPT") != std::string::npos)
            continue;
        const std::string base = ttyClassRoot + "/" + name;
        struct stat info{};
        if (::stat((base + "/device").c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        // Legacy ports the kernel lists without a UART behind them.
        if (serialAttribute(base + "/type") == "0")
            continue;
        SerialDevice device;
        device.portName = "/dev/" + name;
        device.friendlyName = serialUsbProduct(base + "/device");
        device.description = serialLinkName(base + "/device/driver");
        if (device.friendlyName.empty())
            device.friendlyName = device.portName;
        if (device.description.empty())
            device.description = device.portName;
        devices.push_back(device);
    }
    ::closedir(folder);
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice &a, const SerialDevice &b) { return a.portName < b.portName; });
    return devices;
}

} // namespace net
} // namespace utils
