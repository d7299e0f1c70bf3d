// A save that fails, as the user meets it in the whole program: the box names the system's
// reason and is answered by its button and by Escape (AnswerBoxes.h), the status line keeps no
// earlier save's success, and a Save As that wrote nothing leaves the design the name it had.
#include "AnswerBoxes.h"
#include "ClickShown.h"
#include "FileSizeCap.h"
#include "GrblProgramRig.h"
#include "MainWindow.h"
#include "WaitFor.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace save_failures {

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

const QString Saved = QStringLiteral("Project file saved as Square.");

QLabel *statusLine(MainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("messageLabel"));
}

// Ctrl+S to the window, as the user types it.
void pressSave(MainWindow &window)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
}

// The project saved under its own name, and the status line saying so.
void saveAndSeeItSaid(MainWindow &window)
{
    QLabel *status = statusLine(window);
    ASSERT_NE(status, nullptr);
    status->clear();
    pressSave(window);
    ASSERT_TRUE(waitFor([&] { return status->text() == Saved; })) << status->text().toStdString();
}

} // namespace save_failures

using namespace answer_boxes;
using namespace save_failures;

TEST(InProcessSaveFailures, TheBoxSaysWhyTheStatusLineKeepsNoSuccessAndTheDesignItsName)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), save_failures::SquareProject));
    const QString project = rig.box.path(QStringLiteral("Square.ztrl2"));
    const QString job = rig.box.path(QStringLiteral("Square.nc"));
    const QString elsewhere = rig.box.path(QStringLiteral("missing/star.ztrl2"));
    // The status line has dropped the earlier success once the failure's box has gone and the
    // window has shown what was queued meanwhile.
    const auto noSuccessStanding = [](MainWindow &window) {
        consoleAfterQueuedLines(window);
        EXPECT_FALSE(statusLine(window)->text().startsWith(QLatin1String("Project file saved")))
            << statusLine(window)->text().toStdString();
    };
    // Under a cap on the size of files this process writes (EFBIG), as on a full disk.
    const QString tooLarge = QStringLiteral("File too large");
    const QByteArray gcodeFailed =
        (QStringLiteral("Zentrel was unable to write to '%1'\n").arg(job) + tooLarge).toUtf8();
    const QByteArray projectFailed = (QStringLiteral("Zentrel encountered an error when saving '%1'\nCould not write %1: ")
                                          .arg(project)
                                      + tooLarge)
                                         .toUtf8();
    const QByteArray saveAsFailed =
        (QStringLiteral("Zentrel was unable to create '%1'\nCould not write %1: No such file or directory").arg(elsewhere))
            .toUtf8();
    const QVector<Road> roads = {
        // The machine file is written whole or not at all: none is left.
        {"Save GCode onto a full disk",
         [](MainWindow &window, const QString &) {
             saveAndSeeItSaid(window);
             FileSizeCap cap(64);
             ASSERT_TRUE(cap.isSet());
             clickShown(window, "pbSaveToUFile");
         },
         job, {{"Save failed", "OK", "QMessageBox", 700, gcodeFailed.constData()}},
         {{"Save failed", "OK", "QMessageBox", 700, gcodeFailed.constData()}},
         [&](MainWindow &window) {
             noSuccessStanding(window);
             EXPECT_FALSE(QFile::exists(job));
         }},
        {"Save onto a full disk",
         [](MainWindow &window, const QString &) {
             saveAndSeeItSaid(window);
             FileSizeCap cap(64);
             ASSERT_TRUE(cap.isSet());
             pressSave(window);
         },
         QString(), {{"Save failed", "OK", "QMessageBox", 700, projectFailed.constData()}},
         {{"Save failed", "OK", "QMessageBox", 700, projectFailed.constData()}}, noSuccessStanding},
        // The design keeps its name and folder: the title shows it, and Save writes it there
        // again, not into the folder that is not there.
        {"Save As into a folder that does not exist",
         [](MainWindow &window, const QString &) {
             saveAndSeeItSaid(window);
             window.findChild<QAction *>(QStringLiteral("actionSave_As"))->trigger();
         },
         elsewhere, {{"Save failed", "OK", "QMessageBox", 700, saveAsFailed.constData()}},
         {{"Save failed", "OK", "QMessageBox", 700, saveAsFailed.constData()}},
         [&](MainWindow &window) {
             noSuccessStanding(window);
             const bool named = window.windowTitle().startsWith(QLatin1String("Square"));
             EXPECT_TRUE(named) << window.windowTitle().toStdString();
             if (!named)
                 return; // Save would go to the missing folder and ask no file dialog first
             QFile::remove(project);
             pressSave(window);
             EXPECT_TRUE(waitFor([&] { return statusLine(window)->text() == Saved; }));
             EXPECT_TRUE(QFile::exists(project));
         }},
    };
    runOnDeviceAsking(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window) { walkRoads(window, roads); });
}
