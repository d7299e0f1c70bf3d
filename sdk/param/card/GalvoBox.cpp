#include "card/GalvoBox.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kGalvoBoxFields = std::make_tuple(
    param::field("bucketX", &GalvoBox::bucketX), param::field("bucketY", &GalvoBox::bucketY),
    param::field("prrlX", &GalvoBox::prrlX), param::field("prrlY", &GalvoBox::prrlY),
    param::field("trapeX", &GalvoBox::trapeX), param::field("trapeY", &GalvoBox::trapeY),
    param::field("scaleX", &GalvoBox::scaleX), param::field("scaleY", &GalvoBox::scaleY));

} // namespace

SdkError GalvoBox::load(const SeriObject &obj) { return param::loadFields(obj, *this, kGalvoBoxFields); }

SdkError GalvoBox::save(SeriObject &obj) const { return param::saveFields(obj, *this, kGalvoBoxFields); }
