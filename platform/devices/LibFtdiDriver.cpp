/*
 * Implements the driver calls over libftdi1. CreateDeviceInfoList takes a snapshot of the
 * connected chips, and GetDeviceInfoDetail and Open index into it, so it must run first. Each open
 * handle has its own libftdi context and a read-ahead buffer, which Read and GetQueueStatus both
 * fill and only Read empties.
 */
#include "LibFtdiDriver.h"

#include <libftdi1/ftdi.h>
#include <libusb-1.0/libusb.h>

#include <cstring>

namespace {
// Cuts text to fit size with its terminator: 20 characters into 16 bytes keep 15. A null out means
// the caller doesn't want the text.
void copyText(char *out, int size, const QByteArray &text)
{
    if (!out)
        return;
    const int n = qMin(text.size(), size - 1);
    std::memcpy(out, text.constData(), size_t(n));
    out[n] = 0;
}
}

LibFtdiDriver::~LibFtdiDriver()
{
    releaseList();
}

void LibFtdiDriver::releaseList()
{
    // The device references go before the context, because freeing it ends the libusb session they
    // belong to.
    for (Device &d : devices)
        libusb_unref_device(d.usb);
    devices.clear();
    if (listContext) {
        ftdi_free(listContext);
        listContext = nullptr;
    }
}

FT_STATUS LibFtdiDriver::CreateDeviceInfoList(uint32_t *count)
{
    if (!count)
        return FT_INVALID_PARAMETER;
    *count = 0;
    // Indexes from an earlier list stop being valid here, even if the search below fails.
    releaseList();
    listContext = ftdi_new();
    if (!listContext)
        return FT_IO_ERROR;
    ftdi_device_list *list = nullptr;
    // Vendor and product 0 make libftdi look for FTDI's own chips.
    if (ftdi_usb_find_all(listContext, &list, 0, 0) < 0)
        return FT_IO_ERROR;
    for (ftdi_device_list *item = list; item; item = item->next) {
        Device d;
        // An extra reference keeps the device alive after ftdi_list_free drops the list's own.
        d.usb = libusb_ref_device(item->dev);
        libusb_device_descriptor desc;
        // Vendor in the high half, product in the low: 0x0403 and 0x6001 give 0x04036001.
        if (libusb_get_device_descriptor(item->dev, &desc) == 0)
            d.id = (uint32_t(desc.idVendor) << 16) | desc.idProduct;
        // Bus 1, address 5 gives 0x0105.
        d.locId = (uint32_t(libusb_get_bus_number(item->dev)) << 8) | libusb_get_device_address(item->dev);
        char manufacturer[64] = {};
        char description[FtdiDescriptionSize] = {};
        char serial[FtdiSerialNumberSize] = {};
        // A device whose strings can't be read is still listed, with empty texts.
        if (ftdi_usb_get_strings(listContext, item->dev, manufacturer, sizeof manufacturer, description,
                                 sizeof description, serial, sizeof serial) == 0) {
            d.description = QByteArray(description);
            d.serialNumber = QByteArray(serial);
        }
        devices.append(d);
    }
    ftdi_list_free(&list);
    *count = uint32_t(devices.size());
    return FT_OK;
}

FT_STATUS LibFtdiDriver::GetDeviceInfoDetail(uint32_t index, uint32_t *flags, uint32_t *type, uint32_t *id,
                                             uint32_t *locId, char *serialNumber, char *description,
                                             FT_HANDLE *handle)
{
    // Null outputs are skipped, so callers may ask for just some of the details.
    if (index >= uint32_t(devices.size()))
        return FT_DEVICE_NOT_FOUND;
    const Device &d = devices[int(index)];
    if (flags)
        *flags = 0;
    if (type)
        *type = 0;
    if (id)
        *id = d.id;
    if (locId)
        *locId = d.locId;
    copyText(serialNumber, FtdiSerialNumberSize, d.serialNumber);
    copyText(description, FtdiDescriptionSize, d.description);
    if (handle)
        *handle = nullptr;
    return FT_OK;
}

