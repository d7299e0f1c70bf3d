/*
 * Turns logical millimetre points into integer galvo device points and carries calibration data
 * between files and the galvo record. LP2DPEX shifts and rotates the point, picks one of three
 * conversions by mark type, applies the red-light correction where the conversion has not, and
 * clamps. The calibrated conversion reads the galvo record through a view that borrows its tables,
 * while loading and saving work on a tagLenPar copy filled from it. The file calls go to one
 * shared library object through plain buffers, so lengths are limited here.
 */
#include "CalibFunc.h"

#include "CalRound.h"
#include "CalibModels.h"
#include "LenPar.h"
#include "MvkCal.h"
#include "UcfLimits.h"
#include "card/GalvoParam.h"
#include "card/RedlightParam.h"
#include "marking/MRPara.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// The library's one calibration object; it holds no state, so every card thread shares it.
MvkCal g_mvkCal;

// A device coordinate in range; only then does it become an integer. A value that is no number
// goes to the centre.
int toDevice(double v, const GalvoParam &galvo)
{
    const int resolution = galvo.nResolution;
    // NaN has to be caught first: it fails both range tests below and would reach the cast, which
    // is undefined for it. The centre is limited too, in case it lies outside the range.
    if (std::isnan(v))
        return std::max(0, std::min(galvo.centre, resolution));
    if (v < 0.0)
        return 0;
    if (v > resolution)
        return resolution;
    return static_cast<int>(std::trunc(v));
}

// The rows of the working parameter set that every conversion fills.
void fillAlways(const GalvoParam &galvo, tagLenPar &set)
{
    set.fieldSize = galvo.galvoSize;
    set.valSize = std::max(galvo.workSize.x, galvo.workSize.y);
    set.resolution = galvo.nResolution;
    set.centre = galvo.centre;
    set.barrelNorm = galvo.centreSquared;
    set.xyFlip = galvo.bXYFlip ? 1 : 0;
    set.xInvert = galvo.bXInvert ? 1 : 0;
    set.yInvert = galvo.bYInvert ? 1 : 0;
    set.calPar = galvo.calPar;
}

// At most the 100 values a parameter set holds; the rest read as an unfilled table does.
mvkcal::TableView listView(const std::vector<double> &list, double fill)
{
    const std::size_t n = std::min<std::size_t>(list.size(), tagLenPar::kTableSize);
    return mvkcal::TableView{list.data(), n, fill};
}

// The full conversion of a galvo record as the models see it, without copying its grids.
mvkcal::ModelView modelView(const GalvoParam &galvo)
{
    // The view keeps pointers into galvo's pt9, grids and scale lists, so galvo has to stay alive
    // and unchanged until the model call has returned.
    mvkcal::ModelView v;
    v.fieldSize = galvo.galvoSize;
    v.valSize = std::max(galvo.workSize.x, galvo.workSize.y);
    v.resolution = galvo.nResolution;
    v.centre = galvo.centre;
    v.barrelNorm = galvo.centreSquared;
    v.xyFlip = galvo.bXYFlip ? 1 : 0;
    v.xInvert = galvo.bXInvert ? 1 : 0;
    v.yInvert = galvo.bYInvert ? 1 : 0;
    const GalvoBox &box = galvo.boxCorPar;
    v.bucketX = box.bucketX;
    v.bucketY = box.bucketY;
    v.prrlX = box.prrlX;
    v.prrlY = box.prrlY;
    v.trapeX = box.trapeX;
    v.trapeY = box.trapeY;
    v.scaleX = box.scaleX;
    v.scaleY = box.scaleY;
    const GalvoEquiScale &equi = galvo.equiCorPar;
    v.equiScaleOn = equi.bEquiScaleCor ? 1 : 0;
    v.equiCorNum = equi.equiCorNum;
    if (equi.bEquiScaleCor) {
        v.setValX = listView(equi.setValX, 0.0);
        v.setValY = listView(equi.setValY, 0.0);
        v.fsrX = listView(equi.fsrX, 1.0);
        v.fsrY = listView(equi.fsrY, 1.0);
    }
    const GalvoCalPar &cal = galvo.calPar;
    v.lenXYFlip = cal.lenXYFlip;
    v.lenXInvert = cal.lenXInvert;
    v.lenYInvert = cal.lenYInvert;
    v.pt9 = &cal.pt9;
    v.grids = cal.grids.data();
    v.gridCount = cal.grids.size();
    v.grid = cal.grid;
    v.lineCount = cal.lineCount;
    // The set's own line tables have no counterpart in the galvo record: they stay unfilled,
    // factors of 1.0.
    return v;
}

