// A new user's galvo road, in-process: a JCZFiber device on the in-test board at the USB seam,
// Device Settings changed and accepted, then the lens calibration from the menu to Done.
#include "DeviceProfile.h"
#include "DeviceSettingsDialog_Galvo.h"
#include "DialogScript.h"
#include "FakeJczBoard.h"
#include "GalvoCorrectionWizard.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Startup.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"

#include <QAction>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Settings is left empty, so the file itself gives no scale or bulge for the test to read back.
const QByteArray OneJczDevice = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "JCZFiber", "Type": "LibUSB", "DisplayName": "Fiber 1", "Width": 100, "Height": 100,
     "HomeOnStartup": false, "Settings": {}}]})";

// Finds the first upload of the wanted kind at or after from: 0x0015 with the flag, its 0x0010
// entries, then 0x0004 with nothing in between. It is polled, so from moves only on success and an
// upload still arriving is looked at again from the same place.
bool uploadedSince(FakeJczBoard &board, int &from, bool withTables)
{
    const auto events = board.events();
    for (int i = from; i < events.size(); ++i) {
        if (events[i].opcode != 0x0015 || events[i].p[0] != (withTables ? 1 : 0))
            continue;
        const int entries = withTables ? 4225 : 0;
        // The closing command sits at i + entries + 1; with tables and i = 0 that is index 4226,
        // so 4227 events must be there before the entries are read.
        if (i + entries + 1 >= events.size())
            return false;
        for (int n = 1; n <= entries; ++n)
            if (events[i + n].opcode != 0x0010)
                return false;
        // A wrong command here is not skipped: later polls meet the same header first, so the wait
        // runs out even if a good upload follows.
        if (events[i + entries + 1].opcode != 0x0004)
            return false;
        // Without tables, a header at 10 closes at 11 and the next search starts at 12.
        from = i + entries + 2;
        return true;
    }
    return false;
}

} // namespace

TEST(InProcessGalvo, SettingsAndLensCalibrationReachTheBoard)
{
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    ProgramSandbox box;
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), OneJczDevice));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    // Filled inside the run and checked after it; the zero and false starts make a step that was
    // not reached fail.
    bool settingsOpened = false, wizardOpened = false, menuShown = false;
    float scale1 = 0, bulge1 = 0;
    bool settingsUpload = false, tablesUpload = false;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        // A failed ASSERT returns from this inner lambda only, so the quit below it still runs and
        // the program ends.
        [&] {
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
            // Taken once the board is idle, so commands logged while connecting do not count as
            // the settings upload.
            int mark = board.events().size();
            onNextModal<DeviceSettingsDialog_Galvo>([&](DeviceSettingsDialog_Galvo *d) {
                settingsOpened = true;
                // The field is in percent: 99 is stored as 0.99.
                d->findChild<QDoubleSpinBox *>(QStringLiteral("sbG1_Scale"))->setValue(99);
                d->accept();
            });
            window.findChild<QAction *>(QStringLiteral("actionDevice_Settings"))->trigger();
            settingsUpload = waitFor([&] { return uploadedSince(board, mark, false); });
            CurrentDevice->GetFloat("Galvo_1_Scale", scale1);

            auto *menu = window.findChild<QMenu *>(QStringLiteral("menuCalibrate_Galvo_Lens"));
            ASSERT_NE(menu, nullptr);
            menuShown = menu->menuAction()->isVisible() && menu->menuAction()->isEnabled();
            onNextModal<GalvoCorrectionWizard>([&](GalvoCorrectionWizard *w) {
                wizardOpened = true;
                // A 100 mm field proposes a 90 mm box: every distance 45 mm, the middle row 1 mm off.
                w->next();
                w->next();
                w->next();
                for (const char *name : {"sb_HPoint3", "sb_HPoint4"})
                    w->findChild<QDoubleSpinBox *>(QLatin1String(name))->setValue(46);
                w->next();
                w->next();
                // Marked again just before accepting, so only what follows the wizard's Done can
                // satisfy the tables check.
                mark = board.events().size();
                w->accept();
            });
            window.findChild<QAction *>(QStringLiteral("action9_Point_Correction"))->trigger();
            tablesUpload = waitFor([&] { return uploadedSince(board, mark, true); });
            CurrentDevice->GetFloat("Galvo_1_Bulge", bulge1);
        }();
        QCoreApplication::quit();
    });
    // The board is a local of this test, so the seam must let go of it before it is destroyed.
    UsbAccess::setInstance(nullptr);
    EXPECT_TRUE(settingsOpened);
    EXPECT_FLOAT_EQ(scale1, 0.99f);
    EXPECT_TRUE(settingsUpload) << "the parameters go to the board again";
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(wizardOpened);
    EXPECT_GT(bulge1, 1.0f);
    EXPECT_TRUE(tablesUpload) << "0x0015(1), 4225 x 0x0010, 0x0004";
}
