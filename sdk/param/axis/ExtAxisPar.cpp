#include "axis/ExtAxisPar.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// The nested loads and saves go through the records' own virtual operations.
constexpr auto kExtAxisParFields =
    std::make_tuple(param::field("setting", &ExtAxisPar::setting), param::field("runData", &ExtAxisPar::runData));

} // namespace

template class std::vector<ExtAxisPar>;

ExtAxisPar::ExtAxisPar() = default;
ExtAxisPar::ExtAxisPar(const ExtAxisPar &other) = default;
ExtAxisPar &ExtAxisPar::operator=(const ExtAxisPar &other) = default;

SdkError ExtAxisPar::load(const SeriObject &obj) { return param::loadFields(obj, *this, kExtAxisParFields); }

SdkError ExtAxisPar::save(SeriObject &obj) const { return param::saveFields(obj, *this, kExtAxisParFields); }

std::int32_t ExtAxisPar::id() const { return setting.id(); }
