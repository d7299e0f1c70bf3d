// The real window's polling of the machine and its job and device controls, with a device of the
// test's type chosen in the window's own device list: the galvo inputs, the status tick's
// reading of the machine and its messages, the checks of Start, Send and Run, and what a device
// switch keeps.
#include "DeviceWindowFixture.h"

#include "app/ClickShown.h"
#include "CanvasDrag.h"
#include "AutoSave.h"
#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "FakeJobProtocol.h"
#include "FrameAdvanced.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "MoveLaserWidget.h"
#include "NextModal.h"
#include "OriginWidget.h"
#include "Prefs.h"
#include "ProtocolDescriptor.h"
#include "ProtocolMsgCallback.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "PathShape.h"
#include "TextShape.h"
#include "TextShapeFixtures.h"
#include "UndoImportShape.h"
#include "VariableTextFormat.h"
#include "DeviceInWindow.h"
#include "WorkArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Counts its input reads; the galvo flag is the one the next device is made with.
class StepsMachine : public FakeJobProtocol
{
public:
    StepsMachine()
    {
        galvo = nextGalvo;
        console = true; // a controller with a console, as a G-code machine has
        current = this;
    }
    ~StepsMachine() override
    {
        if (current == this)
            current = nullptr;
    }
    bool ExternalStartActive() override
    {
        ++startReads;
        return FakeJobProtocol::ExternalStartActive();
    }
    bool HasFileStorage() override { return stores; }
    int startReads = 0;
    bool stores = nextStores;

    static inline StepsMachine *current = nullptr;
    static inline bool nextGalvo = false;
    static inline bool nextStores = false;
};

const ProtocolDescriptor stepsMachineType(QStringLiteral("Machine Steps Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new StepsMachine; });

class MachineWindowSteps : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        StepsMachine::nextGalvo = false;
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        StepsMachine::nextGalvo = false;
        StepsMachine::nextStores = false;
    }

    // A network device of the test type, added to the preferences and chosen in the device list.
    StepsMachine *useDevice(const QString &name, bool galvo = false,
                            const std::function<void(DeviceProfile *)> &configure = {})
    {
        DeviceProfile *profile = addTestDevice(QStringLiteral("Machine Steps Machine"), name);
        if (configure)
            configure(profile);
        StepsMachine::nextGalvo = galvo;
        EXPECT_TRUE(chooseDeviceInList(*window, name)) << name.toStdString() << " is not in the device list";
        EXPECT_NE(StepsMachine::current, nullptr) << "the device was not made";
        EXPECT_EQ(CurrentDevice, profile);
        return StepsMachine::current;
    }
    // A left click on the bed with the select tool, the whole bed in view: it picks the shape
    // under the point, or lets the selection go on an empty spot.
    void clickOnBed(Point2 world)
    {
        child<QAction>("actionZoom_to_Page")->trigger();
        auto *canvas = child<EditWindow>("ewEdit");
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, world));
    }
    // A 10 mm square at (20, 20) on the bed, on an output layer.
    void onBed()
    {
        auto *square = new RectShape(10.0f, 10.0f);
        square->cutSetting = layerCutSetting(2, false);
        const Rect2 b = square->boundingBox();
        square->translate(Point2(20.0f - b.x, 20.0f - b.y));
        GlobalUndoManager.addUndo(new UndoImportShape(square, QStringLiteral("Create Rectangle")));
    }
    QString shownLabelsWith(const QString &text)
    {
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->text() == text)
                return text;
        return QString();
    }
    QStringList asked(int from) const
    {
        QStringList titles;
        for (int i = from; i < script.questions().size(); ++i)
            titles << script.questions().at(i).title;
        return titles;
    }
    QStringList jobCalls(StepsMachine *m) const
    {
        QStringList out;
        for (const QString &c : m->calls)
            if (c.startsWith(QLatin1String("GenerateCuts")) || c.startsWith(QLatin1String("SendJob"))
                || c.startsWith(QLatin1String("UploadFile")) || c.startsWith(QLatin1String("ShowFrame"))
                || c.startsWith(QLatin1String("ShowTightFrame")))
                out << c.section(QLatin1Char(' '), 0, 0);
        return out;
    }

};

// Closes the galvo framing dialog the next time it comes up and counts it.
struct FramingDialogWatch
{
    int shown = 0;
    void arm()
    {
        onNextModal<FrameAdvanced>([this](FrameAdvanced *d) {
            ++shown;
            d->reject();
        });
    }
};

} // namespace

