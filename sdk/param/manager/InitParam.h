#pragma once

#include "ParamExport.h"
#include "filesystem/Path.h"

namespace param {

// The start-up record of param::load.
struct PARAM_API InitParam
{
    InitParam();
    InitParam(const InitParam &other);
    InitParam(InitParam &&other) noexcept;
    InitParam &operator=(const InitParam &other);
    InitParam &operator=(InitParam &&other) noexcept;
    ~InitParam();

    // The parameter defaults file, a document written with the option word 0.
    utils::path defaultParamPath;
};

} // namespace param
