#pragma once

#include "log/LogLevel.h"

#include <cstdint>

class LogSvc;

// The record a log plug-in supplies: the service kind it makes and how to make and release
// one. The library reads only these members.
struct PluginInterface
{
    // 1 for a log-service plug-in.
    std::int32_t kind = 0;
    LogType type = LogType_Console;
    const char *name = nullptr;
    LogSvc *(*create)() = nullptr;
    void (*destroy)(LogSvc *service) = nullptr;
};
