#pragma once

// What the transports share inside the library and export to nobody.
#include "Transfer.h"
#include "thread/Mutex.h"

namespace transfer_internal {

constexpr const char *Module = "Transfer";

// Holds a utils::Mutex for one scope.
class Hold
{
public:
    explicit Hold(utils::Mutex &mutex)
        : m_mutex(mutex)
    {
        m_mutex.lock();
    }
    ~Hold() { m_mutex.unlock(); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    utils::Mutex &m_mutex;
};

// The number of cards the last listing of a kind found, for failure logs that must not list again.
void rememberDeviceCount(CommType type, int count);
int lastDeviceCount(CommType type);

// Dotted text of an address held in host byte order.
std::string hostOrderText(std::uint32_t address);

} // namespace transfer_internal
