#pragma once

#include "MvkCalExport.h"
#include "card/CalDataPt9.h"
#include "card/StackData.h"

#include <cstddef>
#include <cstdint>

struct tagLenPar;

namespace mvkcal {

// A table of up to 100 values that the models read by index; entries past what the source
// holds read as its fill (0 for positions, 1.0 for factors), as in an unfilled parameter set.
struct TableView
{
    const double *data = nullptr;
    std::size_t size = 0;
    double fill = 0.0;

    double at(std::size_t i) const { return i < size ? data[i] : fill; }
};

// What the correction models read of a parameter set, without copying its grids and tables:
// the front builds one per point from a galvo record.
struct ModelView
{
    double fieldSize = 100.0;
    double valSize = 80.0;
    std::int32_t resolution = 65535;
    std::int32_t centre = 32768;
    double barrelNorm = 4294836225.0;
    std::int32_t xyFlip = 0;
    std::int32_t xInvert = 0;
    std::int32_t yInvert = 0;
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
    TableView setValX;
    TableView setValY;
    TableView fsrX{nullptr, 0, 1.0};
    TableView fsrY{nullptr, 0, 1.0};
    std::int32_t lenXYFlip = 0;
    std::int32_t lenXInvert = 0;
    std::int32_t lenYInvert = 0;
    const CalDataPt9 *pt9 = nullptr;
    const StackData *grids = nullptr;
    std::size_t gridCount = 0;
    std::int32_t grid = 0;
    std::int32_t lineCount = 21;
    TableView lineXT;
    TableView lineYT;
    TableView lineXR{nullptr, 0, 1.0};
    TableView lineYR{nullptr, 0, 1.0};
};

// A view of the whole parameter set; it lives as long as the set is not changed.
MVKCAL_API ModelView viewOf(const tagLenPar &par);

} // namespace mvkcal
