/*
 * Copying and moving are defaulted, and the base action ignores both states and answers true, so
 * overriding doAction is optional.
 */
#include "algorithm/ActionBase.h"

ActionBase::ActionBase() = default;
ActionBase::ActionBase(const ActionBase &) = default;
ActionBase::ActionBase(ActionBase &&) noexcept = default;
ActionBase &ActionBase::operator=(const ActionBase &) = default;
ActionBase &ActionBase::operator=(ActionBase &&) noexcept = default;

bool ActionBase::doAction(std::shared_ptr<StateBase>, std::shared_ptr<StateBase>)
{
    return true;
}
