// Commands of the window driven from its own slots and actions, each checked where its value
// lands: the shapes of the document and the selection, the bytes handed to the machine's
// protocol, and the plan a conversion shows.
#include "DeviceWindowFixture.h"

#include "ArrayShape.h"
#include "BarCodeShape.h"
#include "BarCodeWidget.h"
#include "CameraTypeChooser.h"
#include "CanvasDrag.h"
#include "ConvertToBitmapDialog.h"
#include "DialogLauncher.h"
#include "DocumentFixtures.h"
#include "EditTextDialog.h"
#include "FakeJobProtocol.h"
#include "GridArrayDialog.h"
#include "GroupShape.h"
#include "HelpData.h"
#include "LensCalibrationWizard.h"
#include "MeasureToolDialog.h"
#include "NextModal.h"
#include "OffsetDialog.h"
#include "Palette.h"
#include "PolylineFixtures.h"
#include "ProtocolDescriptor.h"
#include "ProtocolMsgCallback.h"
#include "QNumEntry.h"
#include "QTextOptions.h"
#include "QZTFontComboBox.h"
#include "RadialArrayDialog.h"
#include "SettingsDialog.h"
#include "SupportData.h"
#include "TextShape.h"
#include "ToolReturnTimer.h"
#include "TraceImageDialog.h"
#include "UrlRecorder.h"
#include "DeviceInWindow.h"
#include "WorkArea.h"
#include "ZTTextEdit.h"

#include "ui_SettingsDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The device of these tests: keeps a focus offset, records the calls and the firmware handed to
// it, and answers for its Z axis and its pausing as a test sets them.
class StepsMachine : public FakeJobProtocol
{
public:
    StepsMachine()
    {
        type = nextType;
        console = true; // its reports reach the console, where the hints are raised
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
        return true;
    }
    bool UpdateFirmware(const QByteArray &image, const QByteArray &onBoot, const QByteArray &config) override
    {
        firmware = {"core", image, onBoot, config};
        return true;
    }
    bool UpdateFirmware(const QByteArray &image, const QByteArray &path) override
    {
        firmware = {"pro", image, path};
        return true;
    }
    bool SupportsZ() override { return zAxis; }
    bool PausesNatively() override { return pausesNatively; }
    void LoadDeviceSettings() override { calls << QStringLiteral("LoadDeviceSettings"); }
    QList<QByteArray> firmware;
    bool zAxis = true;
    bool pausesNatively = false;
    float focusOffset = 0.0f;
    static inline QString nextType = QStringLiteral("Test");
};

const ProtocolDescriptor stepsMachineType(QStringLiteral("Window Steps Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new StepsMachine; });

class WindowStepsTest : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        StepsMachine::nextType = QStringLiteral("Test");
    }
    // A device of the test type chosen in the window's own device list, connected.
    StepsMachine *connectMachine()
    {
        return chooseDeviceInWindow<StepsMachine>(*window, QStringLiteral("Window Steps Machine"),
                                                  QStringLiteral("Window Steps Machine"));
    }
    RectShape *rect(const QString &name, float x, float y, float w = 10, float h = 10)
    {
        auto *r = new RectShape(w, h);
        r->translate(Point2(x + w / 2, y + h / 2));
        r->cutSetting = layerCutSetting(1, false);
        CurrentDocument->addShape(r, true);
        names.insert(r, name);
        return r;
    }
    QStringList topLevel() const
    {
        QStringList out;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
            if (s->type() != Shape::Kind_Group) {
                out << names.value(s, QStringLiteral("?"));
                continue;
            }
            QStringList members;
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = c->nextShape())
                members << names.value(c, QStringLiteral("?"));
            out << QLatin1Char('(') + members.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        return out;
    }
    QAction *action(const char *name)
    {
        QAction *a = child<QAction>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    QHash<const Shape *, QString> names;
};

} // namespace

// Convert to cut plans the selection from the job's own origin: the bounds of what the job of the
// selection outputs, through the print-and-cut alignment. The union of the shapes' boxes on the
// design once gave a start point in the wrong frame, so the plan shown began at the other shape.
TEST_F(WindowStepsTest, ConvertToCutStartsWhereTheJobOfTheSelectionStarts)
{
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    Shape *a = rect("A", 0, 0);
    Shape *b = rect("B", 100, 0);
    // Targets at the shapes' centres (5, 5) and (105, 5), measured at (305, 5) and (205, 5):
    // the output is turned half round about (155, 5), so x goes to 310 - x.
    machine->positionKnown = true;
    select({a});
    machine->position = Point2(305, 5);
    action("actionSet_First_Target_Position")->trigger();
    select({b});
    machine->position = Point2(205, 5);
    action("actionSet_Second_Target_Position")->trigger();
    QAction *align = action("actionAlign_Output_to_Targets");
    align->trigger();
    ASSERT_TRUE(align->isChecked());
    // Job origin at the lower right: on the output, A (300..310) holds that corner (310, 0);
    // on the design, B's box (100..110) would hold it. At the lower left (200, 0) B is nearest.
    // Without "Optimize Cut Path" the plan keeps the document's order.
    const struct
    {
        const char *corner;
        bool optimize;
        float firstX, secondX;
    } rows[] = {{"rb_BR", true, 300, 200}, {"rb_BL", true, 200, 300}, {"rb_BL", false, 300, 200}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.corner) + (row.optimize ? " optimised" : " in document order"));
        // The job origin of the laser panel (the numeric bar has an origin chooser of its own)
        // is chosen while the job starts from the head; aligning to the targets then starts it
        // from absolute coordinates, keeping the origin.
        align->trigger();
        ASSERT_FALSE(align->isChecked());
        auto *startFrom = child<QComboBox>("cbCutOrigin");
        startFrom->setCurrentIndex(startFrom->findData(0));
        auto *corner = child<QWidget>("owJobOrigin")->findChild<QAbstractButton *>(QLatin1String(row.corner));
        ASSERT_NE(corner, nullptr);
        ASSERT_TRUE(corner->isEnabled());
        corner->click();
        ASSERT_EQ(GlobalPrefs->alignV(), 2) << "a bottom corner";
        align->trigger();
        ASSERT_TRUE(align->isChecked());
        child<QCheckBox>("cbOptimize")->setChecked(row.optimize);
        select({a, b});
        GlobalUndoManager.clear();
        action("actionConvert_to_cut")->trigger();
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Cut Path"));
        Shape *last = CurrentDocument->lastShape();
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->type(), Shape::Kind_Group);
        QVector<Shape *> plan;
        for (Shape *c = static_cast<GroupShape *>(last)->firstChild(); c; c = c->nextShape())
            plan << c;
        ASSERT_EQ(plan.size(), 2);
        EXPECT_NEAR(plan.first()->boundingBox().x, row.firstX, 0.01f);
        EXPECT_NEAR(plan.last()->boundingBox().x, row.secondX, 0.01f);
        EXPECT_EQ(plan.first()->cutSetting, layerCutSetting(1, false)) << "back on its palette layer";
        action("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    }

    // The rubber band goes round the output too, where the aligned job puts the shapes.
    select({a, b});
    GlobalUndoManager.clear();
    action("actionRubber_band_outline_from_selection")->trigger();
    ASSERT_EQ(undoCount(), 1);
    ASSERT_EQ(CurrentSelection->count(), 1);
    const Rect2 hull = CurrentSelection->shapes.first()->boundingBox();
    EXPECT_NEAR(hull.x, 200.0f, 0.05f);
    EXPECT_NEAR(hull.width, 110.0f, 0.05f);
    window->on_actionReset_Print_Cut_triggered();
}

// Auto Group makes one group per outer shape with shapes nested in it, all in one undo entry;
// with a selection only the selected outer shapes make groups. After several groups the new
// groups are selected, as the one group of a single grouping is (an empty selection would
// leave the user nothing to see of what was made).
TEST_F(WindowStepsTest, AutoGroupOfSeveralOuterShapesIsOneEntry)
{
    const struct
    {
        const char *what;
        QStringList selected;
        QStringList after;
        bool bothSelected; // the new groups are the selection afterwards
        const char *undoName;
    } rows[] = {
        {"nothing selected", {}, {"(O1 I1)", "(O2 I2)", "L"}, true, ""},
        {"one outer shape selected", {"O2"}, {"O1", "I1", "(O2 I2)", "L"}, false, "Group shapes"},
        {"both outer shapes selected", {"O1", "O2"}, {"(O1 I1)", "(O2 I2)", "L"}, true, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        names.clear();
        QHash<QString, Shape *> byName;
        byName["O1"] = rect("O1", 0, 0, 100, 100);
        byName["I1"] = rect("I1", 10, 10, 10, 10);
        byName["O2"] = rect("O2", 200, 0, 100, 100);
        byName["I2"] = rect("I2", 210, 10, 10, 10);
        byName["L"] = rect("L", 400, 0);
        QVector<Shape *> chosen;
        for (const QString &n : row.selected)
            chosen << byName.value(n);
        select(chosen);
        GlobalUndoManager.clear();
        action("actionAuto_Group")->trigger();
        ASSERT_EQ(undoCount(), 1);
        QStringList got = topLevel(), want = row.after;
        got.sort(), want.sort(); // a new group goes to the end of the document
        EXPECT_EQ(got, want);
        if (*row.undoName)
            EXPECT_EQ(GlobalUndoManager.undoText(), QLatin1String(row.undoName));
        if (row.bothSelected) {
            ASSERT_NE(byName["O1"]->parent, nullptr);
            ASSERT_NE(byName["O2"]->parent, nullptr);
            EXPECT_EQ(CurrentSelection->shapes,
                      (QVector<Shape *>{byName["O1"]->parent, byName["O2"]->parent}));
        } else {
            ASSERT_NE(byName["O2"]->parent, nullptr);
            EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{byName["O2"]->parent});
        }
        action("actionUndo")->trigger();
        EXPECT_EQ(topLevel(), (QStringList{"O1", "I1", "O2", "I2", "L"}));
        EXPECT_EQ(CurrentSelection->shapes, chosen) << "undo gives the selection back";
        CurrentSelection->clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
        GlobalUndoManager.clear();
    }
}

