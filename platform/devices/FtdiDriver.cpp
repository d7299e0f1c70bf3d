/*
 * Routes the FT_ functions to one replaceable driver object, which each call looks up again
 * through FtdiDriver::instance().
 */
#include "FtdiDriver.h"

#include "LibFtdiDriver.h"

namespace {
// Not owned: an installed driver must live until another, or null, replaces it.
FtdiDriver *installedDriver = nullptr;
}

FtdiDriver *FtdiDriver::instance()
{
    if (installedDriver)
        return installedDriver;
    // Built on first use, so it is never made while an installed driver answers every call.
    static LibFtdiDriver libftdi;
    return &libftdi;
}

void FtdiDriver::setInstance(FtdiDriver *driver)
{
    // Handles belong to the driver that opened them, so close them before switching; otherwise the
    // new driver would receive a handle it did not make.
    installedDriver = driver;
}

FT_STATUS FT_CreateDeviceInfoList(uint32_t *count)
{
    return FtdiDriver::instance()->CreateDeviceInfoList(count);
}

FT_STATUS FT_GetDeviceInfoDetail(uint32_t index, uint32_t *flags, uint32_t *type, uint32_t *id, uint32_t *locId,
                                 char *serialNumber, char *description, FT_HANDLE *handle)
{
    return FtdiDriver::instance()->GetDeviceInfoDetail(index, flags, type, id, locId, serialNumber, description,
                                                      handle);
}

FT_STATUS FT_Open(int index, FT_HANDLE *handle)
{
    return FtdiDriver::instance()->Open(index, handle);
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    return FtdiDriver::instance()->Close(handle);
}

FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, uint32_t size, uint32_t *bytesRead)
{
    return FtdiDriver::instance()->Read(handle, buffer, size, bytesRead);
}

FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, uint32_t size, uint32_t *bytesWritten)
{
    return FtdiDriver::instance()->Write(handle, buffer, size, bytesWritten);
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t *rxBytes)
{
    return FtdiDriver::instance()->GetQueueStatus(handle, rxBytes);
}
