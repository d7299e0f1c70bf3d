#include "UsbAccess.h"

#include "LibUsbAccess.h"

namespace {
UsbAccess *installed = nullptr;
}

UsbAccess *UsbAccess::instance()
{
    if (installed)
        return installed;
    static LibUsbAccess libusb;
    return &libusb;
}

void UsbAccess::setInstance(UsbAccess *access)
{
    installed = access;
}
