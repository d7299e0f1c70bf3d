// Services the window builds with a context or a host, each driven on its main road through the
// real window: what the user sees or the machine receives, not the service under a host of the
// test's own.
#include "CutLayer.h"
#include "WorkArea.h"
#include "DeviceWindowFixture.h"

#include "AppFolders.h"
#include "BackupBrowser.h"
#include "CalibrateSingleAxisDialog.h"
#include "ConnectionKinds.h"
#include "DeviceInWindow.h"
#include "DeviceSettingsDialog_Galvo.h"
#include "CutBuilder.h"
#include "EditGenericNumberDialog.h"
#include "FocusTest.h"
#include "Kivlaser2CalibrateWizard.h"
#include "FakeJobProtocol.h"
#include "LaserEvent.h"
#include "LaserPanel.h"
#include "LaserStatus.h"
#include "MachineSetting.h"
#include "MachineSettings.h"
#include "NextModal.h"
#include "Prefs.h"
#include "PreviewDialog.h"
#include "ProjectionSetupDialog.h"
#include "ProtocolDescriptor.h"
#include "RotarySetupDialog.h"
#include "UndoImportShape.h"
#include "UndoNode.h"
#include "UrlRecorder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointF>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The device of these tests: answers as set and records what reaches it.
class RoadMachine : public FakeJobProtocol
{
public:
    RoadMachine()
    {
        type = nextType;
        galvo = nextGalvo;
    }
    bool ReadFocusOffset(float &offset) override
    {
        calls << QStringLiteral("ReadFocusOffset");
        offset = focusOffset;
        return true;
    }
    bool WriteFocusOffset(float offset) override
    {
        calls << QStringLiteral("WriteFocusOffset %1").arg(double(offset));
        focusOffset = offset;
        return true;
    }
    // The pass settings of each job the road builds: speed and Z offset.
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool raster) override
    {
        for (CutSetting *cs : plan->planSettings)
            for (const SubLayer &pass : cs->subLayers)
                passes << QPointF(double(pass.speed), double(pass.zOffset));
        planBounds = plan->bounds();
        return FakeJobProtocol::GenerateCuts(plan, params, out, raster);
    }
    bool SetRotaryEnabled(bool on) override
    {
        calls << QStringLiteral("Rotary %1").arg(on);
        rotary = on;
        return true;
    }
    bool SupportsCylinderCorrection() override { return true; }
    // One controller setting, as a GRBL board lists its maximum rate.
    bool HasSettingsTable() override { return true; }
    void SettingsTable(QVector<MachineSetting> &rows) override
    {
        MachineSetting rate;
        rate.id = 110;
        rate.name = QStringLiteral("X max rate ($110)");
        rate.kind = MachineSetting::Double;
        rate.maximum = 100000.0;
        rows = {rate};
    }
    bool ReadSettings(QMap<int, QVariant> &values) override
    {
        values = {{110, 5000.0}};
        return true;
    }
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override
    {
        enabled = rotary, axis = 2, steps = 200.0f, diameter = 40.0f;
        return true;
    }
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override
    {
        calls << QStringLiteral("RotarySettings %1 axis %2 steps %3 diameter %4")
                     .arg(enabled)
                     .arg(axis)
                     .arg(double(steps))
                     .arg(double(diameter));
        rotary = enabled;
        return true;
    }
    bool UpdateFirmware(const QByteArray &image, const QByteArray &onBoot, const QByteArray &config) override
    {
        firmware = {image, onBoot, config};
        return true;
    }

    // The input reads in order: the window's poll reads start then frame, the galvo run dialog's
    // reads stop, frame, start.
    bool ExternalStartActive() override
    {
        inputReads.append('S');
        return FakeJobProtocol::ExternalStartActive();
    }
    bool ExternalFrameActive() override
    {
        inputReads.append('F');
        return FakeJobProtocol::ExternalFrameActive();
    }
    bool IsStopMarkInputActive() override
    {
        inputReads.append('X');
        return false;
    }

    float focusOffset = 0.0f;
    QList<QByteArray> firmware;
    QByteArray inputReads;
    QList<QPointF> passes;
    Rect2 planBounds; // of the last plan built

    static inline QString nextType = QStringLiteral("Test");
    static inline bool nextGalvo = false;
};

const ProtocolDescriptor roadMachineType(QStringLiteral("Service Road Machine"), QString(), 3, 4,
                                         []() -> Protocol * { return new RoadMachine; });

