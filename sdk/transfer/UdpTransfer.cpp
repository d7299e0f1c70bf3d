#include "UdpTransfer.h"

#include "NetEnv.h"
#include "TransferInternal.h"
#include "TransferPackage.h"

#include "log/Logger.h"
#include "network/IPv4Helper.h"
#include "network/NetworkHelper.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

using transfer_internal::Hold;
using transfer_internal::Module;

namespace {

std::atomic<unsigned> s_dwSearchCardTimeout{200};

constexpr int SearchReplyCapacity = 64;
// Header to bound-host address: a shorter reply cannot describe a card.
constexpr int SearchReplyMinLen = 36;
constexpr int MaxRepliesPerWait = 24;
constexpr std::uint8_t RequestSeqByte = 0x80;

// A management request in the package frame: command channel, sequence 0, retry 0.
void buildRequest(TransferPackage &package, const std::uint8_t *payload, int size, bool broadcastFlag)
{
    package.init(payload, size, false);
    package.setSeqReCh(TransferPackage::UnionChar{RequestSeqByte});
    if (broadcastFlag)
        package.setBroadCast();
}

void buildSearchRequest(TransferPackage &package, bool broadcastFlag)
{
    const std::uint8_t payload[12] = {0xF0, 0x13};
    buildRequest(package, payload, sizeof payload, broadcastFlag);
}

// Four octets of a dotted address, first octet first; zeros when the text is no address.
void putAddress(std::uint8_t *out, const std::string &text)
{
    unsigned int network = 0;
    utils::IPv4Helper::strIP2NetworkInt(text.c_str(), network);
    std::memcpy(out, &network, 4);
}

void putMac(std::uint8_t *out, const std::string &text)
{
    unsigned char mac[6] = {};
    std::sscanf(text.c_str(), "%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx", &mac[0], &mac[1], &mac[2], &mac[3],
                &mac[4], &mac[5]);
    std::memcpy(out, mac, 6);
}

std::string addressText(const std::uint8_t *octets)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
    return text;
}

SdkError openBound(UdpSocket &socket, const std::string &localIp, std::uint16_t localPort)
{
    const SdkError opened = socket.open();
    if (opened != SdkError_Ok)
        return opened;
    return socket.bind(SocketAddr(localIp.c_str(), localPort));
}

bool openSearchSocket(UdpSocket &socket, const std::string &localIp, std::uint16_t localPort)
{
    const SdkError bound = openBound(socket, localIp, localPort);
    if (bound == SdkError_Ok)
        return true;
    Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList bind fail, ip=%s err=%x syserrs=%s", localIp.c_str(),
           static_cast<unsigned>(bound), socket.getLastErr().c_str());
    return false;
}

SdkError sendPackage(UdpSocket &socket, const TransferPackage &package, const std::string &destination,
                     std::uint16_t port)
{
    int length = package.getPackageLen();
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    return socket.sendto(package.getDataPtr(), length, SocketAddr(env->route(destination).c_str(), port));
}

using ReplyBuffer = std::array<std::uint8_t, SearchReplyCapacity>;

// One reply of a search or bind, waiting the search time-out; the buffer is zeroed first, so
// nothing of an earlier reply can show through a shorter one.
bool receiveReply(UdpSocket &socket, ReplyBuffer &buffer, int &length)
{
    buffer.fill(0);
    length = SearchReplyCapacity;
    SocketAddr from;
    return socket.recvfrom(buffer.data(), length, from, static_cast<int>(s_dwSearchCardTimeout.load())) == SdkError_Ok;
}

void takeSearchReply(const std::uint8_t *reply, int length, const std::string &hostIp,
                     std::map<std::string, DevPar> &list)
{
    DevPar card;
    if (UdpTransfer::readSearchReply(reply, length, hostIp, card))
        list.emplace(card.ip, card); // the first answer of a card wins
}

