// The output modes through the window: rotary mirroring, cylinder correction and print-and-cut
// alignment exclude each other, and the transform they leave is the one the window's output
// commands use. That transform is read where the user meets it: the rubber-band outline of the
// selection is drawn in output coordinates.
#include "DeviceWindowFixture.h"

#include "DeviceInWindow.h"
#include "DrawnRect.h"
#include "FakeJobProtocol.h"
#include "LaserPanel.h"
#include "NextModal.h"
#include "PnCDialog.h"
#include "PrintCutTarget.h"
#include "ProtocolDescriptor.h"
#include "RotarySetupDialog.h"
#include "WorkArea.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Records the switches the window throws; the cylinder flag is the protocol's own.
class ModesMachine : public FakeJobProtocol
{
public:
    ModesMachine() { rotary = nextRotary; }
    bool SetRotaryEnabled(bool on) override
    {
        calls << QStringLiteral("Rotary %1").arg(on);
        rotary = on;
        return true;
    }
    // The bounds of the job the window's road built, in output coordinates.
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool raster) override
    {
        planBounds = plan->bounds();
        return FakeJobProtocol::GenerateCuts(plan, params, out, raster);
    }
    Rect2 planBounds;
    bool SupportsCylinderCorrection() override { return true; }
    bool SetCylinderCorrectionOn(int on) override
    {
        calls << QStringLiteral("Cylinder %1").arg(on);
        return Protocol::SetCylinderCorrectionOn(on);
    }
    static inline bool nextRotary = false;
};

const ProtocolDescriptor modesMachineType(QStringLiteral("Output Modes Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new ModesMachine; });

class OutputModesWindowTest : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The rotary switch shows on the main window's laser panel.
        GlobalPrefs->showRotaryOnMain = true;
        GlobalPrefs->simpleMode = false;
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window->on_actionReset_Print_Cut_triggered();
        DeviceWindowTest::TearDown();
        ModesMachine::nextRotary = false;
    }

    // A device of the test type chosen in the window's device list: a bed 600 x 300.
    ModesMachine *connect(bool mirrorRotary = false)
    {
        return chooseDeviceInWindow<ModesMachine>(
            *window, QStringLiteral("Output Modes Machine"), QStringLiteral("Modes"), 3, [&](DeviceProfile *profile) {
                profile->Height = 300.0f;
                profile->SetBool("mirrorRotaryOutput", mirrorRotary);
            });
    }
    RectShape *rectAt(float x, float y) { return drawnRect(x, y, 10.0f, 10.0f, 2); }
    // Both targets set from the Laser menu: the design's squares at (0, 0) and (100, 0) measured
    // on the material at (10, 10) and (110, 10), so the alignment moves the output by (10, 10).
    void setTargets(ModesMachine *machine)
    {
        Shape *first = rectAt(0, 0);
        Shape *second = rectAt(100, 0);
        machine->positionKnown = true;
        select({first});
        machine->position = Point2(15, 15);
        child<QAction>("actionSet_First_Target_Position")->trigger();
        select({second});
        machine->position = Point2(115, 15);
        child<QAction>("actionSet_Second_Target_Position")->trigger();
        ASSERT_TRUE(window->printCutTargets()[0].valid && window->printCutTargets()[1].valid);
    }
    // The bounds of the rubber-band outline the window draws round the shape.
    Rect2 outlineOf(Shape *shape)
    {
        select({shape});
        child<QAction>("actionRubber_band_outline_from_selection")->trigger();
        return CurrentSelection->bounds();
    }
    // The same round a new 10 x 10 square at (x, y).
    Rect2 outlineOfSquareAt(float x, float y) { return outlineOf(rectAt(x, y)); }
    // Start, from absolute coordinates: true when the machine got the job.
    bool startJob(ModesMachine *machine)
    {
        auto *origin = child<QComboBox>("cbCutOrigin");
        origin->setCurrentIndex(origin->findData(2));
        machine->calls.clear();
        child<QPushButton>("pbStart")->click();
        return machine->calls.filter(QStringLiteral("SendJob")).size() == 1;
    }
    QLabel *modesLabel() { return child<QLabel>("spareLabel"); }
    bool alignmentChecked()
    {
        return child<QAction>("actionAlign_Output_to_Targets")->isChecked()
               || child<QAction>("actionAlign_Output_to_Targets_no_scaling")->isChecked();
    }
    // The action shows the icon of the file named.
    bool showsIcon(const char *action, const QString &file)
    {
        const QImage shown = child<QAction>(action)->icon().pixmap(16, 16).toImage();
        const QImage wanted = QIcon(file).pixmap(16, 16).toImage();
        return !wanted.isNull() && shown == wanted;
    }
    void expectNoModeShown()
    {
        EXPECT_EQ(modesLabel()->text(), QString());
        EXPECT_EQ(modesLabel()->styleSheet(), QStringLiteral("background-color : rgba(0, 0, 0, 0)"));
    }

    QTemporaryDir dir;
};

} // namespace

