#include "LenPar.h"
#include "UcfFile.h"
#include "UcfLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using UcfSection = std::map<std::string, std::string>;
using UcfSections = std::map<std::string, UcfSection>;

bool splitUcfSections(const std::string &text, UcfSections &sections)
{
    UcfSection *current = nullptr;
    std::size_t start = 0, lines = 0;
    while (start < text.size()) {
        if (++lines > mvkcal::kMaxUcfLines)
            return false;
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
            current = &sections[name];
            continue;
        }
        const std::size_t eq = line.find('=');
        if (current && eq != std::string::npos)
            (*current)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

// Reads one section's keys; the first value that is no finite number makes the file refused.
class UcfKeys
{
public:
    explicit UcfKeys(const UcfSection *section) : m_section(section) {}

    bool ok() const { return m_ok; }

    const std::string *find(const std::string &key) const
    {
        if (!m_section)
            return nullptr;
        const auto it = m_section->find(key);
        return it == m_section->end() ? nullptr : &it->second;
    }

    // A decimal integer from the start; text that is no number reads as 0, a number out of
    // range as its nearest 32-bit value.
    long long integer(const std::string &key, long long fallback) const
    {
        const std::string *v = find(key);
        if (!v)
            return fallback;
        long long n = std::strtoll(v->c_str(), nullptr, 10);
        if (n > std::numeric_limits<std::int32_t>::max())
            n = std::numeric_limits<std::int32_t>::max();
        if (n < std::numeric_limits<std::int32_t>::min())
            n = std::numeric_limits<std::int32_t>::min();
        return n;
    }

    float real(const std::string &key, float fallback)
    {
        const std::string *v = find(key);
        if (!v)
            return fallback;
        const float f = std::strtof(v->c_str(), nullptr);
        if (!std::isfinite(f))
            m_ok = false;
        return std::isfinite(f) ? f : fallback;
    }

private:
    const UcfSection *m_section;
    bool m_ok = true;
};

enum class UcfPoint { Good, Malformed, NotFinite };

// Four numbers separated by single spaces; a trailing space is allowed.
UcfPoint parseUcfPoint(const std::string &value, CalData &out)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sp = value.find(' ', start);
        if (sp == std::string::npos) {
            parts.push_back(value.substr(start));
            break;
        }
        parts.push_back(value.substr(start, sp - start));
        start = sp + 1;
    }
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    if (parts.size() != 4)
        return UcfPoint::Malformed;
    float f[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = static_cast<float>(std::strtod(parts[static_cast<std::size_t>(i)].c_str(), nullptr));
        if (!std::isfinite(f[i]))
            return UcfPoint::NotFinite;
    }
    out = CalData{f[0], f[1], f[2], f[3]};
    return UcfPoint::Good;
}

const UcfSection *ucfSection(const UcfSections &sections, const std::string &name)
{
    const auto it = sections.find(name);
    return it == sections.end() ? nullptr : &it->second;
}

} // namespace

