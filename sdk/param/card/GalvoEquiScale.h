#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <vector>

class SeriObject;

// The equal-scale correction of a galvo field: set and measured positions per axis, mm from
// the field centre, and the factor at each set position.
struct PARAM_API GalvoEquiScale
{
    GalvoEquiScale();
    GalvoEquiScale(const GalvoEquiScale &other);
    GalvoEquiScale(GalvoEquiScale &&other) noexcept;
    GalvoEquiScale &operator=(const GalvoEquiScale &other);
    GalvoEquiScale &operator=(GalvoEquiScale &&other) noexcept;
    ~GalvoEquiScale();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEquiScaleCor = false;
    // Entries of the factor tables the box model uses; not tied to the list lengths.
    int equiCorNum = 9;
    std::vector<double> setValX;
    std::vector<double> actualValX;
    std::vector<double> setValY;
    std::vector<double> actualValY;
    std::vector<double> fsrX;
    std::vector<double> fsrY;
};
