#pragma once

#include "UtilsExport.h"
#include "network/SocketBase.h"

#include <string>

// Asks whether a host answers for an IPv4 address; holds no handle of its own.
class UTILS_API ARPSocket : private utils::SocketBase
{
public:
    ARPSocket();
    ~ARPSocket() override;

    SdkError open();
    bool isOpen() const override;
    void close() override;

    // Addresses in network order; the hardware address goes to the buffer and its length.
    SdkError sendArpPacket(unsigned int destination, unsigned int source, char *hardware, unsigned long &length);
    SdkError sendArpPacket(std::string destination, std::string source, char *hardware, unsigned long &length);
};
