#pragma once

#include "UtilsExport.h"
#include "debug/EnumFlags.h"
#include "debug/ErrorResponseType.h"
#include "debug/SdkError.h"

#include <functional>
#include <memory>

namespace utils {

struct InitParam;
UTILS_API SdkError load(InitParam param);
UTILS_API void unload();

// The process-wide hook through which a library that meets a recoverable error asks the host
// whether to give up or to carry on.
class UTILS_API ErrorHandle
{
public:
    using Handler = std::function<ErrorResponseType(SdkError, EnumFlags<ErrorResponseType>)>;

    ErrorHandle();
    ErrorHandle(const ErrorHandle &other);
    ErrorHandle &operator=(const ErrorHandle &other);
    ~ErrorHandle();

    // Empty before utils::load and after utils::unload.
    static std::shared_ptr<ErrorHandle> instance();

    // An empty function brings the default handler back, which always answers give up.
    void setErrorHandler(Handler handler);
    ErrorResponseType raiseError(SdkError code, EnumFlags<ErrorResponseType> allowed) const;
    void raiseWarning(SdkError code) const;

private:
    friend SdkError utils::load(InitParam param);
    friend void utils::unload();

    static SdkError load(InitParam param);
    static void unload();

    Handler m_handler;
};

} // namespace utils
