#pragma once

#include "ParamExport.h"
#include "card/CalDataPt9.h"
#include "card/StackData.h"

#include <vector>

// What a correction file supplies for a galvo field; it has no JSON form.
struct PARAM_API GalvoCalPar
{
    GalvoCalPar();
    GalvoCalPar(const GalvoCalPar &other);
    GalvoCalPar(GalvoCalPar &&other) noexcept;
    GalvoCalPar &operator=(const GalvoCalPar &other);
    GalvoCalPar &operator=(GalvoCalPar &&other) noexcept;
    ~GalvoCalPar();

    static constexpr int kLineTableSize = 100;

    int lenXYFlip = 0;
    int lenXInvert = 0;
    int lenYInvert = 0;
    CalDataPt9 pt9;
    std::vector<StackData> grids;
    // 1 switches the line-correction tables on.
    int grid = 0;
    // Entries of the line tables in use; a copy still takes all of them.
    int lineCount = 21;
    double lineXT[kLineTableSize] = {};
    double lineYT[kLineTableSize] = {};
    double lineXA[kLineTableSize] = {};
    double lineYA[kLineTableSize] = {};
    double lineXR[kLineTableSize] = {};
    double lineYR[kLineTableSize] = {};
};
