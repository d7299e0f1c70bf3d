#pragma once

#include "network/SerialDevice.h"

#include <string>
#include <vector>

namespace utils {
namespace net {

// The serial ports under a tty class folder (/sys/class/tty): each entry with a device link,
// less ports whose UART type reads 0 (none there) and names holding "LPT", by name.
std::vector<SerialDevice> listSerialDevices(const std::string &ttyClassRoot);

} // namespace net
} // namespace utils
