// A new user calibrates the camera's lens: Laser Tools > Calibrate Camera Lens, the scripted
// camera playing nine rendered circle-grid pictures, Capture and Next nine times, Finish. And a
// Kivlaser owner's head parks out of the camera's view first, seen on the wire.
#include "MainWindow.h"

#include "AppFolders.h"
#include "CameraCap.h"
#include "CameraTestRig.h"
#include "CameraTypeChooser.h"
#include "DeviceProfile.h"
#include "DialogLauncher.h"
#include "InitialDeviceDialog.h"
#include "KivlaserPtyLink.h"
#include "LaunchCommands.h"
#include "LensBoardFiles.h"
#include "LensCalibrationWizard.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "Protocol_Dummy.h"
#include "Protocol_Kivlaser2.h"
#include "WaitFor.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shared setup for the tests that drive the real window. Each one starts from an empty preferences
// folder, one scripted camera and a current device, since the tests read and write CurrentDevice
// directly.
struct LensEndToEnd : ::testing::Test
{
    void SetUp() override
    {
        // Preferences left by an earlier run could bring back a last camera or a calibration, and
        // the first test expects neither.
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        auto owned = std::make_unique<CaptureLibrary_Source>();
        CaptureLibrary_Source::Device camera;
        camera.name = QStringLiteral("Workshop Camera");
        camera.path = QStringLiteral("/dev/video3");
        // Two capture sizes are offered. The first test expects its pictures and the stored camera
        // size to be 1296 x 972.
        camera.types = {captureType(1296, 972), captureType(640, 480)};
        owned->devices = {camera};
        // The devices and the picture pattern are set while the library is still owned here; the
        // move below gives it to CameraCap and leaves this pointer empty.
        owned->picturePattern = lensboards::circlePicturePattern();
        CameraCap::instance().setNetworkSettings(quietCameraNetwork());
        CameraCap::instance().setLibrary(std::move(owned));
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->deviceChoiceMade(InitialDeviceDialog::NoDevice);
        ASSERT_NE(CurrentDevice, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, while the scripted library is still installed. Only then is the
        // library replaced, so that the next test does not inherit these pictures.
        window.reset();
        CameraCap::instance().setLibrary(std::make_unique<CaptureLibrary>());
        // A null receiver drops the events posted for all objects, so nothing queued during this
        // test is delivered in the next one.
        QCoreApplication::removePostedEvents(nullptr);
    }

    std::unique_ptr<MainWindow> window;
};

template <class T> T *child(QWidget *parent, const char *name)
{
    // The search is recursive and gives null when either the object name or the type differs. The
    // callers use the result unchecked, so a widget renamed in the wizard must be renamed here
    // too.
    return parent->findChild<T *>(QLatin1String(name));
}

// Capture, wait for the score, Next; false when the capture does not ask for Next.
bool captureAndGoOn(LensCalibrationWizard *wizard, QStringList &lines)
{
    auto *capture = child<QPushButton>(wizard, "pbCapture");
    auto *next = child<QPushButton>(wizard, "pbNext");
    auto *status = child<QLabel>(wizard, "lblCaptureStatus");
    if (!QTest::qWaitFor([&] { return capture->isEnabled(); }, 10000))
        return false;
    // The score of the previous picture would otherwise satisfy the wait below before the new
    // capture had finished.
    status->clear();
    capture->click();
    // Both conditions are needed: a text alone may appear during the capture, and the button
    // reading "Capture" alone is also true before it starts. The wait runs the event loop, so the
    // wizard goes on working.
    if (!QTest::qWaitFor([&] { return !status->text().isEmpty() && capture->text() == QLatin1String("Capture"); },
                         30000))
        return false;
    // Kept before Next is checked, so that the message of a refused capture also shows up in the
    // caller's failure output.
    lines << status->text();
    if (!next->isEnabled())
        return false;
    next->click();
    return true;
}

// A machine with or without the Kivlaser head commands that keeps its raw commands.
class ParkingProtocol : public Protocol_Dummy
{
public:
    explicit ParkingProtocol(MakerHead makerHead) : head(makerHead) {}
    MakerHead MakerHeadCommands() override { return head; }
    // Records the bytes and reports success without sending anything, so a test can compare the
    // full list of commands, including an empty one.
    bool SendRawCommand(const QByteArray &command, bool) override
    {
        commands << command;
        return true;
    }
    MakerHead head;
    QList<QByteArray> commands;
};

// The using-declaration makes StopThread public in this class, whatever access the base gives it.
class TestKivlaser2 : public Protocol_Kivlaser2
{
public:
    using Protocol_Kivlaser2::StopThread;
};

} // namespace

