#include "card/GalvoParam.h"

#include "SeriError.h"
#include "SeriFields.h"
#include "SeriObject.h"

#include <cstdint>
#include <tuple>

namespace {

// "nResolution" sits between these two: loading it derives the centre and the units per mm
// from the field size read before it.
constexpr auto kGalvoHeadFields =
    std::make_tuple(param::field("galvoSize", &GalvoParam::galvoSize), param::field("workSize", &GalvoParam::workSize));

constexpr auto kGalvoTailFields = std::make_tuple(
    param::field("offset", &GalvoParam::offset), param::field("rotateAngle", &GalvoParam::rotateAngle),
    param::field("rotateCenter", &GalvoParam::rotateCenter), param::field("bXYFlip", &GalvoParam::bXYFlip),
    param::field("bXInvert", &GalvoParam::bXInvert), param::field("bYInvert", &GalvoParam::bYInvert),
    param::field("boxCorPar", &GalvoParam::boxCorPar), param::field("equiCorPar", &GalvoParam::equiCorPar),
    param::field("bUseCorFile", &GalvoParam::bUseCorFile), param::field("szCorFile", &GalvoParam::szCorFile));

constexpr auto kGalvoFields = std::tuple_cat(
    kGalvoHeadFields, std::make_tuple(param::field("nResolution", &GalvoParam::nResolution)), kGalvoTailFields);

} // namespace

GalvoParam::GalvoParam() { setResolution(nResolution); }
GalvoParam::GalvoParam(const GalvoParam &other) = default;
GalvoParam::GalvoParam(GalvoParam &&other) noexcept = default;
GalvoParam &GalvoParam::operator=(const GalvoParam &other) = default;
GalvoParam &GalvoParam::operator=(GalvoParam &&other) noexcept = default;
GalvoParam::~GalvoParam() = default;

void GalvoParam::setResolution(int resolution)
{
    nResolution = resolution;
    // In 64 bits: a calibration file may carry the largest int, and resolution + 1 overflows.
    centre = static_cast<int>((static_cast<std::int64_t>(resolution) + 1) / 2);
    centreSquared = static_cast<double>(centre) * static_cast<double>(centre);
    if (galvoSize > 0)
        bitsPerMm = static_cast<double>(resolution) / galvoSize;
}

SdkError GalvoParam::load(const SeriObject &obj)
{
    SdkError code = param::loadFields(obj, *this, kGalvoHeadFields);
    if (code != SdkError_Ok)
        return code;
    int resolution = nResolution;
    code = obj.get("nResolution", resolution);
    if (code == SdkError_Ok)
        setResolution(resolution);
    else if (param::stopsOn(code))
        return code;
    return param::loadFields(obj, *this, kGalvoTailFields);
}

SdkError GalvoParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kGalvoFields); }
