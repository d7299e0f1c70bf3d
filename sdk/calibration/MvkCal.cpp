#include "MvkCal.h"

#include "CalibModels.h"
#include "UcfFile.h"
#include "UcfLimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Loads into a copy so that a refused file changes nothing.
bool loadUcfInto(const char *path, tagLenPar &par)
{
    std::string bytes;
    if (mvkcal::readWholeFile(path, bytes) != mvkcal::UcfRead::Loaded)
        return false;
    tagLenPar work = par;
    work.calPar.grids.clear();
    if (mvkcal::hasBinaryMagic(bytes)) {
        if (!mvkcal::readBinaryUcf(bytes, work))
            return false;
    } else {
        if (!mvkcal::readTextUcf(bytes, work))
            return false;
        mvkcal::fitNinePoints(work);
    }
    par = std::move(work);
    return true;
}

bool calPointsFinite(const tagCalData *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(p[i].setX) || !std::isfinite(p[i].setY) || !std::isfinite(p[i].actualX) ||
            !std::isfinite(p[i].actualY))
            return false;
    }
    return true;
}

CalData toCalData(const tagCalData &p)
{
    return CalData{p.setX, p.setY, p.actualX, p.actualY};
}

tagCalData toTagCalData(const CalData &p)
{
    return tagCalData{p.setX, p.setY, p.actualX, p.actualY};
}

} // namespace

bool MvkCal::loadUcf(const char *path, tagLenPar &par)
{
    return loadUcfInto(path, par);
}

bool MvkCal::saveUcf(const char *path, tagLenPar &par)
{
    mvkcal::fitNinePoints(par);
    return mvkcal::writeBinaryUcf(path, par);
}

bool MvkCal::getBasePara(const char *path, double &fieldSize, double &valSize, int &lineCount)
{
    std::string bytes;
    mvkcal::readWholeFile(path, bytes);
    auto readAt = [&](std::size_t offset, auto &out) {
        using T = std::decay_t<decltype(out)>;
        T v;
        if (bytes.size() < offset + sizeof v)
            return;
        std::copy(bytes.data() + offset, bytes.data() + offset + sizeof v, reinterpret_cast<char *>(&v));
        if constexpr (std::is_floating_point<T>::value) {
            if (!std::isfinite(v))
                return;
        }
        out = v;
    };
    readAt(10, fieldSize);
    readAt(18, valSize);
    readAt(34, lineCount);
    return true;
}

bool MvkCal::getCalibPnts(const char *path, int index, int &size, tagCalData *points)
{
    tagLenPar par;
    loadUcfInto(path, par);
    const int n = size;
    // The caller's buffer holds n × n points; never more than the stored table is copied.
    const std::size_t room = n >= 1 && points ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) >= par.calPar.grids.size())
            return false;
        const StackData &grid = par.calPar.grids[static_cast<std::size_t>(index)];
        size = grid.gridSize;
        const std::size_t count = std::min(room, grid.points.size());
        for (std::size_t i = 0; i < count; ++i)
            points[i] = toTagCalData(grid.points[i]);
    } else {
        size = 3;
        const std::size_t count = std::min<std::size_t>(room, 9);
        for (std::size_t i = 0; i < count; ++i)
            points[i] = toTagCalData(par.calPar.pt9.points[i]);
    }
    return true;
}

bool MvkCal::setCalibPnts(const char *path, int index, int size, tagCalData *points)
{
    // A grid outside these sizes would make a file that no reader takes back.
    if (size < 2 || size > mvkcal::kMaxGridSize || !points)
        return false;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (!calPointsFinite(points, count))
        return false;
    tagLenPar par;
    loadUcfInto(path, par);
    std::vector<StackData> &grids = par.calPar.grids;
    if (index < 0 && size == 3) {
        for (std::size_t i = 0; i < 9; ++i)
            par.calPar.pt9.points[i] = toCalData(points[i]);
    } else if (static_cast<unsigned>(index) < grids.size()) {
        StackData &grid = grids[static_cast<unsigned>(index)];
        if (grid.gridSize == size) {
            grid.points.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                grid.points[i] = toCalData(points[i]);
        }
    } else {
        if (grids.size() >= static_cast<std::size_t>(mvkcal::kMaxGrids))
            return false;
        StackData grid;
        grid.gridSize = size;
        grid.flag = 1;
        grid.points.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            grid.points[i] = toCalData(points[i]);
        grids.push_back(std::move(grid));
    }
    mvkcal::fitNinePoints(par);
    return mvkcal::writeBinaryUcf(path, par);
}

bool MvkCal::getEqualPnts(const char *path, int axis, int &count, tagTolPointF *points)
{
    tagLenPar par;
    loadUcfInto(path, par);
    const int room = points ? count : 0;
    const bool lines = par.useCorFile == 1;
    count = lines ? par.calPar.lineCount : par.equiCorNum;
    const double *set = lines ? (axis == 0 ? par.lineXT : par.lineYT) : (axis == 0 ? par.setValX : par.setValY);
    const double *actual = lines ? (axis == 0 ? par.lineXA : par.lineYA) : (axis == 0 ? par.actualValX : par.actualValY);
    const int filled = std::min({count, tagLenPar::kTableSize, room});
    for (int i = 0; i < filled; ++i)
        points[i] = tagTolPointF{static_cast<float>(set[i]), static_cast<float>(actual[i])};
    return true;
}

bool MvkCal::setEqualPnts(const char *path, int axis, int count, tagTolPointF *points)
{
    tagLenPar par;
    loadUcfInto(path, par);
    const bool lines = par.useCorFile == 1;
    double *set = lines ? (axis == 0 ? par.lineXT : par.lineYT) : (axis == 0 ? par.setValX : par.setValY);
    double *actual = lines ? (axis == 0 ? par.lineXA : par.lineYA) : (axis == 0 ? par.actualValX : par.actualValY);
    double *factor = lines ? (axis == 0 ? par.lineXR : par.lineYR) : (axis == 0 ? par.fsrX : par.fsrY);
    const int n = points ? std::min(count, tagLenPar::kTableSize) : 0;
    for (int i = 0; i < n; ++i) {
        set[i] = points[i].x;
        actual[i] = points[i].y;
        if (factor[i] == 0.0)
            factor[i] = 1.0;
    }
    // The tables belong to a set of this call only: nothing is written back.
    return true;
}

bool MvkCal::Calib9Pt(const tagLenPar &par, tagTolPointF &in, tagTolPointF &out)
{
    return mvkcal::calib9Pt(mvkcal::viewOf(par), in, out);
}

bool MvkCal::CalibBox(const tagLenPar &par, tagTolPointF &in, tagTolPointF &out)
{
    return mvkcal::calibBox(mvkcal::viewOf(par), in, out);
}

bool MvkCal::getRecManParas(double *measured, double *current, double *result)
{
    return mvkcal::recManParas(measured, current, result);
}
