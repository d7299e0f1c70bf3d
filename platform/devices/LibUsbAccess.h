/*
 * Declares the UsbAccess implementation that forwards to libusb and holds the current device list
 * between calls.
 */
#pragma once

#include "UsbAccess.h"

// Declared by name only, so that files including this header need no libusb header.
struct libusb_device;

// UsbAccess over libusb-1.0's default context.
class LibUsbAccess : public UsbAccess
{
public:
    int init() override;
    void exit() override;
    // Replaces the held list, which ends the validity of the records given out before.
    int getDeviceList(QVector<UsbDeviceRecord> &out) override;
    void freeDeviceList() override;
    QString serialNumber(const UsbDeviceRecord &device) override;
    QString productString(void *handle, const UsbDeviceRecord &device) override;
    int open(const UsbDeviceRecord &device, void **handle) override;
    void close(void *handle) override;
    int kernelDriverActive(void *handle, int interface) override;
    int detachKernelDriver(void *handle, int interface) override;
    int claimInterface(void *handle, int interface) override;
    int releaseInterface(void *handle, int interface) override;
    int bulkTransfer(void *handle, unsigned char endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int timeoutMs) override;
    int controlTransfer(void *handle, quint8 requestType, quint8 request, quint16 value, quint16 index,
                        unsigned char *data, quint16 length, unsigned int timeoutMs) override;
    QString errorText(int code) override;

private:
    // The array libusb allocated for the latest listing, owned here; null when none is held, which
    // makes a second free harmless.
    libusb_device **list = nullptr;
};
