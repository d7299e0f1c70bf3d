#include "card/StackData.h"

StackData::StackData() = default;
StackData::StackData(const StackData &other) = default;
StackData::StackData(StackData &&other) noexcept = default;
StackData &StackData::operator=(const StackData &other) = default;
StackData &StackData::operator=(StackData &&other) noexcept = default;
StackData::~StackData() = default;
