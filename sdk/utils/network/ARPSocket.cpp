#include "network/ARPSocket.h"

#include "network/IPv4Helper.h"
#include "network/NetTables.h"

ARPSocket::ARPSocket() = default;

ARPSocket::~ARPSocket()
{
    utils::SocketBase::close();
}

SdkError ARPSocket::open()
{
    return SdkError_Ok;
}

bool ARPSocket::isOpen() const
{
    return true;
}

void ARPSocket::close() {}

SdkError ARPSocket::sendArpPacket(unsigned int destination, unsigned int source, char *hardware,
                                  unsigned long &length)
{
    return utils::net::arpProbe(destination, source, reinterpret_cast<unsigned char *>(hardware), length);
}

SdkError ARPSocket::sendArpPacket(std::string destination, std::string source, char *hardware,
                                  unsigned long &length)
{
    unsigned int to = 0;
    unsigned int from = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(destination.c_str(), to)
        || !utils::IPv4Helper::strIP2NetworkInt(source.c_str(), from))
        return SdkError_InvalidArgument;
    return sendArpPacket(to, from, hardware, length);
}