// The galvo head's foot switch and frame input: frame wins when both are latched, start starts,
// a refusal is named in the status line, a press under a dialog is dropped for good, and a pause
// the machine made on its own (the door) turns the Pause button to Resume. The Start, Frame and
// outline frame buttons of a galvo open its framing dialog, as its default asks.
TEST_F(MachineWindowSteps, GalvoInputsAndButtonsFrameStartOrSayWhyNot)
{
    StepsMachine *machine = useDevice(QStringLiteral("Galvo"), true,
                                      [](DeviceProfile *p) { p->SetBool("RequireFrameBeforeStart", false); });
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->IsGalvo());
    onBed();
    FramingDialogWatch framing;

    // Both latched in one poll: framing only.
    machine->calls.clear();
    framing.arm();
    machine->startInput = machine->frameInput = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return framing.shown == 1; }, 20000));
    EXPECT_FALSE(machine->startInput);
    EXPECT_FALSE(machine->frameInput);
    EXPECT_TRUE(jobCalls(machine).filter(QStringLiteral("GenerateCuts")).isEmpty()) << machine->calls.join(' ').toStdString();

    // Start alone: the job is built and sent.
    machine->calls.clear();
    machine->startInput = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobCalls(machine).contains(QStringLiteral("SendJob"))
                                              || jobCalls(machine).contains(QStringLiteral("UploadFile")); }, 20000))
        << machine->calls.join(' ').toStdString();
    EXPECT_EQ(framing.shown, 1);

    // Cut Selected Graphics with nothing selected: refused in the status line, nothing built.
    clickOnBed(Point2(300.0f, 300.0f));
    ASSERT_TRUE(CurrentSelection->shapes.isEmpty());
    auto *cutSelected = child<QCheckBox>("cbCutSelected");
    ASSERT_TRUE(cutSelected->isVisible());
    QTest::mouseClick(cutSelected, Qt::LeftButton);
    ASSERT_TRUE(cutSelected->isChecked());
    machine->calls.clear();
    machine->startInput = true;
    const QString nothingSelected = QStringLiteral("Start Marking triggered, but nothing selected.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shownLabelsWith(nothingSelected).isEmpty(); }, 20000));
    EXPECT_TRUE(jobCalls(machine).isEmpty()) << machine->calls.join(' ').toStdString();
    // It goes again after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownLabelsWith(nothingSelected).isEmpty(); }, 20000));
    QTest::mouseClick(cutSelected, Qt::LeftButton);
    ASSERT_FALSE(cutSelected->isChecked());

    // A press while a dialog is up is read and dropped, not replayed once it closes.
    {
        QDialog dialog(window.get());
        dialog.setModal(true);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
        machine->calls.clear();
        const int reads = machine->startReads;
        machine->startInput = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !machine->startInput && machine->startReads > reads; }, 20000));
        dialog.close();
    }
    QTest::qWait(500); // ten polls
    EXPECT_TRUE(jobCalls(machine).isEmpty()) << machine->calls.join(' ').toStdString();
    EXPECT_EQ(framing.shown, 1);

    // The door paused the job: the Pause button offers Resume, the status line says why.
    auto *pause = child<QPushButton>("pbPause");
    ASSERT_EQ(pause->text(), QStringLiteral("Pause"));
    machine->busy = true;
    machine->door = true;
    machine->paused = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return pause->text() == QLatin1String("Resume"); }, 20000));
    EXPECT_FALSE(shownLabelsWith(QStringLiteral("Door opened - automatically paused.")).isEmpty());
    // Resume with the door still open is refused.
    int from = script.questions().size();
    machine->calls.clear();
    clickShown(*window, "pbPause");
    EXPECT_EQ(asked(from).join(" / ").toStdString(), "Cannot resume with door open");
    EXPECT_FALSE(machine->calls.contains(QStringLiteral("Resume")));
    machine->door = false;
    machine->paused = false;
    machine->busy = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return pause->text() == QLatin1String("Pause"); }, 20000));

    // Start with the door open: refused before anything is built.
    machine->door = true;
    machine->calls.clear();
    from = script.questions().size();
    clickShown(*window, "pbStart");
    EXPECT_EQ(asked(from).join(" / ").toStdString(), "Cannot start with door open");
    EXPECT_TRUE(jobCalls(machine).isEmpty()) << machine->calls.join(' ').toStdString();
    machine->door = false;

    // With the galvo's default, Start frames first; Frame and the outline frame open the same
    // framing dialog.
    machine->device.RemoveSetting("RequireFrameBeforeStart");
    CurrentDevice->RemoveSetting("RequireFrameBeforeStart");
    for (const char *button : {"pbStart", "pbFrame", "pbOFrame"}) {
        SCOPED_TRACE(button);
        const int before = framing.shown;
        machine->calls.clear();
        framing.arm();
        clickShown(*window, button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return framing.shown == before + 1; }, 20000));
        EXPECT_TRUE(jobCalls(machine).filter(QStringLiteral("GenerateCuts")).isEmpty())
            << machine->calls.join(' ').toStdString();
    }
}