// Rotates about (cx, cy) with the formula multiplied out; omc is 1 - c. With c = 0, s = 1 and
// centre (1, 1), the point (2, 1) gives nx = 0 - 1 + 1 + 1 = 1 and ny = 2 + 0 + 1 - 1 = 2.
void rotateAbout(double &x, double &y, double c, double s, double omc, double cx, double cy)
{
    const double nx = x * c - y * s + cx * omc + cy * s;
    const double ny = x * s + y * c + cy * omc - cx * s;
    x = nx;
    y = ny;
}

} // namespace

int CalibFunc::LP2DPEX(MarkType type, Point2dConcept<double> point, Point2dConcept<int> &device,
                       const GalvoParam &galvo, const RedlightParam &red, bool redLight, const MRPara *context)
{
    double x = point.x + galvo.offset.x;
    double y = point.y + galvo.offset.y;
    const float a = galvo.rotateAngle;
    if (std::fabs(a) > 0.0001) {
        const float r = a * 0.017453292f;
        const float c = std::cos(r), s = std::sin(r);
        const float omc = 1.0f - c;
        rotateAbout(x, y, c, s, omc, galvo.rotateCenter.x, galvo.rotateCenter.y);
    }
    // The context's shift and turn come after the galvo's own, so its centre fCx, fCy is read in
    // coordinates that the galvo offset and rotation have already changed.
    if (context) {
        x += context->fDx;
        y += context->fDy;
        if (std::fabs(context->fRa) >= 0.0001) {
            const double r = context->fRa * 0.017453292519943295;
            const double c = std::cos(r), s = std::sin(r);
            rotateAbout(x, y, c, s, 1.0 - c, context->fCx, context->fCy);
        }
    }
    // A point that is no number has no device position: it must not reach an integer cast.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        device.x = device.y = toDevice(std::numeric_limits<double>::quiet_NaN(), galvo);
        return 0;
    }

    const Point2dConcept<double> p{x, y};
    Point2dConcept<int> device0{0, 0};
    // Type 2 gets no red-light correction, and types 100 to 199 have theirs applied in millimetres
    // inside logicPtToDevPtFly; correcting those again below would count it twice.
    const bool corrected = type != 2 && !(type >= 100 && type <= 199);
    bool ok;
    if (type == 2) {
        ok = logicPtToDevPt(p, device0, galvo);
    } else if (type >= 100 && type <= 199) {
        ok = logicPtToDevPtFly(type, p, device0, galvo, red, redLight);
    } else {
        ok = calibPoint(galvo, p, device0);
    }
    Point2dConcept<double> d{static_cast<double>(device0.x), static_cast<double>(device0.y)};
    if (corrected && redLight) {
        // Scaling works about the field centre, which therefore stays put: with centre 32768 and
        // scale 1.5, 33768 becomes 1000 * 1.5 + 32768 = 34268.
        const double m = galvo.centre;
        d.x = std::trunc((d.x - m) * red.scale.x + m);
        d.y = std::trunc((d.y - m) * red.scale.y + m);
        // The inversion flags come from the same source that calibPoint used for this point, so
        // the offset changes sign on exactly the axes that were inverted there.
        const bool invX = galvo.bUseCorFile ? galvo.calPar.lenXInvert != 0 : galvo.bXInvert;
        const bool invY = galvo.bUseCorFile ? galvo.calPar.lenYInvert != 0 : galvo.bYInvert;
        const double ox = red.offset.x * galvo.bitsPerMm;
        const double oy = red.offset.y * galvo.bitsPerMm;
        d.x = std::trunc(invX ? d.x - ox : d.x + ox);
        d.y = std::trunc(invY ? d.y - oy : d.y + oy);
    }
    // The red-light scale and offset can push a clamped point out of range again, hence the second
    // clamp.
    device.x = toDevice(d.x, galvo);
    device.y = toDevice(d.y, galvo);
    return ok ? 1 : 0;
}

