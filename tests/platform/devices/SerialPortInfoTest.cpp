/*
 * Checks how serial ports are found and recognised again, using a sysfs tree built in a temporary
 * folder and a real pseudo-terminal. The functions under test take the sysfs root as a parameter,
 * which lets the tests decide which adapters exist. From a tty entry the search follows its device
 * link and climbs to the USB device that carries the id files. The identity gathered this way then
 * decides whether a port seen later is still the same device.
 */
#include "SerialDeviceIdentity.h"
#include "SerialIdentitySource.h"
#include "SerialPortInfo.h"
#include "UsbSerialDevice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pty.h>
#include <unistd.h>

namespace {

// Used by the fixture for the small attribute files. A failed open is recorded as a test failure,
// but only this helper returns early.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A made-up sysfs: ttyUSB0 under a USB device with ids, ttyACM1 with a broken id, ttyS0 ignored.
class FakeSysfs : public testing::Test
{
protected:
    // Builds the tree before each test of the fixture. If an assertion fails here, the test body
    // is not run.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString usb = dir.filePath(QStringLiteral("devices/usb1/1-1"));
        // The port folder lies two levels below the USB device: 1-1 holds the ids, 1-1:1.0 is the
        // interface, and ttyUSB0 is inside it. A search that looked only in the linked folder
        // would find no ids.
        ASSERT_TRUE(QDir().mkpath(usb + QStringLiteral("/1-1:1.0/ttyUSB0")));
        // Sysfs ends its values with a line break, so the reader has to strip it before it
        // converts or compares them.
        writeFile(usb + QStringLiteral("/idVendor"), "1a86\n");
        writeFile(usb + QStringLiteral("/idProduct"), "7523\n");
        writeFile(usb + QStringLiteral("/manufacturer"), "QinHeng\n");
        writeFile(usb + QStringLiteral("/product"), "USB Serial\n");
        writeFile(usb + QStringLiteral("/serial"), "A1B2\n");
        const QString acm = dir.filePath(QStringLiteral("devices/usb1/1-2"));
        ASSERT_TRUE(QDir().mkpath(acm + QStringLiteral("/1-2:1.0")));
        // Not hexadecimal, while the product id beside it is fine. One bad id must be enough to
        // treat the port as having none.
        writeFile(acm + QStringLiteral("/idVendor"), "zzzz\n");
        writeFile(acm + QStringLiteral("/idProduct"), "6015\n");
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyUSB0"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyACM1"))));
        // Has no device link and so no way to a USB device.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyS0"))));
        ASSERT_TRUE(QFile::link(usb + QStringLiteral("/1-1:1.0/ttyUSB0"),
                                dir.filePath(QStringLiteral("class/tty/ttyUSB0/device"))));
        // This link ends at the interface itself, one level below the ids, while that of ttyUSB0
        // ends two levels below. The search therefore cannot count on a fixed depth.
        ASSERT_TRUE(QFile::link(acm + QStringLiteral("/1-2:1.0"), dir.filePath(QStringLiteral("class/tty/ttyACM1/device"))));
    }
    // Removes the whole tree when the fixture is destroyed at the end of each test.
    QTemporaryDir dir;
};