// A Kivlaser Pro gets the firmware image and the chosen path as UTF-8 bytes, and none of the
// Core's companion files, even when they lie beside the image.
TEST_F(WindowStepsTest, KivlaserProFirmwareGetsTheImageAndItsPathInUtf8)
{
    StepsMachine::nextType = QStringLiteral("Kivlaser Pro");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "Fïrmware": the ï is U+00EF, in UTF-8 the two bytes C3 AF.
    const QString folder = dir.filePath(QStringLiteral("F\u00efrmware"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray image("\x00\x01\xfeimage", 8);
    write("pro.bin", image);
    write("on_boot.gcode", "G28\n");
    write("config", "alpha_steps 80\n");
    const QString path = folder + QStringLiteral("/pro.bin");
    script.answerFiles({path});
    action("actionUpload_new_Firmware")->trigger();
    const QByteArray expectedPath = dir.path().toLocal8Bit() + QByteArray("/F\xc3\xafrmware/pro.bin");
    EXPECT_EQ(machine->firmware, (QList<QByteArray>{"pro", image, expectedPath}));
}

// Calibrate Camera Lens from the menu parks a Kivlaser head out of the camera's view with one
// raw line before the wizard opens; other machines get nothing.
TEST_F(WindowStepsTest, LensCalibrationParksKivlaserHeadsFromTheMenu)
{
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    const struct
    {
        const char *type;
        bool parks;
    } rows[] = {{"Kivlaser 2 / Core", true}, {"Kivlaser Pro", true}, {"Test", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        machine->type = QLatin1String(row.type);
        machine->calls.clear();
        QStringList beforeWizard;
        bool opened = false;
        onNextModal<LensCalibrationWizard>([&](LensCalibrationWizard *wizard) {
            opened = true;
            beforeWizard = machine->calls.filter(QStringLiteral("Raw "));
            wizard->reject();
        });
        action("actionCalibrate_Camera")->trigger();
        ASSERT_TRUE(opened);
        EXPECT_EQ(beforeWizard,
                  row.parks ? QStringList{QStringLiteral("Raw G0 X500 Y100 Z50 F3000")} : QStringList{});
        EXPECT_EQ(machine->calls.filter(QStringLiteral("Raw ")), beforeWizard) << "nothing more after a cancel";
    }
}

// Device Settings: without a device only the warning shows; once the dialog is accepted, the bed
// typed there becomes the work area and the origin corner chosen there becomes the mirror flags
// the window's commands read.
TEST_F(WindowStepsTest, AcceptedDeviceSettingsGiveTheWindowTheBedAndMirror)
{
    {
        // Any dialog that opened would be closed and counted, only while the command runs.
        bool opened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        watch.start(10);
        action("actionDevice_Settings")->trigger();
        watch.stop();
        EXPECT_FALSE(opened) << "no dialog without a device";
        ASSERT_FALSE(script.questions().isEmpty());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("No device selected"));
        EXPECT_EQ(script.questions().last().text,
                  QStringLiteral("You cannot change device settings without a device selected"));
    }

    // The type name is the registry's entry, so the dialog lets the bed and origin change.
    StepsMachine::nextType = QStringLiteral("Window Steps Machine");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_FALSE(GlobalPrefs->mirrorX);
    const struct
    {
        const char *corner;
        bool accept;
        float width, height;
        bool mirrorX, mirrorY;
    } rows[] = {
        {"rb_UR", false, 600, 400, false, false}, // a cancel changes nothing
        {"rb_UR", true, 700, 500, true, true},
        {"rb_BL", true, 700, 500, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.corner + std::string(row.accept ? " accepted" : " cancelled"));
        bool shown = false;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = true;
            auto *width = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbPageWidth"));
            auto *height = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbPageHeight"));
            auto *corner = d->findChild<QAbstractButton *>(QLatin1String(row.corner));
            ASSERT_TRUE(width && height && corner);
            width->setValue(700);
            height->setValue(500);
            corner->click();
            row.accept ? d->accept() : d->reject();
        });
        machine->calls.clear();
        action("actionDevice_Settings")->trigger();
        ASSERT_TRUE(shown);
        EXPECT_EQ(machine->calls.count(QStringLiteral("LoadDeviceSettings")), row.accept ? 1 : 0)
            << "the machine reloads its settings from the accepted profile";
        // The bed as stored and the area moves are clamped to both take the typed size.
        EXPECT_FLOAT_EQ(WorkArea::instance().width, row.width);
        EXPECT_FLOAT_EQ(WorkArea::instance().height, row.height);
        EXPECT_FLOAT_EQ(WorkArea::instance().bedWidth, row.width);
        EXPECT_FLOAT_EQ(WorkArea::instance().bedHeight, row.height);
        EXPECT_FLOAT_EQ(WorkArea::instance().areaWidth, row.width);
        EXPECT_FLOAT_EQ(WorkArea::instance().areaHeight, row.height);
        EXPECT_EQ(GlobalPrefs->mirrorX, row.mirrorX);
        EXPECT_EQ(GlobalPrefs->mirrorY, row.mirrorY);
    }
}

// Each tool button sets its tool on the canvas and is the only tool checked; the radius entry of
// the round-corners tool is usable only with that tool, the position-laser tool alone arms the
// return to the selection tool, and the line and node tools give the canvas the keyboard at once.
TEST_F(WindowStepsTest, ToolButtonsSetTheCanvasToolAndCheckOnlyTheirButton)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    const struct
    {
        const char *action;
        int id;
    } tools[] = {{"actionSelect", 1},         {"actionDraw_Lines", 2},    {"actionRectangle", 3},
                 {"actionEllipse", 4},        {"actionPolygon", 5},       {"actionEditText", 6},
                 {"actionPosition_Laser", 7}, {"actionRound_Corners", 8}, {"actionPan_Drag_View", 10},
                 {"actionEditNodes", 11},     {"actionStart_Points", 13}, {"actionScissors", 18},
                 {"actionAddTabs", 19},       {"actionSelect", 1}};
    auto *canvas = child<EditWindow>("ewEdit");
    ASSERT_NE(canvas, nullptr);
    QWidget *radiusEntry = nullptr;
    for (QWidget *w : child<QToolBar>("tbBoolTools")->findChildren<QWidget *>())
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("QNumEntry"))
            radiusEntry = w;
    ASSERT_NE(radiusEntry, nullptr);
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.action);
        tree()->setFocus(); // the keys elsewhere before the tool is chosen
        action(tool.action)->trigger();
        EXPECT_EQ(canvas->toolId(), tool.id);
        QStringList checked;
        for (const auto &other : tools)
            if (action(other.action)->isChecked() && !checked.contains(QLatin1String(other.action)))
                checked << QLatin1String(other.action);
        EXPECT_EQ(checked, QStringList{QLatin1String(tool.action)});
        EXPECT_EQ(radiusEntry->isEnabled(), tool.id == 8);
        // Only the position-laser tool arms the 15 s return to the selection tool.
        EXPECT_EQ(window->toolReturn().timeoutMs(), tool.id == 7 ? 15000 : 0);
        if (tool.id == 2 || tool.id == 11)
            EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->hasFocus(); }, 5000)) << "the canvas takes the keys";
    }
}

// Select Next and Previous (Tab, Shift+Tab) walk the document's top-level order and wrap; the
// selection's own order does not count.
TEST_F(WindowStepsTest, SelectNextAndPreviousWalkTheDocumentFromTheWindow)
{
    window->action_selectNext();
    EXPECT_EQ(undoCount(), 0) << "an empty document adds nothing";
    Shape *a = rect("A", 0, 0), *b = rect("B", 20, 0), *c = rect("C", 40, 0);
    const struct
    {
        const char *what;
        QVector<Shape *> before;
        bool next;
        Shape *after;
    } rows[] = {
        {"next of nothing is the first", {}, true, a},
        {"previous of nothing is the last", {}, false, c},
        {"next of the last wraps", {c}, true, a},
        {"previous of the first wraps", {a}, false, c},
        {"next starts after the last selected in document order", {b, a}, true, c},
        {"previous starts before the first selected", {c, b}, false, a},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        select(row.before);
        GlobalUndoManager.clear();
        row.next ? window->action_selectNext() : window->action_selectPrev();
        EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{row.after});
        EXPECT_EQ(undoCount(), 1);
    }

    // Only a member of a group selected: no top-level shape to start from, nothing happens.
    auto *member = new RectShape(5, 5);
    member->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(groupOf({member}), true);
    select({member});
    GlobalUndoManager.clear();
    window->action_selectNext();
    window->action_selectPrev();
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{member});
}

// Select Open Shapes looks inside groups too; an open member is taken out of its group so that
// it can be worked on, in the same undo entry, and undo puts it back.
TEST_F(WindowStepsTest, SelectOpenShapesTakesOpenMembersOutOfTheirGroups)
{
    PathShape *loose = makePolyline({{0, 50}, {10, 50}});
    loose->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(loose, true);
    PathShape *member = makePolyline({{0, 80}, {10, 80}});
    member->cutSetting = layerCutSetting(1, false);
    auto *closedMember = new RectShape(10, 10);
    closedMember->cutSetting = layerCutSetting(1, false);
    GroupShape *group = groupOf({member, closedMember});
    CurrentDocument->addShape(group, true);
    rect("R", 40, 0);
    GlobalUndoManager.clear();
    action("actionSelect_open_vectors")->trigger();
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select open shapes"));
    EXPECT_EQ(CurrentSelection->shapes, (QVector<Shape *>{loose, member}));
    EXPECT_EQ(member->parent, nullptr) << "out of its group";
    EXPECT_EQ(closedMember->parent, group);
    action("actionUndo")->trigger();
    EXPECT_EQ(member->parent, group);
    EXPECT_TRUE(CurrentSelection->shapes.isEmpty());
}

// Trace Image works on the first selected shape only when it is a bitmap; its dialog is a window
// of its own and the auto-save waits for it; with the dialog's delete option the bitmap goes and
// the traced group comes in one undo step, which undo reverts.
TEST_F(WindowStepsTest, TraceImageNeedsABitmapFirstAndMayReplaceItInOneStep)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Three black squares side by side on white, 90 x 30 pixels.
    QImage logo(90, 30, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int i = 0; i < 3; ++i)
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x)
                logo.setPixel(30 * i + x, y, qRgb(0, 0, 0));
    auto *bitmap = new BitmapShape;
    bitmap->setImage(logo, false, false, false);
    bitmap->cutSetting = layerCutSetting(1, true);
    CurrentDocument->addShape(bitmap, true);
    Shape *other = rect("R", 200, 0);
    const auto inDocument = [](const Shape *shape) {
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (s == shape)
                return true;
        return false;
    };

    int dialogs = 0;
    bool deleteAsked = false, ownWindow = false, savingWhileOpen = true;
    window->restartAutoSaveTimer(); // as after the first show
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *dialog = qobject_cast<TraceImageDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->tracesRun() < 1)
            return;
        ++dialogs;
        // A dialog's own type (Qt::Dialog) includes the Qt::Window bit: compare the whole type.
        ownWindow = dialog->windowType() == Qt::Window && dialog->parentWidget() == window.get();
        savingWhileOpen = window->isAutoSaveRunning();
        auto *remove = dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteImageAfterTrace"));
        if (remove && deleteAsked)
            remove->setChecked(true);
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    answer.start(20);

    select({other, bitmap});
    action("actionTrace_Image")->trigger();
    EXPECT_EQ(dialogs, 0) << "the bitmap is not the first selected shape";
    EXPECT_EQ(undoCount(), 0);

    select({bitmap});
    deleteAsked = true;
    GlobalUndoManager.clear();
    action("actionTrace_Image")->trigger();
    answer.stop();
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(ownWindow) << "a window of its own over the main window";
    EXPECT_FALSE(savingWhileOpen);
    EXPECT_TRUE(window->isAutoSaveRunning());
    ASSERT_EQ(undoCount(), 1);
    EXPECT_FALSE(inDocument(bitmap)) << "asked to go";
    ASSERT_EQ(CurrentSelection->count(), 1);
    auto *group = static_cast<GroupShape *>(CurrentSelection->shapes.first());
    ASSERT_EQ(group->type(), Shape::Kind_Group);
    EXPECT_TRUE(inDocument(group));
    EXPECT_EQ(group->leafShapes().size(), 3);
    EXPECT_EQ(group->firstChild()->cutSetting, currentLayerCutSetting(false)) << "on the current layer";
    action("actionUndo")->trigger();
    EXPECT_TRUE(inDocument(bitmap));
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
}

// While Optimize Selected Shapes is open the canvas shows the selection's nodes (the node
// highlight tool); afterwards the tool the user had returns.
TEST_F(WindowStepsTest, OptimizeShowsTheNodesWhileItsDialogIsOpen)
{
    Shape *r = rect("R", 0, 0);
    action("actionRectangle")->trigger();
    select({r});
    QCoreApplication::processEvents();
    auto *canvas = child<EditWindow>("ewEdit");
    int toolDuring = -1;
    onNextModal<QDialog>([&](QDialog *d) {
        toolDuring = canvas->toolId();
        d->reject();
    });
    QAction *optimize = action("actionOptimize_selected_shapes");
    ASSERT_TRUE(optimize->isEnabled());
    optimize->trigger();
    EXPECT_EQ(toolDuring, 12);
    EXPECT_EQ(canvas->toolId(), 3);
    EXPECT_TRUE(action("actionRectangle")->isChecked());
}

