#pragma once

#include "log/LogSvc.h"

// The log service on standard output; it always counts as started, so it never takes a
// configuration.
class UTILS_API LogConsole : public LogSvc
{
public:
    LogConsole();
    LogConsole(const LogConsole &other);
    LogConsole &operator=(const LogConsole &other);
    ~LogConsole() override;

    using LogSvc::loadFromJson;
    using LogSvc::saveToJson;

    SdkError startSvc() override;
    void startWrite(LogLevel level, const char *module) override;
    SdkError write(const char *data, std::size_t length) override;
    void finishWrite() override;
    SdkError stopSvc() override;

private:
    SdkError loadFromJson(const utils::JsonObject &json) override;
    SdkError saveToJson(utils::JsonObject &json) override;
};