// The status tick reads the machine into the window: the rotary switch, the Move dock's page,
// the Pause button, and the protocol's messages into the console, the status line and the help.
TEST_F(MachineWindowSteps, TheStatusTickShowsWhatTheMachineSays)
{
    GlobalPrefs->showRotaryOnMain = true;
    GlobalPrefs->showAlarm2Helper = true;
    GlobalPrefs->showConnectionLostHelper = true;
    StepsMachine *machine = useDevice(QStringLiteral("Gantry"));
    ASSERT_NE(machine, nullptr);
    auto *rotary = child<QCheckBox>("cbRotaryEnabled");
    ASSERT_NE(rotary, nullptr);

    const struct
    {
        const char *name;
        bool connected, needsConnection, enabled;
    } rotaryRows[] = {
        {"connected", true, true, true},
        {"disconnected, the switch needs the machine", false, true, false},
        {"disconnected, the switch works offline", false, false, true},
    };
    for (const auto &row : rotaryRows) {
        SCOPED_TRACE(row.name);
        machine->connected = row.connected;
        machine->rotaryNeedsConnection = row.needsConnection;
        EXPECT_TRUE(QTest::qWaitFor([&] { return rotary->isEnabled() == row.enabled; }, 30000));
    }
    machine->connected = true;

    auto *move = window->findChild<MoveLaserWidget *>();
    ASSERT_NE(move, nullptr);
    const struct
    {
        const char *name;
        bool busy;
        float progress;
        bool overrides, adjust;
    } pageRows[] = {
        {"a job that takes overrides", true, 0.2f, true, true},
        {"busy without a job", true, -1.0f, true, false},
        {"a machine without overrides", true, 0.2f, false, false},
        {"idle", false, 0.2f, true, false},
    };
    for (const auto &row : pageRows) {
        SCOPED_TRACE(row.name);
        machine->busy = row.busy;
        machine->progress = row.progress;
        machine->liveAdjust = row.overrides;
        EXPECT_TRUE(QTest::qWaitFor([&] { return move->adjustPageShown() == row.adjust; }, 30000));
    }
    machine->busy = false;

    // Paused from the button, the machine goes on by itself: the tick puts "Pause" back; a link
    // that drops does too.
    auto *pause = child<QPushButton>("pbPause");
    for (const char *how : {"resumed by the machine", "connection dropped"}) {
        SCOPED_TRACE(how);
        machine->connected = true;
        machine->busy = true;
        clickShown(*window, "pbPause");
        ASSERT_EQ(pause->text(), QStringLiteral("Resume"));
        if (QByteArray(how) == "connection dropped") {
            machine->connected = false;
        } else {
            machine->paused = false;
            machine->busy = false;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return pause->text() == QLatin1String("Pause"); }, 30000));
        machine->paused = false;
    }
    machine->connected = true;
    machine->busy = false;

    // The messages a G-code machine with a console posts.
    machine->console = true;
    auto *console = window->findChild<QDockWidget *>(QStringLiteral("dwConsole"));
    ASSERT_NE(console, nullptr);
    auto *consoleText = console->findChild<QPlainTextEdit *>();
    ASSERT_NE(consoleText, nullptr);
    auto *status = window->findChild<QLabel *>(QStringLiteral("messageLabel"));
    ASSERT_NE(status, nullptr);
    const struct
    {
        const char *text;
        int kind;
        bool raises;
        const char *status;   // the status line afterwards
        const char *question; // the help asked, or none
    } messageRows[] = {
        {"error:20", ProtocolMsgCallback::MsgDetail, true, "", nullptr},
        {"error:15 (a quiet one)", ProtocolMsgCallback::MsgDetail, false, "", nullptr},
        {"<Idle|MPos:0,0,0>", ProtocolMsgCallback::MsgStatus, false, "<Idle|MPos:0,0,0>", nullptr},
        {"plain line", ProtocolMsgCallback::MsgNormal, false, "", nullptr},
        {"ALARM:2", ProtocolMsgCallback::MsgDetail, true, "", "ALARM:2 - Common user error"},
        {"Connection lost", ProtocolMsgCallback::MsgError, true, "", "Connection Lost - Common hardware issue"},
    };
    auto *startFrom = child<QComboBox>("cbCutOrigin");
    startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Current Position")));
    for (const auto &row : messageRows) {
        SCOPED_TRACE(row.text);
        console->hide();
        status->clear();
        const int from = script.questions().size();
        if (row.question)
            script.answerChoice(1); // No
        machine->PostMessage(QLatin1String(row.text), row.kind);
        EXPECT_TRUE(QTest::qWaitFor([&] { return consoleText->toPlainText().endsWith(QLatin1String(row.text)); }, 30000))
            << consoleText->toPlainText().right(200).toStdString();
        if (row.question)
            EXPECT_TRUE(QTest::qWaitFor([&] { return asked(from).contains(QLatin1String(row.question)); }, 30000))
                << asked(from).join(" / ").toStdString();
        else
            EXPECT_TRUE(asked(from).isEmpty()) << asked(from).join(" / ").toStdString();
        EXPECT_EQ(console->isVisible(), row.raises);
        EXPECT_EQ(status->text(), QLatin1String(row.status));
    }

    // A machine of a binary protocol without a console: the text goes to the status line only.
    machine->textMode = false;
    machine->console = false;
    console->hide();
    const QString before = consoleText->toPlainText();
    machine->PostMessage(QStringLiteral("Job file stored"), ProtocolMsgCallback::MsgDetail);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QLatin1String("Job file stored"); }, 30000));
    EXPECT_EQ(consoleText->toPlainText(), before);
    EXPECT_FALSE(console->isVisible());
}

