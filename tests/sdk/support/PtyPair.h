#pragma once

// A pseudo-terminal pair: the port under test opens the slave path, the test plays the device
// on the master side.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

class PtyPair
{
public:
    PtyPair()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        path = name;
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        // The test keeps no slave descriptor, so closing the master loses the port.
        ::close(slave);
        slave = -1;
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool valid() const { return !path.empty(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    void send(const std::string &bytes) const
    {
        std::size_t done = 0;
        for (int tries = 0; done < bytes.size() && tries < 5000; ++tries) {
            const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                ::usleep(1000);
        }
    }
    // What the port sent, until `want` bytes came or the time ran out.
    std::string receive(std::size_t want, int timeoutMs = 2000) const
    {
        std::string got;
        while (got.size() < want) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
                break;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The line settings the port set on its side, as the kernel holds them.
    termios slaveSettings() const
    {
        termios t{};
        ::tcgetattr(master, &t);
        return t;
    }

    std::string path;
    int master = -1;
    int slave = -1;
};
