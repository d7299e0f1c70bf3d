// The dialog commands against scripted dialog answers: the traced group's placement, the
// camera capture that is never deleted, the pass-through message, the "Adjust Image" steps
// in property order, copies along a path and the text dialog's close.
#include "BitmapShape.h"
#include "AdjustImageDialog.h"
#include "DialogCommands.h"
#include "DialogCommands_Window.h"
#include "NamedChild.h"
#include "DialogScript.h"
#include "GroupShape.h"
#include "ImageTracer.h"
#include "PathShape.h"
#include "PolylineFixtures.h"
#include "ShapeStepFixture.h"
#include "TextShapeFixtures.h"
#include "UndoGroup.h"

#include <QCheckBox>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

// Stands in for the dialogs that DialogCommands opens. A test loads the answers into the public
// fields, runs a command, then reads back which shapes were passed in and how often a dialog was
// asked for.
class ScriptedDialogs : public DialogCommands::Dialogs
{
public:
    Trace traceImage(BitmapShape *bitmap) override
    {
        traced = bitmap;
        Trace t = trace;
        // The outlines are handed over once. A second trace without new shapes gets the same
        // accepted and delete flags but an empty list, so two groups cannot end up holding the
        // same shape pointers.
        trace.shapes.clear();
        return t;
    }
    Adjust adjustImage(BitmapShape *bitmap) override
    {
        ++adjustRuns;
        Adjust a;
        a.accepted = adjustAccepted;
        // The answer starts from the bitmap's present values, as an untouched dialog would, so a
        // run without a change function returns nothing that differs and the command should record
        // no step.
        a.values = DialogCommands::imageValues(bitmap);
        // Calling an empty std::function throws, and several tests leave it unset on purpose.
        if (change)
            change(a.values);
        return a;
    }
    QVector<Shape *> copyAlongPath(Shape *object, PathShape *path) override
    {
        copyObject = object;
        copyPath = path;
        QVector<Shape *> out = copies;
        // Emptied for the same reason as the traced shapes: the copies go to the caller, and a
        // later call must not return them again.
        copies.clear();
        return out;
    }

    QString imageFileName() override
    {
        // Counted even when the answer is an empty name, which stands for a cancelled file dialog.
        // Tests use the count to tell "asked and cancelled" from "not asked at all".
        ++fileAsks;
        return imageFile;
    }

    Trace trace;
    BitmapShape *traced = nullptr;
    QString imageFile;
    int fileAsks = 0;
    bool adjustAccepted = true;
    std::function<void(ImageValues &)> change;
    int adjustRuns = 0;
    QVector<Shape *> copies;
    Shape *copyObject = nullptr;
    PathShape *copyPath = nullptr;
};

