#include "network/SocketBase.h"

#include "log/LogSource.h"
#include "network/IPv4Helper.h"
#include "network/NetworkHelper.h"
#include "network/SystemErrorMap.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>

namespace utils {

namespace {

SocketAddr socketAddrOf(const sockaddr_in &address)
{
    SocketAddr result;
    std::string ip;
    if (IPv4Helper::networkIntIP2str(address.sin_addr.s_addr, ip)) {
        result.ip = ip;
        result.port = ntohs(address.sin_port);
    }
    return result;
}

} // namespace

SocketBase::SocketBase() : IoBase<unsigned long long>(InvalidSocket) {}

SocketBase::SocketBase(const unsigned long long &handle) : IoBase<unsigned long long>(handle) {}

SocketBase::SocketBase(SocketBase &&other) noexcept : IoBase<unsigned long long>(std::move(other))
{
    other.m_handle = InvalidSocket;
}

SocketBase &SocketBase::operator=(SocketBase &&other) noexcept
{
    if (this != &other) {
        close();
        IoBase<unsigned long long>::operator=(std::move(other));
        other.m_handle = InvalidSocket;
    }
    return *this;
}

SocketBase::~SocketBase()
{
    SocketBase::close();
}

int SocketBase::nativeFd() const
{
    return m_handle > static_cast<unsigned long long>(INT_MAX) ? -1 : static_cast<int>(m_handle);
}

bool SocketBase::isOpen() const
{
    return m_handle != InvalidSocket;
}

SdkError SocketBase::bind(const SocketAddr &address)
{
    unsigned int ip = 0;
    if (!IPv4Helper::strIP2NetworkInt(address.ip.c_str(), ip)) {
        setLastErr(net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ip;
    local.sin_port = htons(address.port);
    const int answer = ::bind(nativeFd(), reinterpret_cast<sockaddr *>(&local), sizeof local);
    setLastErr(answer == 0 ? 0 : getSystemLastError());
    return answer == 0 ? SdkError_Ok : SdkError_Failed;
}

void SocketBase::close()
{
    // The handle itself decides: a socket kind that always counts as open may hold none.
    if (m_handle != InvalidSocket && ::close(nativeFd()) != 0) {
        const std::string reason = formatSystemError(getSystemLastError());
        UTILS_LOG(LogLevel_Warning, "Utils", "socket close failed: %s", reason.c_str());
    }
    m_handle = InvalidSocket;
}

SdkError SocketBase::open(int family, int type, int protocol, bool nonBlocking)
{
    if (isOpen())
        close();
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        setLastErr(net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    m_handle = static_cast<unsigned long long>(fd);
    return setNonBlock(nonBlocking);
}

SdkError SocketBase::setNonBlock(bool on)
{
    if (!isOpen()) {
        setLastErr(net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    int value = on ? 1 : 0;
    if (::ioctl(nativeFd(), FIONBIO, &value) != 0) {
        setLastErr(getSystemLastError());
        return SdkError_Failed;
    }
    setLastErr(0);
    return SdkError_Ok;
}

SdkError SocketBase::setIntOption(int level, int option, int value)
{
    if (!isOpen()) {
        setLastErr(net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    const int answer = ::setsockopt(nativeFd(), level, option, &value, sizeof value);
    setLastErr(answer);
    return answer == -1 ? SdkError_Failed : SdkError_Ok;
}

SdkError SocketBase::getIntOption(int level, int option, int &value)
{
    if (!isOpen()) {
        setLastErr(net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    int read = 0;
    socklen_t length = sizeof read;
    const int answer = ::getsockopt(nativeFd(), level, option, &read, &length);
    setLastErr(answer);
    if (answer == -1)
        return SdkError_Failed;
    value = read;
    return SdkError_Ok;
}

SdkError SocketBase::setReuseAddr(bool on)
{
    return setIntOption(SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

SdkError SocketBase::setRecvBufSize(int bytes)
{
    return setIntOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

SdkError SocketBase::getRecvBufSize(int &bytes)
{
    return getIntOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

SocketAddr SocketBase::getLocalAddr()
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!isOpen() || ::getsockname(nativeFd(), reinterpret_cast<sockaddr *>(&address), &length) != 0
        || address.sin_family != AF_INET)
        return SocketAddr();
    return socketAddrOf(address);
}

SocketAddr SocketBase::getRemoteAddr()
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!isOpen() || ::getpeername(nativeFd(), reinterpret_cast<sockaddr *>(&address), &length) != 0
        || address.sin_family != AF_INET)
        return SocketAddr();
    return socketAddrOf(address);
}

SdkError SocketBase::pollFor(short events, unsigned ms, int &revents)
{
    revents = 0;
    const int fd = nativeFd();
    // poll passes over a negative descriptor; a closed socket fails as select fails on it.
    if (fd < 0) {
        setLastErr(net::Error_NotSocket);
        return SdkError_Failed;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    pollfd entry{fd, events, 0};
    for (;;) {
        int timeout = -1;
        if (ms != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
        }
        const int answer = ::poll(&entry, 1, timeout);
        if (answer < 0 && errno == EINTR)
            continue;
        if (answer < 0) {
            setLastErr(getSystemLastError());
            return SdkError_Failed;
        }
        if (answer == 0) {
            if (ms != 0 && Clock::now() < deadline)
                continue;
            setLastErr(net::Error_Timeout);
            return SdkError_Timeout;
        }
        if (entry.revents & POLLNVAL) {
            setLastErr(net::Error_InvalidHandle);
            return SdkError_Failed;
        }
        revents = entry.revents;
        return SdkError_Ok;
    }
}

// A lost connection shows as readable: the receive that follows reports it.
SdkError SocketBase::waitForRead(unsigned ms)
{
    int revents = 0;
    const SdkError result = pollFor(POLLIN, ms, revents);
    if (result == SdkError_Ok)
        setLastErr(0);
    return result;
}

// A refused non-blocking connect shows as writable with an error pending: SO_ERROR tells it
// from a writable connection. A reset connection is left to the send that follows.
SdkError SocketBase::waitForWrite(unsigned ms)
{
    int revents = 0;
    const SdkError result = pollFor(POLLOUT, ms, revents);
    if (result != SdkError_Ok)
        return result;
    if (revents & (POLLERR | POLLHUP)) {
        int pending = 0;
        socklen_t length = sizeof pending;
        if (::getsockopt(nativeFd(), SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending != 0
            && pending != ECONNRESET && pending != EPIPE) {
            setLastErr(net::Error_ConnectionReset);
            return SdkError_SocketNotReady;
        }
    }
    setLastErr(0);
    return SdkError_Ok;
}

int SocketBase::setSocketOpt(const SocketBase &socket, int level, int option, const char *value, int length)
{
    const int answer = ::setsockopt(socket.nativeFd(), level, option, value,
                                    length < 0 ? 0 : static_cast<socklen_t>(length));
    socket.setLastErr(answer);
    return answer;
}

int SocketBase::getSocketOpt(const SocketBase &socket, int level, int option, char *value, int *length)
{
    socklen_t size = length && *length > 0 ? static_cast<socklen_t>(*length) : 0;
    const int answer = ::getsockopt(socket.nativeFd(), level, option, value, &size);
    if (answer == 0 && length)
        *length = static_cast<int>(size);
    socket.setLastErr(answer);
    return answer;
}

int SocketBase::setSocketOpt(int level, int option, const char *value, int length) const
{
    return setSocketOpt(*this, level, option, value, length);
}

int SocketBase::getSocketOpt(int level, int option, char *value, int *length) const
{
    return getSocketOpt(*this, level, option, value, length);
}

} // namespace utils
