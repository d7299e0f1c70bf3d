#include "thread/ThreadPool.h"

#include "thread/Thread.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <utility>

namespace utils {

ThreadPool::ThreadPool()
    : ThreadPool(Thread::hardwareConcurrency())
{
}

ThreadPool::ThreadPool(std::size_t n)
    : m_pool(new boost::asio::thread_pool(n))
{
}

ThreadPool::~ThreadPool()
{
    m_pool->stop();
    m_pool->join();
    delete m_pool;
}

void ThreadPool::pushTask(std::function<void()> &&task)
{
    boost::asio::post(*m_pool, std::move(task));
}

void ThreadPool::pushTask(const std::function<void()> &task)
{
    boost::asio::post(*m_pool, task);
}

void ThreadPool::joinAll()
{
    m_pool->join();
}

void ThreadPool::waitAll()
{
    m_pool->wait();
}

} // namespace utils
