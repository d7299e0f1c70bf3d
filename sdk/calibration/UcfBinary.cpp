#include "LenPar.h"
#include "UcfFile.h"
#include "UcfLimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr char kUcfMagic[7] = {'M', 'V', 'K', 'C', 'L', 'D', 'T'};
constexpr std::size_t kOffFieldSize = 10, kOffValSize = 18, kOffZero = 26, kOffLineCount = 34, kOffResolution = 38,
                      kOffFlipWord = 42, kOffXInvertWord = 46, kOffYInvertWord = 50, kOffFour = 54, kOffPt9 = 256,
                      kOffGrid = 4096, kOffLines = 4100, kOffGridCount = 60000, kOffGridSizes = 60004,
                      kOffGridRecords = 64000;
constexpr std::size_t kLineEntryBytes = 32;
constexpr std::size_t kGridPointBytes = 16;

// The machines this runs on are little-endian, the file's order.
template <typename T>
bool ucfReadAt(const std::string &bytes, std::size_t offset, T &out)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

template <typename T>
void ucfWriteAt(std::string &bytes, std::size_t offset, const T &value)
{
    if (bytes.size() < offset + sizeof(T))
        bytes.resize(offset + sizeof(T), '\0');
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

bool pointsFinite(const CalData *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(p[i].setX) || !std::isfinite(p[i].setY) || !std::isfinite(p[i].actualX) ||
            !std::isfinite(p[i].actualY))
            return false;
    }
    return true;
}

bool pt9Finite(const CalDataPt9 &p)
{
    if (!pointsFinite(p.points, 9))
        return false;
    // Every member after the points is a double.
    const std::size_t first = offsetof(CalDataPt9, coefX);
    const std::size_t count = (sizeof(CalDataPt9) - first) / sizeof(double);
    const unsigned char *base = reinterpret_cast<const unsigned char *>(&p) + first;
    for (std::size_t i = 0; i < count; ++i) {
        double d;
        std::memcpy(&d, base + i * sizeof(double), sizeof d);
        if (!std::isfinite(d))
            return false;
    }
    return true;
}

// One flag word: byte 0 the box flag, byte 1 the calibration file's flag. A word the file
// does not hold clears both.
void ucfReadFlags(const std::string &bytes, std::size_t offset, std::int32_t &box, int &cal)
{
    std::uint32_t word = 0;
    ucfReadAt(bytes, offset, word);
    box = static_cast<std::int32_t>(word & 0xffu);
    cal = static_cast<int>((word >> 8) & 0xffu);
}

std::int32_t ucfFlagWord(std::int32_t box, int cal)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(cal) << 8) | static_cast<std::uint32_t>(box));
}

} // namespace

bool mvkcal::hasBinaryMagic(const std::string &bytes)
{
    return bytes.size() >= sizeof kUcfMagic && std::memcmp(bytes.data(), kUcfMagic, sizeof kUcfMagic) == 0;
}

mvkcal::UcfRead mvkcal::readWholeFile(const char *path, std::string &bytes)
{
    bytes.clear();
    if (!path)
        return UcfRead::NotOpened;
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return UcfRead::NotOpened;
    char chunk[65536];
    std::size_t n;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + n > kMaxUcfBytes) {
            tooLarge = true;
            break;
        }
        bytes.append(chunk, n);
    }
    std::fclose(f);
    return tooLarge ? UcfRead::Refused : UcfRead::Loaded;
}

