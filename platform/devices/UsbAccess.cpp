/*
 * Hands out the one USB access in use: the installed object, or else a LibUsbAccess built on first
 * use.
 */
#include "UsbAccess.h"

#include "LibUsbAccess.h"

namespace {
UsbAccess *installedAccess = nullptr;
}

UsbAccess *UsbAccess::instance()
{
    if (installedAccess)
        return installedAccess;
    static LibUsbAccess libusb;
    return &libusb;
}

void UsbAccess::setInstance(UsbAccess *access)
{
    installedAccess = access;
}
