// The network bridge search: its readers, the sweep against in-test bridges on loopback
// addresses, the pages and the callers.
#include "BridgeDiscoveryWizard.h"
#include "BridgeScanReaders.h"
#include "ui_BridgeDiscoveryWizard.h"

#include "BridgeRelayPeer.h"
#include "ConnectionKind.h"
#include "ConnectionKinds.h"
#include "DeviceProbes.h"
#include "DeviceProfile.h"
#include "DeviceSettingsDialog.h"
#include "DevicesDialog.h"
#include "DialogScript.h"
#include "DspDescriptors.h"
#include "NetworkNeighbours.h"
#include "NewDeviceWizard.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol_Dummy.h"
#include "RuidaMagicTable.h"
#include "RuidaTestPeer.h"
#include "WaitFor.h"
#include "ui_DeviceSettingsDialog.h"
#include "ui_DevicesDialog.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <atomic>

#include <gtest/gtest.h>

TEST(BridgeScanReaders, DefaultGateway)
{
    struct Row { const char *report; bool found; const char *address; };
    const Row rows[] = {
        {"   Default Gateway . . . . . . . . . : fe80::1%12\n"
         "   Default Gateway . . . . . . . . . : 192.168.1.1\n", true, "192.168.1.1"},
        {"Default Gateway . . : 0.0.0.0\nDefault Gateway . . : 10.0.0.1\n", false, ""},
        {"Default Gateway . . : 255.255.255.255\n", false, ""},
        {"Default Gateway . . : 999.1.1.1\nDefault Gateway . . : 10.0.0.1\n", false, ""},
        {"Default gateway . . : 10.0.0.1\n", false, ""}, // the label is matched exactly
        {"IPv4 Address . . : 10.0.0.5\n", false, ""},
        {"", false, ""},
    };
    for (const Row &r : rows) {
        // 7 is a marker: a failed read must leave the output argument as it was.
        quint32 address = 7;
        EXPECT_EQ(BridgeScanReaders::gatewayFromReport(r.report, address), r.found) << r.report;
        if (r.found)
            EXPECT_EQ(QHostAddress(address).toString(), QString::fromLatin1(r.address));
        else
            EXPECT_EQ(address, 7u) << r.report;
    }
}

TEST(BridgeScanReaders, NeighbourTable)
{
    // Dashes, colons and either letter case are accepted in the hardware address. The interface
    // line and the incomplete entry drop out, as no hardware address follows theirs; the broadcast
    // entry stays in the list.
    const QByteArray table = "Interface: 192.168.1.5 --- 0xb\n"
                             "  Internet Address      Physical Address      Type\n"
                             "  192.168.1.1           00-11-22-AA-bb-cc     dynamic\n"
                             "  192.168.1.7           00:11:22:33:44:55     dynamic\n"
                             "  192.168.1.255         ff-ff-ff-ff-ff-ff     static\n"
                             "  192.168.1.9           (incomplete)\n";
    EXPECT_EQ(BridgeScanReaders::neighbourAddresses(table),
              (QStringList{"192.168.1.1", "192.168.1.7", "192.168.1.255"}));
    EXPECT_TRUE(BridgeScanReaders::neighbourAddresses(QByteArray()).isEmpty());
}

TEST(NetworkNeighbours, KernelTables)
{
    // The kernel writes addresses as hex with the first octet lowest: 0101A8C0 is read from the
    // right as C0 A8 01 01, or 192.168.1.1. A default route needs a zero destination and a
    // gateway, so the first eth0 row and the wlan0 row do not count, and the short last row is
    // skipped.
    const QByteArray route = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                             "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
                             "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\n"
                             "wlan0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n"
                             "bad\t00000000\tzz\n";
    EXPECT_EQ(NetworkNeighbours::defaultGateways(route), (QStringList{"192.168.1.1"}));
    // Forty characters end inside the heading line, so there is no row to read.
    EXPECT_TRUE(NetworkNeighbours::defaultGateways(route.left(40)).isEmpty());

    // The second row has zero flags and an empty hardware address, and the third does not start
    // with an address. Only the first is a neighbour.
    const QByteArray arp = "IP address       HW type     Flags       HW address            Mask     Device\n"
                           "192.168.1.1      0x1         0x2         00:11:22:33:44:55     *        eth0\n"
                           "192.168.1.9      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                           "not-an-address   0x1         0x2         00:11:22:33:44:66     *        eth0\n";
    const auto entries = NetworkNeighbours::neighbours(arp);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().first, QStringLiteral("192.168.1.1"));
    // What the platform reports reads back to the same addresses.
    QByteArray report;
    for (const auto &e : entries)
        report += "  " + e.first.toLatin1() + "  " + e.second.toLatin1() + "  dynamic\n";
    EXPECT_EQ(BridgeScanReaders::neighbourAddresses(report), QStringList{"192.168.1.1"});
}

