#pragma once

#include "UtilsExport.h"
#include "log/LogLevel.h"

#include <cstdint>
#include <string>

namespace utils {

// The start-up record of utils::load; each module's load gets its own copy.
struct UTILS_API InitParam
{
    InitParam();
    InitParam(const InitParam &other);
    InitParam(InitParam &&other) noexcept;
    InitParam &operator=(const InitParam &other);
    InitParam &operator=(InitParam &&other) noexcept;
    ~InitParam();

    LogType logType = LogType_TextFile;
    // JSON text that configures the log service.
    std::string logConfig;
    // When not empty, the name of the process-wide single-instance lock.
    std::string instanceName;
    // 0 and 0: utils::load does not start the socket interface.
    std::uint8_t socketMajorVersion = 0;
    std::uint8_t socketMinorVersion = 0;
    bool isGDIPlusGlobalInited = true;
};

} // namespace utils
