#pragma once

#include "UtilsExport.h"

#include <cstdint>

// An event fed to a StateMachine; derive to carry data. Transitions are keyed by its id.
class UTILS_API EventBase
{
public:
    explicit EventBase(unsigned int eventId);

    std::uint32_t id;
};