FT_STATUS LibFtdiDriver::Open(int index, FT_HANDLE *handle)
{
    if (!handle)
        return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (index < 0 || index >= devices.size())
        return FT_DEVICE_NOT_FOUND;
    // A context apart from the list's lets the list be rebuilt while this handle stays open.
    ftdi_context *ftdi = ftdi_new();
    if (!ftdi)
        return FT_IO_ERROR;
    if (ftdi_usb_open_dev(ftdi, devices[index].usb) < 0) {
        ftdi_free(ftdi);
        return FT_DEVICE_NOT_OPENED;
    }
    // Short reads keep the queue status from blocking the GUI thread.
    ftdi->usb_read_timeout = 10;
    // The caller owns the handle until Close, which frees it together with its context.
    auto *h = new Handle;
    h->ftdi = ftdi;
    *handle = h;
    return FT_OK;
}

FT_STATUS LibFtdiDriver::Close(FT_HANDLE handle)
{
    auto *h = static_cast<Handle *>(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    ftdi_usb_close(h->ftdi);
    ftdi_free(h->ftdi);
    delete h;
    return FT_OK;
}

// Does one read of up to 4096 bytes and appends it to readAhead. Nothing waiting is success with
// no bytes added.
FT_STATUS LibFtdiDriver::fill(Handle *h)
{
    unsigned char chunk[4096];
    const int n = ftdi_read_data(h->ftdi, chunk, sizeof chunk);
    if (n < 0)
        return FT_IO_ERROR;
    h->readAhead.append(reinterpret_cast<const char *>(chunk), n);
    return FT_OK;
}

FT_STATUS LibFtdiDriver::Read(FT_HANDLE handle, void *buffer, uint32_t size, uint32_t *bytesRead)
{
    auto *h = static_cast<Handle *>(handle);
    if (!h || !buffer || !bytesRead)
        return h ? FT_INVALID_PARAMETER : FT_INVALID_HANDLE;
    *bytesRead = 0;
    FT_STATUS status = FT_OK;
    // The device is asked once, and only when the buffer falls short. With 40 bytes buffered, 100
    // wanted and 70 arriving, 100 are returned and 10 stay. Fewer than size may come back, so
    // check bytesRead.
    if (uint32_t(h->readAhead.size()) < size)
        status = fill(h);
    const int n = qMin(int(size), h->readAhead.size());
    std::memcpy(buffer, h->readAhead.constData(), size_t(n));
    h->readAhead.remove(0, n);
    *bytesRead = uint32_t(n);
    // An error is reported only when there are no bytes to hand over.
    return n > 0 ? FT_OK : status;
}

FT_STATUS LibFtdiDriver::Write(FT_HANDLE handle, const void *buffer, uint32_t size, uint32_t *bytesWritten)
{
    auto *h = static_cast<Handle *>(handle);
    if (!h || !bytesWritten)
        return h ? FT_INVALID_PARAMETER : FT_INVALID_HANDLE;
    *bytesWritten = 0;
    const int n = ftdi_write_data(h->ftdi, static_cast<const unsigned char *>(buffer), int(size));
    // On failure bytesWritten stays 0.
    if (n < 0)
        return FT_IO_ERROR;
    *bytesWritten = uint32_t(n);
    return FT_OK;
}

// Learns the count by reading the data into readAhead, where the next Read finds it: 40 bytes held
// and 62 arriving report 102.
FT_STATUS LibFtdiDriver::GetQueueStatus(FT_HANDLE handle, uint32_t *rxBytes)
{
    auto *h = static_cast<Handle *>(handle);
    if (!h || !rxBytes)
        return h ? FT_INVALID_PARAMETER : FT_INVALID_HANDLE;
    const FT_STATUS status = fill(h);
    *rxBytes = uint32_t(h->readAhead.size());
    // After a failed read the count still tells what was buffered before.
    return status;
}