TEST_F(FakeSysfs, ListsUsbSerialPortsWithTheirIds)
{
    const QVector<SerialPortInfo> ports = SerialPortInfo::availablePorts(dir.path(), QStringLiteral("/dev"));
    ASSERT_EQ(ports.size(), 2);
    // The list is sorted by name: ttyACM1 comes first although ttyUSB0 was created before it.
    EXPECT_EQ(ports[0].portName, QStringLiteral("/dev/ttyACM1"));
    // A port with unreadable ids is still listed, since it can be used; it only lacks a USB
    // identity.
    EXPECT_FALSE(ports[0].hasUsbIds);
    EXPECT_EQ(ports[1].portName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(ports[1].hasUsbIds);
    // The text "1a86" is read as hexadecimal, without any 0x prefix in the file.
    EXPECT_EQ(ports[1].vendorId, 0x1A86);
    EXPECT_EQ(ports[1].productId, 0x7523);
    EXPECT_EQ(ports[1].manufacturer, QStringLiteral("QinHeng"));
    EXPECT_EQ(ports[1].description, QStringLiteral("USB Serial"));
    EXPECT_EQ(ports[1].serialNumber, QStringLiteral("A1B2"));
}

TEST_F(FakeSysfs, IdentityOfANodeComesFromItsUsbDevice)
{
    const SerialIdentitySource source(dir.path());
    SerialDeviceIdentity adapter;
    adapter.node = QStringLiteral("/dev/ttyUSB0");
    // The caller sets the node, and describe fills in the rest from the tree.
    source.describe(adapter);
    EXPECT_TRUE(adapter.hasUsbIds);
    EXPECT_FALSE(adapter.pseudoTerminal);
    EXPECT_EQ(adapter.vendorId, 0x1A86);
    EXPECT_EQ(adapter.productId, 0x7523);
    EXPECT_EQ(adapter.serialNumber, QStringLiteral("A1B2"));
    SerialDeviceIdentity terminal;
    // Recognised by its path under /dev/pts; the made-up tree has no entry for it.
    terminal.node = QStringLiteral("/dev/pts/3");
    source.describe(terminal);
    EXPECT_TRUE(terminal.pseudoTerminal);
    EXPECT_FALSE(terminal.hasUsbIds);
    SerialDeviceIdentity builtIn;
    // Neither a pseudo-terminal nor a USB device: both flags stay false, and only the node is left
    // to know it by.
    builtIn.node = QStringLiteral("/dev/ttyS0");
    source.describe(builtIn);
    EXPECT_FALSE(builtIn.pseudoTerminal);
    EXPECT_FALSE(builtIn.hasUsbIds);
}

struct SameDeviceCase
{
    const char *what;
    // The device found now, compared with the adapter that was in use before.
    SerialDeviceIdentity now;
    bool same;
};

TEST(SerialDeviceIdentity, SameDeviceByUsbIdentityOrNode)
{
    SerialDeviceIdentity adapter;
    adapter.node = QStringLiteral("/dev/ttyUSB0");
    adapter.deviceNumber = 0xBC00;
    adapter.hasUsbIds = true;
    adapter.vendorId = 0x1A86;
    adapter.productId = 0x7523;
    adapter.serialNumber = QStringLiteral("A1");
    // Copies the adapter and applies one change to the copy, so each row shows what that change
    // alone does to the comparison.
    auto with = [&](auto change) {
        SerialDeviceIdentity id = adapter;
        change(id);
        return id;
    };
    const SameDeviceCase cases[] = {
        {"plugged back at another node", with([](SerialDeviceIdentity &i) { i.node = "/dev/ttyUSB1"; i.deviceNumber = 0xBC01; }), true},
        {"another serial number", with([](SerialDeviceIdentity &i) { i.serialNumber = "B2"; }), false},
        {"another product", with([](SerialDeviceIdentity &i) { i.productId = 0x6015; }), false},
        {"another vendor", with([](SerialDeviceIdentity &i) { i.vendorId = 0x0403; }), false},
        {"no USB identity", with([](SerialDeviceIdentity &i) { i.hasUsbIds = false; }), false},
        {"nothing there", SerialDeviceIdentity(), false},
    };
    // With USB ids on both sides, node and device number do not count: ttyUSB1 with 0xBC01 is
    // still the adapter that was ttyUSB0 with 0xBC00. One differing id or serial number is enough
    // to make it another device.
    for (const SameDeviceCase &c : cases)
        EXPECT_EQ(adapter.sameDevice(c.now), c.same) << c.what;

    // An adapter that gives no serial number is known by vendor and product.
    SerialDeviceIdentity plain = with([](SerialDeviceIdentity &i) { i.serialNumber.clear(); });
    // The side that asks has no serial number and the other has "A1", yet they match: an absent
    // serial number is not held against a device.
    EXPECT_TRUE(plain.sameDevice(adapter));

    // Without a USB identity only the same node counts.
    SerialDeviceIdentity port;
    port.node = QStringLiteral("/dev/ttyS0");
    port.deviceNumber = 0x440;
    SerialDeviceIdentity other = port;
    // The path stays /dev/ttyS0 and only the number changes, so this shows that an equal path is
    // not enough.
    other.deviceNumber = 0x441;
    EXPECT_TRUE(port.sameDevice(port));
    EXPECT_FALSE(port.sameDevice(other));
    SerialDeviceIdentity terminal = port;
    // Path and number are equal here; the differing kind alone must prevent a match.
    terminal.pseudoTerminal = true;
    EXPECT_FALSE(port.sameDevice(terminal));
}

TEST_F(FakeSysfs, UsbDevicesWithAndWithoutPorts)
{
    const QString bus = dir.filePath(QStringLiteral("bus/usb/devices"));
    ASSERT_TRUE(QDir().mkpath(bus));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("devices/usb1/1-1")), bus + QStringLiteral("/1-1")));
    // The bus folder lists interfaces beside devices. This one has no id files of its own and must
    // not produce an entry, which is why two devices are expected and not three.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("devices/usb1/1-1/1-1:1.0")), bus + QStringLiteral("/1-1:1.0")));
    // A camera: ids, no serial port.
    const QString cam = dir.filePath(QStringLiteral("devices/usb1/1-3"));
    ASSERT_TRUE(QDir().mkpath(cam + QStringLiteral("/1-3:1.0")));
    writeFile(cam + QStringLiteral("/idVendor"), "046d\n");
    writeFile(cam + QStringLiteral("/idProduct"), "0825\n");
    ASSERT_TRUE(QFile::link(cam, bus + QStringLiteral("/1-3")));

    // Starts with one dummy entry, so the size of 2 also proves that the list is replaced and not
    // appended to.
    QVector<UsbSerialDevice> list{UsbSerialDevice()};
    ASSERT_TRUE(listUsbSerialPorts(list, dir.path(), QStringLiteral("/dev")));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].vendorId, 0x1A86);
    EXPECT_EQ(list[0].productId, 0x7523);
    EXPECT_EQ(list[0].portName, QByteArray("/dev/ttyUSB0"));
    EXPECT_EQ(list[1].vendorId, 0x046D);
    // A device without a serial port is still reported, with its ids and an empty port name.
    EXPECT_TRUE(list[1].portName.isEmpty());
    EXPECT_FALSE(list[0] == list[1]);
    EXPECT_TRUE(list[1] == list[1]);
    EXPECT_FALSE(listUsbSerialPorts(list, QStringLiteral("/nonexistent-sys")));
    // On failure the two entries of the earlier call are dropped, so a caller that ignores the
    // result does not go on with old devices.
    EXPECT_TRUE(list.isEmpty());
}

