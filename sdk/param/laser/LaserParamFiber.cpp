#include "laser/LaserParamFiber.h"

#include "laser/LaserPowerMapFields.h"

LaserParamFiber::LaserParamFiber() = default;

SdkError LaserParamFiber::load(const SeriObject &obj)
{
    return param::loadFields(obj, *this, param::laserPowerMapFields<LaserParamFiber>());
}

SdkError LaserParamFiber::save(SeriObject &obj) const
{
    return param::saveFields(obj, *this, param::laserPowerMapFields<LaserParamFiber>());
}
