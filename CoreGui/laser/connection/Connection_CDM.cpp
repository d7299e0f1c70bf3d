/*
 * Finds, opens and talks to an FTDI device through the driver's FT_ calls; a non-null handle is
 * what marks the connection as open. SetPortName stores either a serial number or a list of
 * allowed ids, findDevice looks for both in the driver's device list, and OpenPort opens the index
 * it answers. Write and Read give up at once without a handle. Setting a name, reopening and
 * destruction go through Close, so one handle at most is held.
 */
#include "Connection_CDM.h"

#include "ConnectionLog.h"
#include "FtdiDriver.h"
#include "UsbIdList.h"

#include <QDebug>

Connection_CDM::Connection_CDM(QObject *parent) : Connection(parent) {}

Connection_CDM::~Connection_CDM()
{
    Close();
}

void Connection_CDM::SetPortName(const QString &text)
{
    // An open handle belongs to a device chosen by the old setting, so it goes first.
    Close();
    AllowedIds.clear();
    if (!text.contains(QLatin1Char(':')))
        PortName = text;
    else
        AllowedIds = ParseUsbIdList(text);
}

// The index of the first listed device whose identity is allowed or whose serial number is the
// configured name; -1 when none.
int Connection_CDM::findDevice()
{
    uint32_t count = 0;
    if (FT_CreateDeviceInfoList(&count) != FT_OK)
        return -1;
    CONNECTION_DEBUG() << "Number of devices is" << count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t flags = 0;
        uint32_t type = 0;
        uint32_t id = 0;
        uint32_t locId = 0;
        char serial[FtdiSerialNumberSize] = {};
        char description[FtdiDescriptionSize] = {};
        FT_HANDLE unused = nullptr;
        if (FT_GetDeviceInfoDetail(i, &flags, &type, &id, &locId, serial, description, &unused) != FT_OK)
            continue;
        // Ends the text by force, so that a field filled to its last byte still stops inside the
        // array.
        serial[FtdiSerialNumberSize - 1] = 0;
        description[FtdiDescriptionSize - 1] = 0;
        if (ConnectionLog::enabled()) {
            CONNECTION_DEBUG().noquote() << QString::asprintf("Dev %u", i)
                                            << QString::asprintf(" Flags=0x%x", flags)
                                            << QString::asprintf(" Type=0x%x", type)
                                            << QString::asprintf(" ID=0x%x  (%u, %u)", id, id >> 16, id & 0xFFFF)
                                            << QString::asprintf(" LocId=0x%x", locId)
                                            << " SerialNumber=" << serial << " Description=" << description;
        }
        // An id holds the vendor in its high half and the product in its low half: 0x12345678 is
        // vendor 0x1234, product 0x5678. The empty name is ruled out because it would match a
        // device that reports no serial number.
        if (AllowedIds.contains(id) || (!PortName.isEmpty() && PortName == QString::fromLatin1(serial)))
            return int(i);
    }
    return -1;
}

bool Connection_CDM::DevicePresent()
{
    return findDevice() >= 0;
}

void Connection_CDM::OpenPort()
{
    Close();
    // The index belongs to the device list just built, so the search is repeated for each opening.
    const int index = findDevice();
    if (index < 0)
        return;
    FT_HANDLE opened = nullptr;
    if (FT_Open(index, &opened) == FT_OK)
        handle = opened;
}

bool Connection_CDM::Open(int)
{
    OpenPort();
    return IsOpen();
}

void Connection_CDM::Close()
{
    if (handle)
        FT_Close(handle);
    handle = nullptr;
}

int Connection_CDM::Write(const char *data, int length)
{
    if (!handle || length <= 0)
        return 0;
    ConnectionLog::traffic("O:", QByteArray(data, length));
    uint32_t written = 0;
    const FT_STATUS status = FT_Write(handle, data, uint32_t(length), &written);
    if (status != FT_OK) {
        qWarning() << "FTErr write: " << status;
        return 0;
    }
    // A result below length means that the driver took only a part; sending the rest is left to
    // the caller.
    return int(qMin<uint32_t>(written, uint32_t(length)));
}

bool Connection_CDM::Read(QByteArray &buffer)
{
    if (!handle)
        return false;
    uint32_t queued = 0;
    if (FT_GetQueueStatus(handle, &queued) != FT_OK || queued == 0)
        return false;
    // A driver that reports more than a sane amount is not trusted with the allocation.
    queued = qMin<uint32_t>(queued, 1u << 20);
    // New bytes go behind those already in the buffer. With 10 bytes there, 64 queued and 40 got,
    // the buffer grows to 74 and is then cut back to 50.
    const int before = buffer.size();
    buffer.resize(before + int(queued));
    uint32_t got = 0;
    const FT_STATUS status = FT_Read(handle, buffer.data() + before, queued, &got);
    buffer.resize(before + int(qMin(got, queued)));
    if (status != FT_OK)
        qWarning() << "FTErr read: " << status;
    ConnectionLog::traffic("I:", buffer);
    return got > 0;
}

QStringList Connection_CDM::ListDevices()
{
    QStringList names;
    uint32_t count = 0;
    if (FT_CreateDeviceInfoList(&count) != FT_OK)
        return names;
    CONNECTION_DEBUG() << "Number of devices is" << count;
    for (uint32_t i = 0; i < count; ++i) {
        char serial[FtdiSerialNumberSize] = {};
        uint32_t flags = 0, type = 0, id = 0, locId = 0;
        FT_HANDLE unused = nullptr;
        // A device whose details cannot be read is left out, so a position in the result need not
        // be the driver's index.
        if (FT_GetDeviceInfoDetail(i, &flags, &type, &id, &locId, serial, nullptr, &unused) == FT_OK) {
            serial[FtdiSerialNumberSize - 1] = 0;
            names.append(QString::fromLatin1(serial));
        }
    }
    return names;
}
