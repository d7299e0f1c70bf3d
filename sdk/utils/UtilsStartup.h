#pragma once

#include "InitParam.h"
#include "UtilsExport.h"
#include "debug/SdkError.h"

namespace utils {

// Starts the library's modules in order; the first failing step ends the start-up with its
// code and leaves the earlier steps up.
UTILS_API SdkError load(InitParam param);
// Takes the modules down again; log lines are dropped afterwards until the next load.
UTILS_API void unload();

} // namespace utils