// Send asks the checklist first and sends only on yes; Send and Run name a machine that is not
// there instead of sending.
TEST_F(MachineWindowSteps, SendAndRunCheckTheChecklistAndTheMachine)
{
    StepsMachine::nextStores = true;
    StepsMachine *machine = useDevice(QStringLiteral("Storing"), false, [](DeviceProfile *p) {
        p->SetBool("Checklist", true);
        p->Checklist = QStringLiteral("Lid closed?\nAir on?");
    });
    ASSERT_NE(machine, nullptr);
    onBed();
    Connection *link = machine->connection;
    ASSERT_NE(link, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("Plate.gc"));
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("G0 X5 Y5\nG1 X25 S300\n");
    }
    const struct
    {
        const char *name;
        const char *button;
        bool present;
        int answer; // to the checklist: 1 yes, 0 no, -1 not asked
        QStringList asked;
        QStringList sent; // the transfers, in order
    } rows[] = {
        {"Send, checklist answered no", "pbSendFile", true, 0, {"Confirm Start"}, {}},
        {"Send, checklist answered yes", "pbSendFile", true, 1, {"Confirm Start"}, {"GenerateCuts", "UploadFile"}},
        {"Send to a machine not there", "pbSendFile", false, 1, {"Confirm Start", "No device found"}, {}},
        {"Run a saved file", "pbRunFile", true, -1, {"Open GCode"}, {"SendJob"}},
        {"Run on a machine not there", "pbRunFile", false, -1, {"No device found"}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A machine that is not there takes no commands and its link finds nothing.
        machine->canSend = row.present;
        machine->connection = row.present ? link : nullptr;
        machine->calls.clear();
        const int from = script.questions().size();
        if (row.answer >= 0)
            script.answerMessage(row.answer == 1);
        if (QByteArray(row.button) == "pbRunFile" && row.present)
            script.answerFiles({saved});
        clickShown(*window, row.button);
        EXPECT_EQ(asked(from).join(" / ").toStdString(), row.asked.join(" / ").toStdString());
        EXPECT_EQ(jobCalls(machine).join(' ').toStdString(), row.sent.join(' ').toStdString()) << machine->calls.join(' ').toStdString();
        // The saved file's bytes go to the machine as they are, to be run (option 1).
        if (QByteArray(row.button) == "pbRunFile" && row.present)
            EXPECT_TRUE(machine->calls.contains(QStringLiteral("SendJob G0 X5 Y5\nG1 X25 S300\n 1")))
                << machine->calls.join(' ').toStdString();
    }
    machine->connection = link;
}

