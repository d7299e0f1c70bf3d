/*
 * Drives Connection_CDM and Connection_LibUSB through selecting, opening, reading, writing and
 * closing, and checks both their results and the traces they leave in a fake driver. Each fixture
 * installs its fake through setInstance before the test body runs, so the connections created in
 * the body work against it. A test scripts the fake by changing its public fields, sometimes while
 * a connection is open, and reads other fields back afterwards. The last two tests install no fake
 * and expect failure results for an absent device.
 */
#include "Connection_CDM.h"
#include "Connection_LibUSB.h"
#include "FtdiDriver.h"
#include "UsbAccess.h"
#include "UsbFakes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstring>

namespace {

class PacketUsb : public testing::Test
{
protected:
    void SetUp() override
    {
        // An identity holds the vendor in its upper 16 bits and the product in the lower, so
        // 0x04036015 is vendor 0x0403, product 0x6015.
        fake.devices = {{0x04036001, "AAA", {}, {}}, {0x04036015, "BBB", {}, {}}};
        FtdiDriver::setInstance(&fake);
    }
    // Withdraws the pointer before the fake, a member of the fixture, is destroyed.
    void TearDown() override { FtdiDriver::setInstance(nullptr); }
    FakeFtdi fake;
};

TEST_F(PacketUsb, IdentityWinsOverSerialNumber)
{
    Connection_CDM cdm;
    // No fake device has this serial number, so the open below can succeed only through
    // AllowedIds.
    cdm.PortName = QStringLiteral("XYZ");
    cdm.AllowedIds = {0x04036015};
    ASSERT_TRUE(cdm.Open(0));
    EXPECT_TRUE(fake.devices[1].open);
    cdm.Close();
    // Choosing by serial number must drop the earlier identity, or BBB would be opened again.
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
    // The name gives product before vendor, in decimal: 24597 is 0x6015 and 1027 is 0x0403, which
    // picks the second device.
    cdm.SetPortName(QStringLiteral("24597:1027"));
    ASSERT_TRUE(cdm.Open(0));
    EXPECT_EQ(cdm.Write("\xD8\x12", 2), 2);
    EXPECT_EQ(fake.devices[1].written, QByteArray("\xD8\x12", 2));
    QByteArray data = "ab";
    EXPECT_FALSE(cdm.Read(data));
    EXPECT_EQ(data, QByteArray("ab"));
    fake.devices[1].incoming = "\xCC\x01";
    // Read appends: the two queued bytes land behind the "ab" that the array already held.
    EXPECT_TRUE(cdm.Read(data));
    EXPECT_EQ(data, QByteArray("ab\xCC\x01"));
    fake.failWrites = true;
    EXPECT_EQ(cdm.Write("x", 1), 0);
    // A failed driver read is no success, and the array keeps only what it held.
    fake.devices[1].incoming = "zz";
    fake.failReads = true;
    EXPECT_FALSE(cdm.Read(data));
    EXPECT_EQ(data, QByteArray("ab\xCC\x01"));
    // A new port name closes the connection that is open, down to the driver's handle.
    cdm.SetPortName(QStringLiteral("AAA"));
    EXPECT_FALSE(cdm.IsOpen());
    EXPECT_FALSE(fake.devices[1].open);
}

class RawUsb : public testing::Test
{
protected:
    void SetUp() override
    {
        fake.devices = {{0, 0x1234, 0x0001, 4, nullptr}, {2, 0x9588, 0x9899, 5, nullptr},
                        {3, 0x9588, 0x9899, 7, nullptr}};
        // The keys are the first value of each device record, so S-7 belongs to the device at bus
        // address 7.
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
        // One connection is still alive here; the library may stop only when the outer one goes
        // too.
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
    // A start that failed must not be paired with an exit, even after the connection is used.
    EXPECT_EQ(fake.exits, 0);
}

TEST_F(RawUsb, ListAndSelectByBusAddress)
{
    Connection_LibUSB usb;
    QStringList list;
    ASSERT_TRUE(usb.ListDevices(list));
    // With no identity chosen, listing succeeds but reports nothing.
    EXPECT_TRUE(list.isEmpty());
    usb.SetPortName(QStringLiteral("39065:38280"));
    ASSERT_TRUE(usb.ListDevices(list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("<2|5>"), QStringLiteral("<3|7>")}));
    // Only the address after the bar decides: the 2 belongs to the other device, yet the one at
    // address 7 is opened.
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
    // The claim comes after the device was opened, so its failure has to give the handle back.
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
    // The fake counts chunks by the length of this list, so it must be empty for failChunk to mean
    // the second chunk of the next write.
    fake.chunks.clear();
    fake.failChunk = 2;
    // The result counts only the bytes sent before the failure, here the first chunk.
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
    // One call takes at most 1024 bytes; the next appends the remaining 476, making 1500.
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
