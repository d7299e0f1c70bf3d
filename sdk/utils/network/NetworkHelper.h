#pragma once

#include "UtilsExport.h"
#include "network/Interface.h"

#include <string>
#include <vector>

namespace utils {

// Appends the Ethernet and wireless adapters; the list's size, or 0 on failure.
UTILS_API unsigned int getNetworkInterfaces(std::vector<Interface> &list, bool skipUnaddressed);
// The calling thread's last system error, as the number the channels keep.
UTILS_API int getSystemLastError();
// The text of a kept error number.
UTILS_API std::string formatSystemError(int code);

} // namespace utils
