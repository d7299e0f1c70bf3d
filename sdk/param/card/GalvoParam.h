#pragma once

#include "ParamExport.h"
#include "card/GalvoBox.h"
#include "card/GalvoCalPar.h"
#include "card/GalvoEquiScale.h"
#include "debug/SdkError.h"
#include "shape/Point2dConcept.h"

#include <string>

class SeriObject;

// The scan field of one galvo card. The executor, the calibration front and the board API
// read and write its members directly, so their order and widths are an interface.
struct PARAM_API GalvoParam
{
    GalvoParam();
    GalvoParam(const GalvoParam &other);
    GalvoParam(GalvoParam &&other) noexcept;
    GalvoParam &operator=(const GalvoParam &other);
    GalvoParam &operator=(GalvoParam &&other) noexcept;
    ~GalvoParam();

    // Stores the resolution and derives centre, centreSquared and (for a positive field
    // size) bitsPerMm from it.
    void setResolution(int resolution);

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    double galvoSize = 120.0;
    Point2dConcept<double> workSize{110.0, 110.0};
    int nResolution = 65535;
    int centre = 32768;
    double centreSquared = 1073741824.0;
    double bitsPerMm = 546.125;
    Point2dConcept<double> offset{0.0, 0.0};
    float rotateAngle = 0.0f;
    Point2dConcept<double> rotateCenter{0.0, 0.0};
    bool bXYFlip = false;
    bool bXInvert = false;
    bool bYInvert = false;
    GalvoBox boxCorPar;
    GalvoEquiScale equiCorPar;
    bool bUseCorFile = false;
    std::string szCorFile;
    GalvoCalPar calPar;
};
