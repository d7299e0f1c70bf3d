#pragma once

#include "UtilsExport.h"

#include <atomic>
#include <cstdint>

namespace utils {

// Bytes sent and received through a channel, in a pair of atomics of their own allocation so
// that the object itself can be copied, moved and swapped.
class UTILS_API IoStatistics
{
public:
    IoStatistics();
    IoStatistics(const IoStatistics &other);
    IoStatistics(IoStatistics &&other) noexcept;
    IoStatistics &operator=(const IoStatistics &other);
    IoStatistics &operator=(IoStatistics &&other) noexcept;
    ~IoStatistics();

    void swap(IoStatistics &other) noexcept;
    void addSendBytesCount(unsigned long long count);
    void addRecvBytesCount(unsigned long long count);
    void getStatistics(unsigned long long &sent, unsigned long long &received) const;
    void resetStatistics();

private:
    struct Counters
    {
        std::atomic<unsigned long long> sent{0};
        std::atomic<unsigned long long> received{0};
    };
    Counters *m_counters;
};

UTILS_API void swap(IoStatistics &a, IoStatistics &b) noexcept;

} // namespace utils
