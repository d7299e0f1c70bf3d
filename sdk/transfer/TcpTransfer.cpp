#include "TcpTransfer.h"

#include "NetEnv.h"
#include "TransferInternal.h"
#include "TransferPackage.h"

#include "log/Logger.h"

using transfer_internal::Hold;
using transfer_internal::Module;

namespace {

constexpr unsigned ConnectTimeoutMs = 1000;

TcpControlParam defaultParam()
{
    TcpControlParam param;
    param.blocking = 1;
    param.cardAddr = 0;
    param.cardPort = 2000;
    return param;
}

} // namespace

TcpTransfer::TcpTransfer(const TcpControlParam &param)
    : m_param(defaultParam())
    , m_devAddr("0.0.0.0", 0)
{
    m_param = param;
    m_eType = COMM_TCP;
}

TcpTransfer::~TcpTransfer()
{
    m_client.close();
}

bool TcpTransfer::isOpen() const
{
    return m_bVirtual || m_client.isOpen();
}

bool TcpTransfer::openDev()
{
    Hold hold(m_mtx);
    m_devAddr = SocketAddr(transfer_internal::hostOrderText(m_param.cardAddr).c_str(),
                           static_cast<std::uint16_t>(m_param.cardPort));
    if (m_bVirtual) {
        Logger(LogLevel_Info, Module, "TcpTransfer::OpenDev visual path=%s", m_devAddr.ip.c_str());
        return true;
    }
    if (m_client.isOpen()) {
        Logger(LogLevel_Info, Module, "TcpTransfer::OpenDev close prev path=%s", m_strDevPath.c_str());
        m_client.close();
    }
    Logger(LogLevel_Info, Module, "TcpTransfer::OpenDev dev ip=%s port=%d", m_devAddr.ip.c_str(), m_devAddr.port);
    const SdkError opened = m_client.open();
    if (opened != SdkError_Ok) {
        Logger(LogLevel_Info, Module, "TcpTransfer::OpenDev socket fail err=%x", static_cast<unsigned>(opened));
        return false;
    }
    // The blocking switch comes after connecting: a blocking connect would wait for the system's
    // own time-out, minutes rather than the second a card is given to accept.
    const SocketAddr peer(NetEnv::current()->route(m_devAddr.ip).c_str(), m_devAddr.port);
    const SdkError connected = m_client.connect(peer, ConnectTimeoutMs);
    if (connected == SdkError_Ok && m_param.blocking != 0)
        m_client.setNonBlock(false);
    if (connected != SdkError_Ok) {
        Logger(LogLevel_Info, Module, "TcpTransfer::OpenDev connect fail err=%d", static_cast<int>(connected));
        // A half-made connection is no open transport.
        m_client.close();
        return false;
    }
    setDevPath(m_devAddr.ip);
    return true;
}

void TcpTransfer::closeDev()
{
    Hold hold(m_mtx);
    Logger(LogLevel_Info, Module, "TcpTransfer::CloseDev %s", m_strDevPath.c_str());
    if (isOpen())
        m_client.close();
}

bool TcpTransfer::readPortCore(PortType port, TransferPackage *package)
{
    if (package == nullptr)
        return false;
    Hold hold(m_mtx);
    if (!m_client.isOpen())
        return false;
    unsigned length = package->getCapacity();
    if (m_client.recv(package->getDataPtr(), length, NetEnv::current()->replyTimeoutMs()) == SdkError_Ok && length > 0) {
        package->setPackageLenCore(static_cast<std::uint16_t>(length));
        return true;
    }
    if (port == PORT_DATA)
        Logger(LogLevel_Error, Module, "TcpTransfer::readPortCore data time out, seq=%d ip=%s",
               static_cast<int>(m_dwSeqData), m_devAddr.ip.c_str());
    else
        Logger(LogLevel_Error, Module, "TcpTransfer::readPortCore cmd time out, seq=%d ip=%s",
               static_cast<int>(m_dwSeqCmd), m_devAddr.ip.c_str());
    return false;
}

bool TcpTransfer::writePortCore(PortType port, TransferPackage *package)
{
    if (package == nullptr)
        return false;
    Hold hold(m_mtx);
    if (!m_client.isOpen())
        return false;
    unsigned length = package->getPackageLen();
    const SdkError sent = m_client.send(package->getDataPtr(), length, NetEnv::current()->replyTimeoutMs());
    if (sent == SdkError_Ok)
        return true;
    if (port == PORT_DATA)
        Logger(LogLevel_Error, Module, "TcpTransfer::writeDataCore fail, err=%x m_dwSeqData=%d ip=%s",
               static_cast<unsigned>(sent), static_cast<int>(m_dwSeqData), m_devAddr.ip.c_str());
    else
        Logger(LogLevel_Error, Module, "TcpTransfer::writeCmdCore fail, err=%x m_dwSeqCmd=%d ip=%s",
               static_cast<unsigned>(sent), static_cast<int>(m_dwSeqCmd), m_devAddr.ip.c_str());
    return false;
}

void TcpTransfer::setSearchCardTimeout(unsigned)
{
}

int TcpTransfer::getDeviceList(std::map<std::string, DevPar> &list, std::uint16_t)
{
    return static_cast<int>(list.size());
}

int TcpTransfer::getDeviceList(const std::string &, const std::string &, std::map<std::string, DevPar> &list,
                               std::uint16_t)
{
    return static_cast<int>(list.size());
}

int TcpTransfer::getDeviceListByIP(const std::vector<std::string> &, std::map<std::string, DevPar> &list,
                                   std::uint16_t)
{
    return static_cast<int>(list.size());
}

int TcpTransfer::getDeviceCount(std::uint16_t)
{
    return 0;
}

bool TcpTransfer::setBindByBroadcast(DevPar &, bool, std::uint16_t)
{
    return false;
}

bool TcpTransfer::setBind(DevPar &, const std::string &, bool, std::uint16_t)
{
    return true;
}

bool TcpTransfer::setIPAddr(DevPar &, const std::string &, const std::string &, std::uint16_t)
{
    return true;
}

bool TcpTransfer::setIPAddrByBroadcast(DevPar &, const std::string &, std::uint16_t)
{
    return true;
}

bool TcpTransfer::setIPAddrAll(DevPar &, const std::string &, const std::string &, const std::string &,
                               const std::string &, std::uint16_t)
{
    return true;
}

bool TcpTransfer::setIPAddrAllByBroadcast(DevPar &, const std::string &, const std::string &, const std::string &,
                                          std::uint16_t)
{
    return true;
}
