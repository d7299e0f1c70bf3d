// Outside calibration files through the loader, then a few points through every conversion of
// the front: nothing may crash or read past the file, a loaded file gives device values in
// 0 .. resolution, and a refused one leaves the galvo record as it was.
#include "CalibFunc.h"
#include "card/GalvoParam.h"
#include "card/RedlightParam.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file for the whole run, removed when the process ends.
struct ScratchFile
{
    ScratchFile()
    {
        char name[] = "/tmp/zt-fuzz-ucf-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        path = name;
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string path;
};

const std::string &scratchPath()
{
    static const ScratchFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = scratchPath();
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    GalvoParam galvo;
    if (!CalibFunc::loadUcf(path.c_str(), galvo)) {
        if (galvo.galvoSize != 120.0 || galvo.nResolution != 65535 || !galvo.calPar.grids.empty())
            std::abort();
        return 0;
    }
    const RedlightParam red;
    const Point2dConcept<double> points[] = {{0, 0}, {12.5, -7.25}, {-40, 40}, {300, -300}, {39.9, 0.1}};
    for (bool useCorFile : {false, true}) {
        galvo.bUseCorFile = useCorFile;
        for (int kind : {1, 2, 150}) {
            for (const Point2dConcept<double> &p : points) {
                Point2dConcept<int> device{-1, -1};
                CalibFunc::LP2DPEX(static_cast<MarkType>(kind), p, device, galvo, red, true, nullptr);
                if (device.x < 0 || device.x > galvo.nResolution || device.y < 0 || device.y > galvo.nResolution)
                    std::abort();
            }
        }
    }
    return 0;
}
