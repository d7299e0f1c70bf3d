#include "laser/LaserParamMopa.h"

#include "laser/LaserPowerMapFields.h"

LaserParamMopa::LaserParamMopa() = default;

SdkError LaserParamMopa::load(const SeriObject &obj)
{
    return param::loadFields(obj, *this, param::laserPowerMapFields<LaserParamMopa>());
}

SdkError LaserParamMopa::save(SeriObject &obj) const
{
    return param::saveFields(obj, *this, param::laserPowerMapFields<LaserParamMopa>());
}
