#pragma once

// Waits for events between test threads; a bound that only a hang reaches.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Counts down once per arrival; waiters return when it reaches zero.
class TestLatch
{
public:
    explicit TestLatch(int count)
        : m_count(count)
    {
    }
    void countDown()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_count > 0 && --m_count == 0)
            m_changed.notify_all();
    }
    bool wait(std::chrono::seconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, limit, [this] { return m_count == 0; });
    }
    bool done()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count == 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count;
};

// Polls a state that another thread changes without telling anyone (a lock's wait flag).
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}