// Sends the search from one socket and takes up to 24 replies; false when binding or sending failed.
bool searchFrom(const std::string &localIp, const std::string &target, std::map<std::string, DevPar> &list,
                std::uint16_t localPort)
{
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    Logger(LogLevel_Debug, Module, "UdpTransfer::getDeviceList getNetworkInterfaces ip=%s", localIp.c_str());
    UdpSocket socket;
    if (!openSearchSocket(socket, localIp, localPort))
        return false;
    TransferPackage request;
    buildSearchRequest(request, true);
    socket.setBroadcast(true);
    const SdkError sent = sendPackage(socket, request, target, env->cardPort());
    if (sent != SdkError_Ok) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList sendto fail, ip=%s err=%x syserr=%d", localIp.c_str(),
               static_cast<unsigned>(sent), utils::getSystemLastError());
        return false;
    }
    ReplyBuffer buffer;
    int length = 0;
    for (int i = 0; i < MaxRepliesPerWait; ++i) {
        if (!receiveReply(socket, buffer, length))
            break;
        Logger(LogLevel_Debug, Module, "UdpTransfer::getDeviceList recvfrom ok");
        takeSearchReply(buffer.data(), length, localIp, list);
    }
    return true;
}

bool boundByMe(const DevPar &card)
{
    return card.bound && card.bindIp == card.hostIp;
}

// The bind or unbind request; the short form leaves out the card's address.
void buildBindRequest(TransferPackage &package, const DevPar &card, bool bind)
{
    std::uint8_t payload[18] = {0xF0, 0xFA, static_cast<std::uint8_t>(bind ? 1 : 0), 0};
    putMac(payload + 4, card.mac);
    putAddress(payload + 10, card.hostIp);
    putAddress(payload + 14, card.ip);
    buildRequest(package, payload, card.protocol == BOARD_PROTOCOL_1 ? 14 : 18, true);
}

// True, with the answer in result, when the request need not be sent.
bool bindNeedsNoRequest(const char *function, const DevPar &card, bool bind, bool &result)
{
    if (bind && boundByMe(card)) {
        Logger(LogLevel_Error, Module, "%s repeat bind", function);
        result = true;
        return true;
    }
    if (!bind && !boundByMe(card)) {
        Logger(LogLevel_Error, Module, "%s unbind fail not BindByMe", function);
        result = false;
        return true;
    }
    return false;
}

// The request and its socket when a bind or unbind must be sent; otherwise false with result the answer.
bool prepareBind(const char *function, const DevPar &card, bool bind, std::uint16_t localPort,
                 TransferPackage &request, UdpSocket &socket, bool &result)
{
    if (bindNeedsNoRequest(function, card, bind, result))
        return false;
    buildBindRequest(request, card, bind);
    const SdkError bound = openBound(socket, card.hostIp, localPort);
    if (bound != SdkError_Ok) {
        Logger(LogLevel_Error, Module, "%s socket bind fail, ip=%s code=%x", function, card.hostIp.c_str(),
               static_cast<unsigned>(bound));
        result = false;
        return false;
    }
    return true;
}

struct AddressRequest
{
    const char *function;
    const std::string *target; // null: broadcast
    const std::string &ip;
    const std::string &mask;
    const std::string &gateway;
};

bool sendAddressRequest(const AddressRequest &request, const DevPar &card, std::uint16_t localPort)
{
    if (!card.bound)
        return false;
    std::uint8_t payload[22] = {0xF0, 0x10, 0x01, 0x00};
    putMac(payload + 4, card.mac);
    putAddress(payload + 10, request.ip);
    putAddress(payload + 14, request.mask);
    putAddress(payload + 18, request.gateway);
    TransferPackage package;
    buildRequest(package, payload, sizeof payload, true);
    UdpSocket socket;
    const SdkError bound = openBound(socket, card.hostIp, localPort);
    if (bound != SdkError_Ok) {
        Logger(LogLevel_Error, Module, "%s socket bind fail, ip=%s err=%x", request.function, card.hostIp.c_str(),
               static_cast<unsigned>(bound));
        return false;
    }
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    if (request.target == nullptr)
        socket.setBroadcast(true);
    const SdkError sent =
        sendPackage(socket, package, request.target ? *request.target : env->broadcastAddress(), env->cardPort());
    socket.close();
    if (sent != SdkError_Ok) {
        Logger(LogLevel_Error, Module, "%s sendto fail, ip=%s err=%x", request.function, card.hostIp.c_str(),
               static_cast<unsigned>(sent));
        return false;
    }
    return true;
}

} // namespace