// Choosing another device shows the hidden side panels again and stores the old device's dock
// layout into its profile; the edit origin places the position read-out on the chosen corner.
TEST_F(MachineWindowSteps, ADeviceSwitchKeepsTheOldLayoutAndTheReadOutFollowsTheEditOrigin)
{
    StepsMachine *first = useDevice(QStringLiteral("First"));
    ASSERT_NE(first, nullptr);
    DeviceProfile *firstProfile = CurrentDevice;
    auto *console = window->findChild<QDockWidget *>(QStringLiteral("dwConsole"));
    ASSERT_NE(console, nullptr);
    if (!console->isVisible())
        console->toggleViewAction()->trigger();
    ASSERT_TRUE(console->isVisible());
    console->toggleViewAction()->trigger();
    ASSERT_FALSE(console->isVisible());
    child<QAction>("actionToggle_Side_Panels")->trigger();
    ASSERT_FALSE(child<QDockWidget>("dwLaser")->isVisible());

    ASSERT_NE(useDevice(QStringLiteral("Second")), nullptr);
    EXPECT_TRUE(child<QDockWidget>("dwLaser")->isVisible()) << "the side panels come back";
    bool consoleStored = true;
    EXPECT_TRUE(firstProfile->GetBool("DockState_Console", consoleStored));
    EXPECT_FALSE(consoleStored);

    // The position read-out of the selected 10 mm square at (20, 20) about the corner chosen in
    // the edit origin; a device mirrored in X swaps left and right.
    onBed();
    window->findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
    ASSERT_EQ(CurrentSelection->count(), 1);
    QXYControl *position = window->findChildren<QXYControl *>().value(0);
    ASSERT_NE(position, nullptr);
    // The edit origin of the numeric edits bar (the Laser dock has the job origin).
    auto *origin = child<QToolBar>("tbNumericEdits")->findChild<OriginWidget *>();
    ASSERT_NE(origin, nullptr);
    const struct
    {
        const char *device;
        const char *corner;
        float x, y;
    } rows[] = {
        {"Second", "rb_BL", 20, 20}, {"Second", "rb_UR", 30, 30}, {"Second", "rb_MM", 25, 25},
        {"Mirrored", "rb_BL", 30, 20}, {"Mirrored", "rb_UR", 20, 30},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.corner);
        if (CurrentDevice->DisplayName != QLatin1String(row.device)) {
            ASSERT_NE(useDevice(QLatin1String(row.device), false, [](DeviceProfile *p) { p->MirrorX = true; }), nullptr);
            window->findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        }
        auto *corner = origin->findChild<QRadioButton *>(QLatin1String(row.corner));
        ASSERT_NE(corner, nullptr);
        ASSERT_TRUE(corner->isEnabled());
        corner->click();
        EXPECT_FLOAT_EQ(position->xEntry()->value(), row.x);
        EXPECT_FLOAT_EQ(position->yEntry()->value(), row.y);
    }
}

// A drag from the desktop brings files, list items from elsewhere or text do not: the window
// takes only the first, and a dropped drawing lands centred where it was dropped.
TEST_F(MachineWindowSteps, AFileDroppedOnTheCanvasIsImportedWhereItFell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svg = dir.filePath(QStringLiteral("plate.svg"));
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>");
    }
    ASSERT_NE(useDevice(QStringLiteral("Gantry")), nullptr);
    auto *canvas = child<EditWindow>("ewEdit");
    ASSERT_NE(canvas, nullptr);
    // A 600 x 400 mm bed, all of it in view; the drop point is then checked to two pixels, so that a point
    // taken in the window's coordinates instead of the canvas's (the canvas lies below the menu
    // and the tool bars) is caught.
    child<QAction>("actionZoom_to_Page")->trigger();
    const float mmPerPixel = std::abs(canvas->screenToWorld(Point2(100.0f, 0.0f)).x - canvas->screenToWorld(Point2(0.0f, 0.0f)).x) / 100.0f;
    ASSERT_GT(mmPerPixel, 0.05f) << "the bed is in view";

    QMimeData file, items, text;
    file.setUrls({QUrl::fromLocalFile(svg)});
    items.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("\0\0\0\0", 4));
    text.setText(QStringLiteral("hello"));
    const struct
    {
        const char *name;
        QMimeData *data;
        bool accepted;
    } rows[] = {
        {"a file from the desktop", &file, true},
        {"list items that are not the art library's", &items, false},
        {"plain text", &text, false},
    };
    const QPoint at = canvas->rect().center() + QPoint(120, -80);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QDragEnterEvent enter(at, Qt::CopyAction, row.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
    }

    const int before = undoCount();
    QDropEvent drop(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(undoCount(), before + 1);
    Shape *imported = nullptr;
    for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
        imported = s;
    ASSERT_NE(imported, nullptr);
    const Point2 where = canvas->screenToWorld(Point2(float(at.x()), float(at.y())));
    const Rect2 b = imported->boundingBox();
    EXPECT_NEAR(b.width, 20.0f, 0.01f);
    EXPECT_NEAR(b.height, 10.0f, 0.01f);
    EXPECT_NEAR(b.center().x, where.x, 2.0f * mmPerPixel);
    EXPECT_NEAR(b.center().y, where.y, 2.0f * mmPerPixel);
}

