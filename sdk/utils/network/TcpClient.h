#pragma once

#include "UtilsExport.h"
#include "network/SocketBase.h"

// A TCP connection: non-blocking, and reset rather than lingering when closed.
class UTILS_API TcpClient : public utils::SocketBase
{
public:
    TcpClient();
    explicit TcpClient(unsigned long long handle);
    TcpClient(TcpClient &&other) noexcept;
    TcpClient &operator=(TcpClient &&other) noexcept;
    ~TcpClient() override;

    SdkError open();
    SdkError connect(const SocketAddr &peer, unsigned ms);
    SdkError send(const void *data, unsigned &length, unsigned ms);
    SdkError recv(void *buffer, unsigned &length, unsigned ms);
    void close() override;
    void clearRecvBuffer();

    SdkError setNoDelay(bool on);
    SdkError getNoDelay(bool &on);
    SdkError setKeepalive(bool on);
    SdkError getKeepalive(bool &on);
    SdkError setSendBufSize(int bytes);
    SdkError getSendBufSize(int &bytes);
    SdkError setLinger(unsigned short on, unsigned short seconds);
    SdkError getLinger(unsigned short &on, unsigned short &seconds);
};