bool mvkcal::readBinaryUcf(const std::string &bytes, tagLenPar &par)
{
    char version = 0;
    if (ucfReadAt(bytes, sizeof kUcfMagic, version) && version == '3')
        return false;

    double d = 0.0;
    if (ucfReadAt(bytes, kOffFieldSize, d)) {
        if (!std::isfinite(d))
            return false;
        if (d > 1.0)
            par.fieldSize = d;
    }
    if (ucfReadAt(bytes, kOffValSize, d)) {
        if (!std::isfinite(d))
            return false;
        if (d > 1.0)
            par.valSize = d;
    }
    std::int32_t i32 = 0;
    if (ucfReadAt(bytes, kOffLineCount, i32))
        par.calPar.lineCount = i32;
    if (ucfReadAt(bytes, kOffResolution, i32)) {
        if (i32 > kMaxResolution)
            return false;
        par.resolution = i32 < 65535 ? 65535 : i32;
        par.centre = (par.resolution + 1) / 2;
        par.barrelNorm = static_cast<double>(par.resolution) * par.resolution;
    }
    ucfReadFlags(bytes, kOffFlipWord, par.xyFlip, par.calPar.lenXYFlip);
    ucfReadFlags(bytes, kOffXInvertWord, par.xInvert, par.calPar.lenXInvert);
    ucfReadFlags(bytes, kOffYInvertWord, par.yInvert, par.calPar.lenYInvert);

    CalDataPt9 pt9;
    if (ucfReadAt(bytes, kOffPt9, pt9)) {
        if (!pt9Finite(pt9))
            return false;
        par.calPar.pt9 = pt9;
    }
    if (ucfReadAt(bytes, kOffGrid, i32))
        par.calPar.grid = i32;

    const int lines = std::min(par.calPar.lineCount, kMaxLineEntries);
    for (int i = 0; i < lines; ++i) {
        double entry[4];
        if (!ucfReadAt(bytes, kOffLines + static_cast<std::size_t>(i) * kLineEntryBytes, entry))
            break;
        for (double v : entry) {
            if (!std::isfinite(v))
                return false;
        }
        par.lineXT[i] = entry[0];
        par.lineYT[i] = entry[1];
        par.lineXA[i] = entry[2];
        par.lineYA[i] = entry[3];
    }

    std::int32_t gridCount = 0;
    if (!ucfReadAt(bytes, kOffGridCount, gridCount) || gridCount < 1)
        return true;
    if (gridCount > kMaxGrids)
        return false;
    if (bytes.size() < kOffGridSizes + 4u * static_cast<std::size_t>(gridCount))
        return false;
    std::vector<StackData> grids;
    std::size_t at = kOffGridRecords;
    for (std::int32_t g = 0; g < gridCount; ++g) {
        std::int32_t n = 0, flag = 0;
        if (!ucfReadAt(bytes, at, n) || !ucfReadAt(bytes, at + 4, flag))
            return false;
        if (n < 0 || n > kMaxGridSize)
            return false;
        at += 8;
        const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
        // The points must lie in the file before anything is made for them.
        if (bytes.size() - at < count * kGridPointBytes)
            return false;
        StackData grid;
        grid.gridSize = n;
        grid.flag = flag;
        grid.points.resize(count);
        if (count > 0)
            std::memcpy(grid.points.data(), bytes.data() + at, count * kGridPointBytes);
        if (!pointsFinite(grid.points.data(), count))
            return false;
        at += count * kGridPointBytes;
        grids.push_back(std::move(grid));
    }
    par.calPar.grids = std::move(grids);
    return true;
}

std::string mvkcal::binaryUcf(const tagLenPar &par)
{
    std::string out(kOffLines, '\0');
    std::memcpy(&out[0], kUcfMagic, sizeof kUcfMagic);
    ucfWriteAt(out, kOffFieldSize, par.fieldSize);
    ucfWriteAt(out, kOffValSize, par.valSize);
    ucfWriteAt(out, kOffZero, 0.0);
    ucfWriteAt(out, kOffLineCount, static_cast<std::int32_t>(par.calPar.lineCount));
    ucfWriteAt(out, kOffResolution, par.resolution);
    ucfWriteAt(out, kOffFlipWord, ucfFlagWord(par.xyFlip, par.calPar.lenXYFlip));
    ucfWriteAt(out, kOffXInvertWord, ucfFlagWord(par.xInvert, par.calPar.lenXInvert));
    ucfWriteAt(out, kOffYInvertWord, ucfFlagWord(par.yInvert, par.calPar.lenYInvert));
    ucfWriteAt(out, kOffFour, 4.0);
    ucfWriteAt(out, kOffPt9, par.calPar.pt9);
    ucfWriteAt(out, kOffGrid, static_cast<std::int32_t>(par.calPar.grid));
    const int lines = std::min(par.calPar.lineCount, kMaxLineEntries);
    for (int i = 0; i < lines; ++i) {
        const double entry[4] = {par.lineXT[i], par.lineYT[i], par.lineXA[i], par.lineYA[i]};
        ucfWriteAt(out, kOffLines + static_cast<std::size_t>(i) * kLineEntryBytes, entry);
    }
    const std::vector<StackData> &grids = par.calPar.grids;
    if (!grids.empty()) {
        ucfWriteAt(out, kOffGridCount, static_cast<std::int32_t>(grids.size()));
        for (std::size_t g = 0; g < grids.size(); ++g)
            ucfWriteAt(out, kOffGridSizes + 4 * g, static_cast<std::int32_t>(grids[g].gridSize));
        std::size_t at = kOffGridRecords;
        for (const StackData &grid : grids) {
            ucfWriteAt(out, at, static_cast<std::int32_t>(grid.gridSize));
            ucfWriteAt(out, at + 4, static_cast<std::int32_t>(grid.flag));
            at += 8;
            // A record holds gridSize² points; a short list is padded so that the file
            // stays readable.
            const std::size_t n = grid.gridSize > 0 ? static_cast<std::size_t>(grid.gridSize) : 0;
            for (std::size_t i = 0; i < n * n; ++i) {
                const CalData p = i < grid.points.size() ? grid.points[i] : CalData{};
                ucfWriteAt(out, at, p);
                at += kGridPointBytes;
            }
        }
    }
    return out;
}

bool mvkcal::writeBinaryUcf(const char *path, const tagLenPar &par)
{
    if (!path)
        return false;
    const std::string bytes = binaryUcf(par);
    std::FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}
