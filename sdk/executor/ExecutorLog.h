#pragma once

#include "log/Logger.h"

// The executor's log lines go under one module tag.
namespace executorlog {

constexpr const char *kModule = "Executor";

inline void error(const char *text)
{
    Logger(LogLevel_Error, kModule).write(text);
}

} // namespace executorlog
