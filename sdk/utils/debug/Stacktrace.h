#pragma once

#include "UtilsExport.h"

#include <string>

namespace utils::debug {

// The calling thread's frames, one line each (" 0# function at file:line").
UTILS_API std::string getStacktrace();

} // namespace utils::debug
