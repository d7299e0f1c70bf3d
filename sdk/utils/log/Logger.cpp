#include "log/Logger.h"

#include "log/LogMgr.h"
#include "log/LogConsole.h"
#include "filesystem/Path.h"
#include "string/Codec.h"
#include "string/StringUtils.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <new>

namespace {

// Process-wide and never destroyed: threads may still log while the process exits.
std::recursive_mutex &logLock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

// Read and changed only under the log lock.
std::shared_ptr<LogSvc> &activeService()
{
    static auto *slot = new std::shared_ptr<LogSvc>(std::make_shared<LogConsole>());
    return *slot;
}

// Tested again at every step: the level may change while a line is open.
bool linePasses(LogLevel level)
{
    return activeService() && static_cast<std::uint8_t>(level)
        >= static_cast<std::uint8_t>(LogMgr::instance()->getLogLevel());
}

} // namespace

Logger::Logger(LogLevel level, const char *module) : m_lock(&logLock()), m_level(level)
{
    m_lock->lock();
    if (linePasses(m_level))
        activeService()->startWrite(m_level, module);
}

Logger::Logger(LogLevel level, const char *module, const char *format, ...) : Logger(level, module)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

Logger::~Logger()
{
    if (linePasses(m_level))
        activeService()->finishWrite();
    m_lock->unlock();
}

Logger &Logger::operator=(const Logger &other)
{
    m_lock = other.m_lock;
    m_level = other.m_level;
    return *this;
}

Logger &Logger::write(const char *data, std::size_t length)
{
    if (!linePasses(m_level) || !data || length == std::numeric_limits<std::size_t>::max())
        return *this;
    // The service gets a zero-terminated copy of exactly the given bytes.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[length + 1]);
    if (!buffer)
        return *this;
    std::copy(data, data + length, buffer.get());
    buffer[length] = '\0';
    activeService()->write(buffer.get(), length);
    return *this;
}

Logger &Logger::printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    return *this;
}

Logger &Logger::vprintf(const char *format, va_list args)
{
    if (!format || !linePasses(m_level))
        return *this;
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return *this;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(length) + 1]);
    if (!buffer)
        return *this;
    std::vsnprintf(buffer.get(), static_cast<std::size_t>(length) + 1, format, args);
    return write(buffer.get(), static_cast<std::size_t>(length));
}

Logger &Logger::write(char value) { return printf("%c", value); }
Logger &Logger::write(signed char value) { return printf("%hhd", value); }
Logger &Logger::write(const unsigned char &value) { return printf("%hhu", value); }
Logger &Logger::write(const short &value) { return printf("%hd", value); }
Logger &Logger::write(const unsigned short &value) { return printf("%hu", value); }
Logger &Logger::write(const int &value) { return printf("%d", value); }
Logger &Logger::write(const long &value) { return printf("%ld", value); }
Logger &Logger::write(const unsigned int &value) { return printf("%u", value); }
Logger &Logger::write(const unsigned long &value) { return printf("%lu", value); }
Logger &Logger::write(const long long &value) { return printf("%lld", value); }
Logger &Logger::write(const unsigned long long &value) { return printf("%llu", value); }
Logger &Logger::write(const float &value) { return printf("%.8f", static_cast<double>(value)); }
Logger &Logger::write(const double &value) { return printf("%.16f", value); }
Logger &Logger::write(SdkError code) { return printf("0x%08x", static_cast<unsigned>(code)); }

Logger &Logger::write(const void *value)
{
    // Sixteen digits after "0x" on LP64; glibc's %p would add a second "0x".
    return printf("0x%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(value));
}

Logger &Logger::write(const char *text)
{
    if (!text)
        return *this;
    return printf("%s", text);
}

Logger &Logger::write(const void *data, std::size_t length)
{
    if (!linePasses(m_level))
        return *this;
    return printf("%s", utils::dumpToHexString(data, length, ' ').c_str());
}

Logger &Logger::write(const std::string &text)
{
    return printf("%s", text.c_str());
}

Logger &Logger::write(const wchar_t *text)
{
    if (!text)
        return *this;
    std::string utf8;
    if (utils::codec::unicode2Utf8(text, std::wcslen(text), utf8) != SdkError_Ok)
        return *this;
    return printf("%s", utf8.c_str());
}

Logger &Logger::write(const std::wstring &text)
{
    std::string utf8;
    if (utils::codec::unicode2Utf8(text.data(), text.size(), utf8) != SdkError_Ok)
        return *this;
    return printf("%s", utf8.c_str());
}

Logger &Logger::write(const utils::path &p)
{
    return write(p.getPathA());
}

SdkError Logger::setLogSerivce(std::shared_ptr<LogSvc> service)
{
    std::shared_ptr<LogSvc> previous;
    if (service) {
        if (!service->isStart()) {
            const SdkError started = service->startSvc();
            if (started != SdkError_Ok)
                return started;
        }
        std::lock_guard<std::recursive_mutex> guard(logLock());
        previous = std::move(activeService());
        activeService() = std::move(service);
    } else {
        std::lock_guard<std::recursive_mutex> guard(logLock());
        if (activeService()) {
            activeService()->stopSvc();
            previous = std::move(activeService());
            activeService().reset();
        }
    }
    // The previous service dies here, outside the lock, with the library's last reference.
    return SdkError_Ok;
}
