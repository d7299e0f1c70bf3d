#include "log/LogConsole.h"

#include <climits>
#include <cstdio>

LogConsole::LogConsole() : LogSvc(LogType_Console, defaultTimeFormat(), defaultLevelSign())
{
}

LogConsole::LogConsole(const LogConsole &other) = default;
LogConsole &LogConsole::operator=(const LogConsole &other) = default;

// The host's standard streams are its own: nothing to undo here.
LogConsole::~LogConsole() = default;

SdkError LogConsole::loadFromJson(const utils::JsonObject &)
{
    return SdkError_Ok;
}

SdkError LogConsole::saveToJson(utils::JsonObject &)
{
    return SdkError_Ok;
}

SdkError LogConsole::startSvc()
{
    return SdkError_Ok;
}

void LogConsole::startWrite(LogLevel level, const char *module)
{
    m_currentLevel = level;
    const std::string head = lineHead(level, module);
    std::printf("%s", head.c_str());
}

SdkError LogConsole::write(const char *data, std::size_t length)
{
    // "%.*s" takes an int; a longer text goes out in pieces.
    while (length > 0) {
        const int piece = length > INT_MAX ? INT_MAX : static_cast<int>(length);
        std::printf("%.*s", piece, data);
        data += piece;
        length -= static_cast<std::size_t>(piece);
    }
    return SdkError_Ok;
}

void LogConsole::finishWrite()
{
    std::printf("\n");
}

SdkError LogConsole::stopSvc()
{
    return SdkError_Ok;
}