UdpTransfer::UdpTransfer(const UdpControlParam &param)
    : m_param(param)
    , m_devAddr("0.0.0.0", 0)
    , m_hostAddr("0.0.0.0", 0)
{
    m_eType = COMM_UDP;
}

UdpTransfer::~UdpTransfer()
{
    m_socket.close();
}

bool UdpTransfer::isOpen() const
{
    return m_bVirtual || m_socket.isOpen();
}

bool UdpTransfer::openDev()
{
    Hold hold(m_mtx);
    m_hostAddr = SocketAddr(transfer_internal::hostOrderText(m_param.hostAddr).c_str(),
                            static_cast<std::uint16_t>(m_param.hostPort));
    m_devAddr = SocketAddr(transfer_internal::hostOrderText(m_param.cardAddr).c_str(),
                           static_cast<std::uint16_t>(m_param.cardPort));
    if (m_bVirtual) {
        Logger(LogLevel_Info, Module, "UdpTransfer::OpenDev visual path=%s", m_devAddr.ip.c_str());
        return true;
    }
    if (m_socket.isOpen()) {
        Logger(LogLevel_Info, Module, "UdpTransfer::OpenDev close prev path=%s", m_strDevPath.c_str());
        m_socket.close();
    }
    Logger(LogLevel_Info, Module, "UdpTransfer::OpenDev dev ip=%s host ip=%s", m_devAddr.ip.c_str(),
           m_hostAddr.ip.c_str());
    const SdkError opened = m_socket.open();
    if (opened != SdkError_Ok) {
        Logger(LogLevel_Info, Module, "UdpTransfer::OpenDev socket fail err=%x", static_cast<unsigned>(opened));
        return false;
    }
    SdkError bound = m_socket.setNonBlock(true);
    if (bound == SdkError_Ok)
        bound = m_socket.bind(m_hostAddr);
    if (bound != SdkError_Ok) {
        Logger(LogLevel_Error, Module, "UdpTransfer::openDev bind port:%d fail wsa err=%x", m_hostAddr.port,
               static_cast<unsigned>(bound));
        m_socket.close();
        return false;
    }
    setDevPath(m_devAddr.ip);
    return true;
}

void UdpTransfer::closeDev()
{
    Hold hold(m_mtx);
    Logger(LogLevel_Info, Module, "UdpTransfer::CloseDev %s", m_strDevPath.c_str());
    if (isOpen())
        m_socket.close();
}

bool UdpTransfer::readPortCore(PortType port, TransferPackage *package)
{
    if (package == nullptr)
        return false;
    Hold hold(m_mtx);
    if (!m_socket.isOpen())
        return false;
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    const std::string cardIp = env->route(m_devAddr.ip);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(env->replyTimeoutMs());
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        int length = static_cast<int>(package->getCapacity());
        SocketAddr from;
        if (left.count() <= 0 ||
            m_socket.recvfrom(package->getDataPtr(), length, from, static_cast<int>(left.count())) != SdkError_Ok)
            break;
        // Only the card answers for the card; anything else on this port is dropped.
        if (from.ip != cardIp || from.port != m_devAddr.port) {
            Logger(LogLevel_Error, Module, "UdpTransfer::readPortCore drop reply from %s:%d", from.ip.c_str(), from.port);
            continue;
        }
        package->setPackageLenCore(static_cast<std::uint16_t>(length));
        return true;
    }
    if (port == PORT_DATA)
        Logger(LogLevel_Error, Module, "UdpTransfer::readPortCore data time out, seq=%d ip=%s",
               static_cast<int>(m_dwSeqData), m_devAddr.ip.c_str());
    else
        Logger(LogLevel_Error, Module, "UdpTransfer::readPortCore cmd time out, seq=%d ip=%s",
               static_cast<int>(m_dwSeqCmd), m_devAddr.ip.c_str());
    return false;
}

