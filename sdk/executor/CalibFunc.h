#pragma once

#include "ExecutorExport.h"
#include "marking/MarkCtrlData.h"
#include "shape/Point2dConcept.h"

#include <vector>

struct CalData;
struct GalvoParam;
struct RedlightParam;
class MRPara;

// The executor's front to the galvo field calibration: logical points in millimetres become
// device points, and calibration files reach a card's galvo record. It holds no data and
// keeps nothing between calls, so card threads call it at the same time. Paths are UTF-8 and
// go to the file system unchanged: Linux names are bytes.
class EXECUTOR_API CalibFunc
{
public:
    // Measurements of a test figure, mm and degrees.
    struct Lvs
    {
        double nominalX, nominalY, angle, lenX1, lenX2, lenX3, lenY1, lenY2, lenY3;
    };
    // A box correction, scales first.
    struct CalPar
    {
        double scaleX, scaleY, bucketX, bucketY, prrlX, prrlY, trapeX, trapeY;
    };

    CalibFunc &operator=(const CalibFunc &) { return *this; }
    CalibFunc &operator=(CalibFunc &&) noexcept { return *this; }

    // 1 when the conversion ran; 0 with the centre for a point that is no finite number.
    // Device values are clamped to 0 .. nResolution.
    static int LP2DPEX(MarkType type, Point2dConcept<double> point, Point2dConcept<int> &device,
                       const GalvoParam &galvo, const RedlightParam &red, bool redLight, const MRPara *context);

    // Changes galvo only when the file was loaded.
    static bool loadUcf(const char *path, GalvoParam &galvo);
    static bool saveUcf(const char *path, GalvoParam &galvo);
    static bool getBasePara(const char *path, double &fieldSize, double &valSize, int &lineCount);
    static bool getEqualPnts(const char *path, int axis, std::vector<Point2dConcept<double>> &points);
    static bool setEqualPnts(const char *path, int axis, const std::vector<Point2dConcept<double>> &points);
    static bool getCalibPnts(const char *path, int index, int &size, std::vector<CalData> &points);
    // False when points holds fewer than size × size entries.
    static bool setCalibPnts(const char *path, int index, int size, const std::vector<CalData> &points);
    // False when the new values leave the plausibility window; result is then unchanged.
    static bool getRecManParas(Lvs measured, double size, CalPar current, CalPar &result);

protected:
    // Each gives a device point already limited to 0 .. nResolution, so that no value outside
    // the integer range is ever converted.
    static bool logicPtToDevPt(Point2dConcept<double> point, Point2dConcept<int> &device, const GalvoParam &galvo);
    static bool logicPtToDevPtFly(MarkType type, Point2dConcept<double> point, Point2dConcept<int> &device,
                                  const GalvoParam &galvo, const RedlightParam &red, bool redLight);
    static bool calibPoint(const GalvoParam &galvo, Point2dConcept<double> point, Point2dConcept<int> &device);
};