// A new project, or an opened one, lets go of the alignment measured for the design before: its
// targets are gone, and the next design would otherwise be cut moved and turned by them.
TEST_F(OutputModesWindowTest, ANewOrOpenedProjectLetsGoOfTheAlignmentOfTheOldDesign)
{
    ModesMachine *machine = connect();
    ASSERT_NE(machine, nullptr);
    // A project to open later: one square at (0, 0), saved under its name.
    rectAt(0, 0);
    const QString saved = dir.filePath(QStringLiteral("square.ztrl2"));
    script.answerFiles({saved});
    child<QAction>("action_Save")->trigger();
    ASSERT_TRUE(QFileInfo::exists(saved));
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("DeviceName=\"Modes\"")) << "the project names the device it was made for";
    }

    const char *commands[] = {"action_New", "action_Open"};
    for (const char *command : commands) {
        SCOPED_TRACE(command);
        setTargets(machine);
        child<QAction>("actionAlign_Output_to_Targets_no_scaling")->trigger();
        ASSERT_TRUE(alignmentChecked());
        EXPECT_EQ(modesLabel()->text(), QStringLiteral("Enabled Mode(s): Print and Cut"));
        EXPECT_EQ(modesLabel()->styleSheet(), QStringLiteral("background-color : rgba(0, 255, 0, 32)"));
        EXPECT_TRUE(showsIcon("actionPrint_and_Cut", QStringLiteral(":/res/icons/print_and_cut-on.png")));
        const Rect2 aligned = outlineOfSquareAt(0, 0);
        EXPECT_NEAR(aligned.x, 10.0f, 0.05f);
        EXPECT_NEAR(aligned.y, 10.0f, 0.05f);
        // The job too: the design's lower-left corner at (0, 0) goes out at (10, 10).
        ASSERT_TRUE(startJob(machine)) << machine->calls.join('|').toStdString();
        EXPECT_NEAR(machine->planBounds.x, 10.0f, 0.05f);
        EXPECT_NEAR(machine->planBounds.y, 10.0f, 0.05f);

        if (QLatin1String(command) == QLatin1String("action_Open"))
            script.answerFiles({saved});
        script.answerChoice(1); // "Save Project?": discard
        child<QAction>(command)->trigger();
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project?"));
        EXPECT_FALSE(alignmentChecked());
        expectNoModeShown();
        EXPECT_TRUE(showsIcon("actionPrint_and_Cut", QStringLiteral(":/res/icons/print_and_cut.png")));
        // The opened square goes out as it came, before any change to the design.
        const bool opened = QLatin1String(command) == QLatin1String("action_Open");
        if (opened) {
            ASSERT_TRUE(startJob(machine)) << machine->calls.join('|').toStdString();
            EXPECT_NEAR(machine->planBounds.x, 0.0f, 0.05f);
            EXPECT_NEAR(machine->planBounds.y, 0.0f, 0.05f);
        }
        const Rect2 plain = opened ? outlineOf(CurrentDocument->firstShape()) : outlineOfSquareAt(0, 0);
        EXPECT_NEAR(plain.x, 0.0f, 0.05f);
        EXPECT_NEAR(plain.y, 0.0f, 0.05f);
        EXPECT_NEAR(plain.width, 10.0f, 0.05f);
    }
}

