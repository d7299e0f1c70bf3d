#pragma once

#include "UtilsExport.h"
#include "network/IoStatistics.h"
#include "network/NonCopyable.h"

#include <string>

// Visible, so that the channel base made for it is exported too.
struct UTILS_API Serial;

namespace utils {

// The base of every I/O channel: the system error of its last step, the native handle and
// the byte counters.
template <typename T>
class UTILS_API IoBase : public NonCopyable
{
public:
    // The text of the stored error; the stored error becomes 0.
    std::string getLastErr();
    void getStatistics(unsigned long long &sent, unsigned long long &received) const;
    void resetStatistics();
    void swap(IoBase &other) noexcept;
    void setNativeSocket(const T &handle);
    T nativeSocket();

protected:
    IoBase();
    explicit IoBase(const T &handle);
    IoBase(IoBase &&other) noexcept;
    IoBase &operator=(IoBase &&other) noexcept;
    ~IoBase();

    void setLastErr(int error) const;

    mutable int m_lastErr;
    T m_handle;
    IoStatistics m_statistics;
};

extern template class IoBase<unsigned long long>;
extern template class IoBase<Serial *>;

} // namespace utils