// What the Settings dialog changed reaches the window once it is closed with OK: the arrange bar
// of the new mode, the restart notice of a camera change, palette buttons redrawn with or without
// their labels, the tool bars' icon size, the material height shown from the document, the font
// height in the window's style and the auto-save interval at once.
TEST_F(WindowStepsTest, SettingsChangesReachTheWindowAfterOk)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto runSettings = [&](const std::function<void(Ui_SettingsDialog *)> &drive) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<SettingsDialog *>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                seen = true;
                drive(dialog->form());
                QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }
        });
        action("actionSettings")->trigger();
        EXPECT_TRUE(seen) << "no preferences dialog";
    };
    const auto notices = [&] {
        int n = 0;
        for (const DialogScript::Question &q : script.questions())
            if (q.title == QLatin1String("Camera system change")) {
                EXPECT_EQ(q.text, QStringLiteral("The camera system change will not take effect until you restart Zentrel"));
                ++n;
            }
        return n;
    };
    auto *arrangeLong = child<QToolBar>("tbArrangeLong");
    auto *arrange = child<QToolBar>("tbArrangement");
    auto *material = child<QDoubleSpinBox>("sbMaterialHeight");
    ASSERT_TRUE(arrangeLong && arrange && material);
    CurrentDocument->materialHeight = 3.5f;
    const QImage iconBefore = paletteAction(1)->icon().pixmap(32, 32).toImage();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "to simple mode" : "back to full mode");
        arrangeLong->hide();
        arrange->hide();
        const bool simpleBefore = GlobalPrefs->simpleMode;
        const int noticesBefore = notices();
        runSettings([&](Ui_SettingsDialog *ui) {
            ui->cbSimpleMode->click();
            (ui->rbUseDefaultCapture->isChecked() ? ui->rbUseCustomCapture : ui->rbUseDefaultCapture)->click();
            ui->cbShowPaletteLabels->click();
            ui->hsIconSize->setValue(round == 0 ? 4 : 1);
        });
        ASSERT_NE(GlobalPrefs->simpleMode, simpleBefore);
        EXPECT_EQ(arrange->isHidden(), !GlobalPrefs->simpleMode);
        EXPECT_EQ(arrangeLong->isHidden(), GlobalPrefs->simpleMode);
        EXPECT_EQ(notices(), noticesBefore + 1);
        const QImage icon = paletteAction(1)->icon().pixmap(32, 32).toImage();
        EXPECT_EQ(icon == iconBefore, round == 1) << "labels on, then off again";
        const int side = round == 0 ? 40 : 18; // icon steps 4 and 1
        EXPECT_EQ(child<QToolBar>("tbMain")->iconSize(), QSize(side, side));
        EXPECT_EQ(child<QToolBar>("tbCutPalette")->iconSize(), QSize(side, side));
        EXPECT_NEAR(material->value(), 3.5, 1e-4);
    }
    const int noticesBefore = notices();
    runSettings([](Ui_SettingsDialog *) {});
    EXPECT_EQ(notices(), noticesBefore) << "no camera change, no notice";

    // The font height reaches the window's style; the auto-save interval takes effect at once.
    runSettings([](Ui_SettingsDialog *ui) {
        ui->hsFontSize->setValue(14);
        ui->sbAutoSaveMinutes->setValue(0);
    });
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("QWidget, QStatusBar {font-size: 14px}")));
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("QMenu {font-size: 15px}")));
    EXPECT_FALSE(window->isAutoSaveRunning()) << "0 minutes: no auto-save";
    runSettings([](Ui_SettingsDialog *ui) { ui->sbAutoSaveMinutes->setValue(2); });
    EXPECT_EQ(GlobalPrefs->autoSaveSeconds, 120);
    EXPECT_TRUE(window->isAutoSaveRunning());
}

// The icon size slider shows its size on the tool bars while the Settings dialog is open; a
// cancel keeps the stored size, so the window puts the bars back to it once the dialog is gone.
TEST_F(WindowStepsTest, CancelledSettingsPutTheStoredToolIconSizeBack)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *main = child<QToolBar>("tbMain");
    auto *palette = child<QToolBar>("tbCutPalette");
    ASSERT_TRUE(main && palette);
    const int stored = GlobalPrefs->toolButtonSize;
    ASSERT_NE(stored, 4);
    const QSize before = main->iconSize();
    QSize whileOpen;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<SettingsDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            seen = true;
            dialog->form()->hsIconSize->setValue(4);
            whileOpen = main->iconSize();
            QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
    });
    action("actionSettings")->trigger();
    ASSERT_TRUE(seen) << "no preferences dialog";
    EXPECT_EQ(whileOpen, QSize(40, 40)) << "step 4 shown while the slider is there";
    EXPECT_EQ(GlobalPrefs->toolButtonSize, stored) << "a cancel stores nothing";
    EXPECT_EQ(main->iconSize(), before);
    EXPECT_EQ(palette->iconSize(), before);
}

// The four tool dialogs that stay open beside the canvas: while one is open the canvas has the
// pan tool (the slot resizer for Resize Slots), the auto-save waits and the rest of the window is
// disabled but for the canvas (and the laser dock for the arrays); closing it gives back the
// tool, the auto-save and each widget's own state (a dock disabled for want of a machine stays so).
TEST_F(WindowStepsTest, ModelessToolDialogsKeepOnlyTheCanvasUsableUntilTheyClose)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *r = rect("R", 0, 0, 20, 20);
    auto *canvas = child<EditWindow>("ewEdit");
    const struct
    {
        const char *action;
        int toolWhileOpen;
        bool laserDockKept;
    } rows[] = {{"actionOffset", 10, false},
                {"actionCircularArray", 10, true},
                {"actionGrid_Array", 10, true},
                {"actionResize_Slots", 21, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        action("actionRectangle")->trigger();
        select({r});
        QCoreApplication::processEvents();
        // Docks that wait for a machine are disabled before; closing keeps them so.
        QHash<QWidget *, bool> before;
        for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            before.insert(w, w->isEnabled());
        QAction *command = action(row.action);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        QDialog *dialog = nullptr;
        for (QDialog *d : window->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly))
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr) << "the dialog shows at once, without a modal loop";
        EXPECT_EQ(canvas->toolId(), row.toolWhileOpen);
        EXPECT_FALSE(window->isAutoSaveRunning());
        QStringList enabled;
        for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != dialog && w->isEnabled() && !w->isWindow() && !w->objectName().isEmpty())
                enabled << w->objectName();
        enabled.sort();
        QStringList kept{window->centralWidget()->objectName()};
        if (row.laserDockKept)
            kept << QStringLiteral("dwLaser");
        kept.sort();
        EXPECT_EQ(enabled, kept);
        QPointer<QDialog> gone(dialog);
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        EXPECT_EQ(canvas->toolId(), 3) << "the tool before the dialog";
        EXPECT_TRUE(window->isAutoSaveRunning());
        for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (before.contains(w))
                EXPECT_EQ(w->isEnabled(), before.value(w)) << w->objectName().toStdString();
        EXPECT_EQ(undoCount(), 0) << "a cancel records nothing";
        EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "no preview left behind";
    }
}

// The array dialogs accepted from the window: copies of a grid are one "Create Grid Array" entry
// that groups and selects them, a circular array's copies one "Create Circular Array" entry that
// selects the source with its copies, a virtual grid puts one array round its source; each undoes
// in one step. A selection that is all of one virtual array opens the grid dialog to edit it,
// from the circular array command too.
TEST_F(WindowStepsTest, ArrayDialogsAcceptedFromTheWindowAreOneEntryEach)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *r = rect("R", 0, 0);
    const auto openDialog = [&](const char *command) -> QDialog * {
        select({r});
        QCoreApplication::processEvents();
        action(command)->trigger();
        for (QDialog *d : window->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto topLevel = [] {
        QVector<Shape *> out;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            out << s;
        return out;
    };
    const auto finish = [](QDialog *d) {
        d->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    {
        SCOPED_TRACE("grid of copies");
        QDialog *d = openDialog("actionGrid_Array");
        ASSERT_TRUE(qobject_cast<GridArrayDialog *>(d));
        d->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbColSpacing"))->setValue(5);
        finish(d);
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Grid Array"));
        const QVector<Shape *> shapes = topLevel();
        ASSERT_EQ(shapes.size(), 1);
        ASSERT_EQ(shapes.first()->type(), Shape::Kind_Group);
        QList<float> xs;
        for (Shape *c = static_cast<GroupShape *>(shapes.first())->firstChild(); c; c = c->nextShape())
            xs << c->boundingBox().x;
        std::sort(xs.begin(), xs.end());
        // 10 mm wide with 5 mm between: 0, 15 and 30.
        ASSERT_EQ(xs.size(), 3);
        EXPECT_NEAR(xs[0], 0.0f, 1e-3f);
        EXPECT_NEAR(xs[1], 15.0f, 1e-3f);
        EXPECT_NEAR(xs[2], 30.0f, 1e-3f);
        EXPECT_EQ(CurrentSelection->shapes, shapes);
        action("actionUndo")->trigger();
        EXPECT_EQ(topLevel(), QVector<Shape *>{r});
    }
    {
        SCOPED_TRACE("circular copies");
        GlobalUndoManager.clear();
        QDialog *d = openDialog("actionCircularArray");
        ASSERT_TRUE(qobject_cast<RadialArrayDialog *>(d));
        d->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(4);
        finish(d);
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Circular Array"));
        const QVector<Shape *> shapes = topLevel();
        EXPECT_EQ(shapes.size(), 4) << "the source and three copies, not grouped";
        ASSERT_EQ(CurrentSelection->count(), 4);
        EXPECT_EQ(CurrentSelection->shapes.first(), r) << "the source, then its copies";
        action("actionUndo")->trigger();
        EXPECT_EQ(topLevel(), QVector<Shape *>{r});
    }
    {
        SCOPED_TRACE("virtual grid, then edited");
        GlobalUndoManager.clear();
        QDialog *d = openDialog("actionGrid_Array");
        ASSERT_TRUE(qobject_cast<GridArrayDialog *>(d));
        d->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"))->click();
        d->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
        finish(d);
        ASSERT_EQ(undoCount(), 1);
        // A group of one step is that step alone, under the step's own name.
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Array"));
        ASSERT_NE(r->ownerArray, nullptr);
        EXPECT_EQ(r->ownerArray->type(), Shape::Kind_VirtualArray);
        EXPECT_EQ(static_cast<ArrayShape *>(r->ownerArray)->sources(), QVector<Shape *>{r});

        QDialog *edit = openDialog("actionCircularArray");
        ASSERT_TRUE(qobject_cast<GridArrayDialog *>(edit)) << "the array's own dialog, to edit it";
        edit->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(undoCount(), 1) << "a cancelled edit records nothing";
        ASSERT_NE(r->ownerArray, nullptr);
        action("actionUndo")->trigger();
        EXPECT_EQ(r->ownerArray, nullptr);
    }
}

// The window's editing commands follow the selection as it changes: what a selection allows is
// enabled, the rest disabled; while a canvas tool is in the middle of an edit only Copy, the lock
// commands and the laser moves stay usable.
TEST_F(WindowStepsTest, EditingCommandsFollowTheSelectionAndABusyTool)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *a = rect("A", 0, 0);
    Shape *b = rect("B", 20, 0);
    Shape *c = rect("C", 40, 0);
    Shape *locked = rect("L", 60, 0);
    locked->setUser(Shape::locked, true);
    auto *bitmap = new BitmapShape;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    bitmap->setImage(image, false, false, false);
    bitmap->cutSetting = layerCutSetting(1, true);
    CurrentDocument->addShape(bitmap, true);

    const struct
    {
        const char *what;
        QVector<Shape *> selected;
        QStringList enabled;
        QStringList disabled;
    } rows[] = {
        {"nothing", {}, {"actionFrame_Selection"}, {"actionCopy", "actionDelete", "actionFlip_Horizontal", "actionGroup"}},
        {"one shape",
         {a},
         {"actionCopy", "actionDelete", "actionFlip_Horizontal", "actionOffset", "actionMove_to_Page_Center",
          "actionConvert_to_Path"},
         {"actionAlign_Left", "actionGroup", "actionTrace_Image", "actionUnlock_Selected_Shapes"}},
        {"two shapes",
         {a, b},
         {"actionAlign_Left", "actionGroup", "actionBoolean_Tools", "actionUnion", "actionMake_same_width"},
         {"actionDistribute_Horizontal_Centered", "actionSet_First_Target_Position"}},
        {"three shapes", {a, b, c}, {"actionDistribute_Horizontal_Centered"}, {"actionBoolean_Tools"}},
        {"only a locked shape",
         {locked},
         {"actionCopy", "actionDelete", "actionUnlock_Selected_Shapes"},
         {"actionFlip_Horizontal", "actionRotate_90_Clockwise", "actionDock_Left", "actionMove_to_Page_Center",
          "actionLock_Selected_Shapes"}},
        {"a bitmap",
         {bitmap},
         {"actionTrace_Image", "actionAdjust_Image", "actionRefresh_Image"},
         {"actionOffset", "actionConvert_to_Path", "actionResize_Slots"}},
    };
    const auto states = [&](const QStringList &names, bool on) {
        QStringList wrong;
        for (const QString &n : names)
            if (QAction *act = child<QAction>(n.toLatin1().constData()); !act || act->isEnabled() != on)
                wrong << n;
        return wrong;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        select(row.selected);
        QCoreApplication::processEvents();
        EXPECT_EQ(states(row.enabled, true), QStringList()) << "should be enabled";
        EXPECT_EQ(states(row.disabled, false), QStringList()) << "should be disabled";
    }

    // The line tool holds the button down: a selection changed meanwhile leaves only the
    // commands that cannot disturb the edit.
    action("actionDraw_Lines")->trigger();
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint p = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
    select({a, b});
    QCoreApplication::processEvents();
    EXPECT_EQ(states({"actionCopy", "actionLock_Selected_Shapes", "actionMove_Laser_to_Selection_Center",
                      "actionFrame_Selection"},
                     true),
              QStringList());
    EXPECT_EQ(states({"actionDelete", "actionDuplicate", "actionAlign_Left", "actionGroup", "actionFlip_Horizontal",
                      "actionOffset"},
                     false),
              QStringList());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
}

// Delete leaves locked shapes where they are and says so once, and waits while a canvas tool is
// in the middle of an edit.
TEST_F(WindowStepsTest, DeleteKeepsLockedShapesWarnsOnceAndWaitsForABusyTool)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *a = rect("A", 0, 0);
    Shape *locked = rect("L", 20, 0);
    locked->setUser(Shape::locked, true);
    const auto warnings = [&] {
        int n = 0;
        for (const DialogScript::Question &q : script.questions())
            if (q.title == QLatin1String("Locked shapes")) {
                EXPECT_EQ(q.text, QStringLiteral("Some shapes in your selection are locked.\nTo delete, select the "
                                                 "shapes, right-click, choose 'Unlock Selected Shapes'\nThen you "
                                                 "can delete them as usual."));
                ++n;
            }
        return n;
    };
    ASSERT_TRUE(GlobalPrefs->showLockedShapesWarning);

    select({a, locked});
    QCoreApplication::processEvents();
    action("actionDelete")->trigger();
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(topLevel(), QStringList{"L"});
    EXPECT_EQ(warnings(), 1);
    EXPECT_FALSE(GlobalPrefs->showLockedShapesWarning) << "shown once";

    select({locked});
    QCoreApplication::processEvents();
    action("actionDelete")->trigger();
    EXPECT_EQ(undoCount(), 2) << "an entry that removes nothing";
    EXPECT_EQ(topLevel(), QStringList{"L"});
    EXPECT_EQ(warnings(), 1);

    // Busy: the line tool holds its button down over the canvas.
    action("actionUndo")->trigger();
    action("actionUndo")->trigger();
    ASSERT_EQ(topLevel(), (QStringList{"A", "L"})) << "back in its place";
    action("actionDraw_Lines")->trigger();
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint p = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
    select({a});
    const int steps = undoCount();
    window->deleteSelection(false);
    EXPECT_EQ(undoCount(), steps) << "the tool keeps the key";
    EXPECT_TRUE(topLevel().contains(QStringLiteral("A")));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
}

