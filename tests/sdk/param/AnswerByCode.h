#pragma once

// An error handler whose answer depends on the code, recording each question as
// answerEveryError does; the log must outlive the handler.
#include "ParamTestSupport.h"

#include <functional>

inline void answerByCode(std::function<utils::ErrorResponseType(SdkError)> answerFor, HandlerLog &log)
{
    utils::ErrorHandle::instance()->setErrorHandler(
        [answerFor, &log](SdkError code, EnumFlags<utils::ErrorResponseType> allowed) {
            log.codes.push_back(code);
            log.allowed.push_back(allowed.value());
            return answerFor(code);
        });
}
