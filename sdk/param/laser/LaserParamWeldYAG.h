#pragma once

#include "ParamExport.h"
#include "card/GpoPar.h"
#include "debug/SdkError.h"

#include <vector>

class SeriObject;

// A welding source: the port that enables it and the ports that select its waveform.
struct PARAM_API LaserParamWeldYAG
{
    LaserParamWeldYAG();
    LaserParamWeldYAG(const LaserParamWeldYAG &other);
    LaserParamWeldYAG(LaserParamWeldYAG &&other) noexcept;
    LaserParamWeldYAG &operator=(const LaserParamWeldYAG &other);
    LaserParamWeldYAG &operator=(LaserParamWeldYAG &&other) noexcept;
    ~LaserParamWeldYAG();

    // The list is replaced as a whole or, when an element fails, kept as it was.
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    GpoPar laserEnable;
    std::vector<GpoPar> vWaveSelGpo;
};
