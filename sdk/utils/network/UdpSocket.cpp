#include "network/UdpSocket.h"

#include "log/LogSource.h"
#include "network/IPv4Helper.h"
#include "network/NetTables.h"
#include "network/NetworkHelper.h"
#include "network/SystemErrorMap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

UdpSocket::UdpSocket() = default;

UdpSocket::UdpSocket(unsigned long long handle) : utils::SocketBase(handle) {}

UdpSocket::UdpSocket(UdpSocket &&other) noexcept : utils::SocketBase(std::move(other)) {}

UdpSocket &UdpSocket::operator=(UdpSocket &&other) noexcept
{
    utils::SocketBase::operator=(std::move(other));
    return *this;
}

UdpSocket::~UdpSocket()
{
    utils::SocketBase::close();
}

// An unconnected datagram socket here never turns a port-unreachable answer into an error on
// a later receive, so nothing needs turning off.
SdkError UdpSocket::open()
{
    const SdkError result = utils::SocketBase::open(AF_INET, SOCK_DGRAM, 0, true);
    if (result != SdkError_Ok)
        UTILS_LOG(LogLevel_Error, "Utils", "udp socket open failed: %08x", static_cast<unsigned>(result));
    return result;
}

SdkError UdpSocket::setBroadcast(bool on)
{
    return setIntOption(SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

SdkError UdpSocket::getBroadcast(bool &on)
{
    int value = 0;
    const SdkError result = getIntOption(SOL_SOCKET, SO_BROADCAST, value);
    if (result == SdkError_Ok)
        on = value > 0;
    return result;
}

SdkError UdpSocket::sendto(const void *data, int &length, const SocketAddr &to)
{
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    unsigned int ip = 0;
    if (to.port == 0 || !utils::IPv4Helper::strIP2NetworkInt(to.ip.c_str(), ip)) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    if (length > 0 && !data) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = ip;
    remote.sin_port = htons(to.port);
    const char *bytes = static_cast<const char *>(data);
    int done = 0;
    while (done < length) {
        const ssize_t sent = ::sendto(nativeFd(), bytes + done, static_cast<std::size_t>(length - done),
                                      MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&remote), sizeof remote);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            setLastErr(utils::getSystemLastError());
            return SdkError_WriteFailed;
        }
        done += static_cast<int>(sent);
    }
    length = done < 0 ? 0 : done;
    m_statistics.addSendBytesCount(static_cast<unsigned long long>(length));
    setLastErr(0);
    return SdkError_Ok;
}

SdkError UdpSocket::recvfrom(void *buffer, int &length, SocketAddr &from, int ms)
{
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    if (!buffer && length > 0) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    const SdkError waited = waitForRead(static_cast<unsigned>(ms));
    if (waited != SdkError_Ok)
        return waited;
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    ssize_t got;
    do
        got = ::recvfrom(nativeFd(), buffer, length > 0 ? static_cast<std::size_t>(length) : 0, 0,
                         reinterpret_cast<sockaddr *>(&sender), &senderLength);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        // The datagram that woke the wait was dropped (a bad checksum): nothing came.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            setLastErr(utils::net::Error_Timeout);
            return SdkError_Timeout;
        }
        close();
        setLastErr(utils::net::Error_ConnectionAborted);
        return SdkError_NothingReceived;
    }
    // A datagram of 0 bytes is a datagram: any host could send one, and the search goes on.
    std::string ip;
    if (sender.sin_family == AF_INET && utils::IPv4Helper::networkIntIP2str(sender.sin_addr.s_addr, ip)) {
        from.ip = ip;
        from.port = ntohs(sender.sin_port);
    }
    length = static_cast<int>(got);
    m_statistics.addRecvBytesCount(static_cast<unsigned long long>(got));
    setLastErr(0);
    return SdkError_Ok;
}

SdkError UdpSocket::broadcast(UdpSocket &socket, const void *data, int &length, unsigned short port, bool limitedOnly)
{
    const SdkError enabled = socket.setBroadcast(true);
    if (enabled != SdkError_Ok)
        return enabled;
    if (limitedOnly)
        return socket.sendto(data, length, SocketAddr("255.255.255.255", port));
    std::vector<utils::Interface> adapters;
    if (utils::getNetworkInterfaces(adapters, true) == 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s", "no available network, please check your network connection.");
        return SdkError_Failed;
    }
    std::vector<std::string> addresses;
    for (const utils::Interface &adapter : adapters)
        addresses.push_back(adapter.broadcast);
    return utils::net::sendToEach(socket, data, length, port, addresses);
}
