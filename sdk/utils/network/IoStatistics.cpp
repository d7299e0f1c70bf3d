#include "network/IoStatistics.h"

#include <utility>

namespace utils {

IoStatistics::IoStatistics() : m_counters(new Counters) {}

IoStatistics::IoStatistics(const IoStatistics &other) : m_counters(new Counters)
{
    if (other.m_counters) {
        m_counters->sent.store(other.m_counters->sent.load());
        m_counters->received.store(other.m_counters->received.load());
    }
}

IoStatistics::IoStatistics(IoStatistics &&other) noexcept : m_counters(other.m_counters)
{
    other.m_counters = nullptr;
}

IoStatistics &IoStatistics::operator=(const IoStatistics &other)
{
    if (this != &other) {
        if (!m_counters)
            m_counters = new Counters;
        unsigned long long sent = 0;
        unsigned long long received = 0;
        other.getStatistics(sent, received);
        m_counters->sent.store(sent);
        m_counters->received.store(received);
    }
    return *this;
}

IoStatistics &IoStatistics::operator=(IoStatistics &&other) noexcept
{
    if (this != &other) {
        delete m_counters;
        m_counters = other.m_counters;
        other.m_counters = nullptr;
    }
    return *this;
}

IoStatistics::~IoStatistics()
{
    delete m_counters;
}

void IoStatistics::swap(IoStatistics &other) noexcept
{
    std::swap(m_counters, other.m_counters);
}

// A moved-from object has no pair: it counts nothing and reads zero.
void IoStatistics::addSendBytesCount(unsigned long long count)
{
    if (m_counters)
        m_counters->sent.fetch_add(count);
}

void IoStatistics::addRecvBytesCount(unsigned long long count)
{
    if (m_counters)
        m_counters->received.fetch_add(count);
}

void IoStatistics::getStatistics(unsigned long long &sent, unsigned long long &received) const
{
    sent = m_counters ? m_counters->sent.load() : 0;
    received = m_counters ? m_counters->received.load() : 0;
}

void IoStatistics::resetStatistics()
{
    if (m_counters) {
        m_counters->sent.store(0);
        m_counters->received.store(0);
    }
}

void swap(IoStatistics &a, IoStatistics &b) noexcept
{
    a.swap(b);
}

} // namespace utils
