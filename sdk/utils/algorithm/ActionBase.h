#pragma once

#include "UtilsExport.h"

#include <memory>

class StateBase;

// A base for user-defined actions between two states; the machine never calls it.
class UTILS_API ActionBase
{
public:
    ActionBase();
    ActionBase(const ActionBase &other);
    ActionBase(ActionBase &&other) noexcept;
    ActionBase &operator=(const ActionBase &other);
    ActionBase &operator=(ActionBase &&other) noexcept;

    virtual bool doAction(std::shared_ptr<StateBase> from, std::shared_ptr<StateBase> to);
};