class ServiceRoadTest : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        RoadMachine::nextType = QStringLiteral("Test");
        RoadMachine::nextGalvo = false;
    }

    // A device of the test type chosen in the window's own device list, connected.
    RoadMachine *connectMachine(const std::function<void(DeviceProfile *)> &configure = {})
    {
        return chooseDeviceInWindow<RoadMachine>(*window, QStringLiteral("Service Road Machine"),
                                                 QStringLiteral("Road"), 3, configure);
    }
    RectShape *rectAt(float x, float y, float w = 10.0f, float h = 10.0f)
    {
        auto *r = new RectShape(w, h);
        r->cutSetting = layerCutSetting(2, false);
        CurrentDocument->addShape(r, true);
        const Rect2 b = r->boundingBox();
        r->translate(Point2(x - b.x, y - b.y));
        return r;
    }
    QString newestUndoName() const
    {
        UndoNode *step = GlobalUndoManager.newestUndo();
        return step ? step->name() : QString();
    }
    QStringList titlesAsked() const
    {
        QStringList titles;
        for (const DialogScript::Question &q : script.questions())
            titles << q.title;
        return titles;
    }
    LaserStatus *status() { return window->findChild<LaserStatus *>(QStringLiteral("lsLaserStatus")); }
};

} // namespace

// The clean-up commands: the duplicates are counted, asked about and removed as one step.
TEST_F(ServiceRoadTest, DeleteDuplicatesAsksThenTakesTheCopiesOutInOneStep)
{
    Shape *a = rectAt(0, 0);
    rectAt(0, 0);
    Shape *other = rectAt(40, 0);
    script.answerMessage(true);
    window->on_actionDelete_Duplicate_Shapes_triggered();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Duplicates found"));
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("1 duplicate shapes were found - would you like to delete them?"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    EXPECT_TRUE(CurrentDocument->indexOfShape(other));
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), 3);

    // Without a copy left, the user is told so and nothing is recorded.
    GlobalUndoManager.clear();
    CurrentSelection->clear();
    CurrentDocument->removeShape(a, true);
    delete a;
    window->on_actionDelete_Duplicate_Shapes_triggered();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("No duplicates found"));
    EXPECT_EQ(undoCount(), 0);
}

// Nesting through the window's own desktop seams: the exchange file's name on the clipboard, the
// nesting page in the browser, the information box, the file dialog and the placements read back.
TEST_F(ServiceRoadTest, NestSelectedHandsTheShapesOutAndPlacesThemAsTheFileSays)
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_FALSE(downloads.isEmpty());
    ASSERT_TRUE(QDir().mkpath(downloads));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString nested = dir.filePath(QStringLiteral("nested.svg"));
    {
        QFile file(nested);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><path id=\"1\" transform=\"translate(100 20)\"/></svg>");
    }
    GlobalPrefs->nestToolUrl = QStringLiteral("https://127.0.0.1:9/nest");
    Shape *plate = rectAt(0, 0, 50, 50);
    select({plate});
    SendLaserEvent(LE_SelectionChanged);
    UrlRecorder urls;
    script.answerFiles({nested});
    window->on_actionNest_Selected_triggered();

    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl(QStringLiteral("https://127.0.0.1:9/nest")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(downloads + "/ZentrelNest.svg"));
    EXPECT_EQ(titlesAsked(), (QStringList{QStringLiteral("Waiting for nesting..."), QStringLiteral("Import Nested SVG")}));
    EXPECT_FALSE(QFile::exists(downloads + "/ZentrelNest.svg")) << "the exchange file does not stay behind";
    // The file's y runs down: the plate's top edge (file y -50) goes 20 down, to 20 - 50 = -30,
    // and its bottom edge to 20, which is -20 in the document's upward y.
    EXPECT_EQ(newestUndoName(), QStringLiteral("Nest Shapes"));
    EXPECT_NEAR(plate->boundingBox().x, 100.0f, 1e-3f);
    EXPECT_NEAR(plate->boundingBox().y, -20.0f, 1e-3f);
    GlobalUndoManager.undo();
    EXPECT_NEAR(plate->boundingBox().x, 0.0f, 1e-3f);
    EXPECT_NEAR(plate->boundingBox().y, 0.0f, 1e-3f);
}

