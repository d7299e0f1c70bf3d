#pragma once

#include "UtilsExport.h"
#include "log/LogLevel.h"

// Writes a begin line when a block starts and an end line when it ends. The texts are not
// copied and must outlive the guard.
class UTILS_API LoggerGuard
{
public:
    LoggerGuard(LogLevel level, const char *module, const char *text, const char *file, int line);
    ~LoggerGuard();

    LoggerGuard(const LoggerGuard &) = delete;
    LoggerGuard &operator=(const LoggerGuard &other);

private:
    LogLevel m_level;
    const char *m_module;
    const char *m_text;
};
