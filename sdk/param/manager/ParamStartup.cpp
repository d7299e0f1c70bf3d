/*
 * Brings the two parameter managers up in order and takes them down in reverse.
 */
#include "manager/ParamStartup.h"

#include "manager/ColorMgr.h"
#include "manager/DefaultParamMgr.h"
#include "manager/InitParam.h"

namespace param {

SdkError load(InitParam param)
{
    const SdkError defaults = DefaultParamMgr::load(param);
    // A failed defaults load ends here, before the colour manager is started.
    if (defaults != SdkError_Ok)
        return defaults;
    return ColorMgr::load(param);
}

void unload()
{
    ColorMgr::unload();
    DefaultParamMgr::unload();
}

} // namespace param
