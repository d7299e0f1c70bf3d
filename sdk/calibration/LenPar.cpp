#include "LenPar.h"

#include <algorithm>

tagLenPar::tagLenPar()
{
    std::fill(std::begin(fsrX), std::end(fsrX), 1.0);
    std::fill(std::begin(fsrY), std::end(fsrY), 1.0);
    std::fill(std::begin(lineXR), std::end(lineXR), 1.0);
    std::fill(std::begin(lineYR), std::end(lineYR), 1.0);
}

tagLenPar::tagLenPar(const tagLenPar &other) = default;
tagLenPar &tagLenPar::operator=(const tagLenPar &other) = default;
tagLenPar::~tagLenPar() = default;