TEST(NetworkNeighbours, PingTakesOnlyAnAddress)
{
    // An option, shell text, an empty string and an IPv6 address are all refused. Refusal still
    // returns a process object, without a program and not started, so the caller has something to
    // own and delete.
    for (const char *text : {"-f", "127.0.0.1; true", "", "::1"}) {
        std::unique_ptr<QProcess> p(NetworkNeighbours::startPing(QString::fromLatin1(text)));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->state(), QProcess::NotRunning) << text;
        EXPECT_TRUE(p->program().isEmpty()) << text;
    }
}

namespace {

// Sources that name only loopback addresses, and a ping that is never started.
class LoopbackScan : public testing::Test
{
protected:
    void SetUp() override
    {
        registerConnectionKinds();
        dspDeviceTypeCount();
        seams.useInterfaces = false;
        seams.gatewaySource = [] { return QByteArray("Default Gateway . . . : 127.0.0.1\n"); };
        // The table is read through the fixture at each call, so a test may fill it after SetUp()
        // and still have its rows seen.
        seams.neighbourSource = [this] { return table; };
        // An unstarted process is not running, so it does not hold a place among the pings under
        // way, and the sweep goes through without waiting.
        seams.startPing = [this](const QString &address) {
            pinged.append(address);
            return new QProcess;
        };
        seams.bridgePort = port;
        // A bridge that listens answers within it on any load; nothing else is waited out (a
        // loopback address with no listener refuses at once).
        seams.testTimeoutMs = 20000;
    }
    // Runs scan steps until the scan ends by itself.
    static bool runToEnd(BridgeDiscoveryWizard &w, int limitMs = 90000)
    {
        // The steps are called directly to save time. A scanTimerId of 0 marks the end of the
        // scan; until then qWait() runs the event loop, which sockets and timers need to make
        // progress. The time limit turns a stuck scan into a failed test.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            w.scanStep();
            if (w.scanTimerId == 0)
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    static QString cell(BridgeDiscoveryWizard &w, int row, int column)
    {
        return w.ui->tvDevices->topLevelItem(row)->text(column);
    }

    QByteArray table;
    QStringList pinged;
    // One port serves every bridge in a test, because the bridges differ by loopback address.
    const quint16 port = BridgeRelayPeer::freePort();
    BridgeDiscoveryWizard::Seams seams;
};

} // namespace

TEST_F(LoopbackScan, BridgesAreFoundWithAndWithoutController)
{
    const uint8_t magic = ruidaMagicCandidate(0);
    RuidaTestPeer ruida(0, magic);
    ruida.setMemory(0x057E, 0x65000000);
    // Micrometres: 600000 and 400000 become the "600mm x 400mm" expected in the device row below.
    ruida.setMemory(0x0026, 600000); // µm
    ruida.setMemory(0x0036, 400000);
    ruida.start();
    // The controller peer is started first because the relay needs its bound port. It is also
    // declared first, so it outlives the relay that sends to it.
    BridgeRelayPeer withLaser("127.0.0.1", port, ruida.boundPort());
    BridgeRelayPeer alone("127.0.0.2", port, 0);
    ASSERT_TRUE(withLaser.listening);
    ASSERT_TRUE(alone.listening);
    table = "Interface: 127.0.0.1 --- 0x1\n"
            "  Internet Address      Physical Address      Type\n"
            "  127.0.0.1   00-11-22-33-44-55   dynamic\n"
            "  127.0.0.2   00:11:22:33:44:66   dynamic\n"
            "  127.0.0.3   00:11:22:33:44:77   dynamic\n"; // nothing listens: purged

    BridgeDiscoveryWizard w(nullptr, seams);
    w.show();
    EXPECT_FALSE(w.button(QWizard::FinishButton)->isVisible());
    w.next();
    EXPECT_FALSE(w.button(QWizard::FinishButton)->isVisible());
    w.next();
    ASSERT_EQ(w.currentId(), 2);
    // Checked before any step is run by hand: the list holds a placeholder row until the scan has
    // something to show.
    EXPECT_EQ(w.ui->tvDevices->topLevelItem(0)->text(0), QStringLiteral("Checking found devices..."));
    EXPECT_EQ(w.ui->pbProgress->maximum(), 512);
    ASSERT_TRUE(runToEnd(w));
    EXPECT_EQ(w.ui->lblScanStatus->text(), QStringLiteral("Network scan complete."));
    EXPECT_EQ(w.ui->pbProgress->value(), 512);
    // Every host of 127.0.0.0/24, and only those.
    ASSERT_EQ(pinged.size(), 256);
    EXPECT_EQ(pinged.first(), QStringLiteral("127.0.0.0"));
    EXPECT_EQ(pinged.last(), QStringLiteral("127.0.0.255"));
    EXPECT_TRUE(w.tests.isEmpty());
    EXPECT_EQ(w.testedAddresses.size(), 3);

    ASSERT_EQ(w.ui->tvDevices->topLevelItemCount(), 2);
    // The bridges may answer in either order, so each row is joined into one string and looked up
    // instead of being compared by position.
    QStringList rows;
    for (int r = 0; r < 2; ++r)
        rows << cell(w, r, 2) + QLatin1Char('|') + cell(w, r, 0) + QLatin1Char('|') + cell(w, r, 1);
    const QString bridge = connectionKindEntry(4)->title;
    EXPECT_TRUE(rows.contains(QStringLiteral("127.0.0.1|Ruida 644XG (600mm x 400mm)|") + bridge)) << qPrintable(rows.join(", "));
    EXPECT_TRUE(rows.contains(QStringLiteral("127.0.0.2|No Laser Connected|") + bridge)) << qPrintable(rows.join(", "));

    // A row with a laser offers Add Device; one without leads on to the page about it.
    for (int r = 0; r < 2; ++r) {
        w.ui->tvDevices->clearSelection();
        w.ui->tvDevices->topLevelItem(r)->setSelected(true);
        // List rows and foundDevices share their index. A width above zero is what tells a bridge
        // with a laser from one without.
        const bool laser = w.foundDevices.at(r).width > 0;
        EXPECT_EQ(w.button(QWizard::FinishButton)->isVisible(), laser);
        if (laser)
            EXPECT_EQ(w.buttonText(QWizard::FinishButton), QStringLiteral("Add Device"));
        else
            EXPECT_EQ(w.buttonText(QWizard::NextButton), QStringLiteral("Continue"));
    }
    w.next();
    EXPECT_EQ(w.currentId(), 3);
    EXPECT_EQ(w.scanTimerId, 0);
    EXPECT_TRUE(w.ui->wizardPage_Devs->isFinalPage());
    // Back on the scanning page the scan starts again from host 0.
    w.back();
    EXPECT_EQ(w.currentId(), 2);
    EXPECT_EQ(w.pingsStarted, 0);
    EXPECT_TRUE(w.foundDevices.isEmpty());
    EXPECT_EQ(w.ui->tvDevices->topLevelItem(0)->text(0), QStringLiteral("Checking found devices..."));
}

TEST_F(LoopbackScan, NothingFound)
{
    table = "  127.0.0.4   00:11:22:33:44:88   dynamic\n";
    BridgeDiscoveryWizard w(nullptr, seams);
    // Select mode opens straight on the scanning page, so no next() is needed before the check for
    // page 2.
    w.setSelectMode(true);
    w.show();
    ASSERT_EQ(w.currentId(), 2);
    ASSERT_TRUE(runToEnd(w));
    // The one row left is a message, not a device, so neither Next nor Finish may be offered for
    // it.
    ASSERT_EQ(w.ui->tvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(w.ui->tvDevices->topLevelItem(0)->text(0), QStringLiteral("No Zentrel Bridge devices found."));
    EXPECT_FALSE(w.button(QWizard::NextButton)->isEnabled());
    EXPECT_FALSE(w.button(QWizard::FinishButton)->isVisible());
}

TEST_F(LoopbackScan, SelectModeTakesABridgeWithoutLaser)
{
    BridgeRelayPeer alone("127.0.0.2", port, 0);
    ASSERT_TRUE(alone.listening);
    table = "  127.0.0.2   00:11:22:33:44:66   dynamic\n";
    DeviceSettingsDialog d;
    // The hook stands in for running the wizard modally. The seams go in before show(), which
    // enters the scanning page, so that the scan uses the loopback sources from its start.
    d.runBridgeSearch = [this](BridgeDiscoveryWizard &w) {
        w.setSeams(seams);
        w.show();
        EXPECT_EQ(w.currentId(), 2);
        EXPECT_TRUE(runToEnd(w));
        EXPECT_EQ(w.buttonText(QWizard::FinishButton), QStringLiteral("Select Device"));
        // Finish is offered although the bridge has no laser and the test selected no row. The
        // dialog then takes the address from the accepted wizard.
        EXPECT_TRUE(w.button(QWizard::FinishButton)->isVisible());
        w.button(QWizard::FinishButton)->click();
        return w.result();
    };
    d.form()->pbBridgeScan->click();
    EXPECT_EQ(d.form()->tbIPAddress->text(), QStringLiteral("127.0.0.2"));
}

TEST(BridgeCallers, DeviceManagerMakesABridgeDevice)
{
    registerConnectionKinds();
    dspDeviceTypeCount();
    Prefs prefs;
    Prefs *saved = GlobalPrefs;
    // The global is swapped for the test. The inner block makes sure the dialog is gone before the
    // old pointer returns.
    GlobalPrefs = &prefs;
    {
        DevicesDialog d(&prefs);
        EXPECT_TRUE(d.form()->pbBridge->isEnabled());
        // Fills in the result as if a bridge with a laser had been chosen, so no scan is needed.
        d.runBridgeSearch = [](BridgeDiscoveryWizard &w) {
            w.resultType = QStringLiteral("Ruida");
            w.resultAddress = QStringLiteral("127.0.0.9");
            w.resultWidth = 600;
            w.resultHeight = 400;
            w.resultLabel = QStringLiteral("Ruida 644XG");
            return int(QDialog::Accepted);
        };
        // Stays -1 if the device wizard is never run, which the check after the click would show.
        int startedAt = -1;
        d.runWizard = [&](NewDeviceWizard &w) {
            startedAt = w.startId();
            EXPECT_FALSE(w.applyTypeOrigin);
            w.show();
            // The guard ends the loop after ten clicks, so a page that refuses Next fails the test
            // instead of hanging it.
            for (int guard = 0; guard < 10 && w.currentId() != NewDeviceWizard::Page_Summary; ++guard)
                w.button(QWizard::NextButton)->click();
            w.button(QWizard::FinishButton)->click();
            return w.result();
        };
        d.form()->pbBridge->click();
        EXPECT_EQ(startedAt, NewDeviceWizard::Page_Name);
        ASSERT_EQ(d.workingList.size(), 1);
        const DeviceProfile *p = d.workingList.first();
        EXPECT_EQ(p->Name, QStringLiteral("Ruida"));
        EXPECT_EQ(p->connectionKind, 4);
        EXPECT_EQ(p->Info, QStringLiteral("127.0.0.9"));
        EXPECT_FLOAT_EQ(p->Width, 600.0f);
        EXPECT_TRUE(p->MirrorY);

        // A cancelled search, or one finished without a chosen bridge, adds nothing.
        d.runBridgeSearch = [](BridgeDiscoveryWizard &) { return int(QDialog::Rejected); };
        d.form()->pbBridge->click();
        // Accepted alone is not enough: the result fields are left unfilled here, and the list
        // must stay at one device.
        d.runBridgeSearch = [](BridgeDiscoveryWizard &) { return int(QDialog::Accepted); };
        d.form()->pbBridge->click();
        EXPECT_EQ(d.workingList.size(), 1);
    }
    GlobalPrefs = saved;
}

TEST(BridgeCallers, SetupPageOpensTheBridgeAddress)
{
    QUrl opened;
    BridgeDiscoveryWizard::Seams seams;
    // The address is caught here, so no browser is started. It is compared with the wizard's own
    // setting instead of a copy in the test.
    seams.openUrl = [&](const QUrl &url) { opened = url; };
    BridgeDiscoveryWizard w(nullptr, seams);
    w.ui->pbLaunchConfig->click();
    EXPECT_EQ(opened, w.seams().setupAddress);
}

TEST_F(LoopbackScan, AtMostTenTestsAndEachAddressOnce)
{
    for (int host = 10; host <= 20; ++host) // nothing listens on any of them
        table += "  127.0.0." + QByteArray::number(host) + "   00:11:22:33:44:" + QByteArray::number(host) + "   dynamic\n";
    BridgeDiscoveryWizard w(nullptr, seams);
    w.probeArpTable();
    // Refused tests may already be purged; only ten were started in this read.
    EXPECT_EQ(w.testedAddresses.size(), 10);
    EXPECT_FALSE(w.testedAddresses.contains(QStringLiteral("127.0.0.20")));
    EXPECT_FALSE(w.probeQuiet);
    QElapsedTimer timer;
    timer.start();
    // Each further read clears ended tests and starts what was left over. probeQuiet turns true
    // only when a read finds nothing new to start and nothing still under way.
    while (!w.probeQuiet && timer.elapsed() < 30000) {
        QTest::qWait(50);
        w.probeArpTable();
    }
    EXPECT_TRUE(w.probeQuiet);
    EXPECT_TRUE(w.tests.isEmpty());
    EXPECT_TRUE(w.foundDevices.isEmpty());
    EXPECT_EQ(w.testedAddresses.size(), 11);
    // removeDuplicates() returns how many entries it removed, so 0 means no address was tested
    // twice.
    EXPECT_EQ(w.testedAddresses.removeDuplicates(), 0);
}

// The sweep keeps at most 40 pings running: pings that do not end fill that in four steps of ten
// passes and a fifth step starts none; one that ends makes room for exactly one more.
TEST_F(LoopbackScan, AtMostFortyPingsRunAtOnce)
{
    seams.startPing = [this](const QString &address) {
        pinged.append(address);
        // Runs until its input is closed.
        auto *p = new QProcess;
        // cat without arguments waits on its input, which keeps the process running. Waiting for
        // the start makes sure it counts as running before the next ping is considered.
        p->start(QStringLiteral("cat"), QStringList());
        p->waitForStarted(5000);
        return p;
    };
    BridgeDiscoveryWizard w(nullptr, seams);
    const struct
    {
        int steps;
        int pinged;
    } rows[] = {{1, 10}, {3, 30}, {4, 40}, {5, 40}, {8, 40}};
    // Steps add up across the rows: the row for 8 runs only steps 6 to 8 on top of the earlier
    // ones.
    int steps = 0;
    for (const auto &r : rows) {
        while (steps < r.steps) {
            w.scanStep();
            ++steps;
        }
        EXPECT_EQ(pinged.size(), r.pinged) << "after " << r.steps << " steps";
    }
    ASSERT_EQ(w.pingProcesses.size(), 40);
    ASSERT_EQ(w.pingProcesses.first()->state(), QProcess::Running);
    // Closing the input gives cat its end of file, so exactly one ping ends. The next step drops
    // it and starts the 41st, leaving 40 in the list.
    w.pingProcesses.first()->closeWriteChannel();
    ASSERT_TRUE(w.pingProcesses.first()->waitForFinished(5000));
    w.scanStep();
    EXPECT_EQ(pinged.size(), 41);
    EXPECT_EQ(w.pingProcesses.size(), 40);
}

namespace {

// A controller behind the bridge that answers only once the GUI thread's timer ticked (or
// after 5 s, as no controller then).
class AnswersAfterAGuiTick : public Protocol_Dummy
{
public:
    explicit AnswersAfterAGuiTick(std::atomic<bool> *ticked) : ticked(ticked) {}
    bool Start() override
    {
        // Blocks the calling thread. Called on the GUI thread it would also stop the timer that
        // sets the flag, so it could only run out of time and return false.
        return waitUntil([this] { return ticked->load(); }, 30000);
    }
    // Set on the GUI thread and read on the probing thread, hence atomic. It belongs to the test,
    // which must keep it alive while a probe may run.
    std::atomic<bool> *ticked;
};

} // namespace

// The controller question runs on a thread of its own: the scan steps and the window's timers
// go on meanwhile, and the answer shows in a later step.
TEST_F(LoopbackScan, TheControllerBehindABridgeIsAskedOffTheGuiThread)
{
    // No controller port is given: the replaced protocol factory decides the answer, not the
    // relay.
    BridgeRelayPeer bridge("127.0.0.1", port, 0);
    ASSERT_TRUE(bridge.listening);
    table = "  127.0.0.1   00:11:22:33:44:55   dynamic\n";
    std::atomic<bool> ticked{false};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    const auto saved = createProbeProtocol;
    createProbeProtocol = [&](const QString &) -> Protocol * { return new AnswersAfterAGuiTick(&ticked); };
    BridgeDiscoveryWizard w(nullptr, seams);
    w.setSelectMode(true);
    w.show();
    tick.start(10);
    const bool ended = runToEnd(w);
    // Put back before the first ASSERT, which would leave the function early and keep a factory
    // that refers to dead locals.
    createProbeProtocol = saved;
    ASSERT_TRUE(ended);
    ASSERT_EQ(w.foundDevices.size(), 1);
    EXPECT_EQ(w.foundDevices.first().address, QStringLiteral("127.0.0.1"));
    // The type is known only if Start() returned true, which needs a timer tick during the wait.
    EXPECT_EQ(w.foundDevices.first().type, QStringLiteral("Ruida")) << "the window froze while the bridge was asked";
    EXPECT_TRUE(w.probes.isEmpty());
}