// Wires a DialogCommands to the fixture's document selection, the global undo history and the
// scripted dialogs. The window's callbacks are replaced by lambdas that log into members, so a
// test can check the order and number of calls.
class DialogCommandsTest : public ShapeStepFixture
{
protected:
    DialogCommandsTest()
    {
        DialogCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.dialogs = &dialogs;
        c.pauseAutoSave = [this](bool pause) { pauses.append(pause); };
        // Points at a different layer from the one the bitmaps use, so a test can tell whether new
        // shapes took the current layer or inherited the bitmap's.
        c.currentLayer = [this] { return &traceLayer.setting; };
        // Read when the command asks, not when the context is built, so a test can name its
        // capture after the constructor has run.
        c.cameraCapture = [this] { return capture; };
        c.refreshQuickSettings = [this] { ++refreshes; };
        c.align = [this](int mode) { aligned.append(mode); };
        c.runAlignTools = [this](AlignToolsHelper::Context context) {
            // Without a test function the call returns at once, as if the dialog had been closed
            // untouched.
            if (alignDialog)
                alignDialog(context);
        };
        commands = std::make_unique<DialogCommands>(std::move(c));
        // A message the script has no answer for fails the running test instead of passing
        // unnoticed.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question " << q.title.toStdString();
        };
    }
    // The selection and the undo history are emptied before the shapes are deleted, since both can
    // refer to them. The loop asks for the first shape again on every pass because removing one
    // changes the chain.
    ~DialogCommandsTest() override
    {
        selection.clear();
        GlobalUndoManager.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, true);
            delete s;
        }
    }
    // A 20 x 10 pixel image shown 40 x 10 mm wide, centred on (100, 50).
    BitmapShape *bitmap()
    {
        auto *b = new BitmapShape;
        QImage image(20, 10, QImage::Format_Grayscale8);
        image.fill(128);
        b->setImage(image, false, false, false);
        b->cutSetting = &layer.setting;
        // The size is set by hand after setImage, so it does not depend on the picture's
        // resolution. 20 pixels over 40 mm is 2 mm per pixel across, 10 pixels over 10 mm is 1 mm
        // per pixel up; the unequal scales expose swapped axes.
        b->width = 40;
        b->height = 10;
        b->halfWidth = 20;
        b->halfHeight = 5;
        // With half sizes 20 and 5 the box runs from x = 80 to 120 and from y = 45 to 55, the
        // numbers the placement tests compare with.
        b->setTransform(Transform2(1, 0, 0, 1, 100, 50));
        b->invalidate();
        doc.addShape(b, true);
        return b;
    }
    // Runs the command and proves it made one complete step: a single undo must give back the
    // exact earlier state, and a single redo the exact later one. The command is left done and on
    // the undo history, so callers can inspect the result or undo it again.
    std::string expectEntry(const std::function<void()> &command, const QString &name)
    {
        const std::string before = state();
        command();
        EXPECT_TRUE(GlobalUndoManager.canUndo());
        EXPECT_EQ(GlobalUndoManager.undoText(), name);
        const std::string after = state();
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), before);
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), after);
        return after;
    }

    TestLayer traceLayer{4};
    ScriptedDialogs dialogs;
    Shape *capture = nullptr;
    // Auto-save pauses in call order: true when a command holds it, false when it lets go. A clean
    // run adds the pair true, false.
    QVector<bool> pauses;
    int refreshes = 0;
    std::function<void(AlignToolsHelper::Context &)> alignDialog;
    QVector<int> aligned;
    DialogScript script;
    // Declared last and so destroyed first: its callbacks write to the members above and must not
    // outlive them.
    std::unique_ptr<DialogCommands> commands;
};

TEST_F(DialogCommandsTest, TheTracedOutlinesLandOnTheBitmap)
{
    BitmapShape *b = bitmap();
    selection.assign({b});
    // A square of pixels (0, 0) .. (20, 10): the whole image.
    dialogs.trace.accepted = true;
    dialogs.trace.shapes = {makeSquare(0, 0, 10)};
    dialogs.trace.deleteAfterTrace = true;
    expectEntry([&] { commands->traceSelectedImage(); }, QString());
    // One pair, although the step was also undone and redone: the auto-save is held by the command
    // itself, not by its undo step.
    EXPECT_EQ(pauses, (QVector<bool>{true, false}));
    EXPECT_FALSE(doc.indexOfShape(b));
    ASSERT_EQ(selection.count(), 1);
    Shape *group = selection.shapes.at(0);
    ASSERT_EQ(group->type(), Shape::Kind_Group);
    // The outline takes the current layer's setting, not the setting of the bitmap it came from.
    EXPECT_EQ(static_cast<GroupShape *>(group)->firstChild()->cutSetting, &traceLayer.setting);
    // Pixels 0 .. 10 of 20 across 40 mm from the left edge at 80: 80 .. 100; 0 .. 10 of 10
    // rows over 10 mm from 45.
    const Rect2 r = group->boundingBox();
    EXPECT_NEAR(r.x, 80, 1e-3);
    EXPECT_NEAR(r.width, 20, 1e-3);
    EXPECT_NEAR(r.y, 45, 1e-3);
    EXPECT_NEAR(r.height, 10, 1e-3);
    // Removing the bitmap and adding the group belong to the same step, so one undo brings the
    // bitmap back.
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(b));
}

