/*
 * Waits in poll on the port and on an eventfd that Wake writes to, so another thread can end the
 * wait. The eventfd holds its count, so a Wake that comes before the Wait still works. If it could
 * not be created, Wait watches the port alone.
 */
#include "PortWaiter.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

PortWaiter::PortWaiter() : wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PortWaiter::~PortWaiter()
{
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void PortWaiter::Wake()
{
    if (wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter already means "woken"; nothing is lost when this write fails.
    const ssize_t written = ::write(wakeFd, &one, sizeof one);
    (void)written;
}

bool PortWaiter::Wait(int portFd, int ms)
{
    pollfd fds[2] = {{portFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    // A negative time would make poll wait without limit, so it counts as 0.
    int ready = ::poll(fds, count, ms < 0 ? 0 : ms);
    if (ready < 0 && errno == EINTR)
        ready = 0;
    if (ready <= 0)
        return false;
    if (count == 2 && (fds[1].revents & POLLIN)) {
        std::uint64_t value = 0;
        // One read sets the counter back to zero, so several Wakes end only one Wait.
        const ssize_t got = ::read(wakeFd, &value, sizeof value);
        (void)got;
    }
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