// The highlighted status message: a strong and a mild colour; a second message while one shows
// keeps the normal colour the first remembered, so clearing brings the normal colour back.
TEST_F(WindowStepsTest, HighlightedMessagesClearBackToTheNormalColour)
{
    auto *label = child<QLabel>("messageLabel");
    ASSERT_NE(label, nullptr);
    const QColor normal = label->palette().color(QPalette::Window);
    window->setHighlitMessage(QStringLiteral("first"), true);
    EXPECT_EQ(label->text(), QStringLiteral("first"));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label->palette().color(g, QPalette::Window), QColor(160, 255, 255));
    EXPECT_TRUE(label->autoFillBackground());
    window->setHighlitMessage(QStringLiteral("second"), false);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 255, 192));
    window->ClearHighlitMessage_Slot();
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(label->palette().color(QPalette::Window), normal);
    label->setText(QStringLiteral("plain"));
    window->ClearHighlitMessage_Slot();
    EXPECT_EQ(label->text(), QStringLiteral("plain")) << "nothing to clear without a highlight";
}

// Convert to Bitmap replaces the selection, locked shapes included, with the bitmap in one step;
// undo brings the shapes back as they were, still locked.
TEST_F(WindowStepsTest, ConvertToBitmapReplacesLockedShapesToo)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *a = rect("A", 0, 0);
    Shape *locked = rect("L", 20, 0);
    locked->setUser(Shape::locked, true);
    select({a, locked});
    QCoreApplication::processEvents();
    bool shown = false;
    onNextModal<ConvertToBitmapDialog>([&](ConvertToBitmapDialog *d) {
        shown = true;
        d->accept();
    });
    QAction *convert = action("actionConvert_to_Bitmap");
    ASSERT_TRUE(convert->isEnabled());
    convert->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Convert shapes to bitmap"));
    ASSERT_EQ(CurrentDocument->shapeCount(), 1) << "the locked shape did not stay behind";
    EXPECT_EQ(CurrentDocument->firstShape()->type(), Shape::Kind_Bitmap);
    action("actionUndo")->trigger();
    EXPECT_EQ(topLevel(), (QStringList{"A", "L"}));
    EXPECT_TRUE(locked->testUser(Shape::locked));
}

// Context help (F1) opens the documentation page of what lies under the pointer: the canvas by
// its tool, then the tool bar buttons, the docks, the group buttons and the tool bars, in that
// order; nothing known under the pointer opens Help and Notes. A widget that is not shown never
// matches: its rectangle would send the user to the page of something they cannot see.
TEST_F(WindowStepsTest, ContextHelpOpensThePageOfWhatIsUnderThePointer)
{
    UrlRecorder urls;
    QList<int> helpTabs;
    window->dialogLauncher().add(QStringLiteral("HelpDialog"), [&](const DialogLauncher::Inputs &in) {
        helpTabs << in.tab;
        auto *d = new QDialog(in.parent);
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    GlobalPrefs->helpBaseUrl = QStringLiteral("http://127.0.0.1:9/docs");
    const auto pageFor = [&](QPoint global) {
        QCursor::setPos(global);
        urls.opened.clear();
        window->help_action_triggered();
        return urls.opened.isEmpty() ? QString() : urls.opened.last().toString();
    };
    const QString base = QStringLiteral("http://127.0.0.1:9/docs");

    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint onCanvas = canvas->mapToGlobal(canvas->rect().center());
    const struct
    {
        int tool;
        const char *page; // null: falls through to Help and Notes
    } tools[] = {{2, "/UI/CreationTools.html#draw-lines-tool"},  {3, "/UI/CreationTools.html#rectangle-tool"},
                 {4, "/UI/CreationTools.html#ellipse-tool"},     {5, "/UI/CreationTools.html#polygon-tool"},
                 {6, "/UI/FontsAndText.html"},                   {7, "/UI/CreationTools.html#click-to-move-tool"},
                 {11, "/Tools/EditNodes.html"},                  {1, nullptr},
                 {8, nullptr}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        window->setTool(t.tool);
        helpTabs.clear();
        const QString page = pageFor(onCanvas);
        if (t.page) {
            EXPECT_EQ(page, base + QLatin1String(t.page));
            EXPECT_TRUE(helpTabs.isEmpty());
        } else {
            EXPECT_EQ(page, QString());
            EXPECT_EQ(helpTabs, QList<int>{1}) << "Help and Notes on its Notes tab: no preferences at start";
        }
    }

    window->setTool(1);
    const struct
    {
        const char *container;
        const char *action; // null: the whole widget
        const char *page;
    } widgets[] = {
        {"tbTools", "actionSelect", "/UI/CreationTools.html#selection-tool"},
        {"tbTools", "actionDraw_Lines", "/UI/CreationTools.html#draw-lines-tool"},
        {"tbTools", "actionRectangle", "/UI/CreationTools.html#rectangle-tool"},
        {"tbTools", "actionEllipse", "/UI/CreationTools.html#ellipse-tool"},
        {"tbTools", "actionPolygon", "/UI/CreationTools.html#polygon-tool"},
        {"tbTools", "actionEditNodes", "/Tools/EditNodes.html"},
        {"tbTools", "actionEditText", "/UI/FontsAndText.html"},
        {"tbTools", "actionMeasure", "/Tools/MeasureTool.html"},
        {"tbBoolTools", "actionOffset", "/ModifierTools.html#offset"},
        {"tbBoolTools", "actionWeld_Shapes", "/ModifierTools.html#weld"},
        {"tbBoolTools", "actionBoolean_Tools", "/ModifierTools.html#boolean-union"},
        {"tbBoolTools", "actionUnion", "/ModifierTools.html#boolean-union"},
        {"tbBoolTools", "actionSubtract", "/ModifierTools.html#boolean-subtract"},
        {"tbBoolTools", "actionIntersection", "/ModifierTools.html#boolean-intersection"},
        {"tbBoolTools", "actionGrid_Array", "/ModifierTools.html#grid-array"},
        {"tbBoolTools", "actionCircularArray", "/ModifierTools.html#radial-array-circular-array"},
        {"tbBoolTools", "actionStart_Points", "/ModifierTools.html#start-point-editor"},
        {"tbBoolTools", "actionRound_Corners", "/ModifierTools.html#radiused-corners"},
        {"dwCuts", nullptr, "/UI/CutsAndLayers.html"},
        {"dwLaser", nullptr, "/UI/LaserWindow.html"},
        {"dwMove", nullptr, "/UI/MoveWindow.html"},
        {"dwConsole", nullptr, "/UI/ConsoleWindow.html"},
        {"dwShapeProperties", nullptr, "/UI/ShapeProperties.html"},
        {"dwCutLibrary", nullptr, "/UI/MaterialLibrary.html"},
        {"dwCamera", nullptr, "/Camera/index.html"},
        {"dwLaserFiles", nullptr, "/UI/FileListWindow.html"},
        {"dwVariableText", nullptr, "/Tools/VariableText.html"},
        {"tbCutPalette", nullptr, "/BeginnerUITour.html#color-palette"},
        {"tbArrangement", "actionGroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangeLong", "actionGroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangement", "actionUngroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangeLong", "actionUngroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbNumericEdits", nullptr, "/UI/NumericEdits.html"},
        {"tbText", nullptr, "/UI/FontsAndText.html"},
        {"tbMain", "actionPreview", "/UI/Preview.html"},
        {"tbMain", "actionDevice_Settings", "/UI/DeviceSettings.html"},
        {"tbArrangeLong", nullptr, "/UI/ArrangementToolbar.html"},
        {"tbArrangement", nullptr, "/UI/ArrangementToolbar.html"},
    };
    QStringList checked, hidden;
    QList<QRect> earlier; // the frames of the entries before, shown
    for (const auto &w : widgets) {
        const QString name = QLatin1String(w.container) + (w.action ? QLatin1Char('/') + QLatin1String(w.action) : QString());
        SCOPED_TRACE(name.toStdString());
        QWidget *target = child<QWidget>(w.container);
        ASSERT_NE(target, nullptr);
        if (w.action)
            target = static_cast<QToolBar *>(target)->widgetForAction(action(w.action));
        if (!target || !target->isVisible()) {
            hidden << name;
            continue;
        }
        // A button at its centre; a dock or bar just inside a corner, off its buttons. Floating
        // docks may overlap: a point that an earlier entry covers goes to that entry, by the order.
        const QRect frame(target->mapToGlobal(QPoint(0, 0)), target->frameSize());
        QList<QPoint> candidates;
        if (w.action)
            candidates << frame.center();
        else
            candidates << frame.topLeft() + QPoint(3, 3) << frame.bottomRight() - QPoint(3, 3)
                       << QPoint(frame.right() - 3, frame.top() + 3) << QPoint(frame.left() + 3, frame.bottom() - 3);
        bool done = false;
        for (const QPoint &at : qAsConst(candidates)) {
            if (std::any_of(earlier.begin(), earlier.end(), [&](const QRect &r) { return r.contains(at); }))
                continue;
            EXPECT_EQ(pageFor(at), base + QLatin1String(w.page));
            checked << name;
            done = true;
            break;
        }
        if (!done)
            hidden << name + QStringLiteral(" (covered)");
        earlier << frame;
    }
    EXPECT_TRUE(checked.contains(QStringLiteral("tbTools/actionSelect")));
    EXPECT_TRUE(checked.contains(QStringLiteral("dwCuts")));
    EXPECT_TRUE(checked.contains(QStringLiteral("dwLaser")));
    EXPECT_TRUE(checked.contains(QStringLiteral("tbMain/actionPreview")));
    EXPECT_GE(checked.size(), 20) << "not shown: " << hidden.join(' ').toStdString();
}

// Adjust Image on a picture whose layer passes the image through explains why and opens no
// dialog; otherwise the dialog runs with the auto-save paused, and a cancel records nothing and
// lets the auto-save run again.
TEST_F(WindowStepsTest, AdjustImageExplainsPassThroughAndPausesTheAutoSave)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    BitmapShape *bitmap = addBitmap(1);
    select({bitmap});
    QCoreApplication::processEvents();
    window->restartAutoSaveTimer(); // as after the first show
    ASSERT_TRUE(window->isAutoSaveRunning());
    const struct
    {
        bool passThrough;
        bool dialog;
    } rows[] = {{true, false}, {false, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.passThrough ? "pass-through" : "plain layer");
        bitmap->cutSetting->passThrough = row.passThrough;
        const int asked = script.questions().size();
        bool opened = false, savingWhileOpen = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                savingWhileOpen = window->isAutoSaveRunning();
                d->reject();
            }
        });
        watch.start(10);
        QAction *adjust = action("actionAdjust_Image");
        ASSERT_TRUE(adjust->isEnabled());
        adjust->trigger();
        watch.stop();
        EXPECT_EQ(opened, row.dialog);
        if (row.passThrough) {
            ASSERT_EQ(script.questions().size(), asked + 1);
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Pass-through enabled"));
            EXPECT_EQ(script.questions().last().text,
                      QStringLiteral("The settings layer for this image has Pass-Through mode enabled\nPlease "
                                     "disable Pass-Through on the layer before adjusting the image."));
        } else {
            EXPECT_EQ(script.questions().size(), asked) << "no message";
            EXPECT_FALSE(savingWhileOpen);
        }
        EXPECT_TRUE(window->isAutoSaveRunning());
        EXPECT_EQ(undoCount(), 0);
    }
    bitmap->cutSetting->passThrough = false;
}

