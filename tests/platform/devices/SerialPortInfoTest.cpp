#include "SerialPortInfo.h"
#include "UsbSerialDevice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pty.h>
#include <unistd.h>

namespace {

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
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString usb = dir.filePath(QStringLiteral("devices/usb1/1-1"));
        ASSERT_TRUE(QDir().mkpath(usb + QStringLiteral("/1-1:1.0/ttyUSB0")));
        writeFile(usb + QStringLiteral("/idVendor"), "1a86\n");
        writeFile(usb + QStringLiteral("/idProduct"), "7523\n");
        writeFile(usb + QStringLiteral("/manufacturer"), "QinHeng\n");
        writeFile(usb + QStringLiteral("/product"), "USB Serial\n");
        const QString acm = dir.filePath(QStringLiteral("devices/usb1/1-2"));
        ASSERT_TRUE(QDir().mkpath(acm + QStringLiteral("/1-2:1.0")));
        writeFile(acm + QStringLiteral("/idVendor"), "zzzz\n");
        writeFile(acm + QStringLiteral("/idProduct"), "6015\n");
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyUSB0"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyACM1"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyS0"))));
        ASSERT_TRUE(QFile::link(usb + QStringLiteral("/1-1:1.0/ttyUSB0"),
                                dir.filePath(QStringLiteral("class/tty/ttyUSB0/device"))));
        ASSERT_TRUE(QFile::link(acm + QStringLiteral("/1-2:1.0"), dir.filePath(QStringLiteral("class/tty/ttyACM1/device"))));
    }
    QTemporaryDir dir;
};

TEST_F(FakeSysfs, ListsUsbSerialPortsWithTheirIds)
{
    const QVector<SerialPortInfo> ports = SerialPortInfo::availablePorts(dir.path(), QStringLiteral("/dev"));
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].portName, QStringLiteral("/dev/ttyACM1"));
    EXPECT_FALSE(ports[0].hasUsbIds);
    EXPECT_EQ(ports[1].portName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(ports[1].hasUsbIds);
    EXPECT_EQ(ports[1].vendorId, 0x1A86);
    EXPECT_EQ(ports[1].productId, 0x7523);
    EXPECT_EQ(ports[1].manufacturer, QStringLiteral("QinHeng"));
    EXPECT_EQ(ports[1].description, QStringLiteral("USB Serial"));
}

TEST_F(FakeSysfs, UsbDevicesWithAndWithoutPorts)
{
    const QString bus = dir.filePath(QStringLiteral("bus/usb/devices"));
    ASSERT_TRUE(QDir().mkpath(bus));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("devices/usb1/1-1")), bus + QStringLiteral("/1-1")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("devices/usb1/1-1/1-1:1.0")), bus + QStringLiteral("/1-1:1.0")));
    // A camera: ids, no serial port.
    const QString cam = dir.filePath(QStringLiteral("devices/usb1/1-3"));
    ASSERT_TRUE(QDir().mkpath(cam + QStringLiteral("/1-3:1.0")));
    writeFile(cam + QStringLiteral("/idVendor"), "046d\n");
    writeFile(cam + QStringLiteral("/idProduct"), "0825\n");
    ASSERT_TRUE(QFile::link(cam, bus + QStringLiteral("/1-3")));

    QVector<UsbSerialDevice> list{UsbSerialDevice()};
    ASSERT_TRUE(listUsbSerialPorts(list, dir.path(), QStringLiteral("/dev")));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].vendorId, 0x1A86);
    EXPECT_EQ(list[0].productId, 0x7523);
    EXPECT_EQ(list[0].portName, QByteArray("/dev/ttyUSB0"));
    EXPECT_EQ(list[1].vendorId, 0x046D);
    EXPECT_TRUE(list[1].portName.isEmpty());
    EXPECT_FALSE(list[0] == list[1]);
    EXPECT_TRUE(list[1] == list[1]);
    EXPECT_FALSE(listUsbSerialPorts(list, QStringLiteral("/nonexistent-sys")));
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
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialPortInfo info;
    EXPECT_TRUE(SerialPortInfo::fromPath(QString::fromLatin1(name), info));
    EXPECT_EQ(info.portName, QString::fromLatin1(name));
    EXPECT_FALSE(info.hasUsbIds);
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("/dev/null-not-there"), info));
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("/etc/hostname"), info));
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("COM3"), info));
    EXPECT_FALSE(SerialPortInfo::fromPath(QStringLiteral("pts/1"), info));
    // A link elsewhere, as a udev rule or socat makes it, names the same device.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("laser"));
    ASSERT_TRUE(QFile::link(QString::fromLatin1(name), link));
    EXPECT_TRUE(SerialPortInfo::fromPath(link, info));
    EXPECT_EQ(info.portName, link);
    const QString dangling = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
    EXPECT_FALSE(SerialPortInfo::fromPath(dangling, info));
    ::close(master);
    ::close(slave);
}

TEST(SerialPortInfo, PortNamesAreDevicePaths)
{
    EXPECT_TRUE(SerialPortInfo::isPortName(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_FALSE(SerialPortInfo::isPortName(QStringLiteral("/dev/")));
    EXPECT_FALSE(SerialPortInfo::isPortName(QStringLiteral("COM3")));
}

}
