// The camera dock's Save Settings in the window, seen at the machine: a Kivlaser 2 / Core on a
// pseudo-terminal gets the lens data it keeps on its card with the new adjustment, a Tivane gets
// nothing, and no machine is sent a calibration the program does not hold.
#include "LayerWindowFixture.h"

#include "CameraCap.h"
#include "CameraControlWidget.h"
#include "CameraTestRig.h"
#include "Connection_Serial.h"
#include "DeviceSession.h"
#include "DeviceWindowFixture.h"
#include "GrblResponder.h"
#include "KivlaserPeer.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL_Tivane.h"
#include "Protocol_Kivlaser2.h"
#include "SerialPortInfo.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

namespace {

// A Kivlaser 2 / Core at the port chosen in the window: the real one looks for its boards by USB
// id, which the test's pseudo-terminal has none of.
class PtyKivlaser2 : public Protocol_Kivlaser2
{
public:
    void SetConnection(Connection *connection) override
    {
        Protocol_Kivlaser2::SetConnection(connection);
        if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
            serial->Close();
            serial->AllowedIds.clear();
            serial->OpenPort();
        }
    }
};

const ProtocolDescriptor ptyKivlaser2Type(QStringLiteral("Kivlaser 2 On A Test Port"), QString(), 0,
                                          []() -> Protocol * { return new PtyKivlaser2; });

// A lens calibration as the wizards store it: the matrix column-major, four distortion terms.
QJsonObject calibration()
{
    return QJsonObject{{QStringLiteral("cameraIsFisheye"), false},
                       {QStringLiteral("cameraMatrix"), QJsonArray{1000, 0, 0, 0, 1000, 0, 320, 240, 1}},
                       {QStringLiteral("distortionMatrix"), QJsonArray{-0.1, 0.02, 0, 0}},
                       {QStringLiteral("cameraSizeX"), 640},
                       {QStringLiteral("cameraSizeY"), 480}};
}

QList<QByteArray> linesStarting(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    QList<QByteArray> out;
    for (const QByteArray &line : lines)
        if (line.startsWith(prefix))
            out << line;
    return out;
}

// The window with one scripted camera, "/dev/video3"; a case adds a device on the test's
// pseudo-terminal whose last camera it is. The machine's own serial ports are left out of the
// port list, so that only the pseudo-terminal can be chosen.
class CameraSaveSettings : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        auto library = std::make_unique<CaptureLibrary_Source>();
        CaptureLibrary_Source::Device camera;
        camera.name = QStringLiteral("Bed Camera");
        camera.path = QStringLiteral("/dev/video3");
        camera.types = {captureType(640, 480)};
        library->devices = {camera};
        CameraCap::instance().setNetworkSettings(quietCameraNetwork());
        CameraCap::instance().setLibrary(std::move(library));
        QStringList systemPorts;
        for (const SerialPortInfo &p : SerialPortInfo::availablePorts())
            systemPorts << p.portName;
        Connection_Serial::SetPortExclusion(QString(), systemPorts);
        DeviceWindowTest::SetUp();
        ASSERT_TRUE(pty.valid());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window->laserPanel()->device().releaseDevice();
        if (peer)
            peer->stop();
        DeviceWindowTest::TearDown();
        Connection_Serial::SetPortExclusion(QString(), QStringList());
        CameraCap::instance().closeCamera();
        CameraCap::instance().setLibrary(std::make_unique<CaptureLibrary>());
        QCoreApplication::removePostedEvents(nullptr);
    }

    // The device of the type, with the settings, chosen in the device box; the window opens its
    // last camera as the device comes. True once the controller is connected and idle and the
    // camera is ready (Save Settings can be clicked).
    bool chooseWithCamera(const QString &type, const QJsonObject &settings,
                          const QString &name = QStringLiteral("Shop Laser"))
    {
        DeviceProfile *profile = addDevice(type, name, 0);
        profile->SetString("CommPort", pty.path);
        profile->LastCamera = QStringLiteral("/dev/video3");
        for (auto it = settings.begin(); it != settings.end(); ++it)
            profile->Settings.insert(it.key(), it.value());
        if (!chooseDevice(name))
            return false;
        CameraControlWidget *dock = window->cameraDock();
        dock->show();
        dock->raise();
        return waitFor([] {
            auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            return g && g->IsConnected() && !g->IsBusy() && g->transferDone && g->streamThread
                   && g->streamThread->connectProbeStage == 2 && g->streamThread->state == Protocol_GCode_Thread::Ready;
        }) && waitFor([dock] { return dock->pbSave->isVisible() && dock->pbSave->isEnabled(); });
    }
    // The user types a width of 2.5 and an X shift of -3 and clicks Save Settings.
    void saveAdjustment()
    {
        CameraControlWidget *dock = window->cameraDock();
        for (const auto &[box, text] : {std::pair<QDoubleSpinBox *, const char *>{dock->sbWidth, "2.5"},
                                        std::pair<QDoubleSpinBox *, const char *>{dock->sbXShift, "-3"}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(text));
        }
        peer->resetJob();
        QTest::mouseClick(dock->pbSave, Qt::LeftButton);
        QTest::qWait(500); // a line sent without waiting would have arrived by now
    }
    QJsonArray storedAdjustment() const
    {
        if (!CurrentDevice)
            return QJsonArray();
        return CurrentDevice->Settings.value(QStringLiteral("backgroundAdjust")).toArray();
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> peer;
};