// Auto-save never copies while a dialog is up: each ten-second tick under it moves the count on
// by ten seconds; the first tick after the dialog closed makes the copy. A one-second interval
// would have copied at the first tick.
TEST_F(MachineWindowSteps, AutoSaveWaitsWhileADialogIsUp)
{
    GlobalPrefs->autoSaveSeconds = 1;
    onBed();
    AutoSave *saver = window->autoSave();
    ASSERT_NE(saver, nullptr);
    ASSERT_TRUE(saver->isRunning());
    QFile::remove(saver->restoreFilePath());
    const qint64 armed = saver->startSecs();
    {
        QDialog dialog(window.get());
        dialog.setModal(true);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver->startSecs() != armed; }, 30000));
        EXPECT_EQ(saver->startSecs(), armed + 10);
        EXPECT_FALSE(QFile::exists(saver->restoreFilePath()));
        dialog.close();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(saver->restoreFilePath()); }, 30000));
    saver->waitForWrite();
    // The next case's window would offer to restore it.
    QFile::remove(saver->restoreFilePath());
}

// The outline frame of a gantry traces the square's hull and leaves the variable texts showing
// the design again, not the values a job would burn.
TEST_F(MachineWindowSteps, TheOutlineFrameTracesTheHullAndShowsTheDesignAgain)
{
    StepsMachine *machine = useDevice(QStringLiteral("Gantry"));
    ASSERT_NE(machine, nullptr);
    onBed();
    // A date field on a layer that is not framed: the design shows its pattern "yyyy", a job
    // the year.
    TextShape *date = makeText(QStringLiteral("yyyy"), 5.0f, systemZTFont()).release();
    date->evalType = 1;
    date->cutSetting = layerCutSetting(0, false);
    CurrentDocument->addShape(date, true);
    date->cutSetting->frame = false;
    const Rect2 designed = date->boundingBox();
    ASSERT_GT(designed.width, 0.0f);
    auto *startFrom = child<QComboBox>("cbCutOrigin");
    startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
    machine->calls.clear();
    clickShown(*window, "pbOFrame");
    date->cutSetting->frame = true;
    ASSERT_EQ(machine->calls.filter(QStringLiteral("ShowTightFrame")).size(), 1) << machine->calls.join(' ').toStdString();
    EXPECT_FALSE(ShowEvaluatedVariableText);
    const Rect2 shown = date->boundingBox();
    EXPECT_FLOAT_EQ(shown.width, designed.width) << "the outline of the pattern, not of the year";
    EXPECT_FLOAT_EQ(shown.height, designed.height);
    // The hull of the square (20, 20)-(30, 30): its four corners, 0.5 mm tolerance at most.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Point2 &p : machine->lastOutline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, 20.0f, 0.5f);
    EXPECT_NEAR(maxX, 30.0f, 0.5f);
    EXPECT_NEAR(minY, 20.0f, 0.5f);
    EXPECT_NEAR(maxY, 30.0f, 0.5f);
}

