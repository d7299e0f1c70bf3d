#include "network/TcpClient.h"

#include "network/IPv4Helper.h"
#include "network/NetworkHelper.h"
#include "network/SystemErrorMap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <utility>

TcpClient::TcpClient() = default;

TcpClient::TcpClient(unsigned long long handle) : utils::SocketBase(handle) {}

TcpClient::TcpClient(TcpClient &&other) noexcept : utils::SocketBase(std::move(other)) {}

TcpClient &TcpClient::operator=(TcpClient &&other) noexcept
{
    utils::SocketBase::operator=(std::move(other));
    return *this;
}

TcpClient::~TcpClient()
{
    TcpClient::close();
}

SdkError TcpClient::open()
{
    const SdkError result = utils::SocketBase::open(AF_INET, SOCK_STREAM, IPPROTO_TCP, true);
    if (result != SdkError_Ok)
        return result;
    return setLinger(1, 0);
}

SdkError TcpClient::connect(const SocketAddr &peer, unsigned ms)
{
    unsigned int ip = 0;
    if (peer.port == 0 || !utils::IPv4Helper::strIP2NetworkInt(peer.ip.c_str(), ip)) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = ip;
    remote.sin_port = htons(peer.port);
    int answer;
    do
        answer = ::connect(nativeFd(), reinterpret_cast<sockaddr *>(&remote), sizeof remote);
    while (answer != 0 && errno == EINTR);
    if (answer == 0)
        return SdkError_Ok;
    const int error = utils::getSystemLastError();
    if (error == utils::net::Error_WouldBlock || error == 10037 || error == 10056)
        return waitForWrite(ms);
    setLastErr(error);
    return SdkError_Failed;
}

SdkError TcpClient::send(const void *data, unsigned &length, unsigned ms)
{
    if (!data || length == 0) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    const char *bytes = static_cast<const char *>(data);
    unsigned done = 0;
    while (done < length) {
        const SdkError waited = waitForWrite(ms);
        if (waited != SdkError_Ok)
            return waited;
        // MSG_NOSIGNAL: a reset peer gives EPIPE here, not a signal that ends the program.
        const ssize_t sent = ::send(nativeFd(), bytes + done, length - done, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            const int error = utils::getSystemLastError();
            close();
            setLastErr(error);
            return SdkError_WriteFailed;
        }
        done += static_cast<unsigned>(sent);
    }
    m_statistics.addSendBytesCount(done);
    length = done;
    setLastErr(0);
    return SdkError_Ok;
}

SdkError TcpClient::recv(void *buffer, unsigned &length, unsigned ms)
{
    if (!buffer || length == 0) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    for (;;) {
        const SdkError waited = waitForRead(ms);
        if (waited != SdkError_Ok)
            return waited;
        const ssize_t got = ::recv(nativeFd(), buffer, length, 0);
        if (got > 0) {
            length = static_cast<unsigned>(got);
            m_statistics.addRecvBytesCount(length);
            setLastErr(0);
            return SdkError_Ok;
        }
        if (got == 0) {
            close();
            setLastErr(utils::net::Error_ConnectionReset);
            return SdkError_SocketNotReady;
        }
        // Readable but nothing there after all (a blocking wait woke early): wait again.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        close();
        setLastErr(utils::net::Error_ConnectionAborted);
        return SdkError_NothingReceived;
    }
}

void TcpClient::close()
{
    if (isOpen()) {
        linger value{};
        socklen_t size = sizeof value;
        const int answer = ::getsockopt(nativeFd(), SOL_SOCKET, SO_LINGER, &value, &size);
        setLastErr(answer);
        if (answer == 0 && value.l_onoff && value.l_linger == 0)
            ::shutdown(nativeFd(), SHUT_RDWR);
    } else {
        setLastErr(utils::net::Error_InvalidHandle);
    }
    utils::SocketBase::close();
}

void TcpClient::clearRecvBuffer()
{
    char chunk[1024];
    while (isOpen() && waitForRead(1) == SdkError_Ok) {
        const ssize_t got = ::recv(nativeFd(), chunk, sizeof chunk, 0);
        if (got > 0) {
            m_statistics.addRecvBytesCount(static_cast<unsigned long long>(got));
            setLastErr(0);
        } else if (got == 0) {
            close();
            setLastErr(utils::net::Error_ConnectionReset);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            close();
            setLastErr(utils::net::Error_ConnectionAborted);
        }
    }
}

SdkError TcpClient::setNoDelay(bool on)
{
    return setIntOption(IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

SdkError TcpClient::getNoDelay(bool &on)
{
    int value = 0;
    const SdkError result = getIntOption(IPPROTO_TCP, TCP_NODELAY, value);
    if (result == SdkError_Ok)
        on = value > 0;
    return result;
}

SdkError TcpClient::setKeepalive(bool on)
{
    return setIntOption(SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0);
}

SdkError TcpClient::getKeepalive(bool &on)
{
    int value = 0;
    const SdkError result = getIntOption(SOL_SOCKET, SO_KEEPALIVE, value);
    if (result == SdkError_Ok)
        on = value > 0;
    return result;
}

SdkError TcpClient::setSendBufSize(int bytes)
{
    return setIntOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

SdkError TcpClient::getSendBufSize(int &bytes)
{
    return getIntOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

// The system's linger record holds two ints where the callers' holds two 16-bit numbers.
SdkError TcpClient::setLinger(unsigned short on, unsigned short seconds)
{
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    linger value{};
    value.l_onoff = on;
    value.l_linger = seconds;
    const int answer = ::setsockopt(nativeFd(), SOL_SOCKET, SO_LINGER, &value, sizeof value);
    setLastErr(answer);
    return answer == -1 ? SdkError_Failed : SdkError_Ok;
}

SdkError TcpClient::getLinger(unsigned short &on, unsigned short &seconds)
{
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    linger value{};
    socklen_t size = sizeof value;
    const int answer = ::getsockopt(nativeFd(), SOL_SOCKET, SO_LINGER, &value, &size);
    setLastErr(answer);
    if (answer == -1)
        return SdkError_Failed;
    on = static_cast<unsigned short>(value.l_onoff);
    seconds = static_cast<unsigned short>(value.l_linger);
    return SdkError_Ok;
}
