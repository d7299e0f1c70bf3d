#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

namespace param {

struct InitParam;

// Creates the defaults manager, reading the defaults file, then the colour manager; the first
// failing code, else 0. A second call keeps the managers and reads nothing.
PARAM_API SdkError load(InitParam param);
// Releases the colour manager, then the defaults manager; holders of an instance keep theirs.
PARAM_API void unload();

} // namespace param
