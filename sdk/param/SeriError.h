#pragma once

#include "debug/ErrorHandle.h"
#include "debug/SdkError.h"

#include <cstdint>

namespace param {

// The process-wide handler's answer to a failed key of a load or save, both answers allowed.
// Without a handler (utils not loaded) the answer is stop.
inline utils::ErrorResponseType askErrorHandler(SdkError code)
{
    const auto handle = utils::ErrorHandle::instance();
    if (!handle)
        return utils::ErrorResponseType_Stop;
    return handle->raiseError(code, EnumFlags<utils::ErrorResponseType>(std::uint8_t(3)));
}

// True when the operation that met the failure is to return its code.
inline bool stopsOn(SdkError code)
{
    return askErrorHandler(code) == utils::ErrorResponseType_Stop;
}

} // namespace param