// A bar code dragged out with the bar code tool opens its dialog beside the canvas: OK keeps it
// as one "Create Bar Code" step that selects it, Cancel leaves no shape and no step. Editing it
// again records one step only when something changed, and undo gives the old content back.
TEST_F(WindowStepsTest, BarCodesFromTheToolAndTheirEditsAreOneStepEach)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    GlobalPrefs->setObjSnapEnabled(false);
    GlobalPrefs->setGridSnapEnabled(false);
    const auto openDialog = [&]() -> BarCodeWidget * {
        for (BarCodeWidget *d : window->findChildren<BarCodeWidget *>())
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto typeContent = [](BarCodeWidget *d, const QString &text) {
        auto *line = d->findChild<QLineEdit *>(QStringLiteral("teLine"));
        auto *plain = d->findChild<QPlainTextEdit *>(QStringLiteral("teContent"));
        if (line && line->isVisible())
            line->setText(text);
        else if (plain)
            plain->setPlainText(text);
    };
    const auto close = [](BarCodeWidget *d, bool ok) {
        ok ? d->accept() : d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "kept" : "cancelled");
        action("actionCreate_BarCode")->trigger();
        dragOnCanvas(canvas, Point2(10, 10), Point2(40, 40));
        BarCodeWidget *dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << "the dialog opens after the drag";
        typeContent(dialog, QStringLiteral("ZENTREL-1"));
        close(dialog, ok);
        if (!ok) {
            EXPECT_EQ(CurrentDocument->shapeCount(), 0);
            EXPECT_EQ(undoCount(), 0);
            continue;
        }
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Bar Code"));
        ASSERT_EQ(CurrentDocument->shapeCount(), 1);
        Shape *code = CurrentDocument->firstShape();
        ASSERT_EQ(code->type(), Shape::Kind_BarCode);
        EXPECT_EQ(static_cast<BarCodeShape *>(code)->content, QByteArray("ZENTREL-1"));
        EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{code});
    }
    auto *code = static_cast<BarCodeShape *>(CurrentDocument->firstShape());
    ASSERT_NE(code, nullptr);
    action("actionSelect")->trigger();
    select({code});

    // Unchanged: no step. Changed: one step, undone back to the old content.
    action("actionEdit_BarCode")->trigger();
    BarCodeWidget *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    close(dialog, true);
    EXPECT_EQ(undoCount(), 1) << "nothing changed, nothing recorded";
    action("actionEdit_BarCode")->trigger();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    typeContent(dialog, QStringLiteral("ZENTREL-2"));
    close(dialog, true);
    ASSERT_EQ(undoCount(), 2);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit BarCode Settings"));
    EXPECT_EQ(code->content, QByteArray("ZENTREL-2"));
    action("actionUndo")->trigger();
    EXPECT_EQ(code->content, QByteArray("ZENTREL-1"));
}

// Edit Text beside the canvas: while it is open the pointer only pans; Cancel gives the text back
// exactly as it was, records nothing, and the tool before the dialog returns.
TEST_F(WindowStepsTest, CancelledTextDialogRestoresTheTextAndTheTool)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    action("actionEditText")->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    action("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->text, QStringLiteral("Hi"));
    const float height = text->height;
    const Rect2 box = text->boundingBox();
    select({text});
    const int steps = undoCount();

    action("actionEdit_Text")->trigger();
    auto *dialog = window->findChild<EditTextDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(canvas->toolId(), 10) << "the pointer pans while the text is edited";
    dialog->textEdit->selectAll();
    QTest::keyClicks(dialog->textEdit, QStringLiteral("longer text"));
    ASSERT_EQ(text->text, QStringLiteral("longer text")) << "edited live";
    dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
    EXPECT_FLOAT_EQ(text->height, height);
    const Rect2 after = text->boundingBox();
    EXPECT_NEAR(after.x, box.x, 1e-4f);
    EXPECT_NEAR(after.width, box.width, 1e-4f);
    EXPECT_EQ(undoCount(), steps) << "a cancel records nothing";
    EXPECT_EQ(canvas->toolId(), 1);
    EXPECT_TRUE(action("actionSelect")->isChecked());
}

// The machine test and camera commands of the window with a machine chosen: the interval test
// runs with the auto-save paused and lets it run again; on a galvo machine the camera alignment
// is the overhead one without asking how the camera is mounted.
TEST_F(WindowStepsTest, IntervalTestPausesTheAutoSaveAndGalvoAlignmentAsksNothing)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    window->restartAutoSaveTimer(); // as after the first show
    ASSERT_TRUE(window->isAutoSaveRunning());
    {
        SCOPED_TRACE("interval test");
        QString shown;
        bool savingWhileOpen = true;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            savingWhileOpen = window->isAutoSaveRunning();
            d->reject();
        });
        action("actionInterval_Test")->trigger();
        EXPECT_EQ(shown, QStringLiteral("IntervalTest"));
        EXPECT_FALSE(savingWhileOpen);
        EXPECT_TRUE(window->isAutoSaveRunning());
    }
    {
        SCOPED_TRACE("galvo camera alignment");
        machine->galvo = true;
        QStringList ran;
        window->dialogLauncher().add(QStringLiteral("CameraAlignmentWizard"), [&](const DialogLauncher::Inputs &in) {
            ran << QStringLiteral("overhead");
            EXPECT_EQ(in.protocol, machine);
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        window->dialogLauncher().add(QStringLiteral("HeadCameraAlignmentWizard"), [&](const DialogLauncher::Inputs &in) {
            ran << QStringLiteral("head");
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        bool asked = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *chooser = qobject_cast<CameraTypeChooser *>(QApplication::activeModalWidget())) {
                asked = true;
                chooser->reject();
            }
        });
        watch.start(10);
        action("actionCalibrate_Camera_Alignment")->trigger();
        watch.stop();
        EXPECT_FALSE(asked) << "a galvo's camera is always overhead";
        EXPECT_EQ(ran, QStringList{QStringLiteral("overhead")});
        machine->galvo = false;
    }
}

// After Device Settings is accepted the material height field shows only where it means
// something: the machine takes a material height and has a Z axis, Z is on for the device, and
// the device does not restrict Z to relative moves on a protocol that can.
TEST_F(WindowStepsTest, AcceptedDeviceSettingsShowTheMaterialHeightOnlyForAbsoluteZ)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    StepsMachine::nextType = QStringLiteral("Window Steps Machine");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    DeviceProfile *profile = CurrentDevice;
    ASSERT_NE(profile, nullptr);
    auto *label = child<QLabel>("lblMaterialHeight");
    auto *field = child<QDoubleSpinBox>("sbMaterialHeight");
    const struct
    {
        const char *what;
        bool enableZ, relativeZOnly, relativeProtocol, zAxis;
        bool shown;
    } rows[] = {
        {"absolute Z", true, false, false, true, true},
        {"relative only on a protocol that restricts Z", true, true, true, true, false},
        {"relative only where the protocol cannot restrict", true, true, false, true, true},
        {"Z off", false, false, false, true, false},
        {"no Z axis", true, false, false, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        profile->SetBool("EnableZ", row.enableZ);
        profile->SetBool("RelativeZOnly", row.relativeZOnly);
        machine->relativeZ = row.relativeProtocol;
        machine->zAxis = row.zAxis;
        bool shown = false;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = true;
            d->accept();
        });
        action("actionDevice_Settings")->trigger();
        ASSERT_TRUE(shown);
        bool enableZ = !row.enableZ;
        profile->GetBool("EnableZ", enableZ);
        // Without a Z axis the dialog has no Z row and stores Z off.
        ASSERT_EQ(enableZ, row.enableZ && row.zAxis) << "the dialog kept the device's choice";
        EXPECT_EQ(!label->isHidden(), row.shown);
        EXPECT_EQ(!field->isHidden(), row.shown);
    }
}

