#include "Connection_CDM.h"
#include "Connection_LibUSB.h"
#include "FtdiDriver.h"
#include "UsbAccess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstring>

namespace {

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
        if (serial)
            std::strncpy(serial, devices[int(index)].serial.constData(), FtdiSerialNumberSize - 1);
        return FT_OK;
    }
    FT_STATUS Open(int index, FT_HANDLE *handle) override
    {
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
        if (failReads) {
            *got = 0;
            return FT_IO_ERROR;
        }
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

class PacketUsb : public testing::Test
{
protected:
    void SetUp() override
    {
        fake.devices = {{0x04036001, "AAA", {}, {}}, {0x04036015, "BBB", {}, {}}};
        FtdiDriver::setInstance(&fake);
    }
    void TearDown() override { FtdiDriver::setInstance(nullptr); }
    FakeFtdi fake;
};

TEST_F(PacketUsb, IdentityWinsOverSerialNumber)
{
    Connection_CDM cdm;
    cdm.PortName = QStringLiteral("XYZ");
    cdm.AllowedIds = {0x04036015};
    ASSERT_TRUE(cdm.Open(0));
    EXPECT_TRUE(fake.devices[1].open);
    cdm.Close();
    cdm.SetPortName(QStringLiteral("AAA"));
    EXPECT_TRUE(cdm.AllowedIds.isEmpty());
    ASSERT_TRUE(cdm.Open(0));
    EXPECT_TRUE(fake.devices[0].open);
    EXPECT_TRUE(cdm.DevicePresent());
    EXPECT_EQ(cdm.ListDevices(), (QStringList{QStringLiteral("AAA"), QStringLiteral("BBB")}));
}

TEST_F(PacketUsb, NoMatchStaysClosed)
{
    Connection_CDM cdm;
    cdm.SetPortName(QStringLiteral("1:2"));
    EXPECT_FALSE(cdm.DevicePresent());
    EXPECT_FALSE(cdm.Open(0));
    EXPECT_EQ(cdm.Write("x", 1), 0);
    QByteArray data;
    EXPECT_FALSE(cdm.Read(data));
}

TEST_F(PacketUsb, WriteAndReadWhatIsQueued)
{
    Connection_CDM cdm;
    cdm.SetPortName(QStringLiteral("24597:1027"));
    ASSERT_TRUE(cdm.Open(0));
    EXPECT_EQ(cdm.Write("\xD8\x12", 2), 2);
    EXPECT_EQ(fake.devices[1].written, QByteArray("\xD8\x12", 2));
    QByteArray data = "ab";
    EXPECT_FALSE(cdm.Read(data));
    EXPECT_EQ(data, QByteArray("ab"));
    fake.devices[1].incoming = "\xCC\x01";
    EXPECT_TRUE(cdm.Read(data));
    EXPECT_EQ(data, QByteArray("ab\xCC\x01"));
    fake.failWrites = true;
    EXPECT_EQ(cdm.Write("x", 1), 0);
    // A failed driver read is no success, and the array keeps only what it held.
    fake.devices[1].incoming = "zz";
    fake.failReads = true;
    EXPECT_FALSE(cdm.Read(data));
    EXPECT_EQ(data, QByteArray("ab\xCC\x01"));
    cdm.SetPortName(QStringLiteral("AAA"));
    EXPECT_FALSE(cdm.IsOpen());
    EXPECT_FALSE(fake.devices[1].open);
}

// USB devices that exist only in the test, with scripted bulk transfers.
class FakeUsb : public UsbAccess
{
public:
    int init() override
    {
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
    QString serialNumber(const UsbDeviceRecord &d) override { return serials.value(d.index); }
    int open(const UsbDeviceRecord &d, void **handle) override
    {
        openedAddress = d.busAddress;
        *handle = this;
        return 0;
    }
    void close(void *) override { ++closes; }
    int kernelDriverActive(void *, int) override { return driverActive ? 1 : 0; }
    int detachKernelDriver(void *, int) override
    {
        ++detaches;
        return 0;
    }
    int claimInterface(void *, int) override { return claimResult; }
    int releaseInterface(void *, int) override { return 0; }
    int bulkTransfer(void *, unsigned char endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int) override
    {
        if (endpoint == 0x81) {
            if (incoming.isEmpty())
                return -7; // time-out
            const int n = qMin(length, incoming.size());
            std::memcpy(data, incoming.constData(), size_t(n));
            incoming.remove(0, n);
            *transferred = n;
            return 0;
        }
        chunks.append(length);
        if (chunks.size() == failChunk)
            return -1;
        *transferred = length;
        return 0;
    }
    int controlTransfer(void *, quint8, quint8, quint16, quint16, unsigned char *, quint16 length,
                        unsigned int) override
    {
        return length;
    }
    QString errorText(int code) override { return QStringLiteral("fake error %1").arg(code); }

    QVector<UsbDeviceRecord> devices;
    QMap<int, QString> serials;
    QByteArray incoming;
    QVector<int> chunks;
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

class RawUsb : public testing::Test
{
protected:
    void SetUp() override
    {
        fake.devices = {{0, 0x1234, 0x0001, 4, nullptr}, {2, 0x9588, 0x9899, 5, nullptr},
                        {3, 0x9588, 0x9899, 7, nullptr}};
        fake.serials = {{2, QStringLiteral("S-5")}, {3, QStringLiteral("S-7")}};
        UsbAccess::setInstance(&fake);
    }
    void TearDown() override { UsbAccess::setInstance(nullptr); }
    FakeUsb fake;
};

TEST_F(RawUsb, LibraryStartsOnceAndStopsWithTheLast)
{
    {
        Connection_LibUSB a;
        {
            Connection_LibUSB b;
            EXPECT_EQ(fake.inits, 1);
        }
        EXPECT_EQ(fake.exits, 0);
    }
    EXPECT_EQ(fake.exits, 1);
}

TEST_F(RawUsb, FailedStartDisablesOpening)
{
    fake.initResult = -99;
    Connection_LibUSB usb;
    usb.AllowedIds = {0x95889899};
    EXPECT_FALSE(usb.Open(0));
    QStringList list;
    EXPECT_FALSE(usb.ListDevices(list));
    EXPECT_EQ(fake.exits, 0);
}

TEST_F(RawUsb, ListAndSelectByBusAddress)
{
    Connection_LibUSB usb;
    QStringList list;
    ASSERT_TRUE(usb.ListDevices(list));
    EXPECT_TRUE(list.isEmpty());
    usb.SetPortName(QStringLiteral("39065:38280"));
    ASSERT_TRUE(usb.ListDevices(list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("<2|5>"), QStringLiteral("<3|7>")}));
    usb.SetDeviceSelector(QStringLiteral("<2|7>"));
    ASSERT_TRUE(usb.Open(0));
    EXPECT_EQ(fake.openedAddress, 7);
    EXPECT_EQ(fake.detaches, 1);
    EXPECT_EQ(usb.foundVendor, 0x9588);
    usb.Close();
    EXPECT_EQ(usb.foundVendor, 0);
    usb.SetDeviceSelector(QStringLiteral("S-5"));
    ASSERT_TRUE(usb.Open(0));
    EXPECT_EQ(fake.openedAddress, 5);
}

TEST_F(RawUsb, ClaimFailureClosesTheDevice)
{
    fake.claimResult = -6;
    Connection_LibUSB usb;
    usb.AllowedIds = {0x95889899};
    EXPECT_FALSE(usb.Open(0));
    EXPECT_EQ(fake.closes, 1);
    EXPECT_EQ(usb.foundVendor, 0);
}

TEST_F(RawUsb, WritesInBulkChunksAndStopsAtAFailure)
{
    Connection_LibUSB usb;
    usb.AllowedIds = {0x95889899};
    ASSERT_TRUE(usb.Open(0));
    const QByteArray job(10000, '\x11');
    EXPECT_EQ(usb.Write(job), 10000);
    EXPECT_EQ(fake.chunks, (QVector<int>{4096, 4096, 1808}));
    fake.chunks.clear();
    fake.failChunk = 2;
    EXPECT_EQ(usb.Write(job), 4096);
}

TEST_F(RawUsb, ReadTakesOneTransfer)
{
    Connection_LibUSB usb;
    usb.AllowedIds = {0x95889899};
    QByteArray data;
    EXPECT_FALSE(usb.Read(data));
    ASSERT_TRUE(usb.Open(0));
    EXPECT_FALSE(usb.Read(data));
    fake.incoming = QByteArray(1500, 'r');
    EXPECT_TRUE(usb.Read(data));
    EXPECT_EQ(data.size(), 1024);
    EXPECT_TRUE(usb.Read(data));
    EXPECT_EQ(data.size(), 1500);
    unsigned char setup[2] = {};
    EXPECT_TRUE(usb.ControlTransfer(0x40, 1, 0, 0, setup, 2));
}

TEST(RawUsbSystem, MissingDeviceFailsCleanly)
{
    Connection_LibUSB usb;
    usb.SetPortName(QStringLiteral("65535:65534"));
    EXPECT_FALSE(usb.Open(0));
    EXPECT_EQ(usb.Write("x", 1), 0);
    QByteArray data;
    EXPECT_FALSE(usb.Read(data));
}

TEST(PacketUsbSystem, MissingDeviceFailsCleanly)
{
    Connection_CDM cdm;
    cdm.SetPortName(QStringLiteral("65535:65534"));
    EXPECT_FALSE(cdm.Open(0));
    EXPECT_FALSE(cdm.IsOpen());
}

}