// The plain linear conversion, without a correction model: axis flags from calPar, then scale and
// centre. With no flag set, 500 units per mm and centre 32768, 10 mm gives 5000 + 32768 = 37768.
bool CalibFunc::logicPtToDevPt(Point2dConcept<double> point, Point2dConcept<int> &device, const GalvoParam &galvo)
{
    double u = point.x, v = point.y;
    const GalvoCalPar &cal = galvo.calPar;
    mvkcal::axisFlagSigns(cal.lenXYFlip, cal.lenXInvert, cal.lenYInvert, u, v);
    device.x = toDevice(mvkcal::round(u * galvo.bitsPerMm) + galvo.centre, galvo);
    device.y = toDevice(mvkcal::round(v * galvo.bitsPerMm) + galvo.centre, galvo);
    return true;
}

// Scales and shifts the red-light point in millimetres, before the change to device units, which
// is why LP2DPEX leaves its own correction out. The type is ignored: 100 to 199 are converted
// alike.
bool CalibFunc::logicPtToDevPtFly(MarkType, Point2dConcept<double> point, Point2dConcept<int> &device,
                                  const GalvoParam &galvo, const RedlightParam &red, bool redLight)
{
    double x = point.x, y = point.y;
    if (redLight) {
        x = x * red.scale.x + red.offset.x;
        y = y * red.scale.y + red.offset.y;
    }
    device.x = toDevice(mvkcal::round(x * galvo.bitsPerMm) + galvo.centre, galvo);
    device.y = toDevice(mvkcal::round(y * galvo.bitsPerMm) + galvo.centre, galvo);
    return true;
}

// Chooses model and axis flags together: with bUseCorFile the nine-point model and the flags in
// calPar, otherwise the box model and the record's own flags. Change one choice and the other has
// to follow.
bool CalibFunc::calibPoint(const GalvoParam &galvo, Point2dConcept<double> point, Point2dConcept<int> &device)
{
    const bool nine = galvo.bUseCorFile;
    double u = point.x, v = point.y;
    if (nine)
        mvkcal::axisFlagSigns(galvo.calPar.lenXYFlip, galvo.calPar.lenXInvert, galvo.calPar.lenYInvert, u, v);
    else
        mvkcal::axisFlagSigns(galvo.bXYFlip, galvo.bXInvert, galvo.bYInvert, u, v);
    const mvkcal::ModelView view = modelView(galvo);
    const tagTolPointF in{static_cast<float>(u), static_cast<float>(v)};
    tagTolPointF out{0.0f, 0.0f};
    const bool ok = nine ? mvkcal::calib9Pt(view, in, out) : mvkcal::calibBox(view, in, out);
    // Rounding first gives the nearest unit, 99.7 becoming 100, because toDevice itself cuts the
    // fraction off.
    device.x = toDevice(std::roundf(out.x), galvo);
    device.y = toDevice(std::roundf(out.y), galvo);
    return ok;
}

bool CalibFunc::loadUcf(const char *path, GalvoParam &galvo)
{
    tagLenPar set;
    fillAlways(galvo, set);
    if (!g_mvkCal.loadUcf(path, set))
        return false;
    galvo.galvoSize = set.fieldSize;
    // The set holds a single work size, so a loaded record has a square work area, whatever its
    // sides were before.
    galvo.workSize.x = galvo.workSize.y = set.valSize;
    galvo.setResolution(set.resolution);
    galvo.bXYFlip = set.xyFlip != 0;
    galvo.bXInvert = set.xInvert != 0;
    galvo.bYInvert = set.yInvert != 0;
    galvo.calPar = set.calPar;
    return true;
}

bool CalibFunc::saveUcf(const char *path, GalvoParam &galvo)
{
    tagLenPar set;
    fillAlways(galvo, set);
    return g_mvkCal.saveUcf(path, set);
}

