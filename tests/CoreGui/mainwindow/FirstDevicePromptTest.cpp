#include "MainWindow.h"

#include "AppFolders.h"
#include "DevicesDialog.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "InitialDeviceDialog.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T>
T *shownDialog(QWidget *parent, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        for (T *d : parent->findChildren<T *>())
            if (d->isVisible())
                return d;
        QTest::qWait(20);
    }
    return nullptr;
}

} // namespace

// A new user's window asks for a device once it is up: the device manager, then the first-run
// choice; going back asks again, and "No Machine" leaves a usable device in beginner mode.
TEST(FirstDevicePrompt, ANewUserEndsWithAUsableDevice)
{
    const auto clearPrefs = [] {
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    };
    clearPrefs();
    DialogScript script;
    const MainWindow::DevicePrompt quiet = MainWindow::firstStartDevicePrompt;
    MainWindow::firstStartDevicePrompt = &MainWindow::promptNewUserForDevice;
    {
        MainWindow window;
        ASSERT_EQ(countDeviceProfiles(GlobalPrefs), 0);
        for (int round = 0; round < 2; ++round) {
            DevicesDialog *manager = shownDialog<DevicesDialog>(&window);
            ASSERT_NE(manager, nullptr) << "round " << round;
            manager->reject();
            InitialDeviceDialog *choice = shownDialog<InitialDeviceDialog>(&window);
            ASSERT_NE(choice, nullptr) << "round " << round;
            choice->done(round == 0 ? InitialDeviceDialog::GoBack : InitialDeviceDialog::NoDevice);
        }
        QTest::qWait(50);
        EXPECT_EQ(countDeviceProfiles(GlobalPrefs), 1);
        ASSERT_EQ(GlobalPrefs->deviceList.size(), 1);
        const DeviceProfile *device = GlobalPrefs->deviceList.first();
        EXPECT_EQ(device->Name, QStringLiteral("No Machine"));
        EXPECT_EQ(device->DisplayName, QStringLiteral("No Machine"));
        EXPECT_EQ(device->connectionKind, 10);
        EXPECT_EQ(CurrentDevice, device);
        EXPECT_TRUE(GlobalPrefs->simpleMode);
        EXPECT_EQ(GlobalPrefs->units(), 1);
        for (DevicesDialog *d : window.findChildren<DevicesDialog *>())
            EXPECT_FALSE(d->isVisible()) << "not asked again once a device exists";
    }
    MainWindow::firstStartDevicePrompt = quiet;
    QCoreApplication::removePostedEvents(nullptr);
    clearPrefs(); // the next window starts without the device again
}
