#include "SerialPortList.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace {

SerialPortInfo port(const char *name, quint16 vendor = 0, quint16 product = 0)
{
    SerialPortInfo p;
    p.portName = QLatin1String(name);
    p.vendorId = vendor;
    p.productId = product;
    p.hasUsbIds = vendor || product;
    return p;
}

QStringList texts(const SerialPortList::Result &r)
{
    QStringList out;
    for (const auto &e : r.entries)
        out << e.text;
    return out;
}

TEST(SerialPortList, PortsWithUsbIdsFirstAndOnlyMatchingOnes)
{
    const QVector<SerialPortInfo> ports = {port("/dev/ttyS0"), port("/dev/ttyUSB0", 0x1a86, 0x7523),
                                           port("/dev/ttyACM0", 0x2341, 0x0043)};
    const struct
    {
        const char *name;
        QVector<quint32> ids;
        QStringList expected;
    } rows[] = {
        {"no ids: every port", {}, {"(Choose)", "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0"}},
        {"one id", {0x1a867523u}, {"(Choose)", "/dev/ttyUSB0"}},
        {"vendor only", {0x23410000u}, {"(Choose)", "/dev/ttyACM0"}},
        {"no match", {0x12345678u}, {"(Choose)"}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(texts(SerialPortList::build(ports, row.ids, false, QString())), row.expected) << row.name;
}

TEST(SerialPortList, FirstEntryAndPreviousChoice)
{
    const QVector<SerialPortInfo> ports = {port("/dev/ttyUSB0", 1, 1), port("/dev/ttyUSB1", 1, 2)};
    SerialPortList::Result r = SerialPortList::build(ports, {}, true, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(r.entries.first().text, QStringLiteral("(Auto)"));
    EXPECT_EQ(r.entries.first().data, QStringLiteral("(Auto)"));
    EXPECT_EQ(r.current, 2);
    r = SerialPortList::build(ports, {}, false, QStringLiteral("/dev/ttyUSB9"));
    EXPECT_EQ(r.current, 0) << "a port that is gone is not kept";
    EXPECT_EQ(r.entries.size(), 3);
}

// A pseudo-terminal is no USB port and no listing shows it; a stored port naming one stays.
TEST(SerialPortList, StoredPseudoTerminalIsKept)
{
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString path = QString::fromLocal8Bit(name);
    const SerialPortList::Result r = SerialPortList::build({port("/dev/ttyUSB0", 1, 1)}, {}, false, path);
    ASSERT_EQ(r.entries.size(), 3);
    EXPECT_EQ(r.entries.at(r.current).data, path);
    EXPECT_EQ(SerialPortList::build({}, {}, false, QStringLiteral("/tmp")).entries.size(), 1) << "not a device";
    EXPECT_EQ(SerialPortList::build({}, {}, false, path, {path}).entries.size(), 1) << "excluded ports never show";
    close(slave);
    close(master);
}

} // namespace
