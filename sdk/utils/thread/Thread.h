#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <functional>
#include <utility>

namespace utils {

// Base of a worker thread: the body goes in run. Stop requests are cooperative: stop raises a
// request that the body meets at a stop point, where an exception unwinds it back to the
// thread's entry, which counts that as a normal end.
class UTILS_API Thread
{
public:
    Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;
    Thread &operator=(Thread &&other) noexcept;
    void swap(Thread &other) noexcept;
    virtual ~Thread();

    virtual SdkError start();
    virtual bool beforeThreadStart();
    virtual void run() = 0;
    virtual void afterThreadStop();
    virtual void stop();
    virtual bool joinable() const;
    virtual bool join() const;
    virtual void stopAndJoin();
    // Last resort: cancels the thread at its next cancellation point; its end step does not run.
    virtual void terminate();

    void detach();
    bool isRunning() const;
    unsigned id() const;

    // The library-wide short sleep; no stop point.
    static void sleep(unsigned ms);
    static void stoppableSleep(unsigned ms);
    static void setStopPoint();
    static bool isStopPointEnabled();
    static bool shouldStop();
    static unsigned threadID();
    static unsigned hardwareConcurrency();
    static unsigned physicalConcurrency();
    static void rethrowException();

protected:
    void enableStopPoint(bool enabled) const;

private:
    struct Record;

    void wapper();

    Record *m_record;
};

// A thread whose body is a callable; for a non-void T its result is kept.
template <typename T>
class ThreadMaker : public Thread
{
public:
    explicit ThreadMaker(std::function<T()> &&body)
        : m_body(std::move(body))
    {
    }
    ~ThreadMaker() override { stopAndJoin(); }

    void run() override { m_result = m_body(); }
    const T &result() const { return m_result; }

private:
    std::function<T()> m_body;
    T m_result{};
};

template <>
class ThreadMaker<void> : public Thread
{
public:
    explicit ThreadMaker(std::function<void()> &&body)
        : m_body(std::move(body))
    {
    }
    ~ThreadMaker() override { stopAndJoin(); }

    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Disables the calling thread's stop points for its scope; guards nest.
class UTILS_API UnstoppableGuard
{
public:
    UnstoppableGuard();
    UnstoppableGuard(const UnstoppableGuard &) = delete;
    UnstoppableGuard &operator=(const UnstoppableGuard &) = delete;
    ~UnstoppableGuard();

private:
    friend class StoppableGuard;
    bool m_wasEnabled;
};

// Inside an UnstoppableGuard, enables stop points again when that guard found them enabled.
class UTILS_API StoppableGuard
{
public:
    explicit StoppableGuard(const UnstoppableGuard &guard);
    StoppableGuard(const StoppableGuard &) = delete;
    StoppableGuard &operator=(const StoppableGuard &) = delete;
    ~StoppableGuard();
};

} // namespace utils