// The window's status tick reads the active machine into the status strip.
TEST_F(ServiceRoadTest, TheStatusTickShowsTheMachinesStateProgressAndTimes)
{
    LaserStatus *strip = status();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->statusText().startsWith(QLatin1String("Disconnected")); }, 30000))
        << strip->statusText().toStdString();
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->statusText().startsWith(QLatin1String("Ready")); }, 30000))
        << strip->statusText().toStdString();

    machine->busy = true;
    machine->progress = 0.25f;
    machine->elapsed = 65.0f;
    machine->remaining = 125.0f;
    // 65 s are 1:05, 125 s are 2:05; a quarter is 250 of the bar's 1000.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->statusText() == QLatin1String("Busy : 1:05 (2:05)"); }, 30000))
        << strip->statusText().toStdString();
    EXPECT_EQ(strip->shownProgress(), 250);
    EXPECT_TRUE(strip->isProgressShown());

    // A connection that drops reads as disconnected on the next tick.
    machine->busy = false;
    machine->connected = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->statusText().startsWith(QLatin1String("Disconnected")); }, 30000))
        << strip->statusText().toStdString();
}

// The galvo trigger poll runs for a galvo head: a footswitch start without a layer to output is
// refused in the status line, never started.
TEST_F(ServiceRoadTest, AGalvoFootswitchStartWithNothingToOutputIsRefusedInTheStatusLine)
{
    RoadMachine::nextGalvo = true;
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->IsGalvo());
    machine->calls.clear();
    machine->startInput = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !machine->startInput; }, 30000)) << "the input is never read";
    bool shown = false;
    for (QLabel *label : window->findChildren<QLabel *>())
        shown = shown || label->text() == QLatin1String("Start Marking triggered, but no layers set to output.");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(machine->calls.filter(QStringLiteral("SendJob")).isEmpty()) << machine->calls.join(' ').toStdString();
    EXPECT_TRUE(machine->calls.filter(QStringLiteral("GenerateCuts")).isEmpty());
}

// Edit Calibration Value shows the machine's stored focus offset and writes what the user typed.
TEST_F(ServiceRoadTest, EditCalibrationValueReadsAndWritesTheMachinesOffset)
{
    RoadMachine::nextType = QStringLiteral("Kivlaser 2 / Core");
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->focusOffset = 1.5f;
    struct Row
    {
        const char *name;
        bool accept;
        double typed;
        float stored;
    } rows[] = {{"OK writes the typed value", true, 2.3, 2.3f}, {"Cancel writes nothing", false, 3.0, 2.3f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        machine->calls.clear();
        double shown = -99;
        QString title;
        onNextModal<EditGenericNumberDialog>([&](EditGenericNumberDialog *d) {
            shown = d->value();
            title = d->windowTitle();
            d->valueBox()->setValue(row.typed);
            row.accept ? d->accept() : d->reject();
        });
        const float before = machine->focusOffset;
        window->on_actionEdit_Calibration_Value_triggered();
        EXPECT_EQ(title, QStringLiteral("Kivlaser2 Calibration value"));
        EXPECT_DOUBLE_EQ(shown, double(before));
        EXPECT_FLOAT_EQ(machine->focusOffset, row.stored);
        EXPECT_EQ(machine->calls.contains(QStringLiteral("WriteFocusOffset 2.3")), row.accept)
            << machine->calls.join(' ').toStdString();
    }
}

// Upload new Firmware hands the chosen image and its two companions to the machine as read.
TEST_F(ServiceRoadTest, UploadFirmwareSendsTheImageAndItsCompanions)
{
    RoadMachine::nextType = QStringLiteral("Kivlaser 2 / Core");
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("firmware.bin", QByteArray("\x7f\x00\x01image", 8));
    write("on_boot.gcode", "G28\n");
    write("config", "alpha_steps 80\n");
    script.answerFiles({dir.filePath(QStringLiteral("firmware.bin"))});
    window->on_actionUpload_new_Firmware_triggered();
    EXPECT_EQ(machine->firmware,
              (QList<QByteArray>{QByteArray("\x7f\x00\x01image", 8), QByteArray("G28\n"), QByteArray("alpha_steps 80\n")}));

    // A file that is no firmware image is refused before anything is read or sent.
    machine->firmware.clear();
    write("notes.txt", "hello");
    script.answerFiles({dir.filePath(QStringLiteral("notes.txt"))});
    window->on_actionUpload_new_Firmware_triggered();
    EXPECT_EQ(titlesAsked().last(), QStringLiteral("Open failed"));
    EXPECT_TRUE(machine->firmware.isEmpty());
}

// Under the galvo Repeat Marking dialog the window's trigger poll leaves the inputs to the
// dialog: a press the window read there would be dropped under the modal loop, never seen by the
// dialog's Start.
TEST_F(ServiceRoadTest, RepeatMarkingKeepsTheFootswitchForItsOwnStart)
{
    RoadMachine::nextGalvo = true;
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return machine->inputReads.contains("SF"); }, 30000)) << "the window polls";
    QByteArray underDialog;
    QString shown;
    onNextModal<QDialog>([&](QDialog *d) {
        shown = QLatin1String(d->metaObject()->className());
        machine->inputReads.clear();
        // Several 50 ms polls of both, run by the dialog's own loop as for a user.
        QTimer::singleShot(500, d, [&, d] {
            underDialog = machine->inputReads;
            d->reject();
        });
    });
    window->on_actionRepeat_Marking_triggered();
    ASSERT_EQ(shown, QStringLiteral("RepeatMarking_Galvo"));
    ASSERT_TRUE(underDialog.contains("XFS")) << "the dialog polls";
    EXPECT_TRUE(QByteArray(underDialog).replace("XFS", "").isEmpty()) << underDialog.constData();
}

