// The Laser window's port box for devices reached through FTDI's driver and through libusb, as
// the user switches devices in the device box: the attached devices come from drivers that exist
// only in the test, and nothing of the last device's list stays behind. And for a GRBL controller
// on a pseudo-terminal: the port the user picks in the list is the one connected.
#include "LayerWindowFixture.h"

#include "DeviceWindowFixture.h"
#include "GrblResponder.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "SerialPortInfo.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include "ConnectionKind.h"
#include "ConsoleWidget.h"
#include "LaserStatus.h"
#include "ConnectionKinds.h"
#include "Connection_LibUSB.h"
#include "DeviceProfile.h"
#include "DeviceSession.h"
#include "FakeJobProtocol.h"
#include "FtdiDriver.h"
#include "LaserPanel.h"
#include "Prefs.h"
#include "ProtocolDescriptor.h"
#include "StatusLabel.h"
#include "QDeviceComboBox.h"
#include "UsbAccess.h"
#include "connection/UsbFakes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <pty.h>
#include <unistd.h>

namespace {

constexpr quint16 Vendor = 0x1FC9;
constexpr quint16 Product = 0x0085;

// A device of one USB id that picks no port itself; on libusb it allows its id, as a DSP
// controller's protocol does.
class PortBoxMachine : public FakeJobProtocol
{
public:
    bool GetUSBIds(QVector<int> &ids) override
    {
        ids.append(int((quint32(Vendor) << 16) | Product));
        return true;
    }
    bool FindsPortItself() override { return false; }
    void SetConnection(Connection *c) override
    {
        connection = c;
        if (auto *usb = qobject_cast<Connection_LibUSB *>(c))
            usb->SetPortName(QStringLiteral("%1:%2").arg(Product).arg(Vendor));
    }
};

const ProtocolDescriptor portBoxMachineType(QStringLiteral("Port Box Machine"), QString(), 0, 1,
                                            []() -> Protocol * { return new PortBoxMachine; });

class PortBoxWindowTest : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        FtdiDriver::setInstance(&ftdi);
        UsbAccess::setInstance(&usb);
        registerConnectionKinds();
        ASSERT_EQ(openpty(&master, &slave, ptyName, nullptr, nullptr), 0);
        // The serial device's stored port is a pseudo-terminal: an entry no other list has. Named
        // by a link of this test's own, which no port exclusion left by another test can name.
        ASSERT_TRUE(dir.isValid());
        ptyLink = dir.filePath(QStringLiteral("ttyLaser"));
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(ptyName), ptyLink));
        add(QStringLiteral("Serial laser"), QStringLiteral("Serial"))->SetString("CommPort", ptyLink);
        add(QStringLiteral("FTDI laser"), QStringLiteral("CDM"));
        add(QStringLiteral("USB laser"), QStringLiteral("LibUSB"));
        add(QStringLiteral("Network laser"), QStringLiteral("TCP"));
        child<QDeviceComboBox>("cbDeviceList")->reload(GlobalPrefs, nullptr);
    }
    void TearDown() override
    {
        // The window keeps its preferences: the devices of this test leave with it.
        for (DeviceProfile *profile : qAsConst(added)) {
            GlobalPrefs->deviceList.removeAll(profile);
            if (CurrentDevice == profile)
                window->laserPanel()->device().releaseDevice();
        }
        LayerWindowTest::TearDown();
        qDeleteAll(added);
        FtdiDriver::setInstance(nullptr);
        UsbAccess::setInstance(nullptr);
        close(slave);
        close(master);
    }
    DeviceProfile *add(const QString &display, const QString &kind)
    {
        auto *profile = new DeviceProfile;
        profile->Name = QStringLiteral("Port Box Machine");
        profile->DisplayName = display;
        profile->connectionKind = connectionKindByName(kind)->id;
        profile->Info = QStringLiteral("127.0.0.1");
        profile->HomeOnStartup = false;
        GlobalPrefs->deviceList.append(profile);
        added.append(profile);
        return profile;
    }
    // Chooses this test's device in the device box as the user does.
    void choose(const QString &display)
    {
        auto *devices = child<QDeviceComboBox>("cbDeviceList");
        int index = -1;
        for (DeviceProfile *profile : qAsConst(added))
            if (profile->DisplayName == display)
                index = devices->findData(GlobalPrefs->deviceList.indexOf(profile));
        ASSERT_GE(index, 0) << display.toStdString();
        devices->setCurrentIndex(index);
        ASSERT_EQ(CurrentDevice ? CurrentDevice->DisplayName : QString(), display);
    }
    QStringList texts()
    {
        QStringList out;
        auto *ports = child<QComboBox>("cbSerialPort");
        for (int i = 0; i < ports->count(); ++i)
            out << ports->itemText(i);
        return out;
    }
    QStringList data()
    {
        QStringList out;
        auto *ports = child<QComboBox>("cbSerialPort");
        for (int i = 0; i < ports->count(); ++i)
            out << ports->itemData(i).toString();
        return out;
    }

    FakeFtdi ftdi;
    FakeUsb usb;
    int master = -1;
    int slave = -1;
    char ptyName[256] = {};
    QTemporaryDir dir;
    QString ptyLink;
    QVector<DeviceProfile *> added;
};

} // namespace

