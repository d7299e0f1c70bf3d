#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "thread/SharedMutex.h"

#include <list>
#include <memory>

class EventBase;
class StateBase;

// Told of every change of state: the new current state, then the state left.
using StateCallback = void (*)(std::shared_ptr<StateBase>, std::shared_ptr<StateBase>);

// Owns its states and feeds events to the current one on the caller's thread; no queue.
class UTILS_API StateMachine
{
public:
    StateMachine();
    // Shares the same state objects; the locks are new.
    StateMachine(const StateMachine &other);
    StateMachine &operator=(const StateMachine &other);
    ~StateMachine();

    // Null installs a callback that does nothing.
    void setStateCallback(StateCallback callback);
    // Adds the state unless that very object is already there.
    void addState(std::shared_ptr<StateBase> state);
    // Waits for events being handled; must not be called from a callback or triggered.
    void setInitialState(std::shared_ptr<StateBase> state);
    std::shared_ptr<StateBase> currentState();
    // Nothing happens without a current state or without an event.
    void triggerEvent(std::shared_ptr<EventBase> event);

private:
    static SdkError load();
    static void unload();

    StateCallback stateCallback;
    utils::SharedMutex statesLock;
    utils::SharedMutex currentLock;
    std::list<std::shared_ptr<StateBase>> states;
    // Read and replaced atomically: a reader never waits on, or sees half of, a change.
    std::shared_ptr<StateBase> current;
};