// The Focus Test dialog the window opens runs its pattern through the window's laser panel: the
// machine gets one pass per step at the typed speed, each lower by the step, and the user's Cut
// Selected Graphics choice is given back.
TEST_F(ServiceRoadTest, FocusTestRunsItsPatternOnTheMachine)
{
    RoadMachine *machine = connectMachine([](DeviceProfile *p) { p->SetBool("EnableZ", true); });
    ASSERT_NE(machine, nullptr);
    auto *cutSelected = child<QCheckBox>("cbCutSelected");
    cutSelected->setChecked(true);
    machine->calls.clear();
    bool shown = false;
    onNextModal<FocusTest>([&](FocusTest *d) {
        shown = true;
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbStart"))->setValue(0.0);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbEnd"))->setValue(2.0);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(20.0);
        d->findChild<QSpinBox *>(QStringLiteral("sbSteps"))->setValue(4);
        d->findChild<QPushButton *>(QStringLiteral("pbStart"))->click();
        d->reject();
    });
    window->on_actionFocus_Test_triggered();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(machine->calls.filter(QStringLiteral("SendJob")).isEmpty()) << machine->calls.join(' ').toStdString();
    // Steps 0 to 4 from 0 to 2 mm: 0, 0.5, 1, 1.5, 2 mm down, all at 20 mm/s.
    QList<double> depths;
    for (const QPointF &pass : machine->passes) {
        if (pass.x() != 20.0)
            continue;
        depths << -pass.y();
    }
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    EXPECT_EQ(depths, (QList<double>{0.0, 0.5, 1.0, 1.5, 2.0}));
    EXPECT_TRUE(cutSelected->isChecked()) << "the user's choice comes back";
}

// The interval and focus tests' Preview opens over the main window, as the job's own preview does,
// and not over the test dialog; the test dialog closed, the preview dialog would go with it.
TEST_F(ServiceRoadTest, TestPatternPreviewsOpenOverTheMainWindow)
{
    ASSERT_NE(connectMachine([](DeviceProfile *p) { p->SetBool("EnableZ", true); }), nullptr);
    for (const char *action : {"actionInterval_Test", "actionFocus_Test"}) {
        SCOPED_TRACE(action);
        QString testDialog;
        QWidget *previewParent = nullptr;
        bool ownWindow = false;
        onNextModal<QDialog>([&](QDialog *d) {
            testDialog = QLatin1String(d->metaObject()->className());
            onNextModal<PreviewDialog>([&](PreviewDialog *preview) {
                previewParent = preview->parentWidget();
                ownWindow = preview->isWindow();
                preview->reject();
            });
            d->findChild<QPushButton *>(QStringLiteral("pbPreview"))->click();
            d->reject();
        });
        window->findChild<QAction *>(QLatin1String(action))->trigger();
        ASSERT_FALSE(testDialog.isEmpty());
        EXPECT_EQ(previewParent, window.get()) << "not over the " << testDialog.toStdString();
        EXPECT_TRUE(ownWindow);
    }
}

