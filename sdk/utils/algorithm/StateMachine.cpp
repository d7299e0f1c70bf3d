/*
 * Holds the current state and moves it on as events come in. An event goes to the current state's
 * triggered, and the state that returns replaces the current one before the callback hears of it.
 * Events take currentLock shared, so several can run at once, while setting the initial state
 * takes it exclusively. The list of states keeps its members alive, but nothing checks that a
 * current or target state is in it.
 */
#include "algorithm/StateMachine.h"

#include "algorithm/EventBase.h"
#include "algorithm/StateBase.h"
#include "thread/SharedMutexHold.h"

#include <algorithm>

namespace {

void stateMachineIgnoresChange(std::shared_ptr<StateBase>, std::shared_ptr<StateBase>)
{
}

} // namespace

StateMachine::StateMachine()
    : stateCallback(stateMachineIgnoresChange)
{
}

StateMachine::StateMachine(const StateMachine &other)
    : stateCallback(other.stateCallback)
    , states(other.states)
    , current(std::atomic_load(&other.current))
{
}

StateMachine &StateMachine::operator=(const StateMachine &other)
{
    if (this != &other) {
        stateCallback = other.stateCallback;
        states = other.states;
        std::atomic_store(&current, std::atomic_load(&other.current));
    }
    return *this;
}

StateMachine::~StateMachine() = default;

void StateMachine::setStateCallback(StateCallback callback)
{
    // Never left null, so triggerEvent can call it without a test.
    stateCallback = callback ? callback : stateMachineIgnoresChange;
}

void StateMachine::addState(std::shared_ptr<StateBase> state)
{
    const auto has = [&] { return std::find(states.begin(), states.end(), state) != states.end(); };
    {
        utils::SharedMutexSharedHold hold(statesLock);
        if (has())
            return;
    }
    // The lock is not recursive: the shared hold ends before the exclusive one is asked for,
    // so the search is made again.
    utils::SharedMutexExclusiveHold hold(statesLock);
    if (!has())
        states.push_back(std::move(state));
}

// Neither calls the callback nor adds the state to the list.
void StateMachine::setInitialState(std::shared_ptr<StateBase> state)
{
    utils::SharedMutexExclusiveHold hold(currentLock);
    std::atomic_store(&current, std::move(state));
}

std::shared_ptr<StateBase> StateMachine::currentState()
{
    return std::atomic_load(&current);
}

void StateMachine::triggerEvent(std::shared_ptr<EventBase> event)
{
    // Held until the callback has returned.
    utils::SharedMutexSharedHold hold(currentLock);
    const std::shared_ptr<StateBase> from = std::atomic_load(&current);
    if (!from || !event)
        return;
    std::shared_ptr<StateBase> next = from->triggered(event);
    if (!next)
        return;
    // Another thread's change may have come first: the callback is told the state really left.
    std::shared_ptr<StateBase> left = std::atomic_exchange(&current, next);
    // If two events both start in A and lead to B and C, the first exchange reports (B, A) and the
    // second (C, B).
    stateCallback(next, left);
}

SdkError StateMachine::load()
{
    return SdkError_Ok;
}

void StateMachine::unload()
{
}
