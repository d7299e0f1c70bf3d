#include "network/IoBase.h"

#include "network/NetworkHelper.h"

#include <utility>

namespace utils {

template <typename T>
IoBase<T>::IoBase() : m_lastErr(0), m_handle{}
{
}

template <typename T>
IoBase<T>::IoBase(const T &handle) : m_lastErr(0), m_handle(handle)
{
}

// The source keeps a fresh pair of counters reading zero, so it stays usable.
template <typename T>
IoBase<T>::IoBase(IoBase &&other) noexcept
    : m_lastErr(other.m_lastErr), m_handle(other.m_handle), m_statistics(std::move(other.m_statistics))
{
    other.m_lastErr = 0;
    other.m_handle = T{};
    other.m_statistics = IoStatistics();
}

template <typename T>
IoBase<T> &IoBase<T>::operator=(IoBase &&other) noexcept
{
    if (this != &other) {
        m_lastErr = other.m_lastErr;
        m_handle = other.m_handle;
        m_statistics = std::move(other.m_statistics);
        other.m_statistics = IoStatistics();
    }
    return *this;
}

template <typename T>
IoBase<T>::~IoBase() = default;

template <typename T>
std::string IoBase<T>::getLastErr()
{
    const int error = m_lastErr;
    m_lastErr = 0;
    return formatSystemError(error);
}

template <typename T>
void IoBase<T>::getStatistics(unsigned long long &sent, unsigned long long &received) const
{
    m_statistics.getStatistics(sent, received);
}

template <typename T>
void IoBase<T>::resetStatistics()
{
    m_statistics.resetStatistics();
}

template <typename T>
void IoBase<T>::swap(IoBase &other) noexcept
{
    std::swap(m_lastErr, other.m_lastErr);
    std::swap(m_handle, other.m_handle);
    m_statistics.swap(other.m_statistics);
}

template <typename T>
void IoBase<T>::setNativeSocket(const T &handle)
{
    m_handle = handle;
}

template <typename T>
T IoBase<T>::nativeSocket()
{
    return m_handle;
}

template <typename T>
void IoBase<T>::setLastErr(int error) const
{
    m_lastErr = error;
}

template class IoBase<unsigned long long>;
template class IoBase<Serial *>;

} // namespace utils