TEST_F(PortBoxWindowTest, FtdiDevicesListTheirSerialNumbersInPlaceOfTheSerialPorts)
{
    ftdi.devices = {{0x04036001, "A9XK3LQ", {}, {}}, {0x04036001, "FT77Z01", {}, {}}};
    choose(QStringLiteral("Serial laser"));
    ASSERT_TRUE(texts().contains(ptyLink)) << texts().join(' ').toStdString();

    choose(QStringLiteral("FTDI laser"));
    EXPECT_EQ(texts(), (QStringList{"(Choose)", "A9XK3LQ", "FT77Z01"}));
    EXPECT_EQ(data(), (QStringList{"(Choose)", "A9XK3LQ", "FT77Z01"}));
    EXPECT_TRUE(child<QComboBox>("cbSerialPort")->isVisibleTo(window.get()));

    // The choice is kept for the device and survives a refresh.
    auto *ports = child<QComboBox>("cbSerialPort");
    ports->setCurrentIndex(2);
    QString stored;
    EXPECT_TRUE(CurrentDevice->GetString("CommPort", stored));
    EXPECT_EQ(stored, QStringLiteral("FT77Z01"));
    window->on_cbSerialPort_popupShown();
    EXPECT_EQ(ports->currentText(), QStringLiteral("FT77Z01"));
}

// A libusb list starts with "(Auto)" even for a device that picks no port itself.
TEST_F(PortBoxWindowTest, LibusbDevicesListAutoAndTheirPortNumbers)
{
    UsbDeviceRecord first;
    first.index = 0;
    first.vendorId = Vendor;
    first.productId = Product;
    first.busAddress = 5;
    UsbDeviceRecord other = first;
    other.index = 1;
    other.vendorId = 0x0403; // another maker's device is not this one's
    other.busAddress = 6;
    UsbDeviceRecord second = first;
    second.index = 2;
    second.busAddress = 9;
    usb.devices = {first, other, second};
    usb.claimResult = -1; // the device does not open; which one was asked for is what counts

    choose(QStringLiteral("Serial laser"));
    choose(QStringLiteral("USB laser"));
    EXPECT_EQ(texts(), (QStringList{"(Auto)", "PORT #:0", "PORT #:2"}));
    EXPECT_EQ(data(), (QStringList{"(Auto)", "<0|5>", "<2|9>"}));

    // Choosing the second port opens that one, at once.
    child<QComboBox>("cbSerialPort")->setCurrentIndex(2);
    Connection *connection = window->laserPanel()->device().connection();
    ASSERT_NE(connection, nullptr);
    connection->Open(100);
    EXPECT_EQ(usb.openedAddress, 9);
    window->on_cbSerialPort_popupShown();
    EXPECT_EQ(child<QComboBox>("cbSerialPort")->currentText(), QStringLiteral("PORT #:2"));
}

TEST_F(PortBoxWindowTest, ANetworkDeviceHidesTheBox)
{
    choose(QStringLiteral("FTDI laser"));
    choose(QStringLiteral("Network laser"));
    EXPECT_FALSE(child<QComboBox>("cbSerialPort")->isVisibleTo(window.get()));
}