// Print and Cut: with both targets set, each alignment shows in the status strip, turns the
// machine's rotary off and starts the job from absolute coordinates; unchecked, the strip is plain.
TEST_F(ServiceRoadTest, AligningTheOutputToTheTargetsShowsAndSetsTheMode)
{
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    LaserStatus *strip = status();
    // Past the first ticks the strip shows the machine's state alone, without times; the form's
    // own text is "Ready" too, so a rebuild is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->rebuildCount() > 0 && strip->statusText() == QLatin1String("Ready"); }, 30000))
        << strip->statusText().toStdString();
    Shape *first = rectAt(0, 0), *second = rectAt(100, 0);
    machine->positionKnown = true;
    select({first});
    machine->position = Point2(10, 10);
    window->on_actionSet_First_Target_Position_triggered();
    select({second});
    machine->position = Point2(110, 10);
    window->on_actionSet_Second_Target_Position_triggered();
    ASSERT_TRUE(window->printCutTargets()[0].valid && window->printCutTargets()[1].valid);

    const struct
    {
        const char *action;
        const char *shown;
    } rows[] = {{"actionAlign_Output_to_Targets", "Ready    (Print & Cut)"},
                {"actionAlign_Output_to_Targets_no_scaling", "Ready    (Print & Cut) (Unscaled)"}};
    auto *origin = child<QComboBox>("cbCutOrigin");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        machine->rotary = true;
        machine->calls.clear();
        origin->setCurrentIndex(0);
        QAction *align = child<QAction>(row.action);
        align->trigger();
        ASSERT_TRUE(align->isChecked());
        EXPECT_EQ(strip->statusText(), QLatin1String(row.shown));
        EXPECT_TRUE(machine->calls.contains(QStringLiteral("Rotary 0"))) << machine->calls.join(' ').toStdString();
        EXPECT_EQ(origin->currentData().toInt(), 2) << "absolute coordinates";
        align->trigger();
        EXPECT_EQ(strip->statusText(), QStringLiteral("Ready"));
    }
    window->on_actionReset_Print_Cut_triggered();
}

// Rotary Setup writes the rotary to the machine, and its mirrored output shows in the status
// strip once the dialog is accepted with the rotary on; with the rotary off nothing is mirrored.
TEST_F(ServiceRoadTest, RotarySetupWritesTheMachineAndShowsTheMirroredOutput)
{
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    LaserStatus *strip = status();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->rebuildCount() > 0 && strip->statusText() == QLatin1String("Ready"); }, 30000))
        << strip->statusText().toStdString();
    const struct
    {
        bool enable;
        const char *written;
        const char *shown;
    } rows[] = {{true, "RotarySettings 1 axis 2 steps 200 diameter 40", "Ready    (Mirror output)"},
                {false, "RotarySettings 0 axis 2 steps 200 diameter 40", "Ready"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.written);
        machine->calls.clear();
        bool shown = false;
        onNextModal<RotarySetupDialog>([&](RotarySetupDialog *d) {
            shown = true;
            d->findChild<QCheckBox *>(QStringLiteral("cbEnableRotary"))->setChecked(row.enable);
            d->findChild<QCheckBox *>(QStringLiteral("cbMirrorOutput"))->setChecked(true);
            d->accept();
        });
        window->on_actionRotary_Setup_triggered();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(machine->calls.contains(QLatin1String(row.written))) << machine->calls.join('|').toStdString();
        EXPECT_EQ(strip->statusText(), QLatin1String(row.shown));
        bool mirror = false;
        ASSERT_TRUE(CurrentDevice->GetBool("mirrorRotaryOutput", mirror));
        EXPECT_TRUE(mirror) << "the choice is the device's";
    }
}

