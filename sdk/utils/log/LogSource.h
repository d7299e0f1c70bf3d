#pragma once

#include "log/Logger.h"

// The last path component of a source file name, for the "(file:line) " prefix of log lines.
constexpr const char *logSourceFileName(const char *path)
{
    const char *name = path;
    for (const char *p = path; *p; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return name;
}

// One log line that begins with the source prefix of the statement: "(file.cpp:42) ".
#define UTILS_LOG(level, module, format, ...)                                                     \
    Logger((level), (module), "(%s:%d) " format, logSourceFileName(__FILE__), __LINE__, ##__VA_ARGS__)
