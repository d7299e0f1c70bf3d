#include "ModelView.h"

#include "LenPar.h"

mvkcal::ModelView mvkcal::viewOf(const tagLenPar &par)
{
    const std::size_t n = tagLenPar::kTableSize;
    ModelView v;
    v.fieldSize = par.fieldSize;
    v.valSize = par.valSize;
    v.resolution = par.resolution;
    v.centre = par.centre;
    v.barrelNorm = par.barrelNorm;
    v.xyFlip = par.xyFlip;
    v.xInvert = par.xInvert;
    v.yInvert = par.yInvert;
    v.bucketX = par.bucketX;
    v.bucketY = par.bucketY;
    v.prrlX = par.prrlX;
    v.prrlY = par.prrlY;
    v.trapeX = par.trapeX;
    v.trapeY = par.trapeY;
    v.scaleX = par.scaleX;
    v.scaleY = par.scaleY;
    v.equiScaleOn = par.equiScaleOn;
    v.equiCorNum = par.equiCorNum;
    v.setValX = {par.setValX, n, 0.0};
    v.setValY = {par.setValY, n, 0.0};
    v.fsrX = {par.fsrX, n, 1.0};
    v.fsrY = {par.fsrY, n, 1.0};
    v.lenXYFlip = par.calPar.lenXYFlip;
    v.lenXInvert = par.calPar.lenXInvert;
    v.lenYInvert = par.calPar.lenYInvert;
    v.pt9 = &par.calPar.pt9;
    v.grids = par.calPar.grids.data();
    v.gridCount = par.calPar.grids.size();
    v.grid = par.calPar.grid;
    v.lineCount = par.calPar.lineCount;
    v.lineXT = {par.lineXT, n, 0.0};
    v.lineYT = {par.lineYT, n, 0.0};
    v.lineXR = {par.lineXR, n, 1.0};
    v.lineYR = {par.lineYR, n, 1.0};
    return v;
}
