#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "laser/LaserCheckParam.h"
#include "laser/LaserParamCO2.h"
#include "laser/LaserParamFiber.h"
#include "laser/LaserParamMopa.h"
#include "laser/LaserParamQCW.h"
#include "laser/LaserParamUV.h"
#include "laser/LaserParamWeldYAG.h"
#include "laser/LaserParamYAG.h"
#include "laser/LaserType.h"

#include <cstdint>

class SeriObject;

// The laser source of a card: every kind's settings at once; laserType picks the one the
// builders consult. A type outside the known kinds is kept as it is and picks none.
struct PARAM_API LaserParam
{
    LaserParam();
    LaserParam(const LaserParam &other);
    LaserParam(LaserParam &&other) noexcept;
    LaserParam &operator=(const LaserParam &other);
    LaserParam &operator=(LaserParam &&other) noexcept;
    ~LaserParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    std::int32_t laserType = QRX_FIBER;
    LaserCheckParam checkPar;
    LaserParamCO2 co2Par;
    LaserParamYAG yagPar;
    LaserParamUV uvPar;
    LaserParamFiber fiberPar;
    LaserParamMopa mopaPar;
    LaserParamQCW qcwPar;
    LaserParamWeldYAG weldYagPar;
};