// Apply Path to Text from the Tools menu lays the text on the other selected shape, whichever of
// the two was clicked first on the canvas (the second with Shift); a second text or a picture is no path. A rectangle is offered as a
// path: it becomes its outline in the same step (the step once recorded itself and laid nothing).
TEST_F(MachineWindowSteps, ApplyPathToTextTakesTheOtherShapeAsThePath)
{
    ASSERT_NE(useDevice(QStringLiteral("Gantry")), nullptr);
    auto placed = [](Shape *s, Point2 centre) {
        s->cutSetting = layerCutSetting(0, s->type() == Shape::Kind_Bitmap);
        s->translate(centre - s->boundingBox().center());
        CurrentDocument->addShape(s, true);
        return s;
    };
    auto *text = static_cast<TextShape *>(placed(makeText(QStringLiteral("AB"), 20.0f, systemZTFont()).release(), Point2(100, 100)));
    Shape *secondText = placed(makeText(QStringLiteral("CD"), 20.0f, systemZTFont()).release(), Point2(200, 100));
    Shape *square = placed(new RectShape(10.0f, 10.0f), Point2(300, 100));
    auto *picture = new BitmapShape;
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::black);
    picture->setImage(image, false, false, false);
    placed(picture, Point2(400, 100));
    child<QAction>("actionZoom_to_Page")->trigger();
    auto *canvas = child<EditWindow>("ewEdit");
    // A click on each shape, the second with Shift held, as the user picks them in order.
    auto pick = [&](Shape *s, Qt::KeyboardModifiers held) {
        const Rect2 b = s->boundingBox();
        // The rectangle is picked on its outline, the others anywhere inside.
        const Point2 at = s->type() == Shape::Kind_Rect ? Point2(b.x, b.center().y) : b.center();
        KeyboardModifiers::hold(held);
        QTest::mouseClick(canvas, Qt::LeftButton, held, screenPoint(canvas, at));
        KeyboardModifiers::release();
    };
    QAction *apply = child<QAction>("actionApply_Path_to_Text");
    ASSERT_NE(apply, nullptr);
    const struct
    {
        const char *name;
        Shape *first, *second;
        bool applied;
    } rows[] = {
        {"the path first, the text last", square, text, true},
        {"the text first, the path last", text, square, true},
        {"two texts", text, secondText, false},
        {"a text and a picture", text, picture, false},
    };
    clickOnBed(Point2(250.0f, 300.0f));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        GlobalUndoManager.clear();
        pick(row.first, Qt::NoModifier);
        pick(row.second, Qt::ShiftModifier);
        ASSERT_EQ(CurrentSelection->shapes, (QVector<Shape *>{row.first, row.second})) << "picked in this order";
        EXPECT_EQ(apply->isEnabled(), row.applied) << "offered only for a text and a path";
        const int before = undoCount();
        apply->trigger();
        EXPECT_EQ(undoCount(), before + (row.applied ? 1 : 0));
        EXPECT_EQ(text->pathLink != nullptr, row.applied);
        if (row.applied) {
            // The rectangle became its outline, and the text follows that outline's corners.
            EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Apply Path to Text"));
            ASSERT_NE(text->pathLink, nullptr);
            const Rect2 b = text->pathLink->boundingBox();
            EXPECT_NEAR(b.width, 10.0f, 1e-3f);
            EXPECT_NEAR(b.height, 10.0f, 1e-3f);
            GlobalUndoManager.undo();
            EXPECT_EQ(text->pathLink, nullptr) << "undo lets the text go again";
            EXPECT_EQ(square->type(), Shape::Kind_Rect) << "and gives the rectangle back";
        }
        // A click on the empty bed lets the selection go before the next row.
        clickOnBed(Point2(250.0f, 300.0f));
        ASSERT_TRUE(CurrentSelection->shapes.isEmpty());
    }
}

namespace {

class CanvasMenuOverADrag : public CanvasWindowTest
{
};

} // namespace

// A right click while a selection box is still being dragged ends the drag where the pointer is
// first: the box selects what it covers, then the menu opens for that selection. The left
// button let go later, elsewhere, ends nothing more: it once ended the box a second time at the
// pointer's new place and dropped the selection the menu was for.
TEST_F(CanvasMenuOverADrag, TheDragEndsBeforeTheMenuOpens)
{
    auto *square = new RectShape(10.0f, 10.0f);
    square->cutSetting = layerCutSetting(2, false);
    const Rect2 b = square->boundingBox();
    square->translate(Point2(10.0f - b.x, 10.0f - b.y));
    GlobalUndoManager.addUndo(new UndoImportShape(square, QStringLiteral("Create Rectangle")));
    SetCurrentSelection({});
    ASSERT_EQ(CurrentSelection->count(), 0);

    const QPoint from = screenPoint(canvas, Point2(0.0f, 0.0f));
    const QPoint to = screenPoint(canvas, Point2(30.0f, 30.0f));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= 4; ++k)
        moveHeld(canvas, Point2(7.5f * k, 7.5f * k));

    int selectedWhenShown = -1;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && ++tries < 200)
            return;
        poll.stop();
        if (menu) {
            selectedWhenShown = CurrentSelection->count();
            menu->close();
        }
    });
    poll.start(10);
    // The right button pressed through the window, as the platform delivers it: the window
    // makes the context menu request of it.
    QWindow *shell = window->windowHandle();
    ASSERT_NE(shell, nullptr);
    const QPoint inShell = canvas->mapTo(window.get(), to);
    QTest::mousePress(shell, Qt::RightButton, Qt::NoModifier, inShell);
    poll.stop();
    EXPECT_EQ(selectedWhenShown, 1) << "the menu opened for the box's selection";
    QTest::mouseRelease(shell, Qt::RightButton, Qt::NoModifier, inShell);
    // Left of the square: a box from the press to here would hold nothing.
    const Point2 away(-20.0f, 40.0f);
    moveHeld(canvas, away);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, away));
    ASSERT_EQ(CurrentSelection->count(), 1);
    EXPECT_EQ(CurrentSelection->shapes.first(), square);

    // The next press and release are a click of their own again: on the empty bed it lets go.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, away));
    EXPECT_EQ(CurrentSelection->count(), 0);
}