// Cylinder projection: Show Valid Boundary hands the typed correction to the machine and draws the
// valid area on the tool layer as one step; OK keeps the correction and turns the rotary off,
// Cancel gives the machine back the correction it had.
TEST_F(ServiceRoadTest, CylinderProjectionShowsTheValidAreaAndKeepsOrGivesBackTheCorrection)
{
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    rectAt(100, 100, 40, 40);
    const struct
    {
        const char *name;
        bool accept;
        bool onAfter;
        float diameterAfter;
    } rows[] = {{"Cancel gives the correction back", false, false, 50.0f}, {"OK keeps it", true, true, 60.0f}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        machine->rotary = true;
        machine->calls.clear();
        GlobalUndoManager.clear();
        QString drawn;
        int layer = -1;
        onNextModal<ProjectionSetupDialog>([&](ProjectionSetupDialog *d) {
            d->findChild<QCheckBox *>(QStringLiteral("cbEnable"))->setChecked(true);
            d->findChild<QDoubleSpinBox *>(QStringLiteral("sbDiameter"))->setValue(60.0);
            d->findChild<QPushButton *>(QStringLiteral("pbShowValid"))->click();
            drawn = newestUndoName();
            if (Shape *area = CurrentDocument->lastShape())
                layer = area->cutSetting && area->cutSetting->layer ? area->cutSetting->layer->index : -2;
            row.accept ? d->accept() : d->reject();
        });
        window->on_actionCylinderProject_triggered();
        EXPECT_EQ(drawn, QStringLiteral("Show Valid Correction Area"));
        EXPECT_EQ(layer, 30) << "the first tool layer, never output";
        bool enabled = true, convex = false;
        int axis = -1;
        float diameter = 0, focus = 0;
        ASSERT_TRUE(machine->GetCylinderCorrection(enabled, axis, diameter, focus, convex));
        EXPECT_EQ(enabled, row.onAfter);
        EXPECT_FLOAT_EQ(diameter, row.diameterAfter);
        EXPECT_EQ(machine->calls.contains(QStringLiteral("Rotary 0")), row.accept)
            << machine->calls.join('|').toStdString();
        while (GlobalUndoManager.canUndo())
            GlobalUndoManager.undo();
    }
}

// Start with a cylinder correction, set in its dialog, that cannot reach the whole design asks
// first: Yes sends the job, No sends nothing, Show Valid Boundary sends nothing and draws the
// reachable area as one step. A 20 mm cylinder along X reaches far less than the 300 mm design.
TEST_F(ServiceRoadTest, StartWithACorrectionThatCannotReachTheDesignAsksFirst)
{
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    // The design made as a step, as a drawing tool makes it, so that the job buttons follow.
    auto *design = new RectShape(300, 50);
    design->cutSetting = layerCutSetting(2, false);
    design->translate(Point2(300, 200));
    GlobalUndoManager.addUndo(new UndoImportShape(design, QStringLiteral("Create Rectangle")));
    ASSERT_TRUE(child<QPushButton>("pbStart")->isEnabled());
    onNextModal<ProjectionSetupDialog>([&](ProjectionSetupDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("cbEnable"))->setChecked(true);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbDiameter"))->setValue(20.0);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbFocus"))->setValue(100.0);
        d->accept();
    });
    window->on_actionCylinderProject_triggered();
    const struct
    {
        const char *name;
        int answer;
        bool sent;
        const char *step; // the newest step afterwards
    } rows[] = {{"Yes sends", 0, true, ""}, {"No sends nothing", 1, false, ""},
                {"Show Valid Boundary draws the area", 2, false, "Show Valid Correction Area"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        GlobalUndoManager.clear();
        machine->calls.clear();
        const int asked = script.questions().size();
        script.answerChoice(row.answer);
        child<QPushButton>("pbStart")->click();
        ASSERT_EQ(script.questions().size(), asked + 1) << titlesAsked().join(", ").toStdString();
        const DialogScript::Question &q = script.questions().at(asked);
        EXPECT_EQ(q.title, QStringLiteral("Impossible Cylinder Correction"));
        EXPECT_TRUE(q.text.startsWith(QStringLiteral("With the given cylinder correction parameters (") + QChar(0x2300)
                                      + QStringLiteral(" 20mm, mirror dist 100mm, X axis)\n")))
            << q.text.toStdString();
        EXPECT_EQ(machine->calls.filter(QStringLiteral("SendJob")).size(), row.sent ? 1 : 0)
            << machine->calls.join('|').toStdString();
        EXPECT_EQ(newestUndoName(), QLatin1String(row.step));
        if (row.answer == 2) {
            // The reachable area is drawn selected, on the bed, and narrower than the design.
            ASSERT_EQ(window->selection()->count(), 1);
            const Rect2 area = window->selection()->shapes.first()->boundingBox();
            EXPECT_EQ(window->selection()->shapes.first(), CurrentDocument->lastShape());
            EXPECT_GE(area.x, -1e-3f);
            EXPECT_GE(area.y, -1e-3f);
            EXPECT_LE(area.x + area.width, 600.0f + 1e-3f);
            EXPECT_LE(area.y + area.height, 400.0f + 1e-3f);
            EXPECT_LT(area.width, 300.0f);
            EXPECT_GT(area.width, 0.0f);
        }
    }
    GlobalUndoManager.clear();
}

