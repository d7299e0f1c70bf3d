#pragma once

#include "log/Logger.h"

#include <string>

// The board API's debug lines, under the module name the program's log filter knows it by.
namespace qrxlog {

constexpr const char *kModule = "Unknown";

class Line
{
public:
    explicit Line(LogLevel level) : m_logger(level, kModule) {}
    template <typename T>
    Line &operator<<(const T &value)
    {
        m_logger.write(value);
        return *this;
    }
    Line &operator<<(const char *text)
    {
        m_logger.write(text);
        return *this;
    }

private:
    Logger m_logger;
};

inline Line debug() { return Line(LogLevel_Debug); }

} // namespace qrxlog
