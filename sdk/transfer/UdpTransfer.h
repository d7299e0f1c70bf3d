#pragma once

#include "Transfer.h"
#include "TransferExport.h"

#include "network/SocketAddr.h"
#include "network/UdpSocket.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The transfer of network cards: one UDP socket on a local interface, exchanging framed packages
// with the card's port. Its statics are the cards' management protocol: search, bind and unbind,
// and setting a card's address.
class TRANSFER_API UdpTransfer : public Transfer
{
public:
    explicit UdpTransfer(const UdpControlParam &param);
    ~UdpTransfer() override;

    bool isOpen() const override;
    bool openDev() override;
    void closeDev() override;

    static void setSearchCardTimeout(unsigned ms);
    // Searches on every local interface; the entries in the list afterwards, -1 when the
    // interfaces cannot be listed.
    static int getDeviceList(std::map<std::string, DevPar> &list, std::uint16_t localPort);
    // Searches from one local address towards one target; the entries afterwards, 0 when the
    // socket cannot be bound or the request not sent.
    static int getDeviceList(const std::string &localIp, const std::string &targetIp,
                             std::map<std::string, DevPar> &list, std::uint16_t localPort);
    static int getDeviceListByIP(const std::vector<std::string> &addresses, std::map<std::string, DevPar> &list,
                                 std::uint16_t localPort);
    static int getDeviceCount(std::uint16_t localPort);
    static bool setBindByBroadcast(DevPar &card, bool bind, std::uint16_t localPort);
    static bool setBind(DevPar &card, const std::string &target, bool bind, std::uint16_t localPort);
    static bool setIPAddr(DevPar &card, const std::string &target, const std::string &newIp, std::uint16_t localPort);
    static bool setIPAddrByBroadcast(DevPar &card, const std::string &newIp, std::uint16_t localPort);
    static bool setIPAddrAll(DevPar &card, const std::string &target, const std::string &newIp,
                             const std::string &newMask, const std::string &newGateway, std::uint16_t localPort);
    static bool setIPAddrAllByBroadcast(DevPar &card, const std::string &newIp, const std::string &newMask,
                                        const std::string &newGateway, std::uint16_t localPort);

    // One search reply as received through the interface hostIp: false (logged) when it is no
    // card's answer, else the card.
    static bool readSearchReply(const std::uint8_t *reply, int length, const std::string &hostIp, DevPar &card);
    // Whether a reply is the card's success answer to a bind or unbind request.
    static bool isBindReplyOK(const std::uint8_t *reply, int length);

protected:
    bool readPortCore(PortType port, TransferPackage *package) override;
    bool writePortCore(PortType port, TransferPackage *package) override;

private:
    UdpControlParam m_param;
    UdpSocket m_socket;
    SocketAddr m_devAddr;
    SocketAddr m_hostAddr;
};
