/*
 * Opens one USB device by id and optional selector, claims its interface 0 and moves data with
 * bulk and control transfers. The constructor and destructor count the transports, so that the
 * shared library is started with the first and shut down with the last. OpenPort narrows the
 * device list by AllowedIds and then by deviceText, and sets handle only after the claim has
 * succeeded. The transfer operations answer 0 or false while there is no handle.
 */
#include "Connection_LibUSB.h"

#include "ConnectionLog.h"
#include "UsbAccess.h"
#include "UsbIdList.h"

#include <QDebug>

#include <cstring>

namespace {
// Transports are made and destroyed in the GUI thread only.
int transportCount = 0;
// Shared by the transports alive at the same time. After a failed start it stays false until the
// count has gone back to 0 and a new first transport tries again.
bool libraryUsable = false;
}

Connection_LibUSB::Connection_LibUSB(QObject *parent) : Connection(parent)
{
    if (transportCount++ == 0) {
        const int rc = UsbAccess::instance()->init();
        libraryUsable = rc == 0;
        if (!libraryUsable)
            qWarning() << "LibUSB_Init failed:" << rc << UsbAccess::instance()->errorText(rc);
    }
}

Connection_LibUSB::~Connection_LibUSB()
{
    // The handle has to be given back before the library it came from may be shut down below.
    Close();
    if (--transportCount == 0 && libraryUsable) {
        UsbAccess::instance()->exit();
        libraryUsable = false;
    }
}

bool Connection_LibUSB::LibraryUsable()
{
    return libraryUsable;
}

void Connection_LibUSB::logError(const char *text, int code)
{
    qWarning() << text << code;
    qWarning().noquote() << UsbAccess::instance()->errorText(code);
}

void Connection_LibUSB::SetPortName(const QString &text)
{
    Close();
    AllowedIds.clear();
    if (!text.contains(QLatin1Char(':')))
        PortName = text;
    else
        AllowedIds = ParseUsbIdList(text);
}

void Connection_LibUSB::Close()
{
    if (handle) {
        // The interface is released while the handle is still valid, so before the close.
        UsbAccess::instance()->releaseInterface(handle, 0);
        UsbAccess::instance()->close(handle);
        handle = nullptr;
    }
    foundVendor = 0;
    foundProduct = 0;
}

bool Connection_LibUSB::Open(int)
{
    // An open device is kept as it is, whereas a direct call of OpenPort closes it and searches
    // anew.
    if (!IsOpen())
        OpenPort();
    return IsOpen();
}

void Connection_LibUSB::OpenPort()
{
    Close();
    if (!libraryUsable)
        return;
    UsbAccess *usb = UsbAccess::instance();
    QVector<UsbDeviceRecord> devices;
    const int rc = usb->getDeviceList(devices);
    if (rc < 0) {
        logError("LibUSB get_device_list failed:", rc);
        return;
    }
    int wantedAddress = -1;
    // For "<2|5>" the brackets are cut off, the rest is split into "2" and "5", and the address 5
    // is looked for; the index is not used. If the second part is no number, wantedAddress stays
    // -1 and the whole text is compared as a serial number.
    if (deviceText.startsWith(QLatin1Char('<')) && deviceText.contains(QLatin1Char('|'))) {
        const QStringList parts = deviceText.mid(1, deviceText.length() - 2).split(QLatin1Char('|'));
        bool ok = false;
        if (parts.size() >= 2) {
            const int address = parts[1].toInt(&ok);
            if (ok)
                wantedAddress = address;
        }
    }
    const UsbDeviceRecord *chosen = nullptr;
    for (const UsbDeviceRecord &d : devices) {
        CONNECTION_DEBUG().noquote() << QString::asprintf("Port: 0x%04x 0x%04x", d.vendorId, d.productId);
        const quint32 id = (quint32(d.vendorId) << 16) | d.productId;
        // An empty AllowedIds matches nothing here, so no device is opened until ids are set.
        if (!AllowedIds.contains(id))
            continue;
        bool match = false;
        if (deviceText.isEmpty())
            match = true;
        else if (wantedAddress >= 0)
            match = d.busAddress == wantedAddress;
        else
            match = usb->serialNumber(d) == deviceText;
        if (match) {
            // Points into devices, which therefore must not change until the open is done.
            chosen = &d;
            break;
        }
    }
    if (!chosen) {
        usb->freeDeviceList();
        return;
    }
    foundVendor = chosen->vendorId;
    foundProduct = chosen->productId;
    CONNECTION_DEBUG() << "Found supported device";
    CONNECTION_DEBUG() << "Attempting port open...";
    void *opened = nullptr;
    const int openRc = usb->open(*chosen, &opened);
    if (openRc != 0 || !opened) {
        CONNECTION_DEBUG() << "Port open returned failure:" << openRc << usb->errorText(openRc);
        usb->freeDeviceList();
        foundVendor = 0;
        foundProduct = 0;
        return;
    }
    CONNECTION_DEBUG() << "Port open succeeded";
    // A kernel driver bound to the interface would keep it from being claimed. A failed detach is
    // only logged, as the claim below decides the outcome.
    if (usb->kernelDriverActive(opened, 0) == 1) {
        const int detach = usb->detachKernelDriver(opened, 0);
        if (detach != 0)
            logError("Kernel detach returned failure:", detach);
    }
    const int claim = usb->claimInterface(opened, 0);
    if (claim != 0) {
        logError("Claim interface returned failure:", claim);
        // The device is open but unusable without its interface, so it is closed here and handle
        // stays null.
        usb->close(opened);
        foundVendor = 0;
        foundProduct = 0;
    } else {
        handle = opened;
    }
    usb->freeDeviceList();
}

