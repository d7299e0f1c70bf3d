/*
 * Drives the main window's camera commands through their real menu actions and checks dialogs,
 * dock texts and written files. The fixture builds a fresh window with emptied preferences and no
 * machine chosen, and swaps the two alignment wizards for dialogs that only record their name. A
 * test that opens a modal dialog registers its answer first, then triggers the action, because the
 * answer must be waiting when the dialog appears. The device, the display units and the camera
 * object are shared by the whole program, so the units are restored after each test.
 */
#include "MainWindow.h"

#include "AppFolders.h"
#include "BitmapShape.h"
#include "CameraCap.h"
#include "CameraChooser.h"
#include "CameraControlWidget.h"
#include "QDynamicComboBox.h"
#include "CameraTypeChooser.h"
#include "DeviceProfile.h"
#include "DialogLauncher.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "EditWindow.h"
#include "InitialDeviceDialog.h"
#include "NextModal.h"
#include "ProgramPointers.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct CameraCommands : ::testing::Test
{
    void SetUp() override
    {
        // Must come before the window is built, so that it cannot pick up preferences left by an
        // earlier run. Removing deletes the folder itself, hence the mkpath after it.
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        // Read before the device choice below, which changes the units.
        unitsBefore = DisplayUnitsIndex;
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->deviceChoiceMade(InitialDeviceDialog::NoDevice);
        ASSERT_NE(CurrentDevice, nullptr);
        for (const char *name : {"CameraAlignmentWizard", "HeadCameraAlignmentWizard"}) {
            // The launcher's entry records the name and returns a dialog that accepts itself: the
            // zero timer fires as soon as an event loop runs, so a modal run ends without a user.
            // The name is captured as a pointer to a string literal, which outlives the loop.
            window->dialogLauncher().add(QLatin1String(name), [this, name](const DialogLauncher::Inputs &in) {
                wizards << QLatin1String(name);
                auto *d = new QDialog(in.parent);
                QTimer::singleShot(0, d, &QDialog::accept);
                return d;
            });
        }
    }
    void TearDown() override
    {
        window.reset();
        // The no-machine device chose mm/min for the whole program.
        SetDisplayUnits(unitsBefore);
        // A null receiver drops the queued events of all objects, so nothing posted in this test
        // is delivered during the next.
        QCoreApplication::removePostedEvents(nullptr);
    }
    // Gives null when the window has no action of that name.
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }

    DialogScript script;
    std::unique_ptr<MainWindow> window;
    QStringList wizards;
    int unitsBefore = 0;
};

} // namespace

