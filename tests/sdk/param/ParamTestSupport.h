#pragma once

// Shared pieces of the param tests: utils loaded with the capture log (CapturedLogTest) and a
// handler that records what it is asked.
#include "LogCapture.h"

#include "debug/ErrorHandle.h"

#include <vector>

// What the error handler was asked, in order.
struct HandlerLog
{
    std::vector<SdkError> codes;
    std::vector<int> allowed;
};

// Installs a handler that records each question and gives the answer; the log must outlive the
// handler (utils::unload drops it).
inline void answerEveryError(utils::ErrorResponseType answer, HandlerLog &log)
{
    utils::ErrorHandle::instance()->setErrorHandler(
        [answer, &log](SdkError code, EnumFlags<utils::ErrorResponseType> allowed) {
            log.codes.push_back(code);
            log.allowed.push_back(allowed.value());
            return answer;
        });
}
