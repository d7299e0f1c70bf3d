/*
 * Checks how SerialPortList::build turns port records, wanted USB ids and a stored choice into the
 * entries offered, the index of the current one and the reason each port was left out. Filtering
 * is tested with hand-made records, so no hardware is needed. Tests of stored paths open real
 * pseudo-terminals, because a stored path has to name a device to be listed. The folder of lasting
 * names is an argument, so a temporary directory of symbolic links can take its place.
 */
#include "SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    // One non-zero id is enough to count as having USB ids; leaving both at their default of 0
    // makes a port without any.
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
        // A wanted id holds the vendor in the upper 16 bits and the product in the lower: 0x1a86
        // and 0x7523 give 0x1a867523. A product half of 0 accepts every product of that vendor, so
        // 0x23410000 matches the port with 0x2341 and 0x0043.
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

// Every port the list was made from is told, in the list's order, with why one was left out:
// a support log shows why the port the user looks for is not offered.
TEST(SerialPortList, EveryPortIsConsideredWithWhyItWasLeftOut)
{
    // The last port has the same ids as ttyUSB0 but a name that is not accepted, so matching ids
    // alone do not get a port listed.
    const QVector<SerialPortInfo> ports = {port("/dev/ttyS0"), port("/dev/ttyUSB0", 0x1a86, 0x7523),
                                           port("/dev/ttyACM0", 0x2341, 0x0043), port("ttyX", 0x1a86, 0x7523)};
    const QString noIds = QStringLiteral("it has no USB ids and the device needs its own");
    const QString otherIds = QStringLiteral("its USB ids are none of the device's");
    const QString noName = QStringLiteral("not a serial port name");
    const struct
    {
        const char *name;
        QVector<quint32> ids;
        QStringList leftOut; // per port in list order: empty when it is listed
    } rows[] = {
        {"no ids", {}, {QString(), QString(), noName, QString()}},
        {"one id", {0x1a867523u}, {QString(), otherIds, noName, noIds}},
        {"vendor only", {0x23410000u}, {otherIds, QString(), noName, noIds}},
    };
    // Ports with USB ids come first and keep their input order, then those without. The badly
    // named ttyX has ids, so it is still told ahead of ttyS0.
    const QStringList order = {"/dev/ttyUSB0", "/dev/ttyACM0", "ttyX", "/dev/ttyS0"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const SerialPortList::Result r = SerialPortList::build(ports, row.ids, false, QString());
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // k.
        ASSERT_EQ(r.considered.size(), order.size());
        for (int k = 0; k < order.size(); ++k) {
            const SerialPortList::Considered &c = r.considered.at(k);
            EXPECT_EQ(c.port.portName, order.at(k));
            EXPECT_EQ(c.valid, row.leftOut.at(k).isEmpty()) << c.port.portName.toStdString();
            EXPECT_EQ(c.leftOut, row.leftOut.at(k)) << c.port.portName.toStdString();
        }
    }
}