TEST_F(LensEndToEnd, NineCapturesFromTheMenuCalibrateTheDevice)
{
    auto *menu = window->findChild<QMenu *>(QStringLiteral("menuLaser_Tools"));
    ASSERT_NE(menu, nullptr);
    QAction *command = nullptr;
    // The entry is found by the text the user sees, so rewording the menu fails this test.
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("Calibrate Camera Lens"))
            command = a;
    ASSERT_NE(command, nullptr);

    QStringList lines;
    bool finished = false;
    QString chosenCamera;
    // The handler has to be in place before the trigger further down, which does not return until
    // the wizard has closed.
    onNextModal<LensCalibrationWizard>([&](LensCalibrationWizard *wizard) {
        auto *list = child<QListWidget>(wizard, "lvCameras");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0) << "a new device has no last camera";
        // An item view takes its mouse input on the viewport, and the item's rectangle is in
        // viewport coordinates, so the click goes there. Row 1 is the scripted camera.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        ASSERT_EQ(list->currentRow(), 1);
        auto *next = child<QPushButton>(wizard, "pbNext");
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->isEnabled(); }, 10000));
        EXPECT_EQ(child<QComboBox>(wizard, "cbCalibrationPattern")->currentText(), QStringLiteral("Circles"));
        QTest::mouseClick(child<QRadioButton>(wizard, "rbStandardLens"), Qt::LeftButton);
        next->click();
        // A failed ASSERT inside this lambda leaves only the lambda, not the test. The flag set
        // after the last check tells the test body that all steps were reached.
        for (int k = 0; k < 9; ++k)
            ASSERT_TRUE(captureAndGoOn(wizard, lines)) << k << ": " << lines.join('\n').toStdString();
        ASSERT_EQ(child<QStackedWidget>(wizard, "stackedWidget")->currentIndex(), 2);
        ASSERT_EQ(next->text(), QStringLiteral("Finish"));
        // Read before the last click, because Finish closes the wizard.
        chosenCamera = wizard->chosenCameraId;
        finished = true;
        next->click();
    });
    command->trigger();
    ASSERT_TRUE(finished);
    EXPECT_EQ(chosenCamera, QStringLiteral("/dev/video3"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Image 1 (1296 x 972) Pattern found - Score: ")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Image 9 (1296 x 972) Pattern found - Score: ")));

    DeviceProfile *device = CurrentDevice;
    ASSERT_NE(device, nullptr);
    const QJsonArray matrix = device->Settings.value(QStringLiteral("cameraMatrix")).toArray();
    const QJsonArray distortion = device->Settings.value(QStringLiteral("distortionMatrix")).toArray();
    ASSERT_EQ(matrix.size(), 9);
    ASSERT_EQ(distortion.size(), 5);
    // The rendering camera: fx 1100, fy 1090, cx 650, cy 480, k1 -0.18 (column-major).
    EXPECT_NEAR(matrix.at(0).toDouble(), 1100.0, 11.0);
    // Column-major storage puts row r, column c at index 3c + r: fy (1,1) is at 4, cx (0,2) at 6
    // and cy (1,2) at 7. The tolerance is one percent of each value, so 10.9 for 1090.
    EXPECT_NEAR(matrix.at(4).toDouble(), 1090.0, 10.9);
    EXPECT_NEAR(matrix.at(6).toDouble(), 650.0, 6.5);
    EXPECT_NEAR(matrix.at(7).toDouble(), 480.0, 4.8);
    EXPECT_NEAR(distortion.at(0).toDouble(), -0.18, 0.02);
    // Compared as a JSON value rather than through toBool(), which would also give false for a key
    // that was never stored.
    EXPECT_EQ(device->Settings.value(QStringLiteral("cameraIsFisheye")), QJsonValue(false));
    EXPECT_EQ(device->Settings.value(QStringLiteral("cameraSizeX")).toInt(), 1296);
    EXPECT_EQ(device->Settings.value(QStringLiteral("cameraSizeY")).toInt(), 972);
    EXPECT_TRUE(CameraCap::instance().currentCameraId().isEmpty()) << "the wizard released the camera";
    // Finish had the window save the preferences: the calibration is kept over a restart.
    QFile saved(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("\"cameraMatrix\"")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("\"distortionMatrix\""));
}

