#pragma once

#include "TransferExport.h"
#include "thread/Mutex.h"

#include <cstdint>
#include <map>
#include <string>

class TransferPackage;

// The kind of a card's transport; 100 names the virtual card in a device list.
enum CommType : std::int32_t {
    COMM_UDP = 0,
    COMM_USB = 1,
    COMM_TCP = 2,
    COMM_VIRTUAL = 100,
};

// The board protocol a card speaks; the transport only picks its framing from it.
enum BOARD_PROTOCOL : std::int32_t {
    BOARD_PROTOCOL_0 = 0,
    BOARD_PROTOCOL_1 = 1,
};

// What a transport is opened with; each kind fills its own record.
struct TRANSFER_API TransferParamBase
{
    virtual ~TransferParamBase() = default;
};

// Addresses in host byte order; only the low 16 bits of a port are used, host port 0 lets the
// system choose.
struct TRANSFER_API UdpControlParam : TransferParamBase
{
    std::uint32_t hostAddr;
    std::int32_t hostPort;
    std::uint32_t cardAddr;
    std::int32_t cardPort;
};

struct TRANSFER_API UsbControlParam : TransferParamBase
{
    std::int16_t devIndex;
};

// A non-zero blocking flag switches the socket to blocking mode before connecting.
struct TRANSFER_API TcpControlParam : TransferParamBase
{
    std::uint8_t blocking;
    std::uint32_t cardAddr;
    std::uint32_t cardPort;
};

// One card of a device list, as discovery found it.
struct DevPar
{
    CommType type = COMM_UDP;
    std::string ip = "0.0.0.0";
    std::string mask = "255.255.255.0";
    std::string gateway = "0.0.0.0";
    // Six lower-case hex pairs joined by "-".
    std::string mac = "00-00-00-00-00-00";
    // The host the card is bound to.
    std::string bindIp = "0.0.0.0";
    // This host's interface through which the card answered.
    std::string hostIp = "0.0.0.0";
    std::uint16_t port = 2000;
    bool bound = false;
    std::int16_t usbIndex = -1;
    std::string devPath;
    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_1;
};

// The per-card byte transport: frames commands and list data into packets, serialises every
// exchange with the board under its own recursive lock and keeps the device's path and kind.
// The order of the virtual operations is fixed: libraries that borrow a transfer call them
// through the table without linking this library.
class TRANSFER_API Transfer
{
public:
    enum PortType : std::int32_t {
        PORT_CMD = 0,
        PORT_DATA = 1,
    };

    enum UsbSpped : std::int32_t {
        USB_SPEED_UNKNOWN = 0,
        USB_SPEED_HIGH = 1,
        USB_SPEED_OTHER = 2,
    };

    // A new, closed transfer of the given kind, owned by the caller; null for an unknown kind.
    static Transfer *create(CommType type, TransferParamBase *param, BOARD_PROTOCOL protocol);
    // Adds the cards of one kind to the list (never cleared); the number found, -1 for an unknown kind.
    static int getDeviceList(CommType type, std::map<std::string, DevPar> &list, bool open, std::uint16_t localPort);
    static int getDeviceCount(CommType type, std::uint16_t localPort);

    Transfer() = default;
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    virtual ~Transfer() = default;
    virtual bool isOpen() const = 0;
    virtual bool openDev() = 0;
    virtual void closeDev() = 0;
    virtual bool readPort(PortType port, std::uint8_t *dst, int capacity, int &outLen, std::uint8_t &outSeq, bool &outOk,
                          bool check);
    virtual bool writeData(const std::uint8_t *data, int size, int retry);
    virtual bool writeCmd(const std::uint8_t *data, int size, int retry);
    virtual void setLogData(bool on) { m_bLogData = on; }
    virtual void setVirtual(bool on)
    {
        m_bVirtual = on;
        if (on)
            m_eUsbSpeed = USB_SPEED_HIGH;
    }
    virtual bool isVirtual() { return m_bVirtual; }
    // replyLen holds the reply buffer's capacity on entry and the received length on return.
    virtual bool writeAndReadCmd(std::uint8_t *cmd, int size, std::uint8_t *reply, int &replyLen, bool checkCode);
    virtual bool writeAndReadData(std::uint8_t *data, int size, std::uint8_t *reply, int &replyLen, bool checkCode);
    virtual const std::string &getDevPath() { return m_strDevPath; }
    virtual CommType getTransferType() { return m_eType; }
    virtual UsbSpped getUsbSpeedType() { return m_eUsbSpeed; }
    virtual bool isTypeUSB() const { return m_eType == COMM_USB; }
    virtual bool isTypeUDP() const { return m_eType == COMM_UDP; }
    virtual bool isTypeTCP() const { return m_eType == COMM_TCP; }
    virtual bool isHeadTail() { return m_bHeadTail; }
    virtual bool isEnlarge() { return m_bEnlarge; }
    virtual void setHeadTail(bool headTail, bool enlarge)
    {
        m_bHeadTail = headTail;
        m_bEnlarge = enlarge;
    }

protected:
    virtual bool readPortCore(PortType port, TransferPackage *package) = 0;
    virtual bool writePortCore(PortType port, TransferPackage *package) = 0;
    virtual void setDevPath(const std::string &path) { m_strDevPath = path; }
    virtual std::uint32_t getSeqCmd() { return m_dwSeqCmd; }
    virtual std::uint32_t getSeqData() { return m_dwSeqData; }

    // Serialises device listing and counting; taken after a transfer's own lock, never before.
    static utils::Mutex m_mtxList;

    // Each transport sets its kind.
    CommType m_eType = static_cast<CommType>(-1);
    // The card's IPv4 address text for UDP and TCP, the device path for USB.
    std::string m_strDevPath;
    // Pad payloads to even length and at least 12 bytes; also selects the acknowledgement patterns.
    bool m_bEnlarge = true;
    // Wrap sends in the packet frame and validate replies as frames.
    bool m_bHeadTail = false;
    UsbSpped m_eUsbSpeed = USB_SPEED_UNKNOWN;
    // No hardware: open, close, send and exchange succeed without I/O.
    bool m_bVirtual = false;
    bool m_bLogData = false;
    // Never advanced: every command packet carries sequence 0.
    std::uint32_t m_dwSeqCmd = 0;
    // 1..15 once sending has begun.
    std::uint32_t m_dwSeqData = 0;
    utils::Mutex m_mtx;
    // Consecutive failed exchanges of either kind; only reported in the log.
    std::int32_t m_nErrCount = 0;
};
