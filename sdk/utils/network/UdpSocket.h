#pragma once

#include "UtilsExport.h"
#include "network/SocketBase.h"

// An IPv4 datagram socket, non-blocking.
class UTILS_API UdpSocket : public utils::SocketBase
{
public:
    UdpSocket();
    explicit UdpSocket(unsigned long long handle);
    UdpSocket(UdpSocket &&other) noexcept;
    UdpSocket &operator=(UdpSocket &&other) noexcept;
    ~UdpSocket() override;

    SdkError open();
    SdkError setBroadcast(bool on);
    SdkError getBroadcast(bool &on);
    SdkError sendto(const void *data, int &length, const SocketAddr &to);
    // A datagram of 0 bytes is received as such; only a failing receive closes the socket.
    SdkError recvfrom(void *buffer, int &length, SocketAddr &from, int ms);

    // To 255.255.255.255, or to the broadcast address of every Ethernet and wireless adapter.
    static SdkError broadcast(UdpSocket &socket, const void *data, int &length, unsigned short port, bool limitedOnly);
};
