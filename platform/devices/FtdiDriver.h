#pragma once

#include <cstdint>

// The seven calls of FTDI's device driver that the packet USB transport uses, with the driver's
// status codes. Here they are served by libftdi1; tests put a fake driver in place.
using FT_STATUS = uint32_t;
using FT_HANDLE = void *;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INVALID_PARAMETER = 6,
};

// Serial number and description buffers of FT_GetDeviceInfoDetail hold at most this many bytes,
// the terminating zero included.
constexpr int FtdiSerialNumberSize = 16;
constexpr int FtdiDescriptionSize = 64;

class FtdiDriver
{
public:
    virtual ~FtdiDriver() = default;
    virtual FT_STATUS CreateDeviceInfoList(uint32_t *count) = 0;
    virtual FT_STATUS GetDeviceInfoDetail(uint32_t index, uint32_t *flags, uint32_t *type, uint32_t *id,
                                          uint32_t *locId, char *serialNumber, char *description,
                                          FT_HANDLE *handle) = 0;
    virtual FT_STATUS Open(int index, FT_HANDLE *handle) = 0;
    virtual FT_STATUS Close(FT_HANDLE handle) = 0;
    virtual FT_STATUS Read(FT_HANDLE handle, void *buffer, uint32_t size, uint32_t *bytesRead) = 0;
    virtual FT_STATUS Write(FT_HANDLE handle, const void *buffer, uint32_t size, uint32_t *bytesWritten) = 0;
    virtual FT_STATUS GetQueueStatus(FT_HANDLE handle, uint32_t *rxBytes) = 0;

    // The driver in use: libftdi1 unless a test installed another (null restores it).
    static FtdiDriver *instance();
    static void setInstance(FtdiDriver *driver);
};

FT_STATUS FT_CreateDeviceInfoList(uint32_t *count);
FT_STATUS FT_GetDeviceInfoDetail(uint32_t index, uint32_t *flags, uint32_t *type, uint32_t *id, uint32_t *locId,
                                 char *serialNumber, char *description, FT_HANDLE *handle);
FT_STATUS FT_Open(int index, FT_HANDLE *handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, uint32_t size, uint32_t *bytesRead);
FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, uint32_t size, uint32_t *bytesWritten);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t *rxBytes);