bool UdpTransfer::writePortCore(PortType port, TransferPackage *package)
{
    if (package == nullptr)
        return false;
    Hold hold(m_mtx);
    if (!m_socket.isOpen())
        return false;
    const SdkError sent = sendPackage(m_socket, *package, m_devAddr.ip, m_devAddr.port);
    if (sent == SdkError_Ok)
        return true;
    if (port == PORT_DATA)
        Logger(LogLevel_Error, Module, "UdpTransfer::writeDataCore fail, err=%x m_dwSeqData=%d ip=%s",
               static_cast<unsigned>(sent), static_cast<int>(m_dwSeqData), m_devAddr.ip.c_str());
    else
        Logger(LogLevel_Error, Module, "UdpTransfer::writeCmdCore fail, err=%x m_dwSeqCmd=%d ip=%s",
               static_cast<unsigned>(sent), static_cast<int>(m_dwSeqCmd), m_devAddr.ip.c_str());
    return false;
}

void UdpTransfer::setSearchCardTimeout(unsigned ms)
{
    s_dwSearchCardTimeout = ms;
}

int UdpTransfer::getDeviceList(std::map<std::string, DevPar> &list, std::uint16_t localPort)
{
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    std::vector<std::string> interfaces;
    if (!env->interfaces(interfaces) || interfaces.empty()) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList getNetworkInterfaces fail");
        return -1;
    }
    for (const std::string &ip : interfaces)
        searchFrom(ip, env->broadcastAddress(), list, localPort);
    const int count = static_cast<int>(list.size());
    transfer_internal::rememberDeviceCount(COMM_UDP, count);
    return count;
}

int UdpTransfer::getDeviceList(const std::string &localIp, const std::string &targetIp,
                               std::map<std::string, DevPar> &list, std::uint16_t localPort)
{
    if (!searchFrom(localIp, targetIp, list, localPort))
        return 0;
    const int count = static_cast<int>(list.size());
    transfer_internal::rememberDeviceCount(COMM_UDP, count);
    return count;
}

int UdpTransfer::getDeviceListByIP(const std::vector<std::string> &addresses, std::map<std::string, DevPar> &list,
                                   std::uint16_t localPort)
{
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    std::vector<std::string> interfaces;
    if (!env->interfaces(interfaces) || interfaces.empty()) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList getNetworkInterfaces fail");
        return -1;
    }
    TransferPackage request;
    buildSearchRequest(request, false);
    for (const std::string &localIp : interfaces) {
        Logger(LogLevel_Debug, Module, "UdpTransfer::getDeviceList getNetworkInterfaces ip=%s", localIp.c_str());
        UdpSocket socket;
        if (!openSearchSocket(socket, localIp, localPort))
            continue;
        for (const std::string &address : addresses) {
            const SdkError sent = sendPackage(socket, request, address, env->cardPort());
            if (sent != SdkError_Ok) {
                Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList sendto fail, ip=%s err=%x syserr=%d",
                       localIp.c_str(), static_cast<unsigned>(sent), utils::getSystemLastError());
                continue;
            }
            ReplyBuffer buffer;
            int length = 0;
            if (receiveReply(socket, buffer, length))
                takeSearchReply(buffer.data(), length, localIp, list);
        }
    }
    const int count = static_cast<int>(list.size());
    transfer_internal::rememberDeviceCount(COMM_UDP, count);
    return count;
}

int UdpTransfer::getDeviceCount(std::uint16_t localPort)
{
    std::map<std::string, DevPar> list;
    return getDeviceList(list, localPort);
}

