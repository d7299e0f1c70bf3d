#include "algorithm/ActionBase.h"
#include "algorithm/EventBase.h"
#include "algorithm/StateBase.h"
#include "algorithm/StateMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using State = std::shared_ptr<StateBase>;
using Change = std::pair<State, State>;

std::mutex g_changesLock;
std::vector<Change> g_changes;

void recordChange(State now, State left)
{
    std::lock_guard<std::mutex> hold(g_changesLock);
    g_changes.emplace_back(std::move(now), std::move(left));
}

bool refuse(std::shared_ptr<EventBase>, State, State)
{
    return false;
}

bool accept(std::shared_ptr<EventBase>, State, State)
{
    return true;
}

// Takes the transition only for events carrying the right code.
struct CodedEvent : EventBase
{
    CodedEvent(unsigned int id, int eventCode)
        : EventBase(id)
        , code(eventCode)
    {
    }
    int code;
};

bool codeIs7(std::shared_ptr<EventBase> event, State, State)
{
    return static_cast<CodedEvent *>(event.get())->code == 7;
}

std::shared_ptr<EventBase> event(unsigned int id)
{
    return std::make_shared<EventBase>(id);
}

class StateMachineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_changes.clear();
        machine.setStateCallback(recordChange);
        machine.addState(a);
        machine.addState(b);
        machine.addState(c);
    }

    StateMachine machine;
    State a = std::make_shared<StateBase>();
    State b = std::make_shared<StateBase>();
    State c = std::make_shared<StateBase>();
};

} // namespace

TEST_F(StateMachineTest, WithoutACurrentStateEveryEventIsIgnored)
{
    a->addTransition(1, b, nullptr);
    EXPECT_EQ(machine.currentState(), nullptr);
    machine.triggerEvent(event(1));
    EXPECT_EQ(machine.currentState(), nullptr);
    EXPECT_TRUE(g_changes.empty());
}

TEST_F(StateMachineTest, ATransitionMovesAndReportsNewStateThenOld)
{
    a->addTransition(1, b, nullptr);
    b->addTransition(2, c, accept);
    machine.setInitialState(a);
    EXPECT_TRUE(g_changes.empty()) << "setting the initial state is no change";
    machine.triggerEvent(event(1));
    EXPECT_EQ(machine.currentState(), b);
    machine.triggerEvent(event(2));
    EXPECT_EQ(machine.currentState(), c);
    EXPECT_EQ(g_changes, (std::vector<Change>{{b, a}, {c, b}}));
}

TEST_F(StateMachineTest, EventsThatFindNoTransitionChangeNothing)
{
    a->addTransition(1, b, nullptr);
    machine.setInitialState(a);
    struct Case
    {
        const char *name;
        std::shared_ptr<EventBase> event;
    };
    const Case cases[] = {
        {"unknown number", event(9)},
        {"number of another state's transition", event(2)},
        {"empty event", nullptr},
    };
    b->addTransition(2, c, nullptr);
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        machine.triggerEvent(cs.event);
        EXPECT_EQ(machine.currentState(), a);
    }
    EXPECT_TRUE(g_changes.empty());
    // The same number added later works.
    a->addTransition(9, c, nullptr);
    machine.triggerEvent(event(9));
    EXPECT_EQ(machine.currentState(), c);
}

TEST_F(StateMachineTest, TheFirstTransitionForAnEventNumberWins)
{
    a->addTransition(1, b, accept);
    a->addTransition(1, c, accept);
    a->addTransition(2, b, refuse);
    a->addTransition(2, c, accept);
    machine.setInitialState(a);
    machine.triggerEvent(event(2));
    EXPECT_EQ(machine.currentState(), a) << "the refusing action added first stays";
    machine.triggerEvent(event(1));
    EXPECT_EQ(machine.currentState(), b);
}

TEST_F(StateMachineTest, TheActionDecidesPerEvent)
{
    a->addTransition(1, b, codeIs7);
    machine.setInitialState(a);
    machine.triggerEvent(std::make_shared<CodedEvent>(1, 3));
    EXPECT_EQ(machine.currentState(), a);
    machine.triggerEvent(std::make_shared<CodedEvent>(1, 7));
    EXPECT_EQ(machine.currentState(), b);
    EXPECT_EQ(g_changes.size(), 1u);
}

TEST_F(StateMachineTest, ATargetReleasedByEveryoneIsNotTaken)
{
    std::weak_ptr<StateBase> watch;
    {
        auto gone = std::make_shared<StateBase>();
        watch = gone;
        a->addTransition(1, gone, nullptr);
    }
    ASSERT_TRUE(watch.expired()) << "a transition does not keep its target alive";
    machine.setInitialState(a);
    machine.triggerEvent(event(1));
    EXPECT_EQ(machine.currentState(), a);
    EXPECT_TRUE(g_changes.empty());
}

