#pragma once

#include "Transfer.h"
#include "TransferExport.h"

#include "network/SocketAddr.h"
#include "network/TcpClient.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The transfer over a TCP connection to a card. One receive is one package; the card-management
// statics do nothing, as cards are managed over UDP.
class TRANSFER_API TcpTransfer : public Transfer
{
public:
    explicit TcpTransfer(const TcpControlParam &param);
    ~TcpTransfer() override;

    bool isOpen() const override;
    bool openDev() override;
    void closeDev() override;

    static void setSearchCardTimeout(unsigned ms);
    static int getDeviceList(std::map<std::string, DevPar> &list, std::uint16_t localPort);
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

protected:
    bool readPortCore(PortType port, TransferPackage *package) override;
    bool writePortCore(PortType port, TransferPackage *package) override;

private:
    TcpControlParam m_param;
    TcpClient m_client;
    SocketAddr m_devAddr;
};
