#include "DeviceDiscoveryWizard.h"
#include "ui_DeviceDiscoveryWizard.h"

#include "ConnectionKind.h"
#include "ConnectionKinds.h"
#include "Connection_LibUSB.h"
#include "DeviceProbes.h"
#include "Protocol_Dummy.h"
#include "DspDescriptors.h"
#include "PtyPair.h"
#include "ScriptedLinePeer.h"
#include "ScriptedProgress.h"
#include "SerialIdentitySource.h"
#include "UsbAccess.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>

namespace {

// A USB bus with the listed devices; opening works, nothing answers.
class FakeUsb : public UsbAccess
{
public:
    int init() override { return initResult; }
    void exit() override {}
    int getDeviceList(QVector<UsbDeviceRecord> &out) override
    {
        out = devices;
        return 0;
    }
    void freeDeviceList() override { ++freed; }
    QString serialNumber(const UsbDeviceRecord &) override { return QString(); }
    QString productString(void *, const UsbDeviceRecord &) override { return QStringLiteral("TW"); }
    int open(const UsbDeviceRecord &d, void **handle) override
    {
        opened.append(d.productId);
        *handle = this;
        return 0;
    }
    void close(void *) override {}
    int kernelDriverActive(void *, int) override { return 0; }
    int detachKernelDriver(void *, int) override { return 0; }
    int claimInterface(void *, int) override { return -1; }
    int releaseInterface(void *, int) override { return 0; }
    int bulkTransfer(void *, unsigned char, unsigned char *, int, int *, unsigned int) override { return -1; }
    int controlTransfer(void *, quint8, quint8, quint16, quint16, unsigned char *, quint16, unsigned int) override
    {
        return -1;
    }
    QString errorText(int) override { return QStringLiteral("fake"); }

    int initResult = 0;
    int freed = 0;
    QVector<UsbDeviceRecord> devices;
    QVector<quint16> opened;
};

SerialPortInfo port(const QString &name, quint16 vendor, quint16 product)
{
    SerialPortInfo p;
    p.portName = name;
    p.vendorId = vendor;
    p.productId = product;
    p.hasUsbIds = true;
    return p;
}

struct Seams
{
    Seams()
    {
        registerConnectionKinds();
        dspDeviceTypeCount();
        UsbAccess::setInstance(&usb);
    }
    ~Seams() { UsbAccess::setInstance(nullptr); }
    // The ports below and no FTDI device.
    DeviceDiscoveryWizard::PortLists lists()
    {
        DeviceDiscoveryWizard::PortLists l;
        l.serialPorts = [this] { return ports; };
        l.ftdiDevices = [] { return QStringList(); };
        return l;
    }
    QVector<SerialPortInfo> ports;
    FakeUsb usb;
};

QString cell(DeviceDiscoveryWizard &w, int row, int column)
{
    return w.ui->tvDevices->topLevelItem(row)->text(column);
}

} // namespace

TEST(DeviceDiscoveryWizard, NothingFoundLeavesFinishDisabled)
{
    Seams seams;
    seams.usb.initResult = -1; // no USB library either
    DeviceDiscoveryWizard wizard(nullptr, seams.lists());
    wizard.show();
    wizard.next();
    EXPECT_EQ(wizard.currentId(), 1);
    EXPECT_EQ(wizard.ui->tvDevices->topLevelItemCount(), 0);
    EXPECT_FALSE(wizard.button(QWizard::FinishButton)->isEnabled());
    EXPECT_EQ(wizard.ui->tvDevices->headerItem()->text(0), QStringLiteral("Device info"));
}