// The wizard starts on the camera the dock answers, else on the device's last camera; "Align
// Camera" goes on to the alignment's mounting choice.
TEST_F(LensEndToEnd, TheDocksCameraOrTheLastOneIsPreselected)
{
    // One start of the wizard: whether a dock is connected, what it answers, the device's last
    // camera, and the row that must be selected. Only /dev/video3 exists, at row 1; row 0 is the
    // fallback.
    struct Case
    {
        const char *name;
        bool provider;
        const char *provided;
        const char *lastCamera;
        int row;
    };
    const Case cases[] = {
        {"dock's camera", true, "/dev/video3", "", 1},
        {"dock answers empty", true, "", "/dev/video3", 1},
        {"no dock", false, "", "/dev/video3", 1},
        {"neither", false, "", "", 0},
        {"a camera no longer there", true, "/dev/video9", "", 0},
    };
    QAction *command = window->findChild<QAction *>(QStringLiteral("actionCalibrate_Camera"));
    ASSERT_NE(command, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString provided = QLatin1String(c.provided);
        // An empty function stands for no dock at all, which differs from a dock that answers an
        // empty id. The id is captured by value because the window keeps the function after this
        // pass of the loop.
        window->setCameraIdProvider(c.provider ? std::function<QString()>([provided] { return provided; })
                                               : std::function<QString()>());
        CurrentDevice->LastCamera = QLatin1String(c.lastCamera);
        // No list row is -1 here, so a wizard that never opened fails the comparison instead of
        // passing with an old value.
        int row = -1;
        onNextModal<LensCalibrationWizard>([&](LensCalibrationWizard *wizard) {
            row = child<QListWidget>(wizard, "lvCameras")->currentRow();
            child<QPushButton>(wizard, "pbCancel")->click();
        });
        command->trigger();
        EXPECT_EQ(row, c.row);
    }

    window->setCameraIdProvider(std::function<QString()>());
    CurrentDevice->LastCamera = QStringLiteral("/dev/video3");
    bool mountingAsked = false;
    onNextModal<LensCalibrationWizard>([&](LensCalibrationWizard *wizard) {
        auto *presets = child<QComboBox>(wizard, "cbCameraPreset");
        ASSERT_TRUE(QTest::qWaitFor([&] { return presets->count() == 2; }, 10000));
        presets->setCurrentIndex(1); // a precalibrated camera
        child<QPushButton>(wizard, "pbNext")->click();
        // Registered from inside the wizard's handler, before the click that leads to the chooser.
        // Rejecting the chooser lets the command return without an alignment.
        onNextModal<CameraTypeChooser>([&](CameraTypeChooser *chooser) {
            mountingAsked = true;
            chooser->reject();
        });
        child<QPushButton>(wizard, "pbAlignCamera")->click();
    });
    command->trigger();
    EXPECT_TRUE(mountingAsked);
    // The nine values come from the chosen preset; no picture was captured on this path.
    EXPECT_EQ(CurrentDevice->Settings.value(QStringLiteral("cameraMatrix")).toArray().size(), 9);
}

// The command's parking move by machine type, the wizard's camera handed on to the alignment.
TEST(LensCalibrationCommand, KivlaserHeadsParkAndAlignmentFollowsTheWizard)
{
    struct Case
    {
        const char *name;
        Protocol::MakerHead head;
        bool parks;
    };
    const Case cases[] = {{"Kivlaser 2 / Core", Protocol::MakerHead::Kivlaser2, true},
                          {"Kivlaser Pro", Protocol::MakerHead::KivlaserPro, true},
                          {"other machines", Protocol::MakerHead::None, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParkingProtocol protocol(c.head);
        DeviceProfile profile;
        DialogLauncher launcher;
        // The factory replaces the usual wizard setup: it checks what the command passes in, then
        // returns a wizard that closes itself.
        launcher.add(QStringLiteral("LensCalibrationWizard"), [&](const DialogLauncher::Inputs &in) {
            EXPECT_EQ(in.protocol, &protocol);
            EXPECT_EQ(in.device, &profile);
            auto *wizard = new LensCalibrationWizard(in.parent);
            // The user chose a camera and "Align Camera"; nothing more happens here.
            QTimer::singleShot(0, wizard, [wizard] {
                wizard->chosenCameraId = QStringLiteral("/dev/video5");
                wizard->alignNext = true;
                wizard->done(QDialog::Accepted);
            });
            return wizard;
        });
        QStringList alignments;
        LaunchCommands::Context ctx;
        ctx.dialogs = &launcher;
        // The context holds references to locals of this pass. That works because the command
        // object is a temporary that is gone at the end of its own statement.
        ctx.protocol = [&] { return static_cast<Protocol *>(&protocol); };
        ctx.device = [&] { return &profile; };
        ctx.startCameraAlignment = [&](const QString &id) { alignments << id; };
        LaunchCommands(std::move(ctx)).calibrateCameraLens();
        EXPECT_EQ(protocol.commands,
                  c.parks ? QList<QByteArray>{"G0 X500 Y100 Z50 F3000"} : QList<QByteArray>{});
        // Expected in all three cases: a machine without a parking move still hands the wizard's
        // camera on to the alignment.
        EXPECT_EQ(alignments, QStringList{QStringLiteral("/dev/video5")});
    }
}

// The parking move reaches a Kivlaser 2 / Core as one line on its port.
TEST(LensCalibrationCommand, TheParkingMoveOnTheWire)
{
    KivlaserPtyLink<TestKivlaser2> link;
    ASSERT_TRUE(link.connect());
    TestKivlaser2 &protocol = link.protocol;
    KivlaserPeer &peer = *link.peer;

    // No dialog is registered, so this test covers the parking move alone.
    DialogLauncher none;
    LaunchCommands::Context ctx;
    ctx.dialogs = &none;
    ctx.protocol = [&] { return static_cast<Protocol *>(&protocol); };
    ctx.device = [&] { return &link.profile; };
    LaunchCommands(std::move(ctx)).calibrateCameraLens();
    // The line crosses the port asynchronously, so the test waits for the peer to have it instead
    // of looking once.
    EXPECT_TRUE(waitUntil([&] { return peer.jobLines().contains("G0 X500 Y100 Z50 F3000"); }))
        << peer.jobLines().join('|').toStdString();
}
