/*
 * Stands in for the FTDI driver and the USB library, so that connection code can run without
 * hardware. Both classes keep their whole state in public fields: a test fills in the devices, the
 * bytes to receive and the failures wanted, and the overridden calls record what was sent, opened
 * or closed. Incoming bytes are used up as they are read, while written data and counters pile up
 * until the test clears them.
 */
#pragma once

#include "FtdiDriver.h"
#include "UsbAccess.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <cstring>

// FTDI devices that exist only in the test: identity, serial number and what they send.
class FakeFtdi : public FtdiDriver
{
public:
    struct Device
    {
        uint32_t id;
        QByteArray serial;
        QByteArray incoming;
        QByteArray written;
        bool open = false;
    };

    FT_STATUS CreateDeviceInfoList(uint32_t *count) override
    {
        *count = uint32_t(devices.size());
        return FT_OK;
    }
    FT_STATUS GetDeviceInfoDetail(uint32_t index, uint32_t *, uint32_t *, uint32_t *id, uint32_t *, char *serial,
                                  char *, FT_HANDLE *) override
    {
        if (index >= uint32_t(devices.size()))
            return FT_DEVICE_NOT_FOUND;
        *id = devices[int(index)].id;
        // A caller that wants only the identity may pass null for the serial number. Shorter
        // serials are padded with zeros by strncpy, which ends the string.
        if (serial)
            std::strncpy(serial, devices[int(index)].serial.constData(), FtdiSerialNumberSize - 1);
        return FT_OK;
    }
    FT_STATUS Open(int index, FT_HANDLE *handle) override
    {
        // The handle is the address of the element in the vector, so devices must not grow, shrink
        // or be replaced while one is open.
        devices[index].open = true;
        *handle = &devices[index];
        return FT_OK;
    }
    FT_STATUS Close(FT_HANDLE handle) override
    {
        static_cast<Device *>(handle)->open = false;
        return FT_OK;
    }
    FT_STATUS Read(FT_HANDLE handle, void *buffer, uint32_t size, uint32_t *got) override
    {
        Device *d = static_cast<Device *>(handle);
        // A failed read leaves the queue as it was, so GetQueueStatus goes on reporting the bytes.
        // That lets a test reach the read call and fail there.
        if (failReads) {
            *got = 0;
            return FT_IO_ERROR;
        }
        // Hands out no more than is queued: with 3 bytes waiting and a size of 2, two are
        // delivered and one stays. An empty queue gives FT_OK with a count of 0.
        const int n = qMin(int(size), d->incoming.size());
        std::memcpy(buffer, d->incoming.constData(), size_t(n));
        d->incoming.remove(0, n);
        *got = uint32_t(n);
        return FT_OK;
    }
    FT_STATUS Write(FT_HANDLE handle, const void *buffer, uint32_t size, uint32_t *written) override
    {
        if (failWrites)
            return FT_IO_ERROR;
        static_cast<Device *>(handle)->written.append(static_cast<const char *>(buffer), int(size));
        *written = size;
        return FT_OK;
    }
    FT_STATUS GetQueueStatus(FT_HANDLE handle, uint32_t *rx) override
    {
        *rx = uint32_t(static_cast<Device *>(handle)->incoming.size());
        return FT_OK;
    }

    QVector<Device> devices;
    bool failWrites = false;
    bool failReads = false;
};

// USB devices that exist only in the test, with scripted bulk transfers.
class FakeUsb : public UsbAccess
{
public:
    int init() override
    {
        // Failed starts are counted as well, since initResult plays no part here.
        ++inits;
        return initResult;
    }
    void exit() override { ++exits; }
    int getDeviceList(QVector<UsbDeviceRecord> &out) override
    {
        out = devices;
        return 0;
    }
    void freeDeviceList() override {}
    // A device without an entry gets a null string, as the one with index 0 does in the tests.
    QString serialNumber(const UsbDeviceRecord &d) override { return serials.value(d.index); }
    int open(const UsbDeviceRecord &d, void **handle) override
    {
        // Remembers only the latest open, and close does not reset it. The handle merely has to be
        // non-null, because the other calls ignore it.
        openedAddress = d.busAddress;
        *handle = this;
        return 0;
    }
    void close(void *) override { ++closes; }
    int kernelDriverActive(void *, int) override { return driverActive ? 1 : 0; }
    int detachKernelDriver(void *, int) override
    {
        // driverActive stays set, so a later open finds a kernel driver active again.
        ++detaches;
        return 0;
    }
    int claimInterface(void *, int) override { return claimResult; }
    int releaseInterface(void *, int) override { return 0; }
    int bulkTransfer(void *, unsigned char endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int) override
    {
        // Endpoint 0x81 is the receiving direction; a transfer to any other endpoint is taken as
        // sending.
        if (endpoint == 0x81) {
            if (incoming.isEmpty())
                return -7; // time-out
            const int n = qMin(length, incoming.size());
            std::memcpy(data, incoming.constData(), size_t(n));
            incoming.remove(0, n);
            *transferred = n;
            return 0;
        }
        // The chunk is recorded before the failure check, so a refused chunk appears in the list
        // too. With failChunk at 2, the first transfer passes and the second returns -1.
        chunks.append(length);
        if (chunks.size() == failChunk)
            return -1;
        *transferred = length;
        return 0;
    }
    int controlTransfer(void *, quint8, quint8, quint16, quint16, unsigned char *, quint16 length,
                        unsigned int) override
    {
        // A control transfer reports the number of bytes moved, so returning the full length means
        // success.
        return length;
    }
    QString errorText(int code) override { return QStringLiteral("fake error %1").arg(code); }

    QVector<UsbDeviceRecord> devices;
    QMap<int, QString> serials;
    QByteArray incoming;
    QVector<int> chunks;
    // Counts from 1; at 0 no chunk fails, because the list already has one entry when it is
    // compared.
    int failChunk = 0;
    int initResult = 0;
    int inits = 0;
    int exits = 0;
    int closes = 0;
    int detaches = 0;
    int claimResult = 0;
    int openedAddress = -1;
    bool driverActive = true;
};

