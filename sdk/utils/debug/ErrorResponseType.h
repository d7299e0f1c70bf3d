#pragma once

#include <cstdint>

namespace utils {

// An error handler's answer: 1 gives up (the asking operation returns the code it raised);
// any other value carries on as if the step had not failed.
enum ErrorResponseType : std::uint8_t {
    ErrorResponseType_Stop = 1,
    ErrorResponseType_Skip = 2,
};

} // namespace utils