// A galvo device's settings accepted: the laser panel's frequency field takes the source's range
// from the device, in whole kHz inside it (30.5 to 60.7 kHz gives 31 to 60); a cancel leaves it.
TEST_F(WindowStepsTest, AcceptedGalvoSettingsGiveTheFrequencyFieldTheSourcesRange)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->galvo = true;
    DeviceProfile *profile = CurrentDevice;
    ASSERT_NE(profile, nullptr);
    auto *frequency = child<QDoubleSpinBox>("sbFrequency");
    ASSERT_NE(frequency, nullptr);
    const struct
    {
        bool accept;
        float low, high;
        double shownLow, shownHigh;
    } rows[] = {{true, 30.5f, 60.7f, 31, 60}, {false, 10.0f, 20.0f, 31, 60}, {true, 20.0f, 80.0f, 20, 80}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.accept ? "accepted" : "cancelled");
        profile->SetFloat("Laser_MinFreq", row.low);
        profile->SetFloat("Laser_MaxFreq", row.high);
        QString shown;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            row.accept ? d->accept() : d->reject();
        });
        machine->calls.clear();
        action("actionDevice_Settings")->trigger();
        EXPECT_EQ(shown, QStringLiteral("DeviceSettingsDialog_Galvo"));
        EXPECT_EQ(machine->calls.count(QStringLiteral("LoadDeviceSettings")), row.accept ? 1 : 0);
        EXPECT_DOUBLE_EQ(frequency->minimum(), row.shownLow);
        EXPECT_DOUBLE_EQ(frequency->maximum(), row.shownHigh);
    }
    machine->galvo = false;
}

// Convert to cut shows the plan as the machine would cut it: where the controller cannot pause
// at once and the device keeps fast pausing on, long lines are cut into pieces of 0.1 s at the
// layer's speed (20 mm/s: 2 mm, so each 10 mm side of a square in five).
TEST_F(WindowStepsTest, ConvertToCutSplitsLinesForFastPausing)
{
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    DeviceProfile *profile = CurrentDevice;
    ASSERT_NE(profile, nullptr);
    Shape *square = rect("S", 0, 0);
    CutSetting *layer = layerCutSetting(1, false);
    const float speedBefore = layer->subLayers[0].speed;
    layer->subLayers[0].speed = 20.0f;
    const struct
    {
        const char *what;
        bool fastPausing, pausesNatively;
        int lines;
    } rows[] = {{"fast pausing", true, false, 20},
                {"fast pausing off for the device", false, false, 4},
                {"a controller that pauses by itself", true, true, 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        profile->SetBool("FastPausing", row.fastPausing);
        machine->pausesNatively = row.pausesNatively;
        select({square});
        GlobalUndoManager.clear();
        action("actionConvert_to_cut")->trigger();
        ASSERT_EQ(undoCount(), 1);
        auto *plan = static_cast<GroupShape *>(CurrentDocument->lastShape());
        ASSERT_EQ(plan->type(), Shape::Kind_Group);
        ASSERT_EQ(plan->childCount(), 1);
        Shape *cut = plan->firstChild();
        ASSERT_EQ(cut->type(), Shape::Kind_Path);
        EXPECT_EQ(static_cast<PathShape *>(cut)->prims.size(), row.lines);
        action("actionUndo")->trigger();
    }
    layer->subLayers[0].speed = speedBefore;
}

// Convert to Bitmap draws the copies of a virtual array whose source is selected: the picture
// of a 10 mm square in a 3-column array with 5 mm gaps is 40 mm wide (10 + 5 + 10 + 5 + 10).
TEST_F(WindowStepsTest, ConvertToBitmapDrawsTheArrayOfASelectedSource)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *r = rect("R", 0, 0);
    select({r});
    QCoreApplication::processEvents();
    action("actionGrid_Array")->trigger();
    GridArrayDialog *grid = nullptr;
    for (GridArrayDialog *d : window->findChildren<GridArrayDialog *>())
        if (d->isVisible())
            grid = d;
    ASSERT_NE(grid, nullptr);
    grid->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"))->click();
    grid->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
    grid->findChild<QDoubleSpinBox *>(QStringLiteral("sbColSpacing"))->setValue(5);
    grid->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(r->ownerArray, nullptr);

    select({r});
    QCoreApplication::processEvents();
    GlobalUndoManager.clear();
    onNextModal<ConvertToBitmapDialog>([](ConvertToBitmapDialog *d) { d->accept(); });
    action("actionConvert_to_Bitmap")->trigger();
    ASSERT_EQ(undoCount(), 1);
    Shape *bitmap = nullptr;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        if (s->type() == Shape::Kind_Bitmap)
            bitmap = s;
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(bitmap->boundingBox().width, 40.0f, 0.5f);
    EXPECT_NEAR(bitmap->boundingBox().height, 10.0f, 0.5f);
}

// Convert to Bitmap draws as the canvas shows: in the filled view a square on a fill layer is
// filled, in the wireframe view only its outline is drawn.
TEST_F(WindowStepsTest, ConvertToBitmapFollowsTheFilledView)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CutSetting *fill = layerCutSetting(2, false);
    const int typeBefore = fill->subLayers[0].type;
    fill->subLayers[0].type = 1; // fill
    const struct
    {
        const char *view;
        bool filledCentre;
    } rows[] = {{"actionView_Filled_Smooth", true}, {"actionView_Wireframe_Smooth", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.view);
        action(row.view)->trigger();
        auto *square = new RectShape(20, 20);
        square->translate(Point2(10, 10));
        square->cutSetting = fill;
        CurrentDocument->addShape(square, true);
        select({square});
        QCoreApplication::processEvents();
        GlobalUndoManager.clear();
        onNextModal<ConvertToBitmapDialog>([](ConvertToBitmapDialog *d) { d->accept(); });
        action("actionConvert_to_Bitmap")->trigger();
        ASSERT_EQ(undoCount(), 1);
        auto *bitmap = static_cast<BitmapShape *>(CurrentDocument->firstShape());
        ASSERT_EQ(bitmap->type(), Shape::Kind_Bitmap);
        ASSERT_NE(bitmap->sourceImage, nullptr);
        const QImage &image = *bitmap->sourceImage;
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        const bool dark = qAlpha(centre) > 128 && qGray(centre) < 200;
        EXPECT_EQ(dark, row.filledCentre) << qGray(centre) << " alpha " << qAlpha(centre);
        CurrentSelection->clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
        GlobalUndoManager.clear();
    }
    fill->subLayers[0].type = typeBefore;
}

// Generate Support Data copies the report and says so; with Ctrl and Shift held it opens the
// report viewer instead and copies nothing. Import Bundle asks for one bundle file in the
// documents folder; a cancel imports nothing.
TEST_F(WindowStepsTest, SupportDataAndBundleImportFromTheHelpAndFileMenus)
{
    const auto noticesTitled = [&](const char *title) {
        int n = 0;
        for (const DialogScript::Question &q : script.questions())
            n += q.title == QLatin1String(title);
        return n;
    };
    QApplication::clipboard()->setText(QStringLiteral("before"));
    action("actionGenerate_Support_Data")->trigger();
    EXPECT_NE(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(DecodeSupportData(QApplication::clipboard()->text()).isEmpty());
    ASSERT_EQ(noticesTitled("Support Data"), 1);
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("Support Data has been copied to the clipboard. Please paste into support ticket."));

    QApplication::clipboard()->setText(QStringLiteral("before"));
    bool viewer = false;
    onNextModal<HelpData>([&](HelpData *d) {
        viewer = true;
        d->reject();
    });
    KeyboardModifiers::hold(Qt::ControlModifier | Qt::ShiftModifier);
    action("actionGenerate_Support_Data")->trigger();
    KeyboardModifiers::release();
    EXPECT_TRUE(viewer);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(noticesTitled("Support Data"), 1) << "no second notice";

    script.answerFiles({});
    const int asked = script.questions().size();
    action("actionImport_Bundle")->trigger();
    ASSERT_EQ(script.questions().size(), asked + 1);
    EXPECT_EQ(script.questions().last().kind, QStringLiteral("file"));
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Import Bundle"));
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Zentrel Bundle (*.ztzip *.ztvendor)")});
    EXPECT_EQ(script.lastFolder, DocumentsDir());
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The measure tool comes with its dialog beside the canvas: choosing another tool closes it and
// gives the window back; choosing the measure tool again makes a new one.
TEST_F(WindowStepsTest, LeavingTheMeasureToolClosesItsDialog)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto shownDialog = [&]() -> MeasureToolDialog * {
        for (MeasureToolDialog *d : window->findChildren<MeasureToolDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    };
    action("actionMeasure")->trigger();
    QPointer<MeasureToolDialog> first = shownDialog();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(child<QWidget>("dwCuts")->isEnabled()) << "the window waits for the dialog";
    action("actionRectangle")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_EQ(child<EditWindow>("ewEdit")->toolId(), 3);
    EXPECT_TRUE(child<QWidget>("dwCuts")->isEnabled());

    action("actionMeasure")->trigger();
    MeasureToolDialog *second = shownDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    action("actionSelect")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownDialog(), nullptr);
}

// A font chosen for a text becomes a recent font only once it stayed in use for 3 seconds: two
// quick choices record only the second, once.
TEST_F(WindowStepsTest, OnlyAFontThatStaysInUseBecomesRecent)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    GlobalPrefs->fontFavorites = {{0, QStringLiteral("DejaVu Serif")}, {0, QStringLiteral("DejaVu Sans")}};
    emit qApp->fontDatabaseChanged();
    GlobalPrefs->fontRecents.clear();
    auto *canvas = child<EditWindow>("ewEdit");
    action("actionEditText")->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    action("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_NE(text, nullptr);
    window->setSelection({text});
    auto *bar = window->findChild<QTextOptions *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->fcFont->itemText(1), QStringLiteral("DejaVu Serif"));
    ASSERT_EQ(bar->fcFont->itemText(2), QStringLiteral("DejaVu Sans"));
    GlobalPrefs->fontRecents.clear();
    bar->fcFont->setCurrentIndex(1);
    bar->fcFont->setCurrentIndex(2);
    ASSERT_EQ(text->font.name.toLower(), QStringLiteral("dejavu sans"));
    EXPECT_TRUE(GlobalPrefs->fontRecents.isEmpty()) << "not yet in use for long";
    // A second of use is still too short; a loaded machine only makes the 3 s timer later.
    QTest::qWait(1000);
    EXPECT_TRUE(GlobalPrefs->fontRecents.isEmpty()) << "recorded before 3 s of use";
    ASSERT_TRUE(QTest::qWaitFor([] { return !GlobalPrefs->fontRecents.isEmpty(); }, 15000));
    ASSERT_EQ(GlobalPrefs->fontRecents.size(), 1);
    EXPECT_EQ(GlobalPrefs->fontRecents.first().name.toLower(), QStringLiteral("dejavu sans"));
}

