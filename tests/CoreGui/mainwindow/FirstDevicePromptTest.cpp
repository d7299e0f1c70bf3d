/*
 * Takes a real main window from an empty preferences folder to one usable device, once by
 * declining a machine and once through the quick set-up. Each test empties the preferences, points
 * the static prompt hook at the real prompt, builds the window in an inner block and answers its
 * dialogs in the order they show. The hook and the folder outlive a test, so both are reset at the
 * end, once the block has destroyed the window.
 */
#include "MainWindow.h"

#include "AppFolders.h"
#include "DevicesDialog.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "InitialDeviceDialog.h"
#include "KivlaserChooserDialog.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Searches the children again on each pass, since the dialog may not exist yet at the call, and
// skips hidden ones, such as a dialog already answered. The wait between passes runs the event
// loop, without which the window could not open anything. Returns null after the timeout, so
// callers assert before using the pointer.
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
    // Removing the folder takes the folder itself away too, so it is made again, empty.
    const auto clearPrefs = [] {
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    };
    clearPrefs();
    DialogScript script;
    const MainWindow::DevicePrompt quiet = MainWindow::firstStartDevicePrompt;
    // Set before the window is built, so that the window finds the real prompt in place.
    MainWindow::firstStartDevicePrompt = &MainWindow::promptNewUserForDevice;
    {
        MainWindow window;
        ASSERT_EQ(countDeviceProfiles(GlobalPrefs), 0);
        // Round 0 answers GoBack, which must bring the device manager up a second time; round 1
        // answers NoDevice, which ends the loop with one device.
        for (int round = 0; round < 2; ++round) {
            DevicesDialog *manager = shownDialog<DevicesDialog>(&window);
            ASSERT_NE(manager, nullptr) << "round " << round;
            manager->reject();
            InitialDeviceDialog *choice = shownDialog<InitialDeviceDialog>(&window);
            ASSERT_NE(choice, nullptr) << "round " << round;
            choice->done(round == 0 ? InitialDeviceDialog::GoBack : InitialDeviceDialog::NoDevice);
        }
        // Runs the event loop briefly, so that work queued by the last answer is done before the
        // checks.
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
        EXPECT_EQ(window.windowTitle(), QStringLiteral("<untitled> - No Machine (Beginner Mode)"))
            << "the title names the new device and the mode";
        for (DevicesDialog *d : window.findChildren<DevicesDialog *>())
            EXPECT_FALSE(d->isVisible()) << "not asked again once a device exists";
    }
    MainWindow::firstStartDevicePrompt = quiet;
    // A null receiver drops the posted events of all objects, so none left from this test is
    // delivered during the next.
    QCoreApplication::removePostedEvents(nullptr);
    clearPrefs(); // the next window starts without the device again
}

// A Kivlaser owner takes the quick set-up: the chosen model becomes the only device, with its
// registration's bed, Z and finish position, in beginner mode.
TEST(FirstDevicePrompt, KivlaserQuickSetupMakesTheChosenModel)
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
        DevicesDialog *manager = shownDialog<DevicesDialog>(&window);
        ASSERT_NE(manager, nullptr);
        manager->reject();
        InitialDeviceDialog *choice = shownDialog<InitialDeviceDialog>(&window);
        ASSERT_NE(choice, nullptr);
        QPushButton *quick = choice->findChild<QPushButton *>(QStringLiteral("pbKivlaserQuickSetup"));
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick->text(), QStringLiteral("Kivlaser Quick Setup"));
        // The chooser runs modally inside the click: it is answered from its own event loop.
        bool chosen = false;
        // The click below does not return while the chooser is open, so the timer has to be
        // running before it.
        QTimer clicker;
        clicker.setInterval(20);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            for (KivlaserChooserDialog *chooser : window.findChildren<KivlaserChooserDialog *>()) {
                if (chooser->isVisible() && !chosen) {
                    // Set before the click, so that a later tick cannot press the button again.
                    chosen = true;
                    chooser->findChild<QPushButton *>(QStringLiteral("pbKivlaser2"))->click();
                }
            }
        });
        clicker.start();
        quick->click();
        clicker.stop();
        ASSERT_TRUE(chosen);
        QTest::qWait(50);
        ASSERT_EQ(GlobalPrefs->deviceList.size(), 1);
        const DeviceProfile *device = GlobalPrefs->deviceList.first();
        EXPECT_EQ(device->Name, QStringLiteral("Kivlaser 2 / Core"));
        EXPECT_EQ(device->DisplayName, QStringLiteral("Kivlaser 2 / Core"));
        EXPECT_EQ(device->connectionKind, 0);
        EXPECT_FLOAT_EQ(device->Width, 500.0f);
        EXPECT_FLOAT_EQ(device->Height, 300.0f);
        // Starts at a value other than the expected 300, so a getter that leaves it untouched
        // fails the check.
        float finishY = 0.0f;
        EXPECT_TRUE(device->GetFloat("UserFinishY", finishY));
        EXPECT_FLOAT_EQ(finishY, 300.0f);
        bool z = false;
        // GetBool runs first and fills z, which the right side of && then reads.
        EXPECT_TRUE(device->GetBool("EnableZ", z) && z);
        EXPECT_EQ(CurrentDevice, device);
        EXPECT_TRUE(GlobalPrefs->simpleMode);
        EXPECT_EQ(GlobalPrefs->units(), 1);
    }
    MainWindow::firstStartDevicePrompt = quiet;
    QCoreApplication::removePostedEvents(nullptr);
    clearPrefs();
}
