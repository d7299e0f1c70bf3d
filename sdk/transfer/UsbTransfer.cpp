#include "UsbTransfer.h"

#include "TransferInternal.h"
#include "TransferPackage.h"
#include "UsbBackend.h"

#include "log/Logger.h"
#include "network/NetworkHelper.h"

#include <algorithm>
#include <exception>

using transfer_internal::Hold;
using transfer_internal::Module;

namespace {

constexpr unsigned TransferWaitMs = 100;
constexpr int HighSpeedDataSize = 23040;
constexpr int OtherSpeedDataSize = 2880;
constexpr int SmallTransferSize = 12;
constexpr std::size_t MaxErrorText = 128;

} // namespace

UsbTransfer::UsbTransfer(const UsbControlParam &param)
    : m_sDevIndex(param.devIndex)
{
    m_eType = COMM_USB;
    m_eUsbSpeed = USB_SPEED_UNKNOWN;
}

UsbTransfer::~UsbTransfer() = default;

bool UsbTransfer::isOpen() const
{
    return m_bVirtual || (m_pDevice && m_pDevice->isValid());
}

std::int16_t UsbTransfer::getDevIndex()
{
    return m_sDevIndex;
}

void UsbTransfer::setDevIndex(std::int16_t index)
{
    m_sDevIndex = index;
}

void UsbTransfer::getCommError()
{
    if (m_pDevice)
        m_strLastError = m_pDevice->lastError().substr(0, MaxErrorText);
}

bool UsbTransfer::openBoard()
{
    const std::shared_ptr<UsbBackend> backend = UsbBackend::current();
    if (m_sDevIndex >= backend->deviceCount())
        return false;
    m_pDevice = backend->open(m_sDevIndex);
    if (!m_pDevice || !m_pDevice->isValid()) {
        Logger(LogLevel_Error, Module, "UsbTransfer::OpenDev fail");
        setDevPath(std::string());
        return false;
    }
    if (m_pDevice->vendorId() != VendorId || m_pDevice->productId() != ProductId) {
        Logger(LogLevel_Error, Module, "UsbTransfer::OpenDev fail vid=%X,pid=%X", m_pDevice->vendorId(),
               m_pDevice->productId());
        setDevPath(std::string());
        return false;
    }
    m_eUsbSpeed = m_pDevice->isHighSpeed() ? USB_SPEED_HIGH : USB_SPEED_OTHER;
    setDevPath(m_pDevice->path());
    m_pDevice->selectAltInterface(0);
    for (const std::uint8_t endpoint : {DataOut, CmdOut, DataIn, CmdIn}) {
        if (!m_pDevice->hasEndpoint(endpoint))
            return false;
    }
    // The data endpoint carries one executor chunk per transfer.
    m_pDevice->setTransferSize(DataOut, m_eUsbSpeed == USB_SPEED_HIGH ? HighSpeedDataSize : OtherSpeedDataSize);
    m_pDevice->setTransferSize(CmdOut, SmallTransferSize);
    m_pDevice->setTransferSize(DataIn, SmallTransferSize);
    m_pDevice->setTransferSize(CmdIn, SmallTransferSize);
    return true;
}

bool UsbTransfer::openDev()
{
    Hold hold(m_mtx);
    if (m_bVirtual) {
        Logger(LogLevel_Info, Module, "UsbTransfer::OpenDev visual index=%d", m_sDevIndex);
        return true;
    }
    if (m_sDevIndex == -1)
        return false;
    if (isOpen()) {
        Logger(LogLevel_Info, Module, "UsbTransfer::OpenDev already open");
        return false;
    }
    Logger(LogLevel_Info, Module, "UsbTransfer::OpenDev:: %d", m_sDevIndex);
    if (m_sDevIndex >= 0 && openBoard())
        return true;
    m_pDevice.reset();
    m_sDevIndex = -1;
    return false;
}

void UsbTransfer::closeDev()
{
    Hold hold(m_mtx);
    if (!isOpen()) {
        Logger(LogLevel_Info, Module, "UsbTransfer::closeDev not open");
        return;
    }
    if (m_pDevice)
        Logger(LogLevel_Info, Module, "UsbTransfer::closeDev:: %d", m_sDevIndex);
    m_sDevIndex = -1;
    m_pDevice.reset();
}

