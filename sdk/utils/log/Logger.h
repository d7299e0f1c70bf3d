#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "log/LogLevel.h"

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class LogMgr;
namespace utils {
class path;
}
class LogSvc;

// One log line: opened by the constructor, appended to by write and printf, ended by the
// destructor. The process-wide recursive log lock is held for the whole line, so lines of
// different threads never mix; a line below the log manager's level reaches no service.
class UTILS_API Logger
{
public:
    Logger(LogLevel level, const char *module);
    Logger(LogLevel level, const char *module, const char *format, ...)
        __attribute__((format(printf, 4, 5)));
    ~Logger();

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &other);

    Logger &write(const char *data, std::size_t length);
    // The bytes as two upper-case hexadecimal digits each, separated by single spaces.
    Logger &write(const void *data, std::size_t length);
    Logger &write(char value);
    Logger &write(signed char value);
    Logger &write(const unsigned char &value);
    Logger &write(const short &value);
    Logger &write(const unsigned short &value);
    Logger &write(const int &value);
    Logger &write(const long &value);
    Logger &write(const unsigned int &value);
    Logger &write(const unsigned long &value);
    Logger &write(const long long &value);
    Logger &write(const unsigned long long &value);
    Logger &write(const float &value);
    Logger &write(const double &value);
    Logger &write(const void *value);
    Logger &write(const char *text);
    Logger &write(const std::string &text);
    // Wide text as UTF-8; nothing when it does not convert.
    Logger &write(const wchar_t *text);
    Logger &write(const std::wstring &text);
    // The path's text.
    Logger &write(const utils::path &p);
    Logger &write(SdkError code);

    Logger &printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    Logger &vprintf(const char *format, va_list args) __attribute__((format(printf, 2, 0)));

private:
    friend class LogMgr;

    // Makes the service the active one, starting it first when it is not started; an empty
    // pointer stops and drops the active service.
    static SdkError setLogSerivce(std::shared_ptr<LogSvc> service);

    std::recursive_mutex *m_lock;
    LogLevel m_level;
};
