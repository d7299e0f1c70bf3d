/*
 * Builds the record of one transition, replacing a missing guard by one that accepts.
 */
#include "algorithm/TransitionRoute.h"

#include "algorithm/StateBase.h"

// The action is not null after construction, so StateBase::triggered can take a null one to mean
// that no route was found.
TransitionRoute::TransitionRoute(TransitionAction routeAction, std::shared_ptr<StateBase> routeTarget)
    : action(routeAction ? routeAction : defaultAction)
    , target(routeTarget)
{
}

TransitionRoute::TransitionRoute(const TransitionRoute &other) = default;
TransitionRoute::TransitionRoute(TransitionRoute &&other) noexcept = default;
TransitionRoute &TransitionRoute::operator=(const TransitionRoute &other) = default;
TransitionRoute &TransitionRoute::operator=(TransitionRoute &&other) noexcept = default;
TransitionRoute::~TransitionRoute() = default;

bool TransitionRoute::defaultAction(std::shared_ptr<EventBase>, std::shared_ptr<StateBase>, std::shared_ptr<StateBase>)
{
    return true;
}
