#pragma once

#include "UtilsExport.h"

#include <memory>

class EventBase;
class StateBase;

// Decides, per event, whether a transition is taken: (event, state left, target).
using TransitionAction = bool (*)(std::shared_ptr<EventBase>, std::shared_ptr<StateBase>, std::shared_ptr<StateBase>);

// One transition of a state: its guard and a target that it does not keep alive.
struct UTILS_API TransitionRoute
{
    TransitionRoute(TransitionAction routeAction = defaultAction, std::shared_ptr<StateBase> routeTarget = {});
    TransitionRoute(const TransitionRoute &other);
    TransitionRoute(TransitionRoute &&other) noexcept;
    TransitionRoute &operator=(const TransitionRoute &other);
    TransitionRoute &operator=(TransitionRoute &&other) noexcept;
    ~TransitionRoute();

    TransitionAction action;
    std::weak_ptr<StateBase> target;

private:
    static bool defaultAction(std::shared_ptr<EventBase>, std::shared_ptr<StateBase>, std::shared_ptr<StateBase>);
};