// Checking an alignment with only one target set leaves the output where it was and unchecks
// the alignment again; no mode is shown.
TEST_F(OutputModesWindowTest, AnAlignmentWithoutBothTargetsIsUncheckedAgain)
{
    ModesMachine *machine = connect();
    ASSERT_NE(machine, nullptr);
    machine->positionKnown = true;
    machine->position = Point2(50, 50);
    select({rectAt(0, 0)});
    child<QAction>("actionSet_First_Target_Position")->trigger();
    ASSERT_TRUE(window->printCutTargets()[0].valid);
    ASSERT_FALSE(window->printCutTargets()[1].valid);
    for (const char *action : {"actionAlign_Output_to_Targets", "actionAlign_Output_to_Targets_no_scaling"}) {
        SCOPED_TRACE(action);
        child<QAction>(action)->trigger();
        EXPECT_FALSE(alignmentChecked());
        expectNoModeShown();
        const Rect2 b = outlineOfSquareAt(20, 30);
        EXPECT_NEAR(b.x, 20.0f, 0.05f);
        EXPECT_NEAR(b.y, 30.0f, 0.05f);
    }
}

// Each mode switched on through the window switches the others off at the machine and in the
// menu, and the status bar names the mode that is on.
TEST_F(OutputModesWindowTest, EachModeSwitchedOnTurnsTheOthersOff)
{
    ModesMachine *machine = connect();
    ASSERT_NE(machine, nullptr);
    setTargets(machine);
    auto *cylinder = child<QCheckBox>("cbCylCorEnabled");
    auto *rotary = child<QCheckBox>("cbRotaryEnabled");

    // Print and cut: the machine's rotary and cylinder correction are switched off.
    machine->rotary = true;
    machine->SetCylinderCorrectionOn(1);
    machine->calls.clear();
    child<QAction>("actionAlign_Output_to_Targets")->trigger();
    ASSERT_TRUE(child<QAction>("actionAlign_Output_to_Targets")->isChecked());
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Rotary 0"))) << machine->calls.join(' ').toStdString();
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Cylinder 0"))) << machine->calls.join(' ').toStdString();
    EXPECT_EQ(modesLabel()->text(), QStringLiteral("Enabled Mode(s): Print and Cut"));
    EXPECT_FALSE(cylinder->isChecked());

    // Cylinder correction: rotary off, the alignment unchecked and the output back to the identity.
    machine->rotary = true;
    machine->calls.clear();
    cylinder->click();
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Cylinder 1"))) << machine->calls.join(' ').toStdString();
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Rotary 0"))) << machine->calls.join(' ').toStdString();
    EXPECT_FALSE(alignmentChecked());
    EXPECT_EQ(modesLabel()->text(), QStringLiteral("Enabled Mode(s): Cylinder Correction"));
    EXPECT_EQ(modesLabel()->styleSheet(), QStringLiteral("background-color : rgba(0, 255, 0, 32)"));
    EXPECT_TRUE(showsIcon("actionCylinderProject", QStringLiteral(":/res/icons/cylinder-project-on.png")));
    Rect2 b = outlineOfSquareAt(0, 0);
    EXPECT_NEAR(b.x, 0.0f, 0.05f);
    EXPECT_NEAR(b.y, 0.0f, 0.05f);

    // Rotary, with the alignment on again: cylinder correction off and the alignment unchecked.
    child<QAction>("actionAlign_Output_to_Targets")->trigger();
    ASSERT_TRUE(alignmentChecked());
    machine->SetCylinderCorrectionOn(1);
    machine->rotary = false;
    machine->calls.clear();
    ASSERT_TRUE(rotary->isVisible());
    ASSERT_FALSE(rotary->isChecked());
    rotary->click();
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Rotary 1"))) << machine->calls.join(' ').toStdString();
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Cylinder 0"))) << machine->calls.join(' ').toStdString();
    EXPECT_FALSE(alignmentChecked());
    EXPECT_EQ(modesLabel()->text(), QStringLiteral("Enabled Mode(s): Rotary"));
    EXPECT_TRUE(showsIcon("actionRotary_Setup", QStringLiteral(":/res/icons/rotate-rotary-on.png")));
    EXPECT_TRUE(showsIcon("actionCylinderProject", QStringLiteral(":/res/icons/cylinder-project.png")));
    EXPECT_FALSE(cylinder->isChecked());

    rotary->click();
    expectNoModeShown();
}

