#include "thread/Thread.h"

#include "log/LogSource.h"
#include "time/Timer.h"

#include <boost/chrono.hpp>
#include <boost/thread/thread.hpp>

#include <cxxabi.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

namespace {

// The calling thread's stop state, or null in a thread that boost.thread did not start.
boost::detail::thread_data_base *threadStopState()
{
    return boost::detail::get_current_thread_data();
}

// A cancelled thread cannot be joined through boost.thread, so its end is seen in /proc: the
// kernel drops the task entry after the thread's exit hooks ran. Bounded, in case of a reused id.
void waitForThreadExit(unsigned osThreadId)
{
    if (osThreadId == 0)
        return;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u", osThreadId);
    for (int i = 0; i < 5000 && ::access(path, F_OK) == 0; ++i) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

void setThreadStopPointsEnabled(bool enabled)
{
    if (boost::detail::thread_data_base *data = threadStopState())
        data->interrupt_enabled = enabled;
}

} // namespace

namespace utils {

struct Thread::Record
{
    boost::thread handle;
    unsigned threadId = 0;
    std::atomic<bool> running{false};
    // Held while start() stores the new handle, so the body never sees the handle before it is set.
    std::mutex startLock;
    // The kernel's id of the running body, known from its first step on.
    std::atomic<unsigned> osThreadId{0};
    // Set by terminate: the cancelled body's unwinding must not run the end step.
    std::atomic<bool> terminated{false};
    // boost.thread never marks a cancelled thread as done, so joining it waits for ever; a
    // terminated thread is waited for here, when its unwinding leaves the entry.
    // Shared with the thread, which may still be unlocking it when the record goes.
    struct LeftState
    {
        std::mutex lock;
        std::condition_variable changed;
        bool left = false;
    };
    std::shared_ptr<LeftState> leftState = std::make_shared<LeftState>();

    void joinHandle()
    {
        if (terminated) {
            const std::shared_ptr<LeftState> state = leftState;
            std::unique_lock<std::mutex> guard(state->lock);
            state->changed.wait(guard, [&state] { return state->left; });
            guard.unlock();
            // boost.thread's exit hook still reads its record after the body has unwound; let go
            // of the handle only once the kernel has ended the thread, or that record is gone.
            waitForThreadExit(osThreadId.load());
            handle.detach();
            return;
        }
        handle.join();
    }
};

Thread::Thread()
    : m_record(new Record)
{
}

Thread &Thread::operator=(Thread &&other) noexcept
{
    swap(other);
    return *this;
}

void Thread::swap(Thread &other) noexcept
{
    std::swap(m_record, other.m_record);
}

Thread::~Thread()
{
    stopAndJoin();
    if (m_record && m_record->handle.joinable())
        m_record->handle.detach();
    delete m_record;
}

SdkError Thread::start()
{
    if (m_record->handle.joinable())
        m_record->handle.detach();
    m_record->terminated = false;
    m_record->osThreadId = 0;
    m_record->leftState = std::make_shared<Record::LeftState>();
    std::lock_guard<std::mutex> started(m_record->startLock);
    m_record->handle = boost::thread([this] { wapper(); });
    return SdkError_Ok;
}

bool Thread::beforeThreadStart()
{
    return true;
}

void Thread::afterThreadStop() {}

void Thread::stop()
{
    if (m_record)
        m_record->handle.interrupt();
}

bool Thread::joinable() const
{
    return m_record && m_record->handle.joinable();
}

bool Thread::join() const
{
    if (!joinable())
        return false;
    try {
        m_record->joinHandle();
        return true;
    } catch (...) {
        return false;
    }
}

void Thread::stopAndJoin()
{
    if (!joinable())
        return;
    try {
        stop();
        m_record->joinHandle();
    } catch (...) {
    }
}

void Thread::terminate()
{
    UTILS_LOG(LogLevel_Warning, "Utils", "%s", "It's dangerous to terminate a thread, I hope you know what you are doing.");
    if (!joinable())
        return;
    m_record->terminated = true;
    pthread_cancel(m_record->handle.native_handle());
}

void Thread::detach()
{
    if (m_record && m_record->handle.joinable())
        m_record->handle.detach();
}

bool Thread::isRunning() const
{
    return m_record && m_record->running.load();
}

unsigned Thread::id() const
{
    return m_record ? m_record->threadId : 0;
}

void Thread::wapper()
{
    Record *record = m_record;
    // A body that joins or stops itself at once must find its handle set.
    { std::lock_guard<std::mutex> started(record->startLock); }
    record->osThreadId = threadID();
    struct LeftMark
    {
        std::shared_ptr<Record::LeftState> state;
        ~LeftMark()
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->left = true;
            state->changed.notify_all();
        }
    } leftMark{record->leftState};
    try {
        if (!beforeThreadStart())
            return;
        record->running.exchange(true);
        record->threadId = threadID();
        struct EndStep
        {
            Thread *thread;
            Record *record;
            ~EndStep()
            {
                if (record->terminated)
                    return;
                record->threadId = 0;
                record->running.exchange(false);
                thread->afterThreadStop();
            }
        } endStep{this, record};
        run();
    } catch (const boost::thread_interrupted &) {
        UTILS_LOG(LogLevel_Debug, "Utils", "%s", "thread exited normally by reached an exit point.");
    } catch (const abi::__forced_unwind &) {
        // Cancellation unwinds by this exception; swallowing it aborts the process.
        throw;
    } catch (...) {
        UTILS_LOG(LogLevel_Warning, "Utils", "%s", "thread exit accidentally due to an internal exception.");
    }
}

void Thread::sleep(unsigned ms)
{
    Timer::sleep(ms);
}

void Thread::stoppableSleep(unsigned ms)
{
    const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(ms);
    boost::this_thread::sleep_until(deadline);
}

void Thread::setStopPoint()
{
    boost::this_thread::interruption_point();
}

bool Thread::isStopPointEnabled()
{
    return threadStopState() && boost::this_thread::interruption_enabled();
}

bool Thread::shouldStop()
{
    return threadStopState() && boost::this_thread::interruption_requested();
}

unsigned Thread::threadID()
{
    return static_cast<unsigned>(syscall(SYS_gettid));
}

unsigned Thread::hardwareConcurrency()
{
    return boost::thread::hardware_concurrency();
}

unsigned Thread::physicalConcurrency()
{
    return boost::thread::physical_concurrency();
}

void Thread::rethrowException()
{
    std::rethrow_exception(std::current_exception());
}

void Thread::enableStopPoint(bool enabled) const
{
    setThreadStopPointsEnabled(enabled);
}

UnstoppableGuard::UnstoppableGuard()
    : m_wasEnabled(Thread::isStopPointEnabled())
{
    if (m_wasEnabled)
        setThreadStopPointsEnabled(false);
}

UnstoppableGuard::~UnstoppableGuard()
{
    setThreadStopPointsEnabled(m_wasEnabled);
}

StoppableGuard::StoppableGuard(const UnstoppableGuard &guard)
{
    if (guard.m_wasEnabled)
        setThreadStopPointsEnabled(true);
}

StoppableGuard::~StoppableGuard()
{
    setThreadStopPointsEnabled(false);
}

} // namespace utils
