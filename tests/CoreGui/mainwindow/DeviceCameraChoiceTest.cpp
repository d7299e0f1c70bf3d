// The camera each device was last used with comes back when the device is chosen in the
// window's device list, over the scripted camera library.
#include "MainWindow.h"
#include "AppFolders.h"
#include "CameraCap.h"
#include "CameraControlWidget.h"
#include "CameraTestRig.h"
#include "DeviceProfile.h"
#include "InitialDeviceDialog.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QComboBox>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Drives a real window over two scripted cameras and two device profiles, and switches devices
// through the combo box as a user would. Each profile names its camera in LastCamera, and after
// each switch the camera dock's current id must match it. The order matters: the scripted library
// is in place before the window is built, the profiles are in the list before the change event is
// sent, and the library is replaced only after the window is gone.
TEST(DeviceCameraChoice, EachDeviceBringsBackItsCamera)
{
    // Preferences left by an earlier run could bring their own devices, so the folder is emptied
    // and made again before the window exists.
    QDir(CachedPrefsDir()).removeRecursively();
    QDir().mkpath(CachedPrefsDir());
    auto owned = std::make_unique<CaptureLibrary_Source>();
    for (const auto &[name, path] : {std::pair<const char *, const char *>{"Workshop Camera", "/dev/video3"},
                                     std::pair<const char *, const char *>{"Bed Camera", "/dev/video4"}}) {
        CaptureLibrary_Source::Device camera;
        camera.name = QLatin1String(name);
        camera.path = QLatin1String(path);
        camera.types = {captureType(640, 480)};
        owned->devices.append(camera);
    }
    CameraCap::instance().setNetworkSettings(quietCameraNetwork());
    // The library is handed over here and owned is null afterwards, so the cameras have to be
    // added before this line.
    CameraCap::instance().setLibrary(std::move(owned));
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Choosing no device still makes a current profile; its Name and connectionKind are the
        // pattern for the two profiles below.
        window->deviceChoiceMade(InitialDeviceDialog::NoDevice);
        ASSERT_NE(CurrentDevice, nullptr);
        const DeviceProfile *made = CurrentDevice;
        for (const auto &[name, camera] : {std::pair<const char *, const char *>{"Left", "/dev/video3"},
                                           std::pair<const char *, const char *>{"Right", "/dev/video4"}}) {
            auto *p = new DeviceProfile;
            p->Name = made->Name;
            p->connectionKind = made->connectionKind;
            p->Width = 300.0f;
            p->Height = 200.0f;
            p->DisplayName = QLatin1String(name);
            p->LastCamera = QLatin1String(camera);
            GlobalPrefs->deviceList.append(p);
        }
        // The device box is refilled on this event; without it findText() would not find "Left" or
        // "Right" and would give -1.
        SendLaserEvent(LE_DeviceListChanged);
        auto *list = window->findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        auto *dock = window->findChild<CameraControlWidget *>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(dock, nullptr);
        // Right, Left, Right: every step changes the camera, and the return to Right shows that
        // using Left did not overwrite Right's choice.
        for (const auto &[name, camera] : {std::pair<const char *, const char *>{"Right", "/dev/video4"},
                                           std::pair<const char *, const char *>{"Left", "/dev/video3"},
                                           std::pair<const char *, const char *>{"Right", "/dev/video4"}}) {
            SCOPED_TRACE(name);
            list->setCurrentIndex(list->findText(QLatin1String(name)));
            ASSERT_EQ(CurrentDevice->DisplayName, QLatin1String(name));
            EXPECT_EQ(dock->currentCameraId(), QLatin1String(camera));
        }
    }
    // The window was destroyed with the block above, so nothing in it still uses the camera when
    // it closes and a plain library takes the scripted one's place.
    CameraCap::instance().closeCamera();
    CameraCap::instance().setLibrary(std::make_unique<CaptureLibrary>());
    // A null receiver drops the posted events of all objects in this thread, so none is delivered
    // during a later test.
    QCoreApplication::removePostedEvents(nullptr);
}
