#pragma once

// The network as the transfer tests let the library see it: two interfaces on loopback, the
// broadcast sent to 127.0.0.1 and the simulated board's port in place of 2000. An address
// outside 127.0.0.0/8 is led to 127.0.0.1, so nothing leaves the host.
#include "NetEnv.h"

#include <atomic>
#include <mutex>

class LoopbackNetEnv : public NetEnv
{
public:
    bool interfaces(std::vector<std::string> &addresses) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_failInterfaces)
            return false;
        addresses.insert(addresses.end(), m_interfaces.begin(), m_interfaces.end());
        return true;
    }
    std::string broadcastAddress() override { return "127.0.0.1"; }
    std::string route(const std::string &address) override
    {
        return address.compare(0, 4, "127.") == 0 ? address : std::string("127.0.0.1");
    }
    std::uint16_t cardPort() override { return m_cardPort; }
    unsigned replyTimeoutMs() override { return m_replyTimeoutMs; }

    void setCardPort(std::uint16_t port) { m_cardPort = port; }
    void setReplyTimeoutMs(unsigned ms) { m_replyTimeoutMs = ms; }
    void setInterfaces(std::vector<std::string> addresses, bool fail = false)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_interfaces = std::move(addresses);
        m_failInterfaces = fail;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_interfaces{"127.0.0.1", "127.0.0.2"};
    bool m_failInterfaces = false;
    // Nothing listens there until a test sets the board's port.
    std::atomic<std::uint16_t> m_cardPort{9};
    std::atomic<unsigned> m_replyTimeoutMs{200};
};