const QJsonArray TypedAdjustment{2.5, 0, -3, 0};

} // namespace

// A Tivane keeps its calibration as numbers that only the calibration and alignment wizards
// write: Save Settings stores the adjustment and sends the machine nothing, with or without a
// calibration in the profile. Without one, the machine was sent "SetCameraValue:" with sixteen
// zeros and a scale of 1 over the calibration it keeps.
TEST_F(CameraSaveSettings, ATivaneIsSentNoCalibration)
{
    const struct
    {
        const char *name;
        bool calibrated;
    } cases[] = {{"no calibration in the profile", false}, {"a calibration in the profile", true}};
    peer = std::make_unique<GrblResponder>(pty.master, 128);
    peer->start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(chooseWithCamera(QStringLiteral("Tivane"), c.calibrated ? calibration() : QJsonObject(),
                                     QLatin1String(c.name)));
        ASSERT_NE(dynamic_cast<Protocol_GRBL_Tivane *>(CurrentProtocol), nullptr);
        saveAdjustment();
        EXPECT_EQ(linesStarting(peer->jobLines(), "SetCameraValue"), QList<QByteArray>());
        EXPECT_EQ(storedAdjustment(), TypedAdjustment);
    }
}

// A Kivlaser 2 / Core whose profile holds the calibration gets it on its card with the new
// adjustment, as the file it keeps.
TEST_F(CameraSaveSettings, AKivlaserGetsTheCalibrationWithTheAdjustment)
{
    auto *card = new KivlaserPeer(pty.master, 248);
    peer.reset(card);
    card->banner = "Smoothie";
    card->start();
    ASSERT_TRUE(chooseWithCamera(QStringLiteral("Kivlaser 2 On A Test Port"), calibration()));
    ASSERT_EQ(CurrentProtocol->DeviceTypeName(), QStringLiteral("Kivlaser 2 / Core"));
    saveAdjustment();
    EXPECT_EQ(linesStarting(card->jobLines(), "upbin "), QList<QByteArray>{"upbin /sd/lensdata.txt"});
    const QJsonObject file = QJsonDocument::fromJson(card->file("/sd/lensdata.txt")).object();
    EXPECT_EQ(file.value(QStringLiteral("cameraMatrix")), calibration().value(QStringLiteral("cameraMatrix")));
    EXPECT_EQ(file.value(QStringLiteral("distortionMatrix")), calibration().value(QStringLiteral("distortionMatrix")));
    EXPECT_EQ(file.value(QStringLiteral("backgroundAdjust")).toArray(), TypedAdjustment);
}

// A Kivlaser 2 / Core whose calibration the program never read (the card got it after the camera
// opened) keeps it: Save Settings stores the adjustment and writes no file. The card's file was
// replaced by one holding the adjustment alone, which reads back as no calibration.
TEST_F(CameraSaveSettings, AKivlaserKeepsTheCalibrationTheProgramDoesNotHold)
{
    auto *card = new KivlaserPeer(pty.master, 248);
    peer.reset(card);
    card->banner = "Smoothie";
    card->start();
    ASSERT_TRUE(chooseWithCamera(QStringLiteral("Kivlaser 2 On A Test Port"), QJsonObject()));
    const QByteArray kept = QJsonDocument(calibration()).toJson();
    card->putFile("/sd/lensdata.txt", kept);
    saveAdjustment();
    EXPECT_EQ(linesStarting(card->jobLines(), "upbin "), QList<QByteArray>());
    EXPECT_EQ(linesStarting(card->jobLines(), "upload "), QList<QByteArray>());
    EXPECT_EQ(card->file("/sd/lensdata.txt"), kept);
    EXPECT_EQ(storedAdjustment(), TypedAdjustment);
}