bool mvkcal::readTextUcf(const std::string &text, tagLenPar &par)
{
    UcfSections sections;
    if (!splitUcfSections(text, sections))
        return false;

    UcfKeys coefs(ucfSection(sections, "CalCoefs"));
    par.valSize = coefs.real("ValSize", 100.0f);
    const long long resolution = coefs.integer("Resolution", 65535);
    // 0 would zero the barrel divisor, and near 2^31 the centre overflows.
    if (resolution < 1 || resolution > kMaxResolution)
        return false;
    par.resolution = static_cast<std::int32_t>(resolution);
    par.centre = (par.resolution + 1) / 2;
    par.barrelNorm = static_cast<double>(par.resolution) * par.resolution;
    par.xyFlip = par.calPar.lenXYFlip = static_cast<std::int32_t>(coefs.integer("LEN_XYFLIP", 0));
    par.xInvert = par.calPar.lenXInvert = static_cast<std::int32_t>(coefs.integer("LEN_XINVERT", 0));
    par.yInvert = par.calPar.lenYInvert = static_cast<std::int32_t>(coefs.integer("LEN_YINVERT", 0));
    // Only compared with grid sizes of at most 65, so the clamp changes no outcome.
    const float order = std::fmax(-1.0f, std::fmin(1000.0f, coefs.real("order", 3.0f)));
    const int orderValue = static_cast<int>(order);
    if (!coefs.ok())
        return false;

    UcfKeys cal3(ucfSection(sections, "Cal3"));
    CalDataPt9 &p = par.calPar.pt9;
    int points = 0;
    for (int i = 0; i < 9; ++i) {
        const std::string *v = cal3.find("PNT" + std::to_string(i));
        if (!v)
            continue;
        const UcfPoint r = parseUcfPoint(*v, p.points[i]);
        if (r == UcfPoint::NotFinite)
            return false;
        if (r == UcfPoint::Good)
            ++points;
    }
    par.calPar.grid = static_cast<std::int32_t>(cal3.integer("grid", 0));
    const float half = static_cast<float>(par.valSize / 2.0);
    p.axisXL = cal3.real("AxisXL", half);
    p.axisXR = cal3.real("AxisXR", half);
    p.axisYT = cal3.real("AxisYT", half);
    p.axisYB = cal3.real("AxisYB", half);
    p.trapXL = cal3.real("TXL", 1.0f);
    p.trapXR = cal3.real("TXR", 1.0f);
    p.trapYT = cal3.real("TYT", 1.0f);
    p.trapYB = cal3.real("TYB", 1.0f);
    p.scaleXL = cal3.real("SXL", 1.0f);
    p.scaleXR = cal3.real("SXR", 1.0f);
    p.scaleYT = cal3.real("SYT", 1.0f);
    p.scaleYB = cal3.real("SYB", 1.0f);
    p.originX = cal3.real("OX", 0.0f);
    p.originY = cal3.real("OY", 0.0f);
    p.parallelX = cal3.real("PLX", 0.0f);
    p.parallelY = cal3.real("PLY", 0.0f);
    p.y2xAngle = cal3.real("Y2XAngle", 1.5707964f);
    for (int i = 0; i < 20; ++i)
        p.kValues[i] = cal3.real("k" + std::to_string(i), 1.0f);
    for (int i = 0; i < 8; ++i)
        p.sValues[i] = cal3.real("s" + std::to_string(i), 0.0f);
    par.calPar.lineCount = static_cast<std::int32_t>(cal3.integer("LineCount", 0));
    if (par.calPar.lineCount >= 2) {
        const int lines = std::min(par.calPar.lineCount, kMaxLineEntries);
        const double step = par.fieldSize / (par.calPar.lineCount - 1);
        for (int i = 0; i < lines; ++i) {
            const std::string n = std::to_string(i);
            const float set = static_cast<float>(i * step - par.fieldSize / 2.0);
            par.lineXT[i] = cal3.real("XT" + n, set);
            par.lineYT[i] = cal3.real("YT" + n, set);
            par.lineXA[i] = cal3.real("XA" + n, -100000.0f);
            par.lineYA[i] = cal3.real("YA" + n, -100000.0f);
            par.lineXR[i] = cal3.real("XR" + n, 1.0f);
            par.lineYR[i] = cal3.real("YR" + n, 1.0f);
        }
    }
    if (!cal3.ok())
        return false;

    std::vector<StackData> grids;
    for (int n : {5, 9, 17, 33, 65, 25}) {
        UcfKeys section(ucfSection(sections, "Cal" + std::to_string(n)));
        StackData grid;
        grid.gridSize = n;
        grid.flag = n <= orderValue ? 1 : 0;
        grid.points.resize(static_cast<std::size_t>(n * n));
        bool complete = true;
        for (int i = 0; i < n * n && complete; ++i) {
            const std::string *v = section.find("PNT" + std::to_string(i));
            if (!v) {
                complete = false;
                break;
            }
            const UcfPoint r = parseUcfPoint(*v, grid.points[static_cast<std::size_t>(i)]);
            if (r == UcfPoint::NotFinite)
                return false;
            complete = r == UcfPoint::Good;
        }
        if (complete)
            grids.push_back(std::move(grid));
    }
    par.calPar.grids = std::move(grids);
    return points == 9;
}