// Each help link opens its one address, where the preferences keep it.
TEST_F(WindowStepsTest, HelpLinksOpenTheirOneAddressEach)
{
    UrlRecorder urls;
    const QString site = QStringLiteral("http://127.0.0.1:9/");
    GlobalPrefs->helpBaseUrl = site + QStringLiteral("docs");
    GlobalPrefs->videoTutorialsUrl = site + QStringLiteral("tutorials");
    GlobalPrefs->pdfDocumentationUrl = site + QStringLiteral("pdf");
    GlobalPrefs->supportForumUrl = site + QStringLiteral("forum");
    GlobalPrefs->umbrixCommunityUrl = site + QStringLiteral("umbrix-community");
    GlobalPrefs->umbrixHelpCenterUrl = site + QStringLiteral("umbrix-help");
    GlobalPrefs->tivaneHelpCenterUrl = site + QStringLiteral("tivane-help");
    GlobalPrefs->vantrelSupportUrl = site + QStringLiteral("vantrel");
    GlobalPrefs->ondrellSupportUrl = site + QStringLiteral("ondrell");
    const struct
    {
        const char *slot;
        const char *address;
    } rows[] = {
        {"on_actionOnline_Documentation_triggered", "docs/"},
        {"on_actionOnline_Video_Tutorials_triggered", "tutorials"},
        {"on_actionPDF_Documentation_Link_triggered", "pdf"},
        {"on_actionSupport_Forum_triggered", "forum"},
        {"on_actionVisit_the_Umbrix_Labs_Community_triggered", "umbrix-community"},
        {"on_actionUmbrixCommunity_triggered", "umbrix-community"},
        {"on_actionVisit_the_Umbrix_Labs_Help_Center_triggered", "umbrix-help"},
        {"on_actionUmbrix_Labs_Help_Center_triggered", "umbrix-help"},
        {"on_actionTivane_Help_Center_triggered", "tivane-help"},
        {"on_actionContact_VantrelLaser_Support_triggered", "vantrel"},
        {"on_actionContact_OndrellLaser_Support_triggered", "ondrell"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.slot);
        urls.opened.clear();
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), row.slot));
        ASSERT_EQ(urls.opened.size(), 1);
        EXPECT_EQ(urls.opened.first(), QUrl(site + QLatin1String(row.address)));
    }
    EXPECT_TRUE(script.questions().isEmpty()) << "an opened page needs no message";
}

// The Kivlaser menu by device: without a device nothing opens; the lens-cleaning wizards open for
// any device; calibration, the calibration value, test fire and the firmware choice only for a
// Kivlaser 2 / Core or Pro. The calibration value dialog offers the device's offset within
// -10 to 15 mm.
TEST_F(WindowStepsTest, KivlaserCommandsOpenTheirDialogsOnlyForTheirDevices)
{
    QStringList opened;
    QString valueTitle;
    double valueMin = 0, valueMax = 0, valueShown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *d = qobject_cast<QDialog *>(modal);
        if (!d)
            return;
        opened << QLatin1String(d->metaObject()->className());
        auto *box = d->findChild<QDoubleSpinBox *>();
        if (box && opened.last() == QLatin1String("EditGenericNumberDialog")) {
            valueTitle = d->windowTitle();
            valueMin = box->minimum(), valueMax = box->maximum(), valueShown = box->value();
        }
        d->reject();
    });
    watch.start(10);
    const char *const commands[] = {"on_actionCalibrate_Your_Kivlaser2_triggered",
                                 "on_actionEdit_Calibration_Value_triggered",
                                 "on_actionClean_Your_Kivlaser2_Lens_triggered",
                                 "on_actionClean_Your_Kivlaser2_Lens_2_triggered",
                                 "on_actionTest_Fire_Kivlaser_triggered",
                                 "on_actionUpload_new_Firmware_triggered"};
    const auto runAll = [&] {
        opened.clear();
        for (const char *slot : commands)
            EXPECT_TRUE(QMetaObject::invokeMethod(window.get(), slot)) << slot;
        return opened;
    };
    EXPECT_EQ(runAll(), QStringList()) << "no device";

    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->focusOffset = 2.5f;
    EXPECT_EQ(runAll(), (QStringList{"KivlaserLensCleanWizard", "KivlaserLensCleanWizard2"})) << "another device";
    EXPECT_TRUE(machine->calls.filter(QStringLiteral("FocusOffset")).isEmpty()) << "nothing read or written";

    for (const char *type : {"Kivlaser 2 / Core", "Kivlaser Pro"}) {
        SCOPED_TRACE(type);
        machine->type = QLatin1String(type);
        machine->calls.clear();
        script.answerFiles({}); // the firmware choice, cancelled
        EXPECT_EQ(runAll(), (QStringList{"Kivlaser2CalibrateWizard", "EditGenericNumberDialog",
                                         "KivlaserLensCleanWizard", "KivlaserLensCleanWizard2",
                                         "Kivlaser2TestFire"}));
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Select a firmware file"));
        EXPECT_EQ(valueTitle, QStringLiteral("Kivlaser2 Calibration value"));
        EXPECT_DOUBLE_EQ(valueMin, -10.0);
        EXPECT_DOUBLE_EQ(valueMax, 15.0);
        EXPECT_NEAR(valueShown, 2.5, 1e-6) << "the device's own offset";
        EXPECT_FALSE(machine->calls.join(' ').contains(QStringLiteral("WriteFocusOffset"))) << "cancelled: nothing written";
    }
}

// The two hints that follow a machine's typical reports: "ALARM:2" while the job does not start
// from absolute coordinates, and the lost connection. Each is asked shortly after the report
// reaches the window; Yes opens its page, "Don't ask again" switches the hint off.
TEST_F(WindowStepsTest, MachineReportsBringTheirHints)
{
    UrlRecorder urls;
    GlobalPrefs->helpBaseUrl = QStringLiteral("http://127.0.0.1:9/docs");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->msgCallback, nullptr) << "the window listens to its machine";
    auto *startFrom = child<QComboBox>("cbCutOrigin");
    startFrom->setCurrentIndex(startFrom->findData(0)); // not "Absolute Coords"
    ASSERT_NE(startFrom->currentData().toInt(), 2);
    const struct
    {
        const char *report;
        int answer; // 0 Yes, 1 No, 2 Don't ask again
        const char *title;
        const char *text;
        const char *page; // null: none
        bool alarmStillOn, lostStillOn;
    } rows[] = {
        {"ALARM:2", 0, "ALARM:2 - Common user error",
         "ALARM:2 is a GRBL error that means you have tried to send your laser\nout of its usable work area, and "
         "the laser has prevented this.\nYou are currently not using 'Absolute Coords' as your 'Start From'\n"
         "setting, which could be the cause. Would you like to see help for\nthis setting, to understand why?",
         "/CoordinatesOrigin.html", true, true},
        {"Connection lost", 0, "Connection Lost - Common hardware issue",
         "Connection lost means that your USB connection was dropped, either\nby your controller, or your computer. "
         "This is relatively common and\nthere are a number of things that can cause it.  Would you like to\nsee "
         "help on troubleshooting this issue?",
         "/Troubleshooting/ConnectionTroubleshooting.html#losing-connection", true, true},
        {"Connection lost", 2, "Connection Lost - Common hardware issue", nullptr, nullptr, true, false},
        {"ALARM:2", 1, "ALARM:2 - Common user error", nullptr, nullptr, true, false},
        {"ALARM:2", 2, "ALARM:2 - Common user error", nullptr, nullptr, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.report) + " answered " + std::to_string(row.answer));
        urls.opened.clear();
        const int asked = script.questions().size();
        script.answerChoice(row.answer);
        machine->msgCallback->PostMessage(QLatin1String(row.report), ProtocolMsgCallback::MsgError);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.questions().size() > asked; }, 10000));
        EXPECT_EQ(script.questions().last().title, QLatin1String(row.title));
        if (row.text)
            EXPECT_EQ(script.questions().last().text, QLatin1String(row.text));
        if (row.page) {
            ASSERT_EQ(urls.opened.size(), 1);
            EXPECT_EQ(urls.opened.first().toString(), QStringLiteral("http://127.0.0.1:9/docs") + QLatin1String(row.page));
        } else {
            EXPECT_TRUE(urls.opened.isEmpty());
        }
        EXPECT_EQ(GlobalPrefs->showAlarm2Helper, row.alarmStillOn);
        EXPECT_EQ(GlobalPrefs->showConnectionLostHelper, row.lostStillOn);
    }
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The modal shape dialogs run with the auto-save paused and let it run again however they end.
TEST_F(WindowStepsTest, ModalShapeDialogsPauseTheAutoSave)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    PathShape *open = makePolyline({{0, 50}, {10, 50}, {10, 60}});
    open->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(open, true);
    Shape *square = rect("S", 30, 30);
    window->restartAutoSaveTimer(); // as after the first show
    const struct
    {
        const char *action;
        QVector<Shape *> selected;
        const char *dialog;
    } rows[] = {
        {"actionClose_selected_shapes_with_tolerance", {open}, "CloseShapesWidget"},
        {"actionCopy_Along_Path", {square, open}, "CopyAlongPathDialog"},
        {"actionOptimize_selected_shapes", {square}, "OptimizeShapesDialog"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        select(row.selected);
        QCoreApplication::processEvents();
        QString shown;
        bool savingWhileOpen = true;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            savingWhileOpen = window->isAutoSaveRunning();
            d->reject();
        });
        QAction *command = action(row.action);
        ASSERT_TRUE(command->isEnabled());
        ASSERT_TRUE(window->isAutoSaveRunning());
        command->trigger();
        EXPECT_EQ(shown, QLatin1String(row.dialog));
        EXPECT_FALSE(savingWhileOpen);
        EXPECT_TRUE(window->isAutoSaveRunning());
        EXPECT_EQ(undoCount(), 0);
    }
}

// Copy along path from its menu command: OK with copies records one "Copy along path" step that
// Undo takes back; OK with none (one copy: no gap on an open path) adds nothing and records no
// step that an Undo would spend on nothing. Three copies on an open path are the copied shape and
// two more.
TEST_F(WindowStepsTest, CopyAlongPathRecordsAStepOnlyForCopiesMade)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    PathShape *open = makePolyline({{0, 50}, {10, 50}, {10, 60}});
    open->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(open, true);
    Shape *square = rect("S", 30, 30);
    const struct
    {
        int copies;
        int made;
    } rows[] = {{1, 0}, {3, 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.copies);
        GlobalUndoManager.clear();
        select({square, open});
        QCoreApplication::processEvents();
        onNextModal<QDialog>([&](QDialog *d) {
            d->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(row.copies);
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        });
        action("actionCopy_Along_Path")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2 + row.made);
        EXPECT_EQ(undoCount(), row.made ? 1 : 0);
        if (!row.made)
            continue;
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Copy along path"));
        action("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    }
}

// Offset from its dialog: 2 mm with square corners around a 10 mm square makes a 14 mm square
// outward, a 6 mm one inward, both for "both"; the originals go only when asked, and the results
// are selected when asked, all in one undo entry.
TEST_F(WindowStepsTest, OffsetBuildsTheChosenOutlinesAtTheTypedDistance)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Shape *square = rect("S", 0, 0);
    const struct
    {
        const char *direction;
        bool deleteOriginal, selectResult;
        QList<float> sides; // of the results, largest first
    } rows[] = {
        {"rbOutward", false, true, {14}},
        {"rbInward", false, true, {6}},
        {"rbBoth", true, false, {14, 6}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.direction);
        select({square});
        QCoreApplication::processEvents();
        GlobalUndoManager.clear();
        action("actionOffset")->trigger();
        OffsetDialog *dialog = nullptr;
        for (OffsetDialog *d : window->findChildren<OffsetDialog *>())
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QNumEntry *>(QStringLiteral("sbDistance"))->setValueInUnits(2.0f, QNumEntry::Units_Millimetres);
        dialog->findChild<QAbstractButton *>(QLatin1String(row.direction))->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("rbSquareCorner"))->click();
        dialog->findChild<QCheckBox *>(QStringLiteral("cbOuterOnly"))->setChecked(false);
        dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteOriginal"))->setChecked(row.deleteOriginal);
        dialog->findChild<QCheckBox *>(QStringLiteral("cbSelectResult"))->setChecked(row.selectResult);
        dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(undoCount(), 1);
        QList<float> sides;
        QVector<Shape *> made;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (s != square) {
                made << s;
                sides << s->boundingBox().width;
                EXPECT_NEAR(s->boundingBox().width, s->boundingBox().height, 0.01f);
                EXPECT_NEAR(s->boundingBox().center().x, 5.0f, 0.01f) << "round the same centre";
            }
        std::sort(sides.begin(), sides.end(), std::greater<float>());
        ASSERT_EQ(sides.size(), row.sides.size());
        for (int i = 0; i < sides.size(); ++i)
            EXPECT_NEAR(sides[i], row.sides[i], 0.01f);
        bool originalKept = false;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            originalKept |= s == square;
        EXPECT_EQ(originalKept, !row.deleteOriginal);
        if (row.selectResult) {
            QVector<Shape *> selected = CurrentSelection->shapes;
            std::sort(selected.begin(), selected.end());
            std::sort(made.begin(), made.end());
            EXPECT_EQ(selected, made);
        }
        action("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    }
}

