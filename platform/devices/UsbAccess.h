#pragma once

#include <QString>
#include <QVector>

// One attached USB device as listed: its place in the list, identity and bus address.
struct UsbDeviceRecord
{
    int index = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    int busAddress = 0;
    void *device = nullptr; // the library's device, valid until the list is freed
};

// The raw USB calls of the USB transport, over libusb-1.0 by default. Tests install a fake
// device at this seam. Codes follow libusb: 0 success, negative errors.
class UsbAccess
{
public:
    virtual ~UsbAccess() = default;

    virtual int init() = 0;
    virtual void exit() = 0;
    // Fills the list; the records stay valid until freeDeviceList().
    virtual int getDeviceList(QVector<UsbDeviceRecord> &out) = 0;
    virtual void freeDeviceList() = 0;
    // The device's serial-number string (at most 255 characters), opening it briefly.
    virtual QString serialNumber(const UsbDeviceRecord &device) = 0;
    // The product string of an open device (ASCII, at most 255 characters); empty when it has none.
    virtual QString productString(void *handle, const UsbDeviceRecord &device)
    {
        Q_UNUSED(handle) Q_UNUSED(device)
        return QString();
    }
    virtual int open(const UsbDeviceRecord &device, void **handle) = 0;
    virtual void close(void *handle) = 0;
    virtual int kernelDriverActive(void *handle, int interface) = 0;
    virtual int detachKernelDriver(void *handle, int interface) = 0;
    virtual int claimInterface(void *handle, int interface) = 0;
    virtual int releaseInterface(void *handle, int interface) = 0;
    virtual int bulkTransfer(void *handle, unsigned char endpoint, unsigned char *data, int length,
                             int *transferred, unsigned int timeoutMs) = 0;
    virtual int controlTransfer(void *handle, quint8 requestType, quint8 request, quint16 value, quint16 index,
                                unsigned char *data, quint16 length, unsigned int timeoutMs) = 0;
    virtual QString errorText(int code) = 0;

    static UsbAccess *instance();
    static void setInstance(UsbAccess *access);
};