int Connection_LibUSB::WriteTimeout(const char *data, int length, int ms)
{
    if (!handle || length <= 0)
        return 0;
    ConnectionLog::traffic("O:", QByteArray(data, length));
    // Long data goes out in pieces: 10000 bytes are sent as 4096, 4096 and 1808. The time-out
    // applies to each piece, so the whole call can take several times ms.
    unsigned char chunk[4096];
    int sent = 0;
    while (sent < length) {
        const int n = qMin(int(sizeof chunk), length - sent);
        std::memcpy(chunk, data + sent, size_t(n));
        int transferred = 0;
        const int rc = UsbAccess::instance()->bulkTransfer(handle, writeEndpoint, chunk, n, &transferred,
                                                           unsigned(qMax(0, ms)));
        if (rc != 0 || transferred != n) {
            logError("LibUSB write failed:", rc);
            // Counts only the pieces that went out whole; bytes of a piece that was cut short are
            // not included.
            return sent;
        }
        sent += n;
    }
    return sent;
}

bool Connection_LibUSB::Read(QByteArray &buffer)
{
    if (!handle)
        return false;
    unsigned char chunk[1024];
    int transferred = 0;
    // Takes at most 1024 bytes in a call. A time-out with no data answers false just as an error
    // does, so false alone does not mean that the device is gone.
    const int rc = UsbAccess::instance()->bulkTransfer(handle, readEndpoint, chunk, sizeof chunk, &transferred,
                                                       unsigned(qMax(0, readTimeoutMs)));
    if (rc != 0 || transferred <= 0) {
        CONNECTION_DEBUG() << "LibUSB read:" << UsbAccess::instance()->errorText(rc);
        return false;
    }
    buffer.append(reinterpret_cast<const char *>(chunk), qMin(transferred, int(sizeof chunk)));
    ConnectionLog::traffic("I:", buffer);
    return true;
}

bool Connection_LibUSB::ListDevices(QStringList &list)
{
    if (!libraryUsable)
        return false;
    UsbAccess *usb = UsbAccess::instance();
    QVector<UsbDeviceRecord> devices;
    const int rc = usb->getDeviceList(devices);
    if (rc < 0) {
        logError("LibUSB get_device_list failed:", rc);
        return false;
    }
    for (const UsbDeviceRecord &d : devices) {
        CONNECTION_DEBUG().noquote() << QString::asprintf("Port: 0x%04x 0x%04x", d.vendorId, d.productId);
        const quint32 id = (quint32(d.vendorId) << 16) | d.productId;
        for (quint32 allowed : AllowedIds)
            if (allowed == id)
                list.append(QStringLiteral("<%1|%2>").arg(d.index).arg(d.busAddress));
    }
    usb->freeDeviceList();
    return true;
}

bool Connection_LibUSB::ControlTransfer(quint8 requestType, quint8 request, quint16 value, quint16 index,
                                        unsigned char *data, quint16 length)
{
    if (!handle)
        return false;
    const int rc = UsbAccess::instance()->controlTransfer(handle, requestType, request, value, index, data, length,
                                                          unsigned(writeTimeoutMs));
    // Zero or more is the number of bytes moved and counts as success; the number itself is not
    // passed on.
    if (rc < 0) {
        qWarning() << "LibUSB control transfer failed:" << UsbAccess::instance()->errorText(rc);
        return false;
    }
    return true;
}