bool UdpTransfer::readSearchReply(const std::uint8_t *reply, int length, const std::string &hostIp, DevPar &card)
{
    if (reply == nullptr || length < SearchReplyMinLen || length > SearchReplyCapacity) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList reply size=%d fail", length);
        return false;
    }
    if (reply[2] != 0) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList szRetMsg fail");
        return false;
    }
    TransferPackage package;
    package.setData(reply, static_cast<std::uint32_t>(length));
    if (!package.isPackageOK()) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList isPackageOK fail");
        return false;
    }
    if (reply[6] != 0xF0 || reply[7] != 0x13) {
        Logger(LogLevel_Error, Module, "UdpTransfer::getDeviceList 13F0 fail");
        return false;
    }
    card = DevPar();
    card.type = COMM_UDP;
    card.ip = addressText(reply + 10);
    card.mask = addressText(reply + 14);
    card.gateway = addressText(reply + 18);
    char mac[18];
    std::snprintf(mac, sizeof mac, "%02x-%02x-%02x-%02x-%02x-%02x", reply[22], reply[23], reply[24], reply[25],
                  reply[26], reply[27]);
    card.mac = mac;
    const std::uint8_t state = reply[29];
    card.bound = state == 1 || state == 3;
    card.protocol = state == 0 || state == 1 ? BOARD_PROTOCOL_1 : BOARD_PROTOCOL_0;
    card.bindIp = addressText(reply + 30);
    card.hostIp = hostIp;
    return true;
}

bool UdpTransfer::isBindReplyOK(const std::uint8_t *reply, int length)
{
    // The result byte must lie inside the payload, before tail and check byte.
    if (reply == nullptr || length < 11 || length > SearchReplyCapacity)
        return false;
    TransferPackage package;
    package.setData(reply, static_cast<std::uint32_t>(length));
    return package.isPackageOK() && reply[6] == 0xF0 && reply[7] == 0xFA && reply[8] == 0;
}

bool UdpTransfer::setBindByBroadcast(DevPar &card, bool bind, std::uint16_t localPort)
{
    bool result = false;
    TransferPackage request;
    UdpSocket socket;
    if (!prepareBind("UdpTransfer::setBindByBroadcast", card, bind, localPort, request, socket, result))
        return result;
    const std::shared_ptr<NetEnv> env = NetEnv::current();
    socket.setBroadcast(true);
    if (sendPackage(socket, request, env->broadcastAddress(), env->cardPort()) != SdkError_Ok)
        return false;
    ReplyBuffer buffer;
    int length = 0;
    for (int i = 0; i < MaxRepliesPerWait; ++i) {
        if (!receiveReply(socket, buffer, length))
            return false;
        if (!isBindReplyOK(buffer.data(), length))
            continue;
        Logger(LogLevel_Info, Module, "%s板卡:%s成功!", bind ? "bind" : "unbind", card.ip.c_str());
        // A released card is bound to nobody, so a later bind from here is not taken as a repeat.
        card.bound = bind;
        card.bindIp = bind ? card.hostIp : std::string("0.0.0.0");
        return true;
    }
    return false;
}

bool UdpTransfer::setBind(DevPar &card, const std::string &target, bool bind, std::uint16_t localPort)
{
    bool result = false;
    TransferPackage request;
    UdpSocket socket;
    if (!prepareBind("UdpTransfer::setBind", card, bind, localPort, request, socket, result))
        return result;
    const bool sent = sendPackage(socket, request, target, NetEnv::current()->cardPort()) == SdkError_Ok;
    socket.close();
    return sent;
}

bool UdpTransfer::setIPAddr(DevPar &card, const std::string &target, const std::string &newIp, std::uint16_t localPort)
{
    return sendAddressRequest({"UdpTransfer::setIPAddr", &target, newIp, card.mask, card.gateway}, card, localPort);
}

bool UdpTransfer::setIPAddrByBroadcast(DevPar &card, const std::string &newIp, std::uint16_t localPort)
{
    return sendAddressRequest({"UdpTransfer::setIPAddrByBroadcast", nullptr, newIp, card.mask, card.gateway}, card,
                              localPort);
}

bool UdpTransfer::setIPAddrAll(DevPar &card, const std::string &target, const std::string &newIp,
                               const std::string &newMask, const std::string &newGateway, std::uint16_t localPort)
{
    return sendAddressRequest({"UdpTransfer::setIPAddrAll", &target, newIp, newMask, newGateway}, card, localPort);
}

bool UdpTransfer::setIPAddrAllByBroadcast(DevPar &card, const std::string &newIp, const std::string &newMask,
                                          const std::string &newGateway, std::uint16_t localPort)
{
    return sendAddressRequest({"UdpTransfer::setIPAddrAllByBroadcast", nullptr, newIp, newMask, newGateway}, card,
                              localPort);
}
