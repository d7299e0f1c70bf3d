#include "card/GalvoEquiScale.h"

#include "SeriFields.h"
#include "NumberListValue.h"

#include <tuple>

namespace {

constexpr auto kGalvoEquiScaleFields = std::make_tuple(
    param::field("bEquiScaleCor", &GalvoEquiScale::bEquiScaleCor),
    param::field("equiCorNum", &GalvoEquiScale::equiCorNum), param::field("setValX", &GalvoEquiScale::setValX),
    param::field("actualValX", &GalvoEquiScale::actualValX), param::field("setValY", &GalvoEquiScale::setValY),
    param::field("actualValY", &GalvoEquiScale::actualValY), param::field("fsrX", &GalvoEquiScale::fsrX),
    param::field("fsrY", &GalvoEquiScale::fsrY));

} // namespace

GalvoEquiScale::GalvoEquiScale() = default;
GalvoEquiScale::GalvoEquiScale(const GalvoEquiScale &other) = default;
GalvoEquiScale::GalvoEquiScale(GalvoEquiScale &&other) noexcept = default;
GalvoEquiScale &GalvoEquiScale::operator=(const GalvoEquiScale &other) = default;
GalvoEquiScale &GalvoEquiScale::operator=(GalvoEquiScale &&other) noexcept = default;
GalvoEquiScale::~GalvoEquiScale() = default;

SdkError GalvoEquiScale::load(const SeriObject &obj) { return param::loadFields(obj, *this, kGalvoEquiScaleFields); }

SdkError GalvoEquiScale::save(SeriObject &obj) const { return param::saveFields(obj, *this, kGalvoEquiScaleFields); }