TEST_F(DialogCommandsTest, ARotatedBitmapScalesTheOutlinesAlongItsOwnAxes)
{
    BitmapShape *b = bitmap();
    // Turned a quarter: the 40 mm side now runs along y.
    b->setTransform(Transform2(0, 1, -1, 0, 100, 50));
    b->invalidate();
    selection.assign({b});
    dialogs.trace.accepted = true;
    // Outlines the whole picture. Its 20 pixels still scale to 40 mm along the bitmap's own x
    // axis, which now points along world y, so the world box is 10 wide and 40 high.
    dialogs.trace.shapes = {makePolyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true)};
    commands->traceSelectedImage();
    const Rect2 r = selection.shapes.at(0)->boundingBox();
    EXPECT_NEAR(r.width, 10, 1e-3);
    EXPECT_NEAR(r.height, 40, 1e-3);
    // Size alone would not catch a shifted group. The turned bitmap's box starts at (100 - 5, 50 -
    // 20) = (95, 30), and the traced box must start there too.
    const Rect2 bounds = b->boundingBox();
    EXPECT_NEAR(r.x, bounds.x, 1e-3);
    EXPECT_NEAR(r.y, bounds.y, 1e-3);
}

TEST_F(DialogCommandsTest, TheCameraCaptureIsNeverDeletedAndARejectedTraceChangesNothing)
{
    BitmapShape *b = bitmap();
    // The answer below asks for deletion after the trace; being the camera capture is what keeps
    // this bitmap in the document.
    capture = b;
    selection.assign({b});
    dialogs.trace.accepted = true;
    dialogs.trace.deleteAfterTrace = true;
    dialogs.trace.shapes = {makeSquare(0, 0, 5)};
    commands->traceSelectedImage();
    EXPECT_TRUE(doc.indexOfShape(b));
    // Undo takes the first group out again and clear drops its redo entry, so the checks after the
    // second trace speak for that trace alone.
    GlobalUndoManager.undo();
    GlobalUndoManager.clear();
    selection.assign({b});
    const std::string before = state();
    dialogs.trace.accepted = false;
    // Outlines are supplied although the dialog is rejected, so the test shows that the accepted
    // flag decides, not an empty list.
    dialogs.trace.shapes = {makeSquare(0, 0, 5)};
    commands->traceSelectedImage();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(DialogCommandsTest, TheTracedPicturesSizeScalesTheOutlinesNotTheProcessedOnes)
{
    BitmapShape *b = bitmap();
    // A mask crops the processed picture to half the source; the tracer traced the source.
    b->processedImage = QImage(10, 5, QImage::Format_Grayscale8);
    selection.assign({b});
    dialogs.trace.accepted = true;
    // Scaling by the source gives 10 * 40 / 20 = 20 mm across and 10 * 10 / 10 = 10 mm up. Scaling
    // by the processed picture would give 10 * 40 / 10 = 40 and 10 * 10 / 5 = 20.
    dialogs.trace.shapes = {makeSquare(0, 0, 10)};
    commands->traceSelectedImage();
    const Rect2 r = selection.shapes.at(0)->boundingBox();
    EXPECT_NEAR(r.x, 80, 1e-3);
    EXPECT_NEAR(r.width, 20, 1e-3);
    EXPECT_NEAR(r.height, 10, 1e-3);
}

// A black picture traced for real: its outline's corners land on the corners of a turned,
// unevenly scaled bitmap.
TEST_F(DialogCommandsTest, ATracedPictureLandsOnTheBitmapsWorldCorners)
{
    BitmapShape *b = bitmap();
    QImage black(40, 24, QImage::Format_Grayscale8);
    black.fill(0);
    ASSERT_TRUE(b->setImage(black, false, false, false));
    // 40 pixels over 30 mm and 24 over 12 mm: 0.75 mm per pixel across and 0.5 mm up, so a scale
    // applied on the wrong axis misses the corners.
    b->width = 30;
    b->height = 12;
    b->halfWidth = 15;
    b->halfHeight = 6;
    const float a = 0.5f;   // radians
    b->setTransform(Transform2(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 70, 40));
    b->invalidate();
    selection.assign({b});
    ImageTracer tracer;
    tracer.setImage(black);
    ASSERT_TRUE(tracer.trace());
    ASSERT_EQ(tracer.results.size(), 1);
    dialogs.trace.accepted = true;
    // takeFirst removes the outline from the tracer's list, leaving the scripted answer as the one
    // that passes it on.
    dialogs.trace.shapes = {tracer.results.takeFirst()};
    commands->traceSelectedImage();
    auto *group = static_cast<GroupShape *>(selection.shapes.at(0));
    auto *traced = static_cast<PathShape *>(group->firstChild());
    // The outline is a child of the group, so its points are compared in world coordinates; its
    // own transform would leave out the group's.
    const Transform2 world = traced->worldTransform();
    const Transform2 bitmapWorld = b->worldTransform();
    QVector<Point2> corners;
    for (const PathVertex &v : b->toPath()->verts.items())
        corners << bitmapWorld.map(v.pos);
    ASSERT_EQ(corners.size(), 4);
    // Half a picture pixel: 0.375 mm across, 0.25 mm up.
    const float tolerance = 0.5f * std::min(30.0f / 40, 12.0f / 24);
    int matched = 0;
    for (Point2 corner : corners) {
        bool near = false;
        for (const PathVertex &v : traced->verts.items())
            near = near || (world.map(v.pos) - corner).length() <= tolerance;
        // Adds one per corner that has a vertex close by, however many lie there. Extra vertices
        // along the outline's sides do no harm.
        matched += near;
    }
    EXPECT_EQ(matched, 4);
}

TEST_F(DialogCommandsTest, TraceNeedsABitmapFirst)
{
    BitmapShape *b = bitmap();
    Shape *r = place("R");
    // The bitmap is selected but comes second. The command must give up before it opens the dialog
    // or pauses the auto-save.
    selection.assign({r, b});
    commands->traceSelectedImage();
    EXPECT_EQ(dialogs.traced, nullptr);
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(DialogCommandsTest, PassThroughShowsTheMessageAndNoDialog)
{
    BitmapShape *b = bitmap();
    // Pass-through is a property of the layer, so setting it there is enough to block the
    // adjustment of a bitmap on that layer.
    layer.setting.passThrough = true;
    selection.assign({b});
    commands->adjustImage();
    EXPECT_EQ(dialogs.adjustRuns, 0);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Pass-through enabled"));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(DialogCommandsTest, AdjustImagePushesTheChangedPropertiesInOrderInOneGroup)
{
    BitmapShape *b = bitmap();
    selection.assign({b});
    dialogs.change = [](DialogCommands::Dialogs::ImageValues &v) {
        v.enhanceAmount = 0.5f;
        v.gamma = 1.5f;
        v.brightness = 0.25f;
    };
    expectEntry([&] { commands->adjustImage(); }, QStringLiteral("Adjust Image"));
    EXPECT_FLOAT_EQ(b->gamma, 1.5f);
    EXPECT_FLOAT_EQ(b->brightness, 0.25f);
    EXPECT_FLOAT_EQ(b->enhanceAmount, 0.5f);
    // expectEntry ended with a redo, so the newest undo entry is the adjustment again. It holds
    // one child for each of the three changed values.
    auto *group = dynamic_cast<UndoGroup *>(GlobalUndoManager.newestUndo());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.count, 3);
    // These values all live on the bitmap. The quick settings show no change of the layer, so no
    // refresh is asked for.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(DialogCommandsTest, AChangedLayerValueReplacesTheLayerSettingToo)
{
    BitmapShape *b = bitmap();
    selection.assign({b});
    const int dither = layer.setting.ditherMode;
    dialogs.change = [](DialogCommands::Dialogs::ImageValues &v) {
        // Picks a value that differs from the present one whatever that is: 1 becomes 2, anything
        // else becomes 1.
        v.ditherMode = v.ditherMode == 1 ? 2 : 1;
        v.gamma = 2.0f;
    };
    expectEntry([&] { commands->adjustImage(); }, QStringLiteral("Adjust Image"));
    EXPECT_NE(layer.setting.ditherMode, dither);
    EXPECT_EQ(refreshes, 1);
    // The layer's setting and the bitmap's gamma were changed in one group, so a single undo must
    // restore both.
    GlobalUndoManager.undo();
    EXPECT_EQ(layer.setting.ditherMode, dither);
    EXPECT_FLOAT_EQ(b->gamma, 1.0f);
}

TEST_F(DialogCommandsTest, AdjustRejectedOrUnchangedRecordsNothing)
{
    BitmapShape *b = bitmap();
    selection.assign({b});
    commands->adjustImage();                  // accepted, nothing changed
    dialogs.adjustAccepted = false;
    dialogs.change = [](DialogCommands::Dialogs::ImageValues &v) { v.gamma = 3; };
    commands->adjustImage();
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    // Both runs hold and release the auto-save. A rejected dialog must release it too, or saving
    // would stay paused.
    EXPECT_EQ(pauses, (QVector<bool>{true, false, true, false}));
}

TEST_F(DialogCommandsTest, AcceptedNegativeAndUnlinkChangesReplaceTheLayerSetting)
{
    struct Row
    {
        const char *name;
        std::function<void(DialogCommands::Dialogs::ImageValues &)> change;
        std::function<bool()> changed;
    };
    // Needs to be non-empty at the start, otherwise clearing it in the second row would be no
    // change.
    layer.setting.LinkPath = QStringLiteral("oak/3.0000/photo");
    const Row rows[] = {
        {"negative", [](DialogCommands::Dialogs::ImageValues &v) { v.negative = !v.negative; },
         [this] { return layer.setting.negative; }},
        {"unlinked", [](DialogCommands::Dialogs::ImageValues &v) { v.linkPath.clear(); },
         [this] { return layer.setting.LinkPath.isEmpty(); }},
    };
    BitmapShape *b = bitmap();
    selection.assign({b});
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Guards the row: if the setting already looked changed, the check after the command would
        // prove nothing.
        ASSERT_FALSE(r.changed());
        dialogs.change = r.change;
        // The one step of the group stands alone.
        expectEntry([&] { commands->adjustImage(); }, QStringLiteral("Change cut settings"));
        EXPECT_TRUE(r.changed());
        GlobalUndoManager.undo();
        EXPECT_FALSE(r.changed());
        // The next row starts without history, so its expectEntry cannot be satisfied by an entry
        // left from this one.
        GlobalUndoManager.clear();
    }
}

TEST_F(DialogCommandsTest, ReplaceImageLoadsTheChosenFileAsOneStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row
    {
        const char *name;
        bool fit;
        float m11;
        int grey;
    };
    // A 20 x 10 mm bitmap takes a 40 x 10 mm picture: unfitted it keeps its scale 1 and grows;
    // fitted into the old 20 mm width it is scaled by 0.5.
    for (const Row &r : {Row{"replace", false, 1.0f, 60}, Row{"replace to fit", true, 0.5f, 70}}) {
        SCOPED_TRACE(r.name);
        QImage old(20, 10, QImage::Format_Grayscale8);
        old.fill(r.grey + 100);
        // 1000 dots per metre is one pixel per millimetre, which makes the 20 x 10 pixel picture
        // 20 x 10 mm.
        old.setDotsPerMeterX(1000);
        old.setDotsPerMeterY(1000);
        auto *b = new BitmapShape;
        ASSERT_TRUE(b->setImage(old, false, false, false));
        b->cutSetting = &layer.setting;
        b->setTransform(Transform2(1, 0, 0, 1, 100, 50));
        doc.addShape(b, true);
        QImage picture(40, 10, QImage::Format_Grayscale8);
        picture.fill(r.grey);
        picture.setDotsPerMeterX(1000);
        picture.setDotsPerMeterY(1000);
        // Each row writes its own file, logo60.png or logo70.png, so the file name check cannot be
        // met by the other row's picture.
        const QString file = dir.filePath(QStringLiteral("logo%1.png").arg(r.grey));
        ASSERT_TRUE(picture.save(file));
        selection.assign({b});
        dialogs.imageFile = file;
        expectEntry([&] { commands->replaceImage(r.fit); }, QStringLiteral("Replace Image"));
        EXPECT_EQ(b->fileName, file);
        EXPECT_EQ(b->sourceImage->size(), QSize(40, 10));
        // The width is 40 in both rows because fitting does not touch it. The fit goes into the
        // transform: 20 / 40 = 0.5, which shows the picture at the old 20 mm.
        EXPECT_FLOAT_EQ(b->width, 40.0f);
        EXPECT_FLOAT_EQ(b->transform.m11, r.m11);
        GlobalUndoManager.undo();
        EXPECT_EQ(b->sourceImage->size(), QSize(20, 10));
        GlobalUndoManager.clear();
    }
}

TEST_F(DialogCommandsTest, ReplaceImageCancelledUnreadableOrNotOneBitmapChangesNothing)
{
    BitmapShape *b = bitmap();
    const QString name = b->fileName;
    selection.assign({b});
    // An empty name means the user cancelled. The file is asked for once and nothing else happens,
    // not even a message.
    dialogs.imageFile.clear();
    commands->replaceImage(false);
    EXPECT_EQ(dialogs.fileAsks, 1);

    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("broken.png"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    dialogs.imageFile = garbage;
    commands->replaceImage(true);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_TRUE(script.questions().first().text.contains(garbage));

    // Two bitmaps, and then an empty selection, must both stop before the file dialog. The count
    // therefore stays at 2, from the cancelled and the unreadable file.
    selection.assign({b, bitmap()});
    commands->replaceImage(false);
    selection.clear();
    commands->replaceImage(false);
    EXPECT_EQ(dialogs.fileAsks, 2);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(b->fileName, name);
    EXPECT_EQ(b->sourceImage->size(), QSize(20, 10));
}

TEST_F(DialogCommandsTest, TheRealAdjustDialogRecordsOnlyWhatTheUserChanged)
{
    DialogCommands_Window window(nullptr);
    DialogCommands::Context c;
    c.undo = &GlobalUndoManager;
    c.selection = &selection;
    c.dialogs = &window;
    // This second service uses the real dialog. Its context has no auto-save or refresh callbacks,
    // so adjustImage must also work without them.
    DialogCommands real(std::move(c));
    BitmapShape *b = bitmap();
    // Property 4 takes the contrast as a percentage, stored as 0.123. Writing the slider's whole
    // number back would turn it into 0.12, which the checks below would catch.
    b->setFloatProperty(4, 12.3f);     // the slider shows 12
    selection.assign({b});
    // The state before any accepted change. It must hold after an untouched OK, after a cancel and
    // after the final undo.
    auto expectUnchanged = [&] {
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        EXPECT_FLOAT_EQ(b->gamma, 1.0f);
        EXPECT_FLOAT_EQ(b->contrast, 0.123f);
        EXPECT_FALSE(layer.setting.negative);
    };

    window.runAdjust = [](AdjustImageDialog &d) { d.done(QDialog::Accepted); };
    real.adjustImage();
    expectUnchanged();

    // Real changes followed by a cancel: neither the bitmap's gamma nor the layer's negative flag
    // may keep them.
    window.runAdjust = [](AdjustImageDialog &d) {
        namedChild<QSlider>(&d, "hsGamma")->setValue(60);
        namedChild<QCheckBox>(&d, "cbNegative")->setChecked(true);
        d.done(QDialog::Rejected);
    };
    real.adjustImage();
    expectUnchanged();

    window.runAdjust = [](AdjustImageDialog &d) {
        namedChild<QSlider>(&d, "hsGamma")->setValue(60);
        namedChild<QCheckBox>(&d, "cbNegative")->setChecked(true);
        namedChild<QSpinBox>(&d, "sbBrightness")->setValue(-30);   // typed just before OK: not lost
        d.done(QDialog::Accepted);
    };
    expectEntry([&] { real.adjustImage(); }, QStringLiteral("Adjust Image"));
    EXPECT_FLOAT_EQ(b->gamma, 2.0f);
    EXPECT_FLOAT_EQ(b->brightness, -0.3f);
    // The contrast was not touched, so it keeps its fraction even though other values were
    // accepted in the same run.
    EXPECT_FLOAT_EQ(b->contrast, 0.123f);
    EXPECT_TRUE(layer.setting.negative);
    GlobalUndoManager.undo();
    expectUnchanged();
}

TEST_F(DialogCommandsTest, CopyAlongPathWithOneShapeUsesItAsObjectAndPath)
{
    Shape *r = place("R");
    selection.assign({r});
    dialogs.copies = {rectOn(&layer, 20, 0), rectOn(&layer, 40, 0)};
    expectEntry([&] { commands->copyAlongPath(); }, QStringLiteral("Copy along path"));
    EXPECT_EQ(dialogs.copyObject, r);
    // Checked for being set and not for being the shape itself: the path may be a separate object
    // made from it.
    EXPECT_TRUE(dialogs.copyPath);
    int n = 0;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        ++n;
    // The original stays, and the two scripted copies join it.
    EXPECT_EQ(n, 3);
}

TEST_F(DialogCommandsTest, ACancelledTextDialogRestoresTheTextExactly)
{
    std::unique_ptr<TextShape> owned = makeText(QStringLiteral("AB"), 10, basicShxZTFont());
    // The document gets a plain pointer, so the unique_ptr has to let go. The fixture's destructor
    // deletes the shape.
    TextShape *text = owned.release();
    text->cutSetting = &layer.setting;
    doc.addShape(text, true);
    const std::string before = state();
    // Must come before the first edit: the text as it is now is what a cancel restores and what an
    // undo returns to.
    commands->beginTextEdit(text);
    text->setText(QStringLiteral("ABAB"));       // the dialog edits live
    text->height = 20;
    text->invalidate();
    // 0 is the cancelled result. The string and the height both go back, and no step is recorded.
    commands->endTextEdit(0);
    EXPECT_EQ(text->text, QStringLiteral("AB"));
    EXPECT_FLOAT_EQ(text->height, 10);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());

    commands->beginTextEdit(text);
    text->setText(QStringLiteral("BA"));
    text->invalidate();
    // 1 is the accepted result: the live edit stays and becomes one step, which undo takes back to
    // the string from before beginTextEdit.
    commands->endTextEdit(1);
    EXPECT_EQ(text->text, QStringLiteral("BA"));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Text Shape"));
    GlobalUndoManager.undo();
    EXPECT_EQ(text->text, QStringLiteral("AB"));
    EXPECT_EQ(state(), before);
}

// An editor emptied before OK: the step keeps the text's old string, so redoing it never
// empties the text.
TEST_F(DialogCommandsTest, AnEmptiedTextDialogMakesAStepThatKeepsTheString)
{
    std::unique_ptr<TextShape> owned = makeText(QStringLiteral("AB"), 10, basicShxZTFont());
    TextShape *text = owned.release();
    text->cutSetting = &layer.setting;
    doc.addShape(text, true);
    commands->beginTextEdit(text);
    text->setText(QString());
    text->height = 20;
    text->invalidate();
    commands->endTextEdit(1);
    // Only the empty string is refused. The height edited in the same session is accepted and
    // becomes the step's content.
    EXPECT_EQ(text->text, QStringLiteral("AB"));
    EXPECT_FLOAT_EQ(text->height, 20);
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(text->height, 10);
    // The redo is the real check: had the step stored the empty string, the text would vanish here
    // and not at the OK.
    GlobalUndoManager.redo();
    EXPECT_EQ(text->text, QStringLiteral("AB"));
    EXPECT_FLOAT_EQ(text->height, 20);
}

} // namespace

// The alignment tools work on the service's selection and undo history; only the seven align
// modes reach the window's commands, and the auto-save waits while the dialog is up.
TEST_F(DialogCommandsTest, AlignmentToolsRunOnlyTheAlignModesWhileTheAutoSaveWaits)
{
    bool shown = false;
    alignDialog = [&](AlignToolsHelper::Context &c) {
        shown = true;
        EXPECT_EQ(c.undo, &GlobalUndoManager);
        EXPECT_EQ(c.selection, &selection);
        // Looked at from inside the dialog: the pause has begun and its release has not come yet.
        EXPECT_EQ(pauses, QVector<bool>{true});
        // Mixes modes that must pass with ones that must be dropped: None, the value just past
        // HorizontalCenters, and -1. The three valid ones must arrive in the order they were sent.
        for (int mode : {int(AlignToolsHelper::Mode_None), int(AlignToolsHelper::Mode_Left),
                         int(AlignToolsHelper::Mode_Bottom), int(AlignToolsHelper::Mode_HorizontalCenters),
                         AlignToolsHelper::Mode_HorizontalCenters + 1, -1})
            c.align(mode);
    };
    commands->alignTools();
    EXPECT_TRUE(shown);
    EXPECT_EQ(aligned, (QVector<int>{AlignToolsHelper::Mode_Left, AlignToolsHelper::Mode_Bottom,
                                     AlignToolsHelper::Mode_HorizontalCenters}));
    EXPECT_EQ(pauses, (QVector<bool>{true, false}));

    // Without a dialog to show nothing happens, and the auto-save is left alone.
    DialogCommands::Context c;
    c.pauseAutoSave = [this](bool pause) { pauses.append(pause); };
    DialogCommands noDialog(std::move(c));
    noDialog.alignTools();
    // Still the two entries from the first run. The missing dialog is noticed before the auto-save
    // is paused, so no unmatched pause can remain.
    EXPECT_EQ(pauses.size(), 2);
}
