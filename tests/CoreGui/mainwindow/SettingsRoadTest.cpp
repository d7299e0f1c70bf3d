// The Settings command with the real preferences dialog: what the window shows afterwards.
#include "MainWindow.h"

#include "AppFolders.h"
#include "AutoLaunchSetting.h"
#include "DialogLauncher.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "Prefs.h"
#include "SettingsCommandRun.h"
#include "SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct NoPrefsFile
{
    NoPrefsFile()
    {
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    }
};

struct SettingsRoad : ::testing::Test
{
    void SetUp() override
    {
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        SetDisplayUnits(0);
        QCoreApplication::removePostedEvents(nullptr);
    }

    // Runs the Settings command; `drive` works the open dialog, which is then closed with OK.
    void runSettings(const std::function<void(Ui_SettingsDialog *)> &drive)
    {
        const bool seen = runSettingsCommand(window, [&](SettingsDialog *dialog) {
            EXPECT_EQ(dialog->parent(), nullptr);
            EXPECT_EQ(dialog->styleSheet(), window.styleSheet());
            drive(dialog->form());
        });
        EXPECT_TRUE(seen) << "the Settings command showed no preferences dialog";
    }

    DialogScript script;
    NoPrefsFile noPrefs;
    MainWindow window;
};

} // namespace

// Inches chosen in the dialog: the support height box shows the same length in the new unit,
// and the stored grid spacing is untouched by the round trip through inches.
TEST_F(SettingsRoad, InchesKeepTheSupportHeightLength)
{
    auto *support = window.findChild<QDoubleSpinBox *>(QStringLiteral("sbSupportHeight"));
    ASSERT_NE(support, nullptr);
    support->setValue(12.7);
    const float spacing = GlobalPrefs->gridSpacing();

    runSettings([](Ui_SettingsDialog *ui) { ui->rbInSec->click(); });

    EXPECT_EQ(GlobalPrefs->units(), 2);
    EXPECT_EQ(DisplayUnitsIndex, 2);
    EXPECT_NEAR(support->value(), 0.5, 1e-4);
    EXPECT_EQ(GlobalPrefs->gridSpacing(), spacing);

    runSettings([](Ui_SettingsDialog *ui) { ui->rbMmSec->click(); });
    EXPECT_EQ(DisplayUnitsIndex, 0);
    EXPECT_NEAR(support->value(), 12.7, 1e-3);
}

// The auto-launch box shows the stored setting, on when none is stored, and OK writes it only
// when the box differs, so an OK that changed nothing leaves no setting behind.
TEST_F(SettingsRoad, AutoLaunchBoxEditsTheStoredSetting)
{
    const QString dir = CachedPrefsDir();
    QFile::remove(AutoLaunchSetting::filePath(dir));
    bool shown = false;
    runSettings([&](Ui_SettingsDialog *ui) { shown = ui->cbAutoReuseZentrel->isChecked(); });
    EXPECT_TRUE(shown) << "on at first";
    EXPECT_FALSE(QFile::exists(AutoLaunchSetting::filePath(dir)));

    runSettings([](Ui_SettingsDialog *ui) { ui->cbAutoReuseZentrel->setChecked(false); });
    EXPECT_FALSE(AutoLaunchSetting::isOn(dir));
    runSettings([&](Ui_SettingsDialog *ui) {
        shown = ui->cbAutoReuseZentrel->isChecked();
        ui->cbAutoReuseZentrel->setChecked(true);
    });
    EXPECT_FALSE(shown) << "the stored choice comes back";
    EXPECT_TRUE(AutoLaunchSetting::isOn(dir));
    QFile::remove(AutoLaunchSetting::filePath(dir));
}

// The jog speed and distance typed in the Move dock survive changes of display units as the same
// lengths: 25 mm/s and 12.7 mm are kept in millimetres, shown as 0.98 in/s (two decimals of
// 0.984) and 0.5 in, and are 25 mm/s and 12.7 mm again in millimetres, not the rounded inch
// figure taken back (24.89 mm/s).
TEST_F(SettingsRoad, InchesKeepTheMoveDocksJogValues)
{
    auto *speed = window.findChild<QDoubleSpinBox *>(QStringLiteral("sbJogSpeed"));
    auto *distance = window.findChild<QDoubleSpinBox *>(QStringLiteral("sbJogDistance"));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(distance, nullptr);
    speed->setValue(25.0);
    distance->setValue(12.7);

    runSettings([](Ui_SettingsDialog *ui) { ui->rbInSec->click(); });

    EXPECT_NEAR(GlobalPrefs->moveJogSpeed, 25.0f, 1e-3f);
    EXPECT_NEAR(GlobalPrefs->moveJogDistance, 12.7f, 1e-3f);
    EXPECT_NEAR(speed->value(), 0.98, 1e-6);
    EXPECT_NEAR(distance->value(), 0.5, 1e-3);

    runSettings([](Ui_SettingsDialog *ui) { ui->rbMmSec->click(); });
    EXPECT_NEAR(GlobalPrefs->moveJogSpeed, 25.0f, 1e-3f);
    EXPECT_NEAR(speed->value(), 25.0, 1e-6);
    EXPECT_NEAR(distance->value(), 12.7, 1e-6);
}
