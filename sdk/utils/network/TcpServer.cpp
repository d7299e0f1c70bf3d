#include "network/TcpServer.h"

#include "network/NetworkHelper.h"
#include "network/SystemErrorMap.h"

#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <utility>

TcpServer::TcpServer() = default;

TcpServer::TcpServer(unsigned long long handle) : TcpClient(handle) {}

TcpServer::TcpServer(TcpServer &&other) noexcept : TcpClient(std::move(other)) {}

TcpServer &TcpServer::operator=(TcpServer &&other) noexcept
{
    TcpClient::operator=(std::move(other));
    return *this;
}

TcpServer::~TcpServer()
{
    TcpClient::close();
}

SdkError TcpServer::listen(const SocketAddr &local, int backlog)
{
    const SdkError bound = bind(local);
    if (bound != SdkError_Ok)
        return bound;
    const int answer = ::listen(nativeFd(), backlog);
    setLastErr(answer == 0 ? 0 : utils::getSystemLastError());
    return answer == 0 ? SdkError_Ok : SdkError_Failed;
}

SdkError TcpServer::accept(TcpClient &client, unsigned ms)
{
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    const SdkError waited = waitForRead(ms);
    if (waited != SdkError_Ok)
        return waited;
    int fd;
    do
        fd = ::accept4(nativeFd(), nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setLastErr(utils::getSystemLastError());
        return SdkError_Failed;
    }
    // The client's earlier connection would otherwise stay open with no owner.
    if (client.isOpen())
        client.close();
    client.setNativeSocket(static_cast<unsigned long long>(fd));
    setLastErr(0);
    return SdkError_Ok;
}
