#pragma once

#include "UtilsExport.h"
#include "network/TcpClient.h"

// A listening TCP socket; opened with TcpClient::open.
class UTILS_API TcpServer : public TcpClient
{
public:
    TcpServer();
    explicit TcpServer(unsigned long long handle);
    TcpServer(TcpServer &&other) noexcept;
    TcpServer &operator=(TcpServer &&other) noexcept;
    ~TcpServer() override;

    SdkError listen(const SocketAddr &local, int backlog);
    // The client's own connection is closed before it takes the new one.
    SdkError accept(TcpClient &client, unsigned ms);
};
