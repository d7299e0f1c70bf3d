#pragma once

#include "FtdiDriver.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct ftdi_context;
struct libusb_device;

// The FTDI calls served by libftdi1. The driver reports received bytes before they are read;
// libftdi cannot, so the queue status reads ahead into a buffer that FT_Read serves first.
class LibFtdiDriver : public FtdiDriver
{
public:
    LibFtdiDriver() = default;
    ~LibFtdiDriver() override;

    FT_STATUS CreateDeviceInfoList(uint32_t *count) override;
    FT_STATUS GetDeviceInfoDetail(uint32_t index, uint32_t *flags, uint32_t *type, uint32_t *id, uint32_t *locId,
                                  char *serialNumber, char *description, FT_HANDLE *handle) override;
    FT_STATUS Open(int index, FT_HANDLE *handle) override;
    FT_STATUS Close(FT_HANDLE handle) override;
    FT_STATUS Read(FT_HANDLE handle, void *buffer, uint32_t size, uint32_t *bytesRead) override;
    FT_STATUS Write(FT_HANDLE handle, const void *buffer, uint32_t size, uint32_t *bytesWritten) override;
    FT_STATUS GetQueueStatus(FT_HANDLE handle, uint32_t *rxBytes) override;

private:
    struct Device
    {
        libusb_device *usb = nullptr;
        uint32_t id = 0;
        uint32_t locId = 0;
        QByteArray serialNumber;
        QByteArray description;
    };
    struct Handle
    {
        ftdi_context *ftdi = nullptr;
        QByteArray readAhead;
    };

    void releaseList();
    static FT_STATUS fill(Handle *h);

    ftdi_context *listContext = nullptr;
    QVector<Device> devices;
};