TEST(SerialPortList, FirstEntryAndPreviousChoice)
{
    const QVector<SerialPortInfo> ports = {port("/dev/ttyUSB0", 1, 1), port("/dev/ttyUSB1", 1, 2)};
    SerialPortList::Result r = SerialPortList::build(ports, {}, true, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(r.entries.first().text, QStringLiteral("(Auto)"));
    EXPECT_EQ(r.entries.first().data, QStringLiteral("(Auto)"));
    // Entry 0 is the (Auto) line, so ttyUSB0 is 1 and the previous choice ttyUSB1 is 2.
    EXPECT_EQ(r.current, 2);
    r = SerialPortList::build(ports, {}, false, QStringLiteral("/dev/ttyUSB9"));
    // The index falls back to the first entry, and the size of 3 below shows that the missing port
    // was not added.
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
    // The first line, ttyUSB0 and the stored path, which is added although it is not among the
    // ports given.
    ASSERT_EQ(r.entries.size(), 3);
    EXPECT_EQ(r.entries.at(r.current).data, path);
    // The path exists but is a directory, so only the first line remains.
    EXPECT_EQ(SerialPortList::build({}, {}, false, QStringLiteral("/tmp")).entries.size(), 1) << "not a device";
    EXPECT_EQ(SerialPortList::build({}, {}, false, path, {path}).entries.size(), 1) << "excluded ports never show";
    // The terminal's path is valid only while the pair is open, so closing waits until the last
    // check.
    close(slave);
    close(master);
}

// The device's own stored port is listed after the one shown before, which stays current; it
// is never listed twice, nor when it is excluded.
TEST(SerialPortList, StoredPortListedBesideTheOneShown)
{
    int masters[2] = {-1, -1}, slaves[2] = {-1, -1};
    QString paths[2];
    for (int k = 0; k < 2; ++k) {
        char name[256] = {};
        ASSERT_EQ(openpty(&masters[k], &slaves[k], name, nullptr, nullptr), 0);
        paths[k] = QString::fromLocal8Bit(name);
    }
    const QString dir = QStringLiteral("/dev/serial/by-id");
    // The port shown before is the fourth argument and the device's own stored port the last; the
    // empty list between them holds the exclusions.
    SerialPortList::Result r = SerialPortList::build({}, {}, false, paths[0], {}, dir, paths[1]);
    ASSERT_EQ(r.entries.size(), 3);
    EXPECT_EQ(r.entries.at(1).data, paths[0]);
    EXPECT_EQ(r.entries.at(2).data, paths[1]);
    EXPECT_EQ(r.current, 1);
    EXPECT_EQ(SerialPortList::build({}, {}, false, paths[0], {}, dir, paths[0]).entries.size(), 2) << "listed twice";
    // Excluding the second path leaves the first line and the port shown before.
    EXPECT_EQ(SerialPortList::build({}, {}, false, paths[0], {paths[1]}, dir, paths[1]).entries.size(), 2)
        << "an excluded stored port shows";
    for (int k = 0; k < 2; ++k) {
        close(slaves[k]);
        close(masters[k]);
    }
}

// The lasting names of a listed port follow it, sorted; links to other ports or to nothing,
// and plain files, are not offered; an excluded name is not either.
TEST(SerialPortList, ByIdNamesFollowTheirPorts)
{
    int master = -1, slave = -1, master2 = -1, slave2 = -1;
    char name[256] = {}, name2[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&master2, &slave2, name2, nullptr, nullptr), 0);
    const QString path = QString::fromLocal8Bit(name);
    const QString other = QString::fromLocal8Bit(name2);
    QTemporaryDir byId;
    ASSERT_TRUE(byId.isValid());
    const QString a = byId.filePath(QStringLiteral("usb-FTDI_FT232R_A-if00-port0"));
    const QString b = byId.filePath(QStringLiteral("usb-1a86_USB_Serial-if00-port0"));
    ASSERT_TRUE(QFile::link(path, a));
    ASSERT_TRUE(QFile::link(path, b));
    ASSERT_TRUE(QFile::link(other, byId.filePath(QStringLiteral("usb-other-if00"))));
    // The target is never created, so this link leads nowhere and cannot belong to a port.
    ASSERT_TRUE(QFile::link(byId.filePath(QStringLiteral("gone")), byId.filePath(QStringLiteral("usb-dangling"))));
    QFile plain(byId.filePath(QStringLiteral("usb-plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    // Both links lead to this terminal. Sorting puts b before a, because the digit 1 comes before
    // the letter F, although a was created first.
    EXPECT_EQ(SerialPortList::byIdNames(path, byId.path()), (QStringList{b, a}));
    EXPECT_TRUE(SerialPortList::byIdNames(QStringLiteral("/dev/ttyUSB9"), byId.path()).isEmpty());

    // The terminal's own path serves as the port name, so the port is listed normally and its
    // lasting names can follow it.
    const QVector<SerialPortInfo> ports = {port(name, 1, 1)};
    SerialPortList::Result r = SerialPortList::build(ports, {}, false, a, {}, byId.path());
    EXPECT_EQ(texts(r), (QStringList{"(Choose)", path, b, a}));
    EXPECT_EQ(r.entries.at(r.current).data, a) << "a stored lasting name is chosen again";
    r = SerialPortList::build(ports, {}, false, QString(), {b}, byId.path());
    // Only the excluded name disappears; the port and its other name stay. No choice was stored
    // this time, so the current entry is the first line.
    EXPECT_EQ(texts(r), (QStringList{"(Choose)", path, a}));
    EXPECT_EQ(r.current, 0);
    close(slave);
    close(master);
    close(slave2);
    close(master2);
}

// A port entered by path may be a link anywhere, not only under /dev.
TEST(SerialPortList, StoredLinkOutsideDevIsKept)
{
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ttyLaser"));
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), link));
    const SerialPortList::Result r = SerialPortList::build({}, {}, false, link, {}, dir.path());
    ASSERT_EQ(r.entries.size(), 2);
    // The entry keeps the link's own path, not the terminal it leads to.
    EXPECT_EQ(r.entries.at(r.current).data, link);
    close(slave);
    close(master);
}

} // namespace
