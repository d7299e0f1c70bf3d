#pragma once

#include <cstdint>

// The level of a log line; levels above 3 are not valid for a line.
enum LogLevel : std::uint8_t {
    LogLevel_Debug = 0,
    LogLevel_Info = 1,
    LogLevel_Warning = 2,
    LogLevel_Error = 3,
};

// The kind of a log service: 1 and 2 are built in, other values are served by plug-ins.
enum LogType : std::uint8_t {
    LogType_Console = 1,
    LogType_TextFile = 2,
};
