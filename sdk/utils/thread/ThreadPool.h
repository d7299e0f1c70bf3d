#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <functional>

namespace boost {
namespace asio {
class thread_pool;
}
} // namespace boost

namespace utils {

// A fixed set of worker threads over one first-in first-out task queue. A pool has one owner.
class UTILS_API ThreadPool
{
public:
    ThreadPool();
    explicit ThreadPool(std::size_t n);
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;
    // Drops the queued tasks, waits for the running ones.
    ~ThreadPool();

    // Queues the task; it never runs inside this call.
    void pushTask(std::function<void()> &&task);
    void pushTask(const std::function<void()> &task);

    void joinAll();
    void waitAll();

private:
    boost::asio::thread_pool *m_pool;
};

} // namespace utils