namespace {

// A GRBL controller on a pseudo-terminal, stored as its device's port; the machine's own serial
// ports are left out of the list, so that only the pseudo-terminal can be chosen.
class GrblPortBoxWindow : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        ASSERT_TRUE(pty.valid());
        QStringList systemPorts;
        for (const SerialPortInfo &p : SerialPortInfo::availablePorts())
            systemPorts << p.portName;
        Connection_Serial::SetPortExclusion(QString(), systemPorts);
        grbl.start();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window->laserPanel()->device().releaseDevice();
        grbl.stop();
        DeviceWindowTest::TearDown();
        Connection_Serial::SetPortExclusion(QString(), QStringList());
    }
    // The controller answered the connect query and the stream thread is idle.
    static bool connectedAndIdle()
    {
        auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        return g && g->IsConnected() && !g->IsBusy() && g->streamThread && g->streamThread->connectProbeStage == 2
               && g->streamThread->state == Protocol_GCode_Thread::Ready;
    }
    // The GRBL device on the pseudo-terminal, chosen in the device box and connected.
    void chooseThePtyController()
    {
        ptyProfile = addDevice(QStringLiteral("GRBL"), QStringLiteral("Pty GRBL"), 0);
        ptyProfile->SetString("CommPort", pty.path);
        ASSERT_TRUE(chooseDevice(QStringLiteral("Pty GRBL")));
        ASSERT_TRUE(waitFor(connectedAndIdle));
    }
    // Opens the port list, which refills it, and picks the entry as a user does: onto it with
    // the arrow keys, then Return.
    void pick(const QString &text)
    {
        auto *ports = child<QComboBox>("cbSerialPort");
        ports->showPopup();
        ASSERT_TRUE(ports->view()->isVisible());
        const int index = ports->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        ports->view()->setCurrentIndex(ports->model()->index(index, 0));
        QTest::keyClick(ports->view(), Qt::Key_Return);
        ASSERT_FALSE(ports->view()->isVisible());
    }

    PtyPair pty;
    GrblResponder grbl{pty.master, 128};
    DeviceProfile *ptyProfile = nullptr;
};

} // namespace

// "(Choose)" lets the controller go; choosing the port again in the list connects it at once
// (opening the list once put the stored port back in the box, so that choosing it changed
// nothing: no connect, and Home went nowhere without a word).
TEST_F(GrblPortBoxWindow, ThePortChosenAgainAfterChooseConnects)
{
    ASSERT_NO_FATAL_FAILURE(chooseThePtyController());
    DeviceProfile *profile = ptyProfile;
    auto *ports = child<QComboBox>("cbSerialPort");
    ASSERT_EQ(ports->currentText(), pty.path);

    pick(QStringLiteral("(Choose)"));
    EXPECT_EQ(ports->currentText(), QStringLiteral("(Choose)"));
    ASSERT_TRUE(waitFor([] { return CurrentProtocol && !CurrentProtocol->CanSend(); }));
    QString stored;
    EXPECT_TRUE(profile->GetString("CommPort", stored));
    EXPECT_EQ(stored, pty.path) << "no choice: the stored port stays for the next time";

    // Opened again, the list still shows what the device is on.
    const int probes = grbl.buildInfoQueries;
    ports->showPopup();
    EXPECT_EQ(ports->currentText(), QStringLiteral("(Choose)"));
    ports->hidePopup();

    pick(pty.path);
    EXPECT_EQ(ports->currentText(), pty.path);
    ASSERT_TRUE(waitFor(connectedAndIdle)) << "the chosen port connects";
    EXPECT_GT(grbl.buildInfoQueries, probes) << "the controller was asked who it is";

    grbl.resetJob();
    auto *home = child<QPushButton>("pbHome");
    ASSERT_TRUE(home->isVisible() && home->isEnabled());
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains("$H"); })) << "Home reaches the controller";
}

// A controller that vanishes while idle is said in the status line and the console, once, with
// the way back: a pseudo-terminal is never looked for again, so only the port box reconnects.
// Before, only the log said so and the Laser dock read "Disconnected" without a word.
TEST_F(GrblPortBoxWindow, AControllerThatVanishesIsSaidOnceWithTheWayBack)
{
    ASSERT_NO_FATAL_FAILURE(chooseThePtyController());
    auto *status = child<QLabel>("messageLabel");
    auto *console = window->findChild<ConsoleWidget *>();
    ASSERT_TRUE(console);

    grbl.stop();
    pty.closeMaster();
    const QString wayBack = QStringLiteral("Laser lost: choose its port in the port box.");
    ASSERT_TRUE(waitFor([&] { return status->text().startsWith(wayBack); })) << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(pty.path)) << status->text().toStdString();
    // Once the window reads the controller as gone, the loss has been told and nothing more comes.
    ASSERT_TRUE(waitFor([] { return CurrentProtocol && !CurrentProtocol->IsConnected(); }));
    auto *state = window->findChild<LaserStatus *>(QStringLiteral("lsLaserStatus"));
    ASSERT_TRUE(state);
    auto *stateLine = state->findChild<QLabel *>(QStringLiteral("lblStatus"));
    ASSERT_TRUE(stateLine);
    ASSERT_TRUE(waitFor([&] {
        return stateLine->text().startsWith(QStringLiteral("Disconnected"));
    }));
    EXPECT_EQ(console->consoleText()->toPlainText().count(wayBack), 1) << console->consoleText()->toPlainText().toStdString();
}

