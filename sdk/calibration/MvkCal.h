#pragma once

#include "CalPoints.h"
#include "LenPar.h"
#include "MvkCalExport.h"

// The galvo field calibration: the calibration file in its binary and text layouts, and the
// box and nine-point correction models. It holds no data, so one instance serves every thread.
class MVKCAL_API MvkCal
{
public:
    MvkCal() = default;
    MvkCal &operator=(const MvkCal &) { return *this; }
    ~MvkCal() = default;

    // A refused or unreadable file leaves par as it was.
    bool loadUcf(const char *path, tagLenPar &par);
    // Runs the fit on par, then writes the binary layout; false only when the file cannot be
    // created.
    bool saveUcf(const char *path, tagLenPar &par);
    bool getBasePara(const char *path, double &fieldSize, double &valSize, int &lineCount);
    // points holds size × size entries as given; at most the stored table is copied into it.
    bool getCalibPnts(const char *path, int index, int &size, tagCalData *points);
    // points holds size × size entries.
    bool setCalibPnts(const char *path, int index, int size, tagCalData *points);
    // count gives how many entries points holds and comes back as the stored count.
    bool getEqualPnts(const char *path, int axis, int &count, tagTolPointF *points);
    bool setEqualPnts(const char *path, int axis, int count, tagTolPointF *points);

    bool Calib9Pt(const tagLenPar &par, tagTolPointF &in, tagTolPointF &out);
    bool CalibBox(const tagLenPar &par, tagTolPointF &in, tagTolPointF &out);
    bool getRecManParas(double *measured, double *current, double *result);
};