// With the output aligned to two targets, setting the first target again where the head now is
// moves the output at once: the frame traced next follows the new alignment.
TEST_F(MachineWindowSteps, ANewFirstTargetRealignsTheOutputAtOnce)
{
    StepsMachine *machine = useDevice(QStringLiteral("Print and cut"));
    ASSERT_NE(machine, nullptr);
    auto square = [](float cx, float cy) {
        auto *r = new RectShape(10.0f, 10.0f);
        r->cutSetting = layerCutSetting(2, false);
        const Rect2 b = r->boundingBox();
        r->translate(Point2(cx - 5.0f - b.x, cy - 5.0f - b.y));
        GlobalUndoManager.addUndo(new UndoImportShape(r, QStringLiteral("Create Rectangle")));
        return r;
    };
    Shape *a = square(20.0f, 20.0f);
    Shape *b = square(120.0f, 20.0f);
    auto *startFrom = child<QComboBox>("cbCutOrigin");
    startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
    auto setTarget = [&](Shape *target, const char *action, Point2 head) {
        machine->position = head;
        const Rect2 b = target->boundingBox();
        clickOnBed(Point2(b.x, b.center().y)); // on its left edge
        ASSERT_EQ(CurrentSelection->shapes, QVector<Shape *>{target});
        child<QAction>(action)->trigger();
    };
    setTarget(a, "actionSet_First_Target_Position", Point2(20.0f, 20.0f));
    setTarget(b, "actionSet_Second_Target_Position", Point2(120.0f, 20.0f));
    ASSERT_TRUE(child<QAction>("actionSet_Second_Target_Position")->isChecked());
    child<QAction>("actionAlign_Output_to_Targets")->trigger();
    ASSERT_TRUE(child<QAction>("actionAlign_Output_to_Targets")->isChecked());
    clickOnBed(Point2(300.0f, 300.0f));
    ASSERT_TRUE(CurrentSelection->shapes.isEmpty());

    auto framed = [&] {
        machine->calls.clear();
        clickShown(*window, "pbFrame");
        const QStringList frames = machine->calls.filter(QStringLiteral("ShowFrame"));
        return frames.isEmpty() ? QString() : frames.first().section(QLatin1Char(' '), 1, 2);
    };
    // Head and design agree: the two squares' bounds as drawn.
    EXPECT_EQ(framed(), QStringLiteral("15,15 110x10"));
    // The head stood 5 mm further right at the first target: design (20, 20) goes to (25, 20),
    // (120, 20) stays, a scale of 95/100 about the first target: x 15 to 20.25, width 104.5,
    // y 15.25, height 9.5.
    setTarget(a, "actionSet_First_Target_Position", Point2(25.0f, 20.0f));
    ASSERT_TRUE(child<QAction>("actionSet_First_Target_Position")->isChecked());
    clickOnBed(Point2(300.0f, 300.0f));
    ASSERT_TRUE(CurrentSelection->shapes.isEmpty());
    EXPECT_EQ(framed(), QStringLiteral("20.25,15.25 104.5x9.5"));
    window->on_actionReset_Print_Cut_triggered();
}

// A device's material library that no longer loads is named when the device is chosen, once per
// choice, and a library the user opens afterwards is named too when it fails.
TEST_F(MachineWindowSteps, AFailedLibraryIsNamedAtEachDeviceChoiceAndWhenOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("Gone.clb"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    ASSERT_NE(useDevice(QStringLiteral("Shop")), nullptr);
    ASSERT_NE(useDevice(QStringLiteral("Spare")), nullptr);
    // Both were linked to the library earlier.
    for (DeviceProfile *p : GlobalPrefs->deviceList)
        p->LastDevLibraryPath = broken;
    auto failures = [&](int from) {
        int n = 0;
        for (const QString &t : asked(from))
            n += t == QLatin1String("Library load failed");
        return n;
    };
    auto *list = child<QComboBox>("cbDeviceList");
    for (const char *name : {"Shop", "Spare", "Shop"}) {
        SCOPED_TRACE(name);
        const int from = script.questions().size();
        script.answerMessage(true); // keep the link
        list->setCurrentIndex(list->findText(QLatin1String(name)));
        ASSERT_EQ(CurrentDevice->DisplayName, QLatin1String(name));
        EXPECT_EQ(failures(from), 1) << asked(from).join(" / ").toStdString();
    }
    auto *library = window->findChild<QDockWidget *>(QStringLiteral("dwCutLibrary"));
    ASSERT_NE(library, nullptr);
    library->show();
    library->raise();
    const int from = script.questions().size();
    script.answerFiles({broken});
    script.answerMessage(true);
    clickShown(*window, "pbLoad");
    EXPECT_EQ(failures(from), 1) << asked(from).join(" / ").toStdString();
}