TEST(SerialPortInfo, MissingSysfsGivesEmptyList)
{
    EXPECT_TRUE(SerialPortInfo::availablePorts(QStringLiteral("/nonexistent-sys")).isEmpty());
}

TEST(SerialPortInfo, ExplicitPathOfPseudoTerminal)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // The system creates a real terminal pair and writes the path of the slave side into name;
    // both ends stay open until the end, so the node exists for all checks below.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialPortInfo info;
    EXPECT_TRUE(SerialPortInfo::fromPath(QString::fromLatin1(name), info));
    EXPECT_EQ(info.portName, QString::fromLatin1(name));
    EXPECT_FALSE(info.hasUsbIds);
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("/dev/null-not-there"), info));
    // Exists and may be readable, but it is a regular file and no terminal device.
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("/etc/hostname"), info));
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("COM3"), info));
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("pts/1"), info));
    // A link elsewhere, as a udev rule or socat makes it, names the same device.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("laser"));
    ASSERT_TRUE(QFile::link(QString::fromLatin1(name), link));
    EXPECT_TRUE(SerialPortInfo::fromPath(link, info));
    // The port keeps the name it was asked for, so a stable link goes on working when the node
    // behind it changes.
    EXPECT_EQ(info.portName, link);
    const QString dangling = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
    EXPECT_FALSE(SerialPortInfo::fromPath(dangling, info));

    // A link to a pseudo-terminal names one: it has no identity beyond its node.
    const SerialDeviceIdentity identity = SerialDeviceIdentity::of(link);
    // The identity, in contrast, follows the link to the real node; otherwise one device reached
    // by two paths would look like two.
    EXPECT_EQ(identity.node, QString::fromLatin1(name));
    EXPECT_TRUE(identity.pseudoTerminal);
    EXPECT_NE(identity.deviceNumber, 0u);
    // The number taken from the path must equal the one taken from the open descriptor, so an open
    // port can be compared with what now stands at its path.
    EXPECT_EQ(identity.deviceNumber, SerialDeviceIdentity::deviceNumberOf(slave));
    EXPECT_FALSE(SerialDeviceIdentity::of(dangling).exists());
    // A file that is no device gives an identity that does not exist, just as the dangling link
    // does.
    EXPECT_FALSE(SerialDeviceIdentity::of(QStringLiteral("/etc/hostname")).exists());
    ::close(master);
    ::close(slave);
}

TEST(SerialPortInfo, PortNamesAreDevicePaths)
{
    EXPECT_TRUE(SerialPortInfo::isPortName(QStringLiteral("/dev/ttyUSB0")));
    // The prefix alone names no device; something has to follow it.
    EXPECT_FALSE(SerialPortInfo::isPortName(QStringLiteral("/dev/")));
    EXPECT_FALSE(SerialPortInfo::isPortName(QStringLiteral("COM3")));
}

}