// Start from absolute coordinates on the 600 x 400 bed: a design wholly off the bed is named and
// nothing is sent; a group with one member on the bed and one wholly off it sends the member on
// the bed without a question.
TEST_F(ServiceRoadTest, StartLeavesOutWhatLiesOffTheBed)
{
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    auto *origin = child<QComboBox>("cbCutOrigin");
    origin->setCurrentIndex(origin->findText(QStringLiteral("Absolute Coords")));
    ASSERT_EQ(origin->currentData().toInt(), 2);
    auto made = [](float x, float y) {
        auto *r = new RectShape(20, 20);
        r->cutSetting = layerCutSetting(2, false);
        const Rect2 b = r->boundingBox();
        r->translate(Point2(x - b.x, y - b.y));
        GlobalUndoManager.addUndo(new UndoImportShape(r, QStringLiteral("Create Rectangle")));
        return r;
    };
    RectShape *off = made(700, 100);
    machine->calls.clear();
    script.answerMessage(true);
    child<QPushButton>("pbStart")->click();
    EXPECT_EQ(titlesAsked(), QStringList{QStringLiteral("No shapes in bounds")});
    EXPECT_EQ(script.questions().value(0).text,
              QStringLiteral("You have no shapes within the work area of your machine set to output."));
    EXPECT_TRUE(machine->calls.filter(QStringLiteral("SendJob")).isEmpty()) << machine->calls.join('|').toStdString();

    RectShape *on = made(100, 100);
    select({on, off});
    window->on_actionGroup_triggered();
    ASSERT_EQ(CurrentDocument->firstShape()->type(), int(Shape::Kind_Group));
    ASSERT_EQ(CurrentDocument->firstShape()->next, nullptr) << "one group";
    select({});
    machine->calls.clear();
    const int asked = script.questions().size();
    child<QPushButton>("pbStart")->click();
    EXPECT_EQ(script.questions().size(), asked) << titlesAsked().join(", ").toStdString();
    EXPECT_EQ(machine->calls.filter(QStringLiteral("SendJob")).size(), 1) << machine->calls.join('|').toStdString();
    EXPECT_NEAR(machine->planBounds.x, 100.0f, 1e-3f);
    EXPECT_NEAR(machine->planBounds.y, 100.0f, 1e-3f);
    EXPECT_NEAR(machine->planBounds.width, 20.0f, 1e-3f) << "only the member on the bed";
    EXPECT_NEAR(machine->planBounds.height, 20.0f, 1e-3f);
    GlobalUndoManager.clear();
}

