#pragma once

#include "UtilsExport.h"

namespace utils {

// Choose a JSON handle's constructor: JsonLoad makes an empty handle (to be filled by parser or
// getJsonObject), JsonSave an owner of a new empty value.
struct UTILS_API JsonLoad
{
    static const JsonLoad instance;
};

struct UTILS_API JsonSave
{
    static const JsonSave instance;
};

} // namespace utils