TEST_F(StateMachineTest, ATransitionToTheSameStateIsAChange)
{
    a->addTransition(1, a, nullptr);
    machine.setInitialState(a);
    machine.triggerEvent(event(1));
    EXPECT_EQ(g_changes, (std::vector<Change>{{a, a}}));
}

TEST_F(StateMachineTest, AStateIsAddedOnceAndLivesWithTheMachine)
{
    const long before = a.use_count();
    machine.addState(a);
    machine.addState(a);
    EXPECT_EQ(a.use_count(), before);

    std::weak_ptr<StateBase> kept;
    {
        auto only = std::make_shared<StateBase>();
        kept = only;
        machine.addState(only);
    }
    EXPECT_FALSE(kept.expired());
}

TEST_F(StateMachineTest, ANullCallbackIsQuiet)
{
    a->addTransition(1, b, nullptr);
    machine.setStateCallback(nullptr);
    machine.setInitialState(a);
    machine.triggerEvent(event(1));
    EXPECT_EQ(machine.currentState(), b);
    EXPECT_TRUE(g_changes.empty());
}

TEST_F(StateMachineTest, ACopySharesTheStatesButMovesOnItsOwn)
{
    a->addTransition(1, b, nullptr);
    b->addTransition(1, c, nullptr);
    machine.setInitialState(a);
    StateMachine copy(machine);
    EXPECT_EQ(copy.currentState(), a);
    copy.triggerEvent(event(1));
    EXPECT_EQ(copy.currentState(), b);
    EXPECT_EQ(machine.currentState(), a);
    EXPECT_EQ(g_changes, (std::vector<Change>{{b, a}}));
}

TEST(StateBaseTest, ACopyKeepsTheTableWithTheSameTargets)
{
    auto a = std::make_shared<StateBase>();
    auto b = std::make_shared<StateBase>();
    a->addTransition(1, b, nullptr);
    auto copy = std::make_shared<StateBase>(*a);
    EXPECT_EQ(copy->triggered(event(1)), b);
    EXPECT_EQ(copy->triggered(event(2)), nullptr);
}

TEST(StateBaseTest, AStateNotOwnedBySharedPointerThrows)
{
    StateBase loose;
    EXPECT_THROW(loose.triggered(event(1)), std::bad_weak_ptr);
}

// A derived state may decide by its own rule.
TEST(StateBaseTest, ADerivedTriggeredDecides)
{
    struct Sticky : StateBase
    {
        std::shared_ptr<StateBase> triggered(std::shared_ptr<EventBase> e) override
        {
            return e && e->id == 5 ? shared_from_this() : nullptr;
        }
    };
    g_changes.clear();
    auto sticky = std::make_shared<Sticky>();
    StateMachine machine;
    machine.setStateCallback(recordChange);
    machine.setInitialState(sticky);
    machine.triggerEvent(event(4));
    machine.triggerEvent(event(5));
    EXPECT_EQ(g_changes, (std::vector<Change>{{sticky, sticky}}));
}

TEST(ActionBaseTest, DefaultActionAgrees)
{
    ActionBase action;
    EXPECT_TRUE(action.doAction(nullptr, nullptr));
}

// Threads feed events round a ring of states while another reads the current state and
// another resets it; a lock taken twice by one thread would hang this, so it runs under a
// generous watchdog.
TEST(StateMachineThreadsTest, FeedingAndReadingAtOnceNeverHangsOrLosesAChange)
{
    g_changes.clear();
    StateMachine machine;
    machine.setStateCallback(recordChange);
    std::vector<State> ring;
    for (int i = 0; i < 3; ++i)
        ring.push_back(std::make_shared<StateBase>());
    for (int i = 0; i < 3; ++i) {
        ring[i]->addTransition(1, ring[(i + 1) % 3], nullptr);
        machine.addState(ring[i]);
    }
    machine.setInitialState(ring[0]);

    constexpr int feeders = 4;
    constexpr int eventsEach = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    auto run = std::async(std::launch::async, [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < feeders; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < eventsEach; ++i)
                    machine.triggerEvent(event(1));
            });
        }
        std::thread reader([&] {
            while (!done) {
                const State now = machine.currentState();
                if (now != ring[0] && now != ring[1] && now != ring[2])
                    ++badReads;
            }
        });
        std::thread resetter([&] {
            for (int i = 0; i < 50; ++i)
                machine.setInitialState(ring[static_cast<std::size_t>(i % 3)]);
        });
        std::thread adder([&] {
            for (int i = 0; i < 500; ++i)
                machine.addState(ring[static_cast<std::size_t>(i % 3)]);
        });
        for (std::thread &t : threads)
            t.join();
        resetter.join();
        adder.join();
        done = true;
        reader.join();
    });
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fputs("state machine threads hang\n", stderr);
        std::abort();
    }
    EXPECT_EQ(badReads, 0);
    // Every event finds a transition, so every one is a change.
    EXPECT_EQ(g_changes.size(), static_cast<std::size_t>(feeders * eventsEach));
}
