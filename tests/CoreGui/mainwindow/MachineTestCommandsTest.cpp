// The Focus Test, Interval Test, Material Test and Feeder Setup commands open the real dialogs on the window,
// also with no device selected, and the feeder notification reaches the status line.
#include "MainWindow.h"

#include "AppFolders.h"
#include "DialogLauncher.h"
#include "DialogScript.h"
#include "LaserEvent.h"
#include "LaserStatus.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct MachineTestCommands : ::testing::Test
{
    MachineTestCommands()
    {
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    }
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
    }
    void TearDown() override { QCoreApplication::removePostedEvents(nullptr); }

    // Runs the slot; the dialog it opens is named and cancelled once it is up.
    QString run(const char *slot)
    {
        QString opened;
        QTimer::singleShot(0, &window, [&opened] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }
        });
        QMetaObject::invokeMethod(&window, slot);
        return opened;
    }

    DialogScript script;
    MainWindow window;
};

} // namespace

TEST_F(MachineTestCommands, CommandsOpenTheRealDialogs)
{
    for (const char *name : {"FocusTest", "IntervalTest", "FeederOptions", "MaterialTest_Galvo"})
        EXPECT_TRUE(window.dialogLauncher().has(QLatin1String(name))) << name;
    EXPECT_EQ(run("on_actionInterval_Test_triggered"), QStringLiteral("IntervalTest"));
    EXPECT_EQ(run("on_actionMaterial_Test_Galvo_triggered"), QStringLiteral("MaterialTest_Galvo"));
    EXPECT_EQ(run("on_actionFeeder_Setup_triggered"), QStringLiteral("FeederOptions"));
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(MachineTestCommands, GalvoLensCommandsOpenTheirDialogs)
{
    for (const char *name : {"DeviceSettingsDialog_Galvo", "GalvoCorrectionWizard", "GalvoCorrectionTest"})
        EXPECT_TRUE(window.dialogLauncher().has(QLatin1String(name))) << name;
    // The hidden test action needs no device; the calibration wizard needs a galvo one.
    EXPECT_EQ(run("on_actionLens_Correction_Test_triggered"), QStringLiteral("GalvoCorrectionTest"));
    EXPECT_EQ(run("on_action9_Point_Correction_triggered"), QString());
    EXPECT_TRUE(script.questions().isEmpty());
}

// The galvo rotary command asks the launcher for its own set-up dialog, which is registered.
TEST_F(MachineTestCommands, GalvoRotarySetupIsRegistered)
{
    EXPECT_TRUE(window.dialogLauncher().has(QStringLiteral("RotarySetupDialog_Galvo")));
    EXPECT_TRUE(window.dialogLauncher().has(QStringLiteral("RotarySetupDialog")));
}

TEST_F(MachineTestCommands, FocusTestWithoutADeviceSaysZIsOffAndCloses)
{
    run("on_actionFocus_Test_triggered");
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Z axis is not enabled"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MachineTestCommands, FeederNotificationWithoutADeviceShowsNoAutoFeed)
{
    auto *status = window.findChild<LaserStatus *>(QStringLiteral("lsLaserStatus"));
    ASSERT_NE(status, nullptr);
    status->setAutoFeed(true);
    ASSERT_TRUE(status->statusText().contains(QStringLiteral("(Auto Feed)")));
    SendLaserEvent(LE_FeederChanged);
    EXPECT_FALSE(status->statusText().contains(QStringLiteral("(Auto Feed)"))) << "no device feeds";
}