namespace {

// The port under a long lasting name, as a USB adapter has one under /dev/serial/by-id, that
// the test points at another pseudo-terminal when the controller comes back.
class GrblLinkedPortWindow : public GrblPortBoxWindow
{
protected:
    void SetUp() override
    {
        GrblPortBoxWindow::SetUp();
        ASSERT_TRUE(links.isValid());
        link = links.filePath(QStringLiteral("usb-1a86_USB_Serial_CH340_Laser_Controller_A10B2C3D-if00-port0"));
        pointLinkAt(pty.path);
    }
    void pointLinkAt(const QString &target)
    {
        const QString fresh = links.filePath(QStringLiteral("next"));
        QFile::remove(fresh);
        ASSERT_TRUE(QFile::link(target, fresh));
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()), 0);
    }
    void chooseTheLinkedController()
    {
        ptyProfile = addDevice(QStringLiteral("GRBL"), QStringLiteral("Linked GRBL"), 0);
        ptyProfile->SetString("CommPort", link);
        ASSERT_TRUE(chooseDevice(QStringLiteral("Linked GRBL")));
        ASSERT_TRUE(waitFor(connectedAndIdle));
        ASSERT_EQ(child<QComboBox>("cbSerialPort")->currentText(), link);
    }

    QTemporaryDir links;
    QString link;
};

} // namespace

// The loss names the port box as the way back, and the port box is it: picking the port it
// already shows connects again. (It did nothing: the entry was current, so no change came, and
// only "(Choose)" and then the port connected.) On a laptop's screen the status line still shows
// the way back whole with a long port name; the name follows it.
TEST_F(GrblLinkedPortWindow, PickingTheShownPortAfterALossConnectsAgain)
{
    window->resize(1366, 768);
    ASSERT_NO_FATAL_FAILURE(chooseTheLinkedController());
    ASSERT_EQ(window->width(), 1366);
    auto *ports = child<QComboBox>("cbSerialPort");

    // While connected the same pick leaves the controller alone.
    // (A connect makes the device anew, the old one deleted, before the pick returns.)
    QPointer<Protocol> connected(CurrentProtocol);
    pick(link);
    EXPECT_TRUE(connected && CurrentProtocol == connected.data()) << "a working connection was made anew";
    EXPECT_TRUE(connectedAndIdle());

    grbl.stop();
    pty.closeMaster();
    auto *status = qobject_cast<ElidingStatusLabel *>(child<QLabel>("messageLabel"));
    ASSERT_TRUE(status);
    const QString wayBack = QStringLiteral("Laser lost: choose its port in the port box.");
    ASSERT_TRUE(waitFor([&] { return status->text().startsWith(wayBack); })) << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(link)) << status->text().toStdString();
    EXPECT_TRUE(status->shownText().contains(wayBack))
        << "cut to \"" << status->shownText().toStdString() << "\" at " << status->width() << " px";
    ASSERT_TRUE(waitFor([] { return CurrentProtocol && !CurrentProtocol->IsConnected(); }));
    EXPECT_EQ(ports->currentText(), link);

    // The controller is back behind the same name.
    PtyPair back;
    ASSERT_TRUE(back.valid());
    GrblResponder again{back.master, 128};
    again.start();
    ASSERT_NO_FATAL_FAILURE(pointLinkAt(back.path));
    pick(link);
    EXPECT_EQ(ports->currentText(), link);
    ASSERT_TRUE(waitFor(connectedAndIdle)) << "picking the shown port connects again";
    EXPECT_GT(again.buildInfoQueries, 0) << "the controller was asked who it is";
    EXPECT_TRUE(waitFor([&] { return !status->text().contains(wayBack); }))
        << "the loss is still said once connected: " << status->text().toStdString();

    again.resetJob();
    auto *home = child<QPushButton>("pbHome");
    ASSERT_TRUE(home->isVisible() && home->isEnabled());
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return again.jobLines().contains("$H"); })) << "Home reaches the controller";
    window->laserPanel()->device().releaseDevice();
    again.stop();
}
