#pragma once

#include "MvkCalExport.h"
#include "card/GalvoCalPar.h"

#include <cstdint>

// The parameter set the calibration library works on. The executor and this library share the
// declaration, so the member order and widths are an interface between the two.
struct MVKCAL_API tagLenPar
{
    static constexpr int kTableSize = 100;

    tagLenPar();
    tagLenPar(const tagLenPar &other);
    tagLenPar &operator=(const tagLenPar &other);
    ~tagLenPar();

    double fieldSize = 100.0;
    double valSize = 80.0;
    std::int32_t resolution = 65535;
    std::int32_t centre = 32768;
    double barrelNorm = 4294836225.0;
    std::int32_t xyFlip = 0;
    std::int32_t xInvert = 0;
    std::int32_t yInvert = 0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double bucketX = 1.0;
    double bucketY = 1.0;
    double prrlX = 1.0;
    double prrlY = 1.0;
    double trapeX = 1.0;
    double trapeY = 1.0;
    double scaleX = 100.0;
    double scaleY = 100.0;
    std::int32_t equiScaleOn = 0;
    std::int32_t equiCorNum = 21;
    // Tables nothing has filled hold positions of 0 and factors of 1.0, so a lookup in them
    // leaves a point where it is.
    double setValX[kTableSize] = {};
    double setValY[kTableSize] = {};
    double actualValX[kTableSize] = {};
    double actualValY[kTableSize] = {};
    double fsrX[kTableSize];
    double fsrY[kTableSize];
    float redOffsetX = 0.0f;
    float redOffsetY = 0.0f;
    float redScaleX = 1.0f;
    float redScaleY = 1.0f;
    std::int32_t useCorFile = 0;
    GalvoCalPar calPar;
    double lineXT[kTableSize] = {};
    double lineYT[kTableSize] = {};
    double lineXA[kTableSize] = {};
    double lineYA[kTableSize] = {};
    double lineXR[kTableSize];
    double lineYR[kTableSize];
};
