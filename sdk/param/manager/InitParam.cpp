/*
 * Defines the start-up record's special members out of line, all defaulted, so copies and moves
 * carry just the path member.
 */
#include "manager/InitParam.h"

namespace param {

InitParam::InitParam() = default;
InitParam::InitParam(const InitParam &other) = default;
InitParam::InitParam(InitParam &&other) noexcept = default;
InitParam &InitParam::operator=(const InitParam &other) = default;
InitParam &InitParam::operator=(InitParam &&other) noexcept = default;
InitParam::~InitParam() = default;

} // namespace param
