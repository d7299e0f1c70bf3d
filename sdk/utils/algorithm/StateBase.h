#pragma once

#include "UtilsExport.h"
#include "algorithm/TransitionRoute.h"
#include "thread/SharedMutex.h"

#include <cstdint>
#include <map>
#include <memory>

// A state of a StateMachine with at most one transition per event number; it must be owned by
// a std::shared_ptr to take part in transitions.
class UTILS_API StateBase : public std::enable_shared_from_this<StateBase>
{
public:
    StateBase();
    // Copies the table (the targets stay weak references to the same states), not the lock.
    StateBase(const StateBase &other);
    StateBase &operator=(const StateBase &other);
    virtual ~StateBase();

    // The first transition added for an event number wins; a null action takes every event.
    void addTransition(unsigned int event, std::shared_ptr<StateBase> target, TransitionAction action);

    // The state to go to, or empty; the action runs with no lock of this state held. Throws
    // std::bad_weak_ptr for a state not owned by a std::shared_ptr.
    virtual std::shared_ptr<StateBase> triggered(std::shared_ptr<EventBase> event);

private:
    std::map<std::uint32_t, TransitionRoute> transitions;
    utils::SharedMutex transitionsLock;
};
