#include "debug/ErrorHandle.h"

#include "InitParam.h"
#include "log/LogSource.h"

#include <new>

namespace utils {

namespace {

ErrorResponseType giveUpHandler(SdkError, EnumFlags<ErrorResponseType>)
{
    return ErrorResponseType_Stop;
}

// Process-wide and never destroyed; empty until load.
std::shared_ptr<ErrorHandle> &errorHandleSlot()
{
    static auto *slot = new std::shared_ptr<ErrorHandle>;
    return *slot;
}

} // namespace

ErrorHandle::ErrorHandle() : m_handler(giveUpHandler)
{
}

ErrorHandle::ErrorHandle(const ErrorHandle &other) = default;
ErrorHandle &ErrorHandle::operator=(const ErrorHandle &other) = default;
ErrorHandle::~ErrorHandle() = default;

SdkError ErrorHandle::load(InitParam)
{
    std::shared_ptr<ErrorHandle> &slot = errorHandleSlot();
    if (!slot) {
        try {
            slot = std::make_shared<ErrorHandle>();
        } catch (const std::bad_alloc &) {
        }
    }
    if (!slot) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s", "not enough memory to initialize ErrorHandle");
        return SdkError_NoMemory;
    }
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "ErrorHandle loaded.");
    return SdkError_Ok;
}

void ErrorHandle::unload()
{
    errorHandleSlot().reset();
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "ErrorHandle unloaded.");
}

std::shared_ptr<ErrorHandle> ErrorHandle::instance()
{
    const std::shared_ptr<ErrorHandle> &slot = errorHandleSlot();
    if (!slot)
        UTILS_LOG(LogLevel_Error, "Utils", "%s", "please call ErrorHandle::load first!");
    return slot;
}

void ErrorHandle::setErrorHandler(Handler handler)
{
    if (handler)
        m_handler = std::move(handler);
    else
        m_handler = giveUpHandler;
}

ErrorResponseType ErrorHandle::raiseError(SdkError code, EnumFlags<ErrorResponseType> allowed) const
{
    return m_handler(code, allowed);
}

void ErrorHandle::raiseWarning(SdkError code) const
{
    m_handler(code, EnumFlags<ErrorResponseType>());
}

} // namespace utils
