#pragma once

// Lets the worker that owns a port wait for the port's input and be woken early from another
// thread, so that bytes queued for sending go out at once instead of after the wait.
class PortWaiter
{
public:
    PortWaiter();
    ~PortWaiter();
    PortWaiter(const PortWaiter &) = delete;
    PortWaiter &operator=(const PortWaiter &) = delete;

    // Ends the current or the next Wait; callable from any thread.
    void Wake();
    // Waits up to ms milliseconds for portFd to become readable (or to hang up) or for a Wake.
    // True when the port needs reading; a Wake is used up and answers false.
    bool Wait(int portFd, int ms);

private:
    int wakeFd = -1;
};