TEST(DeviceDiscoveryWizard, UnsupportedUsbBoardAndSkippedDevices)
{
    Seams seams;
    // Not a serial port name here, and a port that is never probed: neither gets a row.
    PtyPair untouched;
    ASSERT_TRUE(untouched.valid());
    ScriptedLinePeer peer(untouched.master, "Grbl 1.1h", {{"", "ok\r\n"}});
    seams.ports = {port(QStringLiteral("COM3"), 0x1A86, 0x7523), port(untouched.path, 0x1FC9, 0x81D9)};
    UsbDeviceRecord nano;
    nano.index = 2;
    nano.vendorId = 0x1A86;
    nano.productId = 0x5512;
    nano.busAddress = 7;
    UsbDeviceRecord other = nano;
    other.vendorId = 0x9588;
    other.productId = 0x1234; // another product of the galvo vendor: nothing more
    seams.usb.devices = {other, nano};

    DeviceDiscoveryWizard wizard(nullptr, seams.lists());
    wizard.show();
    wizard.next();
    ASSERT_EQ(wizard.ui->tvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(cell(wizard, 0, 0), QStringLiteral("LihuiyuLabs (Not Supported) (0mm x 0mm)"));
    EXPECT_EQ(cell(wizard, 0, 1), QStringLiteral("(Not Supported)"));
    EXPECT_EQ(cell(wizard, 0, 2), connectionKindEntry(5)->title);
    EXPECT_EQ(wizard.ui->lblStatus->text(),
              QStringLiteral("The selected device is not currently supported by Zentrel."));
    EXPECT_FALSE(wizard.button(QWizard::FinishButton)->isEnabled());
    EXPECT_TRUE(peer.received().isEmpty());
    EXPECT_EQ(seams.usb.freed, 1);

    // Back and Next scan again and do not keep the old rows.
    wizard.back();
    wizard.next();
    EXPECT_EQ(wizard.ui->tvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(wizard.results.size(), 1);
}

TEST(DeviceDiscoveryWizard, GrblOnACh340PortIsListedAndChosen)
{
    Seams seams;
    seams.usb.initResult = -1;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    ScriptedLinePeer peer(pty.master, "Grbl 1.1h ['$' for help]",
                          {{"", "ok\r\n"},
                           {"$i", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"},
                           {"$$", "$30=1000\r\n$130=400\r\n$131=300\r\nok\r\n"}});
    seams.ports = {port(pty.path, 0x1A86, 0x7523)};
    DeviceDiscoveryWizard wizard(nullptr, seams.lists());
    wizard.show();
    wizard.next();
    ASSERT_EQ(wizard.ui->tvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(cell(wizard, 0, 0), QStringLiteral("GRBL (400mm x 300mm) at %1 115200 baud").arg(pty.path));
    EXPECT_EQ(cell(wizard, 0, 1), QStringLiteral("(GCode)"));
    EXPECT_EQ(cell(wizard, 0, 2), connectionKindEntry(0)->title);
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isEnabled());
    EXPECT_EQ(wizard.buttonText(QWizard::FinishButton), QStringLiteral("Add Device"));
    wizard.accept();
    EXPECT_EQ(wizard.chosenDevice.deviceType, QStringLiteral("GRBL"));
    EXPECT_EQ(wizard.chosenDevice.maxPower, 1000);
}

namespace {

// Starts at once and remembers which USB device its connection was pointed at.
class UsbStandIn : public Protocol_Dummy
{
public:
    explicit UsbStandIn(QStringList &seen) : seen(seen) {}
    void SetConnection(Connection *c) override
    {
        auto *usb = dynamic_cast<Connection_LibUSB *>(c);
        seen.append(usb ? usb->deviceText : QStringLiteral("none"));
    }
    bool Start() override { return true; }
    QStringList &seen;
};

// A DSP stand-in that starts or fails as told, without touching its port.
class StartingAs : public UsbStandIn
{
public:
    StartingAs(QStringList &seen, bool starts) : UsbStandIn(seen), starts(starts) {}
    bool Start() override { return starts; }
    bool starts;
};

UsbDeviceRecord usbDevice(int index, quint16 vendor, quint16 product)
{
    UsbDeviceRecord d;
    d.index = index;
    d.vendorId = vendor;
    d.productId = product;
    d.busAddress = 10 + index;
    return d;
}

} // namespace

TEST(DeviceDiscoveryWizard, UsbDevicesGoToTheirProbes)
{
    Seams seams;
    const auto saved = createProbeProtocol;
    QStringList types;
    QStringList seen;
    createProbeProtocol = [&](const QString &type) -> Protocol * {
        types.append(type);
        return new UsbStandIn(seen);
    };
    seams.usb.devices = {usbDevice(0, 0x04B4, 0x1004), usbDevice(1, 0x1FC9, 0x0083), usbDevice(2, 0x1FC9, 0x201E),
                         usbDevice(3, 0x9588, 0x9899), usbDevice(4, 0x1234, 0x5678)};
    DeviceDiscoveryWizard::PortLists lists = seams.lists();
    lists.ftdiDevices = [] { return QStringList{QStringLiteral("A12345")}; };
    DeviceDiscoveryWizard wizard(nullptr, lists);
    wizard.show();
    wizard.next();
    createProbeProtocol = saved;

    // FTDI devices first, then the USB bus in list order.
    EXPECT_EQ(types, (QStringList{"Ruida", "MvkFiber", "Trocen-AWC", "TopWisdom", "JCZFiber"}));
    // Devices are named by list index and bus address; the Mvk card is reached without one.
    EXPECT_EQ(seen, (QStringList{"none", "none", "<1|11>", "<2|12>", "<3|13>"}));
    // A found Mvk card is not opened; every other device is, once.
    EXPECT_EQ(seams.usb.opened, (QVector<quint16>{0x0083, 0x201E, 0x9899, 0x5678}));
    ASSERT_EQ(wizard.results.size(), 5);
    const DiscoveredDevice ftdi = wizard.results.takeFirst();
    EXPECT_EQ(ftdi.port, QStringLiteral("A12345"));
    EXPECT_EQ(ftdi.connectionKind, 1);
    EXPECT_TRUE(ftdi.isDsp);
    EXPECT_EQ(cell(wizard, 0, 2), connectionKindEntry(1)->title);
    wizard.FillResultList();
    EXPECT_EQ(wizard.results.at(0).connectionKind, 10);
    EXPECT_EQ(wizard.results.at(1).description, QStringLiteral("Trocen-AWC"));
    EXPECT_EQ(wizard.results.at(2).description, QStringLiteral("TopWisdom TW")); // with its product string
    EXPECT_EQ(wizard.results.at(2).port, QStringLiteral("<2|12>"));
    EXPECT_EQ(wizard.results.at(3).description, QStringLiteral("JCZFiber (Unknown)"));
    EXPECT_EQ(cell(wizard, 0, 1), QStringLiteral("(Galvo)"));
    EXPECT_EQ(cell(wizard, 1, 1), QStringLiteral("(DSP)"));
    EXPECT_EQ(cell(wizard, 2, 0), QStringLiteral("TopWisdom TW (0mm x 0mm) at <2|12>"));
    EXPECT_EQ(cell(wizard, 2, 2), connectionKindEntry(5)->title);
}

namespace {

// Looks a port's device up only after a pause, as the port's thread does on a busy machine: the
// pause falls between finding the port and its settle second.
class SlowIdentities : public SerialIdentitySource
{
public:
    explicit SlowIdentities(int pauseMs) : pauseMs(pauseMs)
    {
        if (pauseMs > 0)
            SerialIdentitySource::setInstance(this);
    }
    ~SlowIdentities() override { SerialIdentitySource::setInstance(nullptr); }
    void describe(SerialDeviceIdentity &identity) const override
    {
        QThread::msleep(ulong(pauseMs));
        SerialIdentitySource::describe(identity);
    }

private:
    int pauseMs;
};

} // namespace

// The slow row: 600 ms before the settle second went past the probe's 1500 ms wait, so the
// GRBL probe opened only on its retry with DTR raised and the xTool probe not at all.
TEST(DeviceDiscoveryWizard, Ch340PortNotAnsweringAsGrblIsTriedAsXTool)
{
    struct Row { const char *name; int threadPauseMs; };
    for (const Row &r : {Row{"prompt port thread", 0}, Row{"port thread slowed after finding the port", 600}}) {
        SCOPED_TRACE(r.name);
        Seams seams;
        seams.usb.initResult = -1;
        SlowIdentities slow(r.threadPauseMs);
        PtyPair pty;
        ASSERT_TRUE(pty.valid());
        // Silent to the GRBL queries; answers only the xTool ones.
        ScriptedLinePeer peer(pty.master, QByteArray(),
                              {{"M100", "M100 xTool D1\r\n"}, {"$$", "$30=1000\r\nok\r\n"}});
        seams.ports = {port(pty.path, 0x1A86, 0x7523)};
        DeviceDiscoveryWizard wizard(nullptr, seams.lists());
        wizard.show();
        wizard.next();
        ASSERT_EQ(wizard.ui->tvDevices->topLevelItemCount(), 1);
        EXPECT_EQ(cell(wizard, 0, 0), QStringLiteral("xTool D1 (432mm x 406mm) at %1 230400 baud").arg(pty.path));
        const QList<QByteArray> lines = peer.received();
        EXPECT_TRUE(lines.contains("$i"));   // the GRBL probe asked first
        EXPECT_TRUE(lines.contains("M100")); // then the xTool one
        EXPECT_LT(lines.indexOf("$i"), lines.indexOf("M100"));
    }
}

TEST(DeviceDiscoveryWizard, FtdiSerialPortsTryRuidaThenTopWisdomThenGCode)
{
    struct Row { bool ruida, topWisdom; const char *found; bool gcodeAsked; };
    const Row rows[] = {
        {true, false, "Ruida", false},
        {false, true, "TopWisdom", false},
        {false, false, "", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.found);
        Seams seams;
        seams.usb.initResult = -1;
        PtyPair pty;
        ASSERT_TRUE(pty.valid());
        ScriptedLinePeer peer(pty.master, QByteArray(), {});
        seams.ports = {port(pty.path, 0x0403, 0x6001)};
        const auto saved = createProbeProtocol;
        QStringList seen;
        createProbeProtocol = [&](const QString &type) -> Protocol * {
            auto *p = new StartingAs(seen, type == QLatin1String("Ruida") ? r.ruida : r.topWisdom);
            return p;
        };
        DeviceDiscoveryWizard wizard(nullptr, seams.lists());
        wizard.show();
        wizard.next();
        createProbeProtocol = saved;
        if (*r.found) {
            ASSERT_EQ(wizard.results.size(), 1);
            EXPECT_EQ(wizard.results.first().deviceType, QString::fromLatin1(r.found));
            EXPECT_EQ(wizard.results.first().port, pty.path);
        } else {
            EXPECT_TRUE(wizard.results.isEmpty());
        }
        EXPECT_EQ(!peer.received().isEmpty(), r.gcodeAsked);
    }
}

// Two GRBL boards; Cancel is pressed by the first board when the probe's first question comes in.
// The probe already under way ends and is listed, the second port is never opened, and the
// window's own timers kept running meanwhile. The board holds its answer to "$$" until the
// window polled twice since the press: the first of those polls saw Cancel, and the second
// starts only after the first handed it to the scan, so the scan's check after the port meets
// it whatever the threads' speed.
TEST(DeviceDiscoveryWizard, ScanRunsOffTheWindowAndStopsAtCancel)
{
    Seams seams;
    seams.usb.initResult = -1;
    const QMap<QByteArray, QByteArray> grbl{{"", "ok\r\n"},
                                            {"$i", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"},
                                            {"$$", "$30=1000\r\n$130=400\r\n$131=300\r\nok\r\n"}};
    ScriptedProgress progress;
    std::atomic<int> pollsAtCancel{-1};
    PtyPair first, second;
    ASSERT_TRUE(first.valid() && second.valid());
    ScriptedLinePeer firstPeer(first.master, "Grbl 1.1h ['$' for help]", grbl);
    ScriptedLinePeer secondPeer(second.master, "Grbl 1.1h ['$' for help]", grbl);
    firstPeer.setBeforeAnswer("", [&] {
        if (pollsAtCancel.load() < 0) {
            ScriptedProgress::cancelNow();
            pollsAtCancel.store(ScriptedProgress::polls());
        }
        return true;
    });
    firstPeer.setBeforeAnswer("$$", [&] {
        const int pressed = pollsAtCancel.load();
        return pressed >= 0 && ScriptedProgress::polls() >= pressed + 2;
    });
    seams.ports = {port(first.path, 0x1A86, 0x7523), port(second.path, 0x1A86, 0x7523)};
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    DeviceDiscoveryWizard wizard(nullptr, seams.lists());
    wizard.show();
    wizard.next();
    EXPECT_EQ(progress.record().made, 1);
    EXPECT_TRUE(progress.record().options.cancellable);
    ASSERT_GE(pollsAtCancel.load(), 0) << "the first board was never asked";
    EXPECT_TRUE(firstPeer.received().contains("$$")) << "the probe under way was cut short";
    EXPECT_GT(ticks, 0) << "the window froze during the scan";
    ASSERT_EQ(wizard.results.size(), 1);
    EXPECT_EQ(wizard.results.first().port, first.path);
    EXPECT_TRUE(secondPeer.received().isEmpty());
    EXPECT_TRUE(wizard.isEnabled());
    EXPECT_EQ(wizard.ui->tvDevices->topLevelItemCount(), 1);
}