bool CalibFunc::getBasePara(const char *path, double &fieldSize, double &valSize, int &lineCount)
{
    return g_mvkCal.getBasePara(path, fieldSize, valSize, lineCount);
}

bool CalibFunc::getEqualPnts(const char *path, int axis, std::vector<Point2dConcept<double>> &points)
{
    constexpr int kRoom = 1000;
    std::vector<tagTolPointF> buffer(kRoom);
    int count = kRoom;
    const bool ok = g_mvkCal.getEqualPnts(path, axis, count, buffer.data());
    // The library fills at most the 100 entries a table holds, whatever count says.
    const int filled = std::min({count, static_cast<int>(tagLenPar::kTableSize), kRoom});
    // Points are appended, so a caller that wants just this table passes an empty vector.
    if (ok && filled >= 1) {
        for (int i = 0; i < filled; ++i)
            points.push_back(Point2dConcept<double>{buffer[static_cast<std::size_t>(i)].x,
                                                    buffer[static_cast<std::size_t>(i)].y});
    }
    return ok;
}

bool CalibFunc::setEqualPnts(const char *path, int axis, const std::vector<Point2dConcept<double>> &points)
{
    std::vector<tagTolPointF> buffer;
    buffer.reserve(points.size());
    for (const Point2dConcept<double> &p : points)
        buffer.push_back(tagTolPointF{static_cast<float>(p.x), static_cast<float>(p.y)});
    const int count = static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX));
    return g_mvkCal.setEqualPnts(path, axis, count, buffer.data());
}

bool CalibFunc::getCalibPnts(const char *path, int index, int &size, std::vector<CalData> &points)
{
    const int n = size;
    // No stored grid is larger, and the buffer is made before the file is read.
    if (n > mvkcal::kMaxGridSize)
        return false;
    // A side of 9 needs 81 entries. A size below 1 gives an empty buffer, a null pointer in the
    // call and no points appended.
    const std::size_t count = n >= 1 ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0;
    std::vector<tagCalData> buffer(count);
    const bool ok = g_mvkCal.getCalibPnts(path, index, size, buffer.empty() ? nullptr : buffer.data());
    if (ok && count >= 1) {
        for (const tagCalData &p : buffer)
            points.push_back(CalData{p.setX, p.setY, p.actualX, p.actualY});
    }
    return ok;
}

bool CalibFunc::setCalibPnts(const char *path, int index, int size, const std::vector<CalData> &points)
{
    // Checked before the multiplication: a negative size would turn into a huge std::size_t.
    // Points beyond size * size are ignored.
    if (size < 1 || size > mvkcal::kMaxGridSize)
        return false;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (points.size() < count)
        return false;
    std::vector<tagCalData> buffer;
    buffer.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        buffer.push_back(tagCalData{points[i].setX, points[i].setY, points[i].actualX, points[i].actualY});
    return g_mvkCal.setCalibPnts(path, index, size, buffer.data());
}

bool CalibFunc::getRecManParas(Lvs measured, double size, CalPar current, CalPar &result)
{
    // The arrays are positional: m follows the order of Lvs, c holds the current correction and
    // then size, and r is read back in the order of CalPar.
    double m[9] = {measured.nominalX, measured.nominalY, measured.angle, measured.lenX1, measured.lenX2,
                   measured.lenX3,    measured.lenY1,    measured.lenY2, measured.lenY3};
    double c[9] = {current.scaleX, current.scaleY, current.bucketX, current.bucketY, current.prrlX,
                   current.prrlY,  current.trapeX, current.trapeY,  size};
    double r[8] = {};
    if (!g_mvkCal.getRecManParas(m, c, r))
        return false;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(r[0] > 0.0) || !(r[1] > 0.0))
        return false;
    // The other six have to lie strictly between 0.8 and 1.2, so 1.2 itself fails. result is
    // assigned after the last test and is thus replaced whole or not at all.
    for (int i = 2; i < 8; ++i) {
        if (!(r[i] > 0.8 && r[i] < 1.2))
            return false;
    }
    result = CalPar{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
    return true;
}