TEST_F(CameraCommands, HelpMenuShowsTheCameraTableForTheDevice)
{
    CurrentDevice->Width = 600;
    CurrentDevice->Height = 400;
    QAction *help = action("actionCamera_Chooser");
    ASSERT_NE(help, nullptr);
    auto *menu = window->findChild<QMenu *>(QStringLiteral("menuHelp"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(help));
    EXPECT_EQ(help->text(), QStringLiteral("Camera Selection Help"));
    QString page, row0, row6;
    onNextModal<CameraChooser>([&](CameraChooser *d) {
        page = d->findChild<QLabel *>(QStringLiteral("lblPageSize"))->text();
        auto *table = d->findChild<QTreeWidget *>(QStringLiteral("twTable"));
        // Rows are read only from a table of exactly ten. With another count the strings stay
        // empty and the comparisons below fail, instead of a missing row being dereferenced.
        if (table->topLevelItemCount() == 10) {
            row0 = table->topLevelItem(0)->text(2) + QLatin1Char('|') + table->topLevelItem(0)->text(3);
            row6 = table->topLevelItem(6)->text(2) + QLatin1Char('|') + table->topLevelItem(6)->text(3);
        }
        d->accept();
    });
    help->trigger();
    // 600 / 25.4 = 23.62 and 400 / 25.4 = 15.75, shown to one place; 600 / 400 = 1.5.
    EXPECT_EQ(page, QStringLiteral("(23.6\" x 15.7\") - Aspect ratio: 1.500"));
    // Both rows cover the 600 x 400 bed. At 4:3 the width decides: 600 x 3 / 4 = 450, more than
    // the 400 needed. At 16:9 the height decides: 400 x 16 / 9 = 711, more than 600.
    EXPECT_EQ(row0, QStringLiteral("600 mm x 450 mm|577 mm / 22.71\""));
    EXPECT_EQ(row6, QStringLiteral("711 mm x 400 mm|474 mm / 18.66\""));
}

TEST_F(CameraCommands, AlignmentRunsTheWizardOfTheChosenMounting)
{
    struct Case
    {
        const char *name;
        const char *button; // null: the chooser is closed
        QStringList wizards;
    };
    const Case cases[] = {
        {"overhead", "pbOverhead", {QStringLiteral("CameraAlignmentWizard")}},
        {"head", "pbHeadMounted", {QStringLiteral("HeadCameraAlignmentWizard")}},
        {"closed", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows with each wizard started, so every case begins with an empty one.
        wizards.clear();
        const char *button = c.button;
        onNextModal<CameraTypeChooser>([button](CameraTypeChooser *d) {
            if (button)
                d->findChild<QPushButton *>(QLatin1String(button))->click();
            else
                d->reject();
        });
        action("actionCalibrate_Camera_Alignment")->trigger();
        // Comparing the whole list also proves that the other wizard did not run, and that closing
        // the chooser starts none.
        EXPECT_EQ(wizards, c.wizards);
    }
}

TEST_F(CameraCommands, TheWindowStartsTheCameraObject)
{
    // The window's start-up ran init: the network manager is there, yet no camera is open.
    CameraCap &cap = CameraCap::instance();
    EXPECT_TRUE(cap.currentCameraId().isEmpty());
    EXPECT_EQ(cap.udpListenerCount(), 0) << "the tests keep the listeners off the machine's network";
    // The number depends on the cameras of the machine running the test, so only the lower bound
    // is checked.
    EXPECT_GE(cap.refreshCameraList(), 0);
    window->close();
    EXPECT_TRUE(cap.currentCameraId().isEmpty());
}

TEST_F(CameraCommands, TheCameraDockAndItsCommands)
{
    CameraControlWidget *dock = window->cameraDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(window->findChild<QDockWidget *>(QStringLiteral("dwCamera")), dock);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Camera Control"));
    EXPECT_FALSE(action("actionCapture_Camera_Image")->isEnabled()) << "no camera is live";
    EXPECT_EQ(dock->cbCamera->itemText(0), QStringLiteral("None")) << "the list is built at start-up";

    // Capture Camera Image is the dock's Update Overlay: without an alignment it says what is missing.
    QMetaObject::invokeMethod(window.get(), "on_actionCapture_Camera_Image_triggered");
    // The slot was invoked by name because trigger() does nothing on a disabled action, and this
    // one is disabled while no camera is live.
    EXPECT_EQ(dock->lblStatus->text(), QStringLiteral("Use the 'Camera Alignment Wizard' to compute the projection first"));

    auto *origin = window->findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
    ASSERT_NE(origin, nullptr);
    ASSERT_GE(origin->count(), 1);
    // Each mode is read from the box's own items, so the loop holds for whatever entries the box
    // has.
    for (int i = origin->count() - 1; i >= 0; --i) {
        const int mode = origin->itemData(i).toInt();
        window->setStartFrom(mode, false);
        EXPECT_EQ(origin->currentData().toInt(), mode);
    }
    const int before = origin->currentIndex();
    window->setStartFrom(99, false);
    EXPECT_EQ(origin->currentIndex(), before) << "a mode the box lacks changes nothing";
}

TEST_F(CameraCommands, SaveBackgroundCaptureWritesThePictureAsTheCameraSawIt)
{
    auto *canvas = window->findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(canvas, nullptr);
    QAction *save = action("actionSave_Background_Capture");
    // The top row red, the rest blue, stored for the canvas as the overlay stores it.
    QImage seen(8, 6, QImage::Format_RGB32);
    seen.fill(Qt::blue);
    for (int x = 0; x < 8; ++x)
        seen.setPixel(x, 0, qRgb(255, 0, 0));
    auto *bitmap = new BitmapShape;
    bitmap->setPrivateImage(true, true);
    bitmap->setImage(seen, true, true, false);
    canvas->setBackgroundCapture(bitmap);
    EXPECT_TRUE(save->isEnabled());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.png"));
    // Queued before the trigger, which asks for the file name.
    script.answerFiles({path});
    save->trigger();
    const QImage written(path);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(8, 6));
    // A picture written upside down would have its red row at y 5, failing both this check and the
    // next. PNG is lossless, so the colours can be compared exactly.
    EXPECT_EQ(QColor(written.pixel(3, 0)), QColor(Qt::red)) << "the top row stays on top";
    EXPECT_EQ(QColor(written.pixel(3, 5)), QColor(Qt::blue));
    canvas->clearBackgroundCapture();
    EXPECT_FALSE(save->isEnabled());
}