// The four draw-order commands from their menu entries and from their keys (PgDown and PgUp on
// the canvas, with Ctrl all the way), each one entry that undoes: of A B C D drawn in that
// order, C goes one place back or to the back, B one place forward or to the front.
TEST_F(WindowStepsTest, DrawOrderCommandsMoveTheSelectionOnePlaceOrAllTheWay)
{
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Shape *a = rect("A", 0, 0);
    Shape *b = rect("B", 20, 0);
    Shape *c = rect("C", 40, 0);
    rect("D", 60, 0);
    const QStringList before{"A", "B", "C", "D"};
    const struct
    {
        const char *action;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        const char *moved;
        QStringList after;
    } rows[] = {
        {"actionPush_backward_in_draw_order", Qt::Key_PageDown, Qt::NoModifier, "C", {"A", "C", "B", "D"}},
        {"actionPush_forward_in_draw_order", Qt::Key_PageUp, Qt::NoModifier, "B", {"A", "C", "B", "D"}},
        {"actionPush_to_back", Qt::Key_PageDown, Qt::ControlModifier, "C", {"C", "A", "B", "D"}},
        {"actionPush_to_front", Qt::Key_PageUp, Qt::ControlModifier, "B", {"A", "C", "D", "B"}},
    };
    auto *canvas = child<EditWindow>("ewEdit");
    for (const auto &row : rows) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(row.action) + (byKey ? " by its key" : " from the menu"));
            ASSERT_EQ(topLevel(), before);
            select({QLatin1String(row.moved) == QLatin1String("C") ? c : b});
            QCoreApplication::processEvents();
            const int steps = undoCount();
            if (byKey) {
                canvas->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(canvas, row.key, row.held);
            } else {
                action(row.action)->trigger();
            }
            EXPECT_EQ(topLevel(), row.after);
            EXPECT_EQ(undoCount(), steps + 1);
            action("actionUndo")->trigger();
            EXPECT_EQ(topLevel(), before);
        }
    }
    // A shape already at the front stays there.
    select({CurrentDocument->lastShape()});
    QCoreApplication::processEvents();
    action("actionPush_forward_in_draw_order")->trigger();
    EXPECT_EQ(topLevel(), before);
    select({a});
    QCoreApplication::processEvents();
    action("actionPush_backward_in_draw_order")->trigger();
    EXPECT_EQ(topLevel(), before);
}

// The nine Move to commands put the 40 x 20 mm selection at (100, 50) on the corners, edges and
// centre of the 600 x 400 mm bed; the edge commands move along one axis only. Each is one entry
// that undoes.
TEST_F(WindowStepsTest, MoveToCommandsPutTheSelectionOnTheBedsCornersEdgesAndCentre)
{
    ASSERT_NE(connectMachine(), nullptr);
    ASSERT_FLOAT_EQ(WorkArea::instance().areaWidth, 600.0f);
    ASSERT_FLOAT_EQ(WorkArea::instance().areaHeight, 400.0f);
    Shape *s = rect("S", 100, 50, 40, 20);
    const struct
    {
        const char *action;
        float x, y; // the lower-left corner after the command
    } rows[] = {
        {"actionMove_to_Page_Center", 280, 190}, {"actionMove_to_Upper_Left", 0, 380},
        {"actionMove_to_Upper_Right", 560, 380}, {"actionMove_to_Lower_Left", 0, 0},
        {"actionMove_to_Lower_Right", 560, 0},   {"actionMove_to_Left", 0, 50},
        {"actionMove_to_Right", 560, 50},        {"actionMove_to_Top", 100, 380},
        {"actionMove_to_Bottom", 100, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        select({s});
        QCoreApplication::processEvents();
        const int steps = undoCount();
        action(row.action)->trigger();
        EXPECT_NEAR(s->boundingBox().x, row.x, 1e-3f);
        EXPECT_NEAR(s->boundingBox().y, row.y, 1e-3f);
        EXPECT_NEAR(s->boundingBox().width, 40.0f, 1e-3f);
        EXPECT_EQ(undoCount(), steps + 1);
        action("actionUndo")->trigger();
        EXPECT_NEAR(s->boundingBox().x, 100.0f, 1e-3f);
        EXPECT_NEAR(s->boundingBox().y, 50.0f, 1e-3f);
    }
}

// Ctrl with Offset applies the choices the dialog stored last, without a dialog: 3 mm both ways
// around a 10 mm square makes a 16 mm and a 4 mm square round its centre, in one entry.
TEST_F(WindowStepsTest, CtrlOffsetAppliesTheStoredChoicesWithoutADialog)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto shownDialogs = [&] {
        int n = 0;
        for (OffsetDialog *d : window->findChildren<OffsetDialog *>())
            n += d->isVisible();
        return n;
    };
    const auto madeSides = [&](const QVector<Shape *> &old, float centreX) {
        QList<float> sides;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (!old.contains(s)) {
                sides << s->boundingBox().width;
                EXPECT_NEAR(s->boundingBox().center().x, centreX, 0.01f);
            }
        std::sort(sides.begin(), sides.end(), std::greater<float>());
        return sides;
    };
    // The user offsets a first square through the dialog, which stores the choices.
    Shape *first = rect("S", 0, 0);
    select({first});
    QCoreApplication::processEvents();
    action("actionOffset")->trigger();
    OffsetDialog *dialog = nullptr;
    for (OffsetDialog *d : window->findChildren<OffsetDialog *>())
        if (d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QNumEntry *>(QStringLiteral("sbDistance"))->setValueInUnits(3.0f, QNumEntry::Units_Millimetres);
    dialog->findChild<QAbstractButton *>(QStringLiteral("rbBoth"))->click();
    dialog->findChild<QAbstractButton *>(QStringLiteral("rbSquareCorner"))->click();
    dialog->findChild<QCheckBox *>(QStringLiteral("cbOuterOnly"))->setChecked(false);
    dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteOriginal"))->setChecked(false);
    dialog->findChild<QCheckBox *>(QStringLiteral("cbSelectResult"))->setChecked(false);
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shownDialogs(), 0);
    QVector<Shape *> old;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        old << s;
    ASSERT_EQ(old.size(), 3);

    // A second square, and Ctrl held on the command.
    Shape *second = rect("T", 50, 0);
    old << second;
    select({second});
    QCoreApplication::processEvents();
    const int steps = undoCount();
    KeyboardModifiers::hold(Qt::ControlModifier);
    action("actionOffset")->trigger();
    KeyboardModifiers::release();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownDialogs(), 0) << "no dialog";
    EXPECT_EQ(undoCount(), steps + 1);
    const QList<float> sides = madeSides(old, 55.0f);
    ASSERT_EQ(sides.size(), 2);
    EXPECT_NEAR(sides[0], 16.0f, 0.01f);
    EXPECT_NEAR(sides[1], 4.0f, 0.01f);
    action("actionUndo")->trigger();
    EXPECT_EQ(CurrentDocument->shapeCount(), old.size());
}

// Delete and Backspace take the selection out wherever the focus is, keys only, unless a box
// that takes typed text holds the focus: the key is then the box's. They once did nothing
// unless the canvas had the focus, and no key gave it the focus.
TEST_F(WindowStepsTest, DeleteKeysActOnTheSelectionUnlessABoxTakesTheText)
{
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    rect("A", 0, 0);
    rect("B", 20, 0);
    const struct
    {
        const char *focus;
        Qt::Key key;
        bool deletes;
    } rows[] = {
        {"tvCutSettings", Qt::Key_Delete, true},
        {"pbDevices", Qt::Key_Backspace, true},
        {"ewEdit", Qt::Key_Delete, true},
        {"sbCurrent", Qt::Key_Delete, false}, // the variable text's number
        {"sbCurrent", Qt::Key_Backspace, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.focus) + (row.key == Qt::Key_Delete ? " Delete" : " Backspace"));
        auto *holder = window->findChild<QWidget *>(QLatin1String(row.focus));
        ASSERT_NE(holder, nullptr);
        holder->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == holder; }, 5000));
        // Select All by its key, then the delete key, both to whatever holds the focus; in a
        // box that takes text, Ctrl+A selects the box's text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(CurrentSelection->count(), row.deletes ? 2 : 0);
        if (!row.deletes)
            select({CurrentDocument->firstShape()});
        QTest::keyClick(QApplication::focusWidget(), row.key);
        EXPECT_EQ(CurrentDocument->shapeCount(), row.deletes ? 0 : 2);
        EXPECT_EQ(QApplication::focusWidget(), holder) << "the focus stays where it was";
        if (row.deletes) {
            action("actionUndo")->trigger();
            ASSERT_EQ(CurrentDocument->shapeCount(), 2);
        }
        SetCurrentSelection({});
        QCoreApplication::processEvents();
    }
}

// The arrows nudge the selection and Escape deselects it, keys only, also while the focus is not
// on the canvas; an arrow the cut-layer list steps with, or lets pass at its last row, stays the
// list's, and a box that takes text keeps Escape.
TEST_F(WindowStepsTest, ArrowsAndEscapeActOnTheSelectionUnlessTheFocusUsesThem)
{
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    GlobalPrefs->normalMoveIncrement = 3.0f;
    Shape *a = rect("A", 0, 0);
    const struct
    {
        const char *focus; // none: no widget holds the focus
        Qt::Key key;
        float x, y;    // the shape's lower-left corner after the key
        bool selected; // after the key
    } rows[] = {
        {nullptr, Qt::Key_Right, 3.0f, 0.0f, true},
        {nullptr, Qt::Key_Up, 0.0f, 3.0f, true},
        {"ewEdit", Qt::Key_Left, -3.0f, 0.0f, true},
        {"tvCutSettings", Qt::Key_Down, 0.0f, 0.0f, true}, // after End: past the list's last row
        {"tvCutSettings", Qt::Key_Escape, 0.0f, 0.0f, false},
        {nullptr, Qt::Key_Escape, 0.0f, 0.0f, false},
        {"sbCurrent", Qt::Key_Escape, 0.0f, 0.0f, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.focus ? row.focus : "no focus") + " key " + std::to_string(row.key));
        if (row.focus) {
            auto *holder = window->findChild<QWidget *>(QLatin1String(row.focus));
            ASSERT_NE(holder, nullptr);
            holder->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == holder; }, 5000));
        } else if (QWidget *had = QApplication::focusWidget()) {
            had->clearFocus();
            ASSERT_EQ(QApplication::focusWidget(), nullptr);
        }
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (!CurrentSelection->contains(a)) // a box that takes text keeps Ctrl+A
            select({a});
        if (row.key == Qt::Key_Down)
            QTest::keyClick(target, Qt::Key_End);
        QTest::keyClick(target, row.key);
        EXPECT_NEAR(a->boundingBox().x, row.x, 1e-3f);
        EXPECT_NEAR(a->boundingBox().y, row.y, 1e-3f);
        EXPECT_EQ(CurrentSelection->contains(a), row.selected);
        if (row.x != 0.0f || row.y != 0.0f)
            action("actionUndo")->trigger();
        ASSERT_NEAR(a->boundingBox().x, 0.0f, 1e-3f);
        ASSERT_NEAR(a->boundingBox().y, 0.0f, 1e-3f);
        SetCurrentSelection({});
        QCoreApplication::processEvents();
    }
}
