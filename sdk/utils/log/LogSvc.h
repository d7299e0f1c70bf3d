#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "log/LogLevel.h"

#include <cstddef>
#include <string>

namespace utils {
class JsonObject;
}

// Base of every log service. Plug-ins built elsewhere derive from it, so the order of the
// virtual operations is fixed: slots 0 to 8 as declared.
class UTILS_API LogSvc
{
public:
    LogSvc(LogType type, std::string timeFormat, const std::string (&levelSign)[4]);
    LogSvc(const LogSvc &other);
    LogSvc &operator=(const LogSvc &other);

protected:
    virtual SdkError loadFromJson(const utils::JsonObject &json) = 0;
    virtual SdkError saveToJson(utils::JsonObject &json) = 0;

public:
    virtual ~LogSvc();
    virtual SdkError startSvc();
    virtual bool isStart();
    virtual void startWrite(LogLevel level, const char *module);
    virtual SdkError write(const char *data, std::size_t length);
    virtual void finishWrite();
    virtual SdkError stopSvc();

    LogType type() const;
    // Refused with 0x240008 while the service is started.
    SdkError loadFromJson(const std::string &json);
    // The empty text when the configuration cannot be written.
    std::string saveToJson();
    const char *getTimeFormat() const;
    void setTimeFormat(const char *format);
    const std::string (&getLevelSign() const)[4];
    void setLevelSign(const std::string (&levelSign)[4]);

protected:
    static const char *defaultTimeFormat();
    static const std::string (&defaultLevelSign())[4];

    // The head of a line: "<time>[<ms>] [<sign>] [<module>] ==> " with monotonic, else
    // "<time> [<sign>] [<module>] ==> "; no time and no sign when the time text is empty.
    std::string lineHead(LogLevel level, const char *module) const;

    LogType m_type;
    bool m_monotonic = true;
    std::string m_timeFormat;
    std::string m_levelSign[4];
    LogLevel m_currentLevel = static_cast<LogLevel>(4);
};