// A machine whose rotary is on when it is chosen, with "mirrorRotaryOutput" set: the output is
// mirrored on its 300 mm bed, so y = 10 goes to y = 290 (the square's 10..20 to 280..290); with
// the rotary switched off the output is the design's again.
TEST_F(OutputModesWindowTest, AMirroredRotaryOutputTurnsTheBedUpsideDown)
{
    ModesMachine::nextRotary = true;
    ModesMachine *machine = connect(true);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(modesLabel()->text(), QStringLiteral("Enabled Mode(s): Rotary"));
    Rect2 b = outlineOfSquareAt(40, 10);
    EXPECT_NEAR(b.x, 40.0f, 0.05f);
    EXPECT_NEAR(b.y, 280.0f, 0.05f);
    EXPECT_NEAR(b.y + b.height, 290.0f, 0.05f);

    auto *rotary = child<QCheckBox>("cbRotaryEnabled");
    ASSERT_TRUE(rotary->isVisible());
    EXPECT_TRUE(rotary->isChecked()) << "the switch shows the machine's rotary";
    rotary->click();
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Rotary 0"))) << machine->calls.join(' ').toStdString();
    b = outlineOfSquareAt(40, 10);
    EXPECT_NEAR(b.y, 10.0f, 0.05f);
    expectNoModeShown();
}

// Rotary Setup closed with the rotary off leaves a checked alignment as it was: the output stays
// aligned as the menu shows (the mirror's reset to the identity would cut the design unaligned).
TEST_F(OutputModesWindowTest, RotarySetupWithTheRotaryOffKeepsTheAlignment)
{
    ModesMachine *machine = connect(true);
    ASSERT_NE(machine, nullptr);
    setTargets(machine);
    for (const char *action : {"actionAlign_Output_to_Targets", "actionAlign_Output_to_Targets_no_scaling"}) {
        SCOPED_TRACE(action);
        child<QAction>(action)->trigger();
        ASSERT_TRUE(child<QAction>(action)->isChecked());
        bool shown = false;
        onNextModal<RotarySetupDialog>([&](RotarySetupDialog *d) {
            shown = true;
            d->reject();
        });
        child<QAction>("actionRotary_Setup")->trigger();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(child<QAction>(action)->isChecked());
        EXPECT_EQ(modesLabel()->text(), QStringLiteral("Enabled Mode(s): Print and Cut"));
        // The job: the design's left edge at x = 0 goes out at x = 10.
        ASSERT_TRUE(startJob(machine)) << machine->calls.join('|').toStdString();
        EXPECT_NEAR(machine->planBounds.x, 10.0f, 0.05f);
        EXPECT_NEAR(machine->planBounds.y, 10.0f, 0.05f);
        const Rect2 b = outlineOfSquareAt(0, 0);
        EXPECT_NEAR(b.x, 10.0f, 0.05f);
        EXPECT_NEAR(b.y, 10.0f, 0.05f);
        EXPECT_NEAR(b.width, 10.0f, 0.05f);
    }
}

// Print and Cut opens the wizard beside the canvas: the auto-save waits and the selection tool is
// on while it is open; closed, the copy timer runs again for the modified design and the tool
// chosen before comes back.
TEST_F(OutputModesWindowTest, ThePrintAndCutWizardHoldsTheAutoSaveWhileOpen)
{
    ModesMachine *machine = connect();
    ASSERT_NE(machine, nullptr);
    rectAt(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isAutoSaveRunning(); }, 30000)) << "the change starts the timer";
    child<QAction>("actionRectangle")->trigger();
    const int drawing = window->currentTool();
    ASSERT_NE(drawing, 1);
    child<QAction>("actionPrint_and_Cut")->trigger();
    auto *wizard = window->findChild<PnCDialog *>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(window->isAutoSaveRunning());
    EXPECT_EQ(window->currentTool(), 1);
    expectNoModeShown();
    wizard->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<PnCDialog *>(), nullptr);
    EXPECT_TRUE(window->isAutoSaveRunning());
    EXPECT_EQ(window->currentTool(), drawing);
}

// Without a device the set-up commands say so and open nothing.
TEST_F(OutputModesWindowTest, RotaryAndCylinderSetUpWithoutADeviceSaySo)
{
    for (const char *action : {"actionRotary_Setup", "actionCylinderProject"}) {
        SCOPED_TRACE(action);
        const int asked = script.questions().size();
        child<QAction>(action)->trigger();
        ASSERT_EQ(script.questions().size(), asked + 1);
        EXPECT_EQ(script.questions().last().title, QStringLiteral("No device configured"));
        EXPECT_EQ(script.questions().last().text, QStringLiteral("You have not selected a device from the devices list"));
    }
    expectNoModeShown();
}
