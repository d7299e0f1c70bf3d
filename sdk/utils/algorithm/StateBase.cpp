/*
 * Keeps a state's table of transitions by event number and looks up where an event leads. The lock
 * covers the table only: the route is copied out under a shared hold and its action called
 * afterwards, so an action may itself add transitions.
 */
#include "algorithm/StateBase.h"

#include "algorithm/EventBase.h"
#include "thread/SharedMutexHold.h"

StateBase::StateBase() = default;

StateBase::StateBase(const StateBase &other)
    : std::enable_shared_from_this<StateBase>()
    , transitions(other.transitions)
{
}

StateBase &StateBase::operator=(const StateBase &other)
{
    if (this != &other)
        transitions = other.transitions;
    return *this;
}

StateBase::~StateBase() = default;

void StateBase::addTransition(unsigned int event, std::shared_ptr<StateBase> target, TransitionAction action)
{
    utils::SharedMutexExclusiveHold hold(transitionsLock);
    transitions.emplace(event, TransitionRoute(action, std::move(target)));
}

std::shared_ptr<StateBase> StateBase::triggered(std::shared_ptr<EventBase> event)
{
    TransitionAction action = nullptr;
    std::shared_ptr<StateBase> target;
    if (event) {
        utils::SharedMutexSharedHold hold(transitionsLock);
        const auto found = transitions.find(event->id);
        if (found != transitions.end()) {
            action = found->second.action;
            // Empty once the target has been destroyed; the event then causes no change.
            target = found->second.target.lock();
        }
    }
    // Taken before the test, so an unowned state throws even when no transition matches.
    std::shared_ptr<StateBase> self = shared_from_this();
    if (target && action && action(event, self, target))
        return target;
    return {};
}
