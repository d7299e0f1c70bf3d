/*
 * Passes calls on to libusb-1.0 and keeps its types behind void pointers, so callers see only
 * records and opaque handles. init comes first, then getDeviceList, whose records carry raw
 * pointers into the one list held here; open and the string readers follow those pointers. That
 * list is the shared state: the next listing, freeDeviceList or exit releases it, and the records
 * handed out before end with it.
 */
#include "LibUsbAccess.h"

#include <libusb-1.0/libusb.h>

namespace {
libusb_device_handle *h(void *handle)
{
    return static_cast<libusb_device_handle *>(handle);
}
}

int LibUsbAccess::init()
{
    return libusb_init(nullptr);
}

void LibUsbAccess::exit()
{
    // The list goes first, since its devices belong to the context that libusb_exit tears down.
    freeDeviceList();
    libusb_exit(nullptr);
}

int LibUsbAccess::getDeviceList(QVector<UsbDeviceRecord> &out)
{
    // Records from an earlier call must not be used from here on, even if the new listing fails.
    freeDeviceList();
    out.clear();
    const ssize_t n = libusb_get_device_list(nullptr, &list);
    // A negative count is the libusb error code itself; a good listing returns 0, not the number
    // of devices.
    if (n < 0) {
        list = nullptr;
        return int(n);
    }
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor desc;
        // A device without a readable descriptor is skipped, yet index stays the place in libusb's
        // list: if the second of three fails, out holds indexes 0 and 2.
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            continue;
        UsbDeviceRecord r;
        r.index = int(i);
        r.vendorId = desc.idVendor;
        r.productId = desc.idProduct;
        r.busAddress = libusb_get_device_address(list[i]);
        r.device = list[i];
        out.append(r);
    }
    return 0;
}

void LibUsbAccess::freeDeviceList()
{
    // The 1 also drops the list's reference to each device. An open handle holds its own
    // reference, so it outlasts the list.
    if (list)
        libusb_free_device_list(list, 1);
    list = nullptr;
}

QString LibUsbAccess::serialNumber(const UsbDeviceRecord &device)
{
    libusb_device_handle *handle = nullptr;
    if (libusb_open(static_cast<libusb_device *>(device.device), &handle) != 0)
        return QString();
    libusb_device_descriptor desc;
    unsigned char text[256] = {};
    int n = 0;
    // Index 0 in the descriptor means the device has no serial string; n then stays 0.
    if (libusb_get_device_descriptor(static_cast<libusb_device *>(device.device), &desc) == 0 && desc.iSerialNumber)
        n = libusb_get_string_descriptor_ascii(handle, desc.iSerialNumber, text, 255);
    libusb_close(handle);
    // A negative n is an error code, so a failed read and a missing string both come back empty.
    return n > 0 ? QString::fromLatin1(reinterpret_cast<const char *>(text), n) : QString();
}

QString LibUsbAccess::productString(void *handle, const UsbDeviceRecord &device)
{
    libusb_device_descriptor desc;
    unsigned char text[256] = {};
    if (!handle || libusb_get_device_descriptor(static_cast<libusb_device *>(device.device), &desc) != 0
        || !desc.iProduct)
        return QString();
    const int n = libusb_get_string_descriptor_ascii(static_cast<libusb_device_handle *>(handle), desc.iProduct,
                                                     text, 255);
    return n > 0 ? QString::fromLatin1(reinterpret_cast<const char *>(text), n) : QString();
}

int LibUsbAccess::open(const UsbDeviceRecord &device, void **handle)
{
    libusb_device_handle *opened = nullptr;
    // The caller's handle is set on failure too, to null, so it never keeps an old value.
    const int rc = libusb_open(static_cast<libusb_device *>(device.device), &opened);
    *handle = rc == 0 ? opened : nullptr;
    return rc;
}

void LibUsbAccess::close(void *handle)
{
    libusb_close(h(handle));
}

int LibUsbAccess::kernelDriverActive(void *handle, int interface)
{
    // Answers 1 when a kernel driver holds the interface, 0 when none does, and a negative code on
    // error.
    return libusb_kernel_driver_active(h(handle), interface);
}

int LibUsbAccess::detachKernelDriver(void *handle, int interface)
{
    return libusb_detach_kernel_driver(h(handle), interface);
}

int LibUsbAccess::claimInterface(void *handle, int interface)
{
    return libusb_claim_interface(h(handle), interface);
}

int LibUsbAccess::releaseInterface(void *handle, int interface)
{
    return libusb_release_interface(h(handle), interface);
}

int LibUsbAccess::bulkTransfer(void *handle, unsigned char endpoint, unsigned char *data, int length,
                               int *transferred, unsigned int timeoutMs)
{
    return libusb_bulk_transfer(h(handle), endpoint, data, length, transferred, timeoutMs);
}

int LibUsbAccess::controlTransfer(void *handle, quint8 requestType, quint8 request, quint16 value, quint16 index,
                                  unsigned char *data, quint16 length, unsigned int timeoutMs)
{
    // Unlike the bulk call, success here is the number of bytes moved in the data stage, so
    // callers must test for negative, not for nonzero.
    return libusb_control_transfer(h(handle), requestType, request, value, index, data, length, timeoutMs);
}

QString LibUsbAccess::errorText(int code)
{
    return QString::fromUtf8(libusb_strerror(code));
}