bool UsbTransfer::readPortCore(PortType port, TransferPackage *package)
{
    if (package == nullptr)
        return false;
    Hold hold(m_mtx);
    if (!m_pDevice || !m_pDevice->isValid())
        return false;
    const std::uint8_t endpoint = port == PORT_DATA ? DataIn : CmdIn;
    if (!m_pDevice->hasEndpoint(endpoint))
        return false;
    try {
        if (!m_pDevice->begin(endpoint, package->getDataPtr(), static_cast<int>(package->getCapacity()))) {
            getCommError();
            Logger(LogLevel_Error, Module, "USBERROR [UsbTransfer::readPort %d BeginDataXfer]: %s", port,
                   m_strLastError.c_str());
            m_pDevice->abort();
            m_pDevice->clearHalt(endpoint);
            return false;
        }
        const UsbDevice::Wait waited = m_pDevice->wait(TransferWaitMs);
        if (waited != UsbDevice::Wait::Done) {
            getCommError();
            if (waited == UsbDevice::Wait::Pending) {
                Logger(LogLevel_Error, Module, "USBERROR [UsbTransfer::readPort %d WaitForXfer WaitForSingleObject]: %s",
                       port, m_strLastError.c_str());
                m_pDevice->wait(TransferWaitMs);
            } else {
                Logger(LogLevel_Error, Module, "USBERROR [UsbTransfer::readPort %d WaitForXfer]: %s", port,
                       m_strLastError.c_str());
            }
            m_pDevice->abort();
            return false;
        }
        int received = 0;
        if (!m_pDevice->finish(received)) {
            getCommError();
            Logger(LogLevel_Error, Module, "USBERROR [UsbTransfer::readPort FinishDataXfer]: %s", m_strLastError.c_str());
            m_pDevice->abort();
            m_pDevice->clearHalt(endpoint);
            return false;
        }
        received = std::clamp(received, 0, static_cast<int>(package->getCapacity()));
        package->setPackageLenCore(static_cast<std::uint16_t>(received));
        return true;
    } catch (const std::exception &) {
        Logger(LogLevel_Error, Module, port == PORT_DATA ? "USBERROR fatal [readData]: %d" : "USBERROR fatal [readCmd]: %d",
               utils::getSystemLastError());
        return false;
    }
}

bool UsbTransfer::writePortCore(PortType port, TransferPackage *package)
{
    if (package == nullptr)
        return false;
    Hold hold(m_mtx);
    if (!m_pDevice || !m_pDevice->isValid())
        return false;
    const bool data = port == PORT_DATA;
    const char *name = data ? "writeData" : "writeCmd";
    const std::uint8_t endpoint = data ? DataOut : CmdOut;
    if (!m_pDevice->hasEndpoint(endpoint))
        return false;
    try {
        if (!m_pDevice->begin(endpoint, package->getDataPtr(), package->getPackageLen())) {
            m_pDevice->abort();
            m_pDevice->reconnect();
            getCommError();
            Logger(LogLevel_Error, Module, "USBERROR [%s BeginDataXfer]: %s", name, m_strLastError.c_str());
        } else {
            const UsbDevice::Wait waited = m_pDevice->wait(TransferWaitMs);
            int sent = 0;
            if (waited == UsbDevice::Wait::Done) {
                if (m_pDevice->finish(sent))
                    return true;
                getCommError();
                Logger(LogLevel_Error, Module, "USBERROR [%s FinishDataXfer]: %s", name, m_strLastError.c_str());
            } else if (waited == UsbDevice::Wait::Pending) {
                getCommError();
                m_pDevice->wait(TransferWaitMs);
                Logger(LogLevel_Error, Module, "USBERROR [%s WaitForXfer WaitForSingleObject]: %s", name,
                       m_strLastError.c_str());
            } else {
                getCommError();
                Logger(LogLevel_Error, Module, "USBERROR [%s WaitForXfer]: %s", name, m_strLastError.c_str());
            }
        }
        m_pDevice->abort();
        m_pDevice->clearHalt(endpoint);
        return false;
    } catch (const std::exception &) {
        Logger(LogLevel_Error, Module, "USBERROR fatal [%s]: %d", name, utils::getSystemLastError());
        return false;
    }
}

int UsbTransfer::getDeviceList(std::map<std::string, DevPar> &list, bool open)
{
    // Without opening a board its path is unknown, and the path is the key: nothing to add.
    if (open) {
        const std::shared_ptr<UsbBackend> backend = UsbBackend::current();
        const int count = backend->deviceCount();
        for (int i = 0; i < count; ++i) {
            const std::unique_ptr<UsbDevice> device = backend->open(i);
            if (!device) {
                Logger(LogLevel_Error, Module, "UsbTransfer::GetDevPathMap index=%d open fail", i);
                continue;
            }
            if (device->vendorId() != VendorId || device->productId() != ProductId) {
                Logger(LogLevel_Error, Module, "UsbTransfer::GetDevPathMap index=%d vid=%d pid=%d open ignore", i,
                       device->vendorId(), device->productId());
                continue;
            }
            DevPar card;
            card.type = COMM_USB;
            card.usbIndex = static_cast<std::int16_t>(i);
            card.devPath = device->path();
            list[card.devPath] = card;
        }
    }
    const int entries = static_cast<int>(list.size());
    transfer_internal::rememberDeviceCount(COMM_USB, entries);
    return entries;
}

int UsbTransfer::getDeviceCount()
{
    const int count = std::clamp(UsbBackend::current()->deviceCount(), 0, 255);
    transfer_internal::rememberDeviceCount(COMM_USB, count);
    return count;
}
