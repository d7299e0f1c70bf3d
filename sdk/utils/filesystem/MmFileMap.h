#pragma once

// The mapping step both mapped-file classes share: a new mapping object opened by the given
// call, or null with the failure logged under the class's name.
#include "debug/SdkError.h"
#include "log/LogSource.h"

#include <exception>
#include <new>

namespace utils {

template <typename Map, typename Open>
SdkError mmfileMap(const char *what, Map *&out, Open open)
{
    Map *map = new (std::nothrow) Map();
    if (!map)
        return SdkError_NoMemory;
    try {
        open(*map);
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s failed, %s", what, e.what());
        delete map;
        return SdkError_OpenFailed;
    } catch (...) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s failed", what);
        delete map;
        return SdkError_OpenFailed;
    }
    if (!map->is_open()) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s failed", what);
        delete map;
        return SdkError_OpenFailed;
    }
    out = map;
    return SdkError_Ok;
}

} // namespace utils
