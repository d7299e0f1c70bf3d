#include "thread/Mutex.h"

namespace utils {

Mutex::Mutex()
    : m_mutex(new std::recursive_mutex)
{
}

Mutex::Mutex(const Mutex &)
    : Mutex()
{
}

Mutex::Mutex(Mutex &&other) noexcept
    : m_mutex(other.m_mutex)
{
    other.m_mutex = nullptr;
}

Mutex &Mutex::operator=(const Mutex &)
{
    return *this;
}

Mutex &Mutex::operator=(Mutex &&other) noexcept
{
    if (this != &other) {
        delete m_mutex;
        m_mutex = other.m_mutex;
        other.m_mutex = nullptr;
    }
    return *this;
}

Mutex::~Mutex()
{
    delete m_mutex;
    m_mutex = nullptr;
}

void Mutex::lock()
{
    m_mutex->lock();
}

bool Mutex::tryLock()
{
    return m_mutex->try_lock();
}

void Mutex::unlock()
{
    m_mutex->unlock();
}

} // namespace utils