// A galvo head marks its field from absolute coordinates: the start-from choice, hidden for it,
// is Absolute Coords even when the project was last started from the current position, and the
// Move dock is not offered.
TEST_F(ServiceRoadTest, AGalvoHeadStartsFromAbsoluteCoordsWithoutTheMoveDock)
{
    const struct { const char *name; bool galvo; } rows[] = {{"a gantry", false}, {"a galvo head", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CurrentDocument->options.setCutOrigin(0); // the project was last started from the current position
        RoadMachine::nextGalvo = row.galvo;
        RoadMachine *machine = connectMachine();
        ASSERT_NE(machine, nullptr);
        auto *origin = child<QComboBox>("cbCutOrigin");
        EXPECT_EQ(origin->isHidden(), row.galvo);
        EXPECT_EQ(child<QWidget>("owJobOrigin")->isHidden(), row.galvo);
        EXPECT_EQ(child<QWidget>("dwMove")->isHidden(), row.galvo);
        EXPECT_EQ(child<QWidget>("dwMove")->isEnabled(), !row.galvo);
        if (row.galvo)
            EXPECT_EQ(origin->currentData().toInt(), 2) << origin->currentText().toStdString();
        else
            EXPECT_EQ(origin->currentData().toInt(), 0) << origin->currentText().toStdString();
    }
}

// The galvo device settings calibrate a galvo's scale with the single-axis dialog: the field's
// value goes in, requested over measured times it comes back into the field.
TEST_F(ServiceRoadTest, GalvoSettingsCalibrateTheScaleWithTheSingleAxisDialog)
{
    RoadMachine::nextGalvo = true;
    RoadMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    bool enabled = false;
    double current = -1, after = -1;
    QString heading;
    onNextModal<DeviceSettingsDialog_Galvo>([&](DeviceSettingsDialog_Galvo *d) {
        auto *scale = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbG1_Scale"));
        auto *calibrate = d->findChild<QPushButton *>(QStringLiteral("pbCalibrateG1"));
        if (!scale || !calibrate) {
            d->reject();
            return;
        }
        scale->setValue(50.0);
        enabled = calibrate->isEnabled();
        onNextModal<CalibrateSingleAxisDialog>([&](CalibrateSingleAxisDialog *c) {
            current = c->findChild<QDoubleSpinBox *>(QStringLiteral("sbCurrent"))->value();
            heading = c->findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
            c->findChild<QDoubleSpinBox *>(QStringLiteral("sbRequested"))->setValue(100.0);
            c->findChild<QDoubleSpinBox *>(QStringLiteral("sbMeasured"))->setValue(125.0);
            c->accept();
        });
        calibrate->click();
        after = scale->value();
        d->reject();
    });
    window->on_actionDevice_Settings_triggered();
    EXPECT_TRUE(enabled) << "the calibration is offered";
    EXPECT_DOUBLE_EQ(current, 50.0);
    EXPECT_TRUE(heading.startsWith(QLatin1String("Calibrate Galvo 1"))) << heading.toStdString();
    // 100 requested over 125 measured: 0.8 of 50.
    EXPECT_DOUBLE_EQ(after, 40.0);
}

// Machine Settings' Load Backup runs the window's backup browser on this device's kept copies and
// reads the one chosen: a copy of another controller is refused by name.
TEST_F(ServiceRoadTest, MachineSettingsReadsTheBackupChosenInTheWindowsBrowser)
{
    RoadMachine *machine = connectMachine([](DeviceProfile *p) { p->GUID = QStringLiteral("road-guid"); });
    ASSERT_NE(machine, nullptr);
    const QString folder = MachineSettingsBackupPath(QStringLiteral("road-guid"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/20240105_101500.ztset");
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"Name\": \"Another Controller\", \"Settings\": {}}");
    }
    int rows = -1;
    bool offered = false;
    onNextModal<MachineSettings>([&](MachineSettings *d) {
        auto *load = d->findChild<QPushButton *>(QStringLiteral("pbLoadBackup"));
        offered = load && load->isEnabled();
        if (offered) {
            onNextModal<BackupBrowser>([&](BackupBrowser *b) {
                rows = b->findChild<QListWidget *>(QStringLiteral("lstBackups"))->count();
                b->accept();
            });
            load->click();
        }
        d->reject();
    });
    window->on_actionMachine_Settings_triggered();
    QFile::remove(copy);
    ASSERT_TRUE(offered) << "the controller's settings were read";
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(titlesAsked().contains(QStringLiteral("Load Machine Settings"))) << titlesAsked().join('|').toStdString();
}

// Calibrate Your Kivlaser 2 reads the machine's offset first; a finished wizard writes the offset
// the device profile holds to the machine, a cancelled one writes nothing; the preferences are
// saved either way.
TEST_F(ServiceRoadTest, FocusCalibrationWritesTheProfilesOffsetOnlyWhenFinished)
{
    RoadMachine::nextType = QStringLiteral("Kivlaser 2 / Core");
    RoadMachine *machine = connectMachine([](DeviceProfile *p) { p->SetFloat("CalibrationZOffset", 4.25f); });
    ASSERT_NE(machine, nullptr);
    machine->focusOffset = 1.5f;
    const QString prefsFile = CachedPrefsDir() + QStringLiteral("/prefs.ini");
    const struct
    {
        const char *name;
        bool finish;
        QStringList calls;
    } rows[] = {{"Finished: the profile's offset goes to the machine", true, {"ReadFocusOffset", "WriteFocusOffset 4.25"}},
                {"Cancelled: nothing is written", false, {"ReadFocusOffset"}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        machine->calls.clear();
        QFile::remove(prefsFile);
        bool opened = false;
        onNextModal<Kivlaser2CalibrateWizard>([&](Kivlaser2CalibrateWizard *w) {
            opened = true;
            row.finish ? w->accept() : w->reject();
        });
        window->findChild<QAction *>(QStringLiteral("actionCalibrate_Your_Kivlaser2"))->trigger();
        EXPECT_TRUE(opened);
        EXPECT_EQ(machine->calls.filter(QStringLiteral("FocusOffset")), row.calls) << machine->calls.join(' ').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(prefsFile); }, 30000)) << "the preferences are saved";
    }
}
